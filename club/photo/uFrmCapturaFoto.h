#pragma once

// A driver's picture from a picture file or a camera, for the car and driver dialogs of both programs.

#include <QDialog>
#include <QImage>

#include <functional>
#include <memory>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QWidget;

namespace manager {

// A camera and the formats it offers, as the device choice lists them.
struct TDispositivoCaptura {
    QString id;
    QString descripcion;
    QStringList formatos;  // "640x480 30 fps YUYV", in the camera's order
    int formatoActual = -1;
};

// The capture devices: the cameras Qt Multimedia finds, by default. Tests give their own.
class TDispositivosCaptura {
public:
    virtual ~TDispositivosCaptura() = default;
    virtual QList<TDispositivoCaptura> Dispositivos() const = 0;
    // Starts the live picture of the device in the given format (-1: its own) on the preview widget.
    virtual void Iniciar(const QString &id, int formato, QWidget *vista) = 0;
    virtual void Detener() = 0;
    virtual bool Activo() const = 0;
    // The format in use since the preview started; -1 when not known.
    virtual int FormatoActivo() const = 0;
    // Asks for a still picture, which arrives through FotoTomada; false when the device refuses.
    virtual bool Capturar() = 0;
    // The preview widget the window shows the device on.
    virtual QWidget *CrearVista(QWidget *padre) = 0;

    std::function<void(const QImage &)> FotoTomada;
};

std::unique_ptr<TDispositivosCaptura> CrearDispositivosSistema();

// The device choice: the cameras, and the formats of the one selected. Confirmed: 1, cancelled: 2.
class TFrmDispositivosCaptura : public QDialog {
    Q_OBJECT
public:
    TFrmDispositivosCaptura(const QList<TDispositivoCaptura> &dispositivos, const QString &actual, int formato,
                            QWidget *parent = nullptr);
    QString Dispositivo() const;
    int Formato() const;

    QListWidget *LBDispositivos = nullptr;
    QListWidget *LBFormatos = nullptr;
    QPushButton *BtnAceptar = nullptr, *BtnCancelar = nullptr;

private:
    void MostrarFormatos();
    QList<TDispositivoCaptura> dispositivos_;
};

// Closed with 1 ("&Aceptar": `FotoCapturada` holds the picture shown) or 2 ("&Cancelar": `FotoCapturada` keeps
// what an earlier acceptance left, and the caller ignores it).
class TFrmCapturaFoto : public QDialog {
    Q_OBJECT
public:
    explicit TFrmCapturaFoto(QWidget *parent = nullptr,
                             std::unique_ptr<TDispositivosCaptura> dispositivos = CrearDispositivosSistema());
    ~TFrmCapturaFoto() override;

    QImage FotoCapturada;
    // The device chosen and its format: empty until the device choice is confirmed.
    QString ConfiguracionDispositivo;
    int FormatoDispositivo = -1;

    // The picture the window would return.
    QImage Imagen() const;
    void MostrarImagen(const QImage &imagen);

    void TntButton1Click();  // "...": a picture file
    void BitBtn1Click();     // loads the file named in EFicheroFoto
    void TntButton5Click();  // the device choice
    void TntButton4Click();  // takes a picture
    void TntButton2Click();  // accepts
    void CbVModesChange(int indice);

    QLabel *Foto = nullptr;
    QLineEdit *EFicheroFoto = nullptr;
    QPushButton *TntButton1 = nullptr, *BitBtn1 = nullptr, *TntButton5 = nullptr, *TntButton4 = nullptr,
                *TntButton2 = nullptr, *TntButton3 = nullptr;
    QGroupBox *GBDispositivo = nullptr;
    QWidget *cap = nullptr;
    QComboBox *cbVModes = nullptr;
    QListWidget *lbDialogs = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void done(int resultado) override;

private:
    void IniciarVista();
    void MostrarDispositivo();

    std::unique_ptr<TDispositivosCaptura> dispositivos_;
    QImage imagen_;
    bool eligiendo_ = false;
};

// The window both programs create at start-up; null until then.
inline TFrmCapturaFoto *FrmCapturaFoto = nullptr;

// Shows the capture window (the program's, or one of its own for this call) and gives the picture taken; a null
// picture when it was cancelled.
QImage CapturarImagen(QWidget *owner);

}  // namespace manager

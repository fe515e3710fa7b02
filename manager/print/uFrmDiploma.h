#pragma once

// The diploma layout editor: a background picture with text fields placed by the mouse, each in its own font,
// size, style and colour, kept in ".kdp" files.

#include "uDiplomaLayout.h"

#include <QDialog>
#include <QGraphicsObject>
#include <QGraphicsView>

#include <functional>

class QCheckBox;
class QComboBox;
class QFontComboBox;
class QGraphicsPixmapItem;
class QGraphicsScene;
class QLabel;
class QLineEdit;
class QSlider;
class QToolButton;

namespace manager {

// A field on the view: its place in background pixels, its kind and font; it moves with the mouse but keeps the
// size its font gives it.
class TCapaDiploma : public QGraphicsObject {
    Q_OBJECT
public:
    TCapaDiploma(const TLayerData &datos, const QRectF &lugar, const TDatosDiploma *const *valores);

    TLayerData Datos;
    QRectF Lugar() const { return QRectF(pos(), tamano_); }
    void CambiarTamano(const QSizeF &tamano);

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

signals:
    void Movida();

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;

private:
    QSizeF tamano_;
    const TDatosDiploma *const *valores_;
};

// The view: a checkerboard behind the picture, zoom with the wheel.
class TVistaDiploma : public QGraphicsView {
    Q_OBJECT
public:
    explicit TVistaDiploma(QGraphicsScene *escena, QWidget *parent = nullptr);
    double Escala() const { return transform().m11(); }
    void FijarEscala(double escala);

signals:
    void EscalaCambiada(double escala);
    void Coordenadas(QPoint punto);
    void Suprimir();
    void PulsadoFuera();

protected:
    void drawBackground(QPainter *painter, const QRectF &rect) override;
    void wheelEvent(QWheelEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};

// The zoom controls under a diploma view: the slider (0 to 150 %, at 100), its percentage and the smoothing
// switch, made by `padre` with their object names.
struct ControlesZoomDiploma {
    QSlider *zoom;
    QLabel *porcentaje;
    QCheckBox *interpolar;
};
ControlesZoomDiploma CrearControlesZoom(QWidget *padre);

// The layout shown on a view: the background and the field items.
class TDiploma : public QObject {
    Q_OBJECT
public:
    explicit TDiploma(TVistaDiploma *vista);
    ~TDiploma() override;

    bool Modificado = false;
    TCapaDiploma *CapaSeleccionada = nullptr;
    QString Fichero;
    const TDatosDiploma *Datos = nullptr;

    // A field of the kind at the centre of the visible area, below the fields already there, selected.
    TCapaDiploma *AnadirCampo(int tipo, const TFuenteDiploma &fuente);
    TCapaDiploma *CrearCapa(int tipo, const QRectF &lugar, const TFuenteDiploma &fuente);
    void Seleccionar(TCapaDiploma *capa);
    void BorrarCapa();
    void CargarFondo(const QString &fichero);
    void Nuevo();
    void AsignarDatos(const TDatosDiploma *datos);
    // Only the texts, on white; the layout keeps its background.
    void OcultarFondo(bool ocultar);
    // The placeholder's size in the font, with the field's margin.
    static QSizeF TamanoCampo(int tipo, const TFuenteDiploma &fuente);

    TLayoutDiploma Layout() const;
    void Cargar(const TLayoutDiploma &layout);
    // Without a file name the dialog asks for one; false when it was cancelled.
    bool Guardar(const std::function<QString()> &dialogo);
    bool GuardarComo(const std::function<QString()> &dialogo);
    // With a dialog the file it gives (nothing on cancel); without one, Fichero.
    bool Abrir(const std::function<QString()> &dialogo);

    QList<TCapaDiploma *> Capas() const { return capas_; }

signals:
    void Cambio();

private:
    QRectF SitioLibre(QRectF sitio) const;
    TVistaDiploma *vista_;
    QGraphicsScene *escena_;
    QGraphicsPixmapItem *fondo_;
    QImage imagenFondo_;
    QList<TCapaDiploma *> capas_;
};

class TFrmDiploma : public QDialog {
    Q_OBJECT
public:
    struct Opciones {
        QString carpetaDatos;  // the layouts' folder "Diploma" is made inside it
        // File dialogs and the colour dialog; none: the standard ones.
        std::function<QString()> PedirFicheroGuardar;
        std::function<QString()> PedirFicheroAbrir;
        std::function<QString()> PedirImagen;
        std::function<QColor(const QColor &)> ElegirColor;
    };

    explicit TFrmDiploma(QWidget *parent, Opciones opciones);
    ~TFrmDiploma() override;

    TDiploma &Diploma() { return *diploma_; }
    QString CarpetaDiplomas() const { return carpeta_; }

    void Nuevo();
    void AbrirFichero();
    void Guardar();
    void GuardarComo();
    void ElegirFondo();
    void AnadirCampo(int tipo);
    void MostrarFuente(const TFuenteDiploma &fuente);
    TFuenteDiploma LeerFuente() const;
    void AplicarFuente();
    void ActualizarTitulo();

    TVistaDiploma *ImgView;
    QToolButton *SpeedButton9;  // new
    QToolButton *SpeedButton8;  // open
    QToolButton *SpeedButton7;  // save
    QToolButton *TntSpeedButton2;  // save as
    QToolButton *SpeedButton1;  // background
    QList<QToolButton *> BotonesCampo;  // kinds 1 to 7
    QSlider *Zoom;
    QLabel *lZoom;
    QCheckBox *ImageInterpolate;
    QFontComboBox *CBFonts;
    QLineEdit *EFontSize;
    QComboBox *CBEstilo;
    QToolButton *SelColor;
    QLabel *lcoor;

    // Esc and the frame's close: unsaved changes are asked about first.
    void reject() override;

private:
    // Asks to save unsaved changes; false when the command is to stop.
    bool PuedeDescartar();
    QString FicheroGuardar(const QString &titulo);
    void PintarMuestra();
    void ZoomChange(int posicion);

    Opciones opciones_;
    QString carpeta_;
    QGraphicsScene *escena_;
    std::unique_ptr<TDiploma> diploma_;
    QColor color_ = Qt::blue;
};

}  // namespace manager

/*
 * Lets the user take a picture from an image file or a camera, and hands it back when the dialog
 * is accepted. Both sources end in MostrarImagen, which puts the picture in the Foto label, and
 * accepting reads it back from there. The dialog reaches cameras only through TDispositivosCaptura
 * and knows them by id, format texts and format index; the implementation here uses Qt Multimedia.
 * Choosing a device or a mode stores the id and index and restarts the preview through
 * IniciarVista. A photo can only be taken while a preview exists, and closing the dialog stops it.
 */
#include "uFrmCapturaFoto.h"

#include "BotonNombrado.h"
#include "Prompt.h"
#include "Translate.h"
#include "uFotos.h"

#include <QCamera>
#include <QCameraDevice>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageCapture>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVideoFrameFormat>
#include <QVideoWidget>

namespace manager {

using platform::Tr;

namespace {

QString TextoFormato(const QCameraFormat &f)
{
    QString texto = QStringLiteral("%1x%2").arg(f.resolution().width()).arg(f.resolution().height());
    // A rate of zero is left out. Three significant digits turn 29.97 into "30" and keep 7.5 as it
    // is.
    if (f.maxFrameRate() > 0)
        texto += QStringLiteral(" %1 fps").arg(double(f.maxFrameRate()), 0, 'g', 3);
    return texto + QLatin1Char(' ') + QVideoFrameFormat::pixelFormatToString(f.pixelFormat());
}


// The cameras of the system through Qt Multimedia. The media objects are made when a preview starts, so that a
// program that never takes a photo never loads the media backend.
class DispositivosSistema : public TDispositivosCaptura {
public:
    QList<TDispositivoCaptura> Dispositivos() const override
    {
        QList<TDispositivoCaptura> lista;
        for (const QCameraDevice &d : QMediaDevices::videoInputs()) {
            TDispositivoCaptura dispositivo{QString::fromUtf8(d.id()), d.description(), {}, -1};
            // The texts keep the order of videoFormats, so a row chosen in a list serves directly
            // as the format index in Iniciar.
            for (const QCameraFormat &f : d.videoFormats())
                dispositivo.formatos << TextoFormato(f);
            lista << dispositivo;
        }
        return lista;
    }

    void Iniciar(const QString &id, int formato, QWidget *vista) override
    {
        // The previous camera is released before another is opened, possibly the same one in
        // another format. If the id is no longer found, the preview stays stopped.
        Detener();
        for (const QCameraDevice &d : QMediaDevices::videoInputs()) {
            if (QString::fromUtf8(d.id()) != id)
                continue;
            // The video widget is made once and used again by later previews. It belongs to the
            // view, whose layout comes from CrearVista.
            if (!video_ && vista) {
                video_ = new QVideoWidget(vista);
                vista->layout()->addWidget(video_);
            }
            sesion_ = std::make_unique<QMediaCaptureSession>();
            camara_ = std::make_unique<QCamera>(d);
            const QList<QCameraFormat> formatos = d.videoFormats();
            // An index outside the list, such as -1 for no choice, leaves the camera in its
            // default format.
            if (formato >= 0 && formato < formatos.size())
                camara_->setCameraFormat(formatos[formato]);
            // Asks the camera what it really uses, which may differ from the request; -1 when that
            // format is not in the list.
            formatoActivo_ = formatos.indexOf(camara_->cameraFormat());
            captura_ = std::make_unique<QImageCapture>();
            // The capture object is also the context of the connection, so the lambda goes away
            // with it in Detener. FotoTomada is tested when the picture arrives, because the
            // dialog may have cleared it by then.
            QObject::connect(captura_.get(), &QImageCapture::imageCaptured, captura_.get(),
                             [this](int, const QImage &imagen) {
                                 if (FotoTomada)
                                     FotoTomada(imagen);
                             });
            sesion_->setCamera(camara_.get());
            sesion_->setImageCapture(captura_.get());
            sesion_->setVideoOutput(video_.data());
            camara_->start();
            return;
        }
    }

    void Detener() override
    {
        // Harmless when nothing is running, which matters because Iniciar, closing the dialog and
        // its destructor all call it. The session goes first, as it refers to the other two
        // objects.
        if (camara_)
            camara_->stop();
        sesion_.reset();
        captura_.reset();
        camara_.reset();
        formatoActivo_ = -1;
    }

    bool Activo() const override { return camara_ && camara_->isActive(); }
    int FormatoActivo() const override { return formatoActivo_; }
    // True only means that the request was accepted. The picture arrives later through FotoTomada.
    bool Capturar() override { return captura_ && captura_->isReadyForCapture() && captura_->capture() >= 0; }
    QWidget *CrearVista(QWidget *padre) override
    {
        // The container starts empty but with a layout, because Iniciar adds the video widget to
        // it.
        auto *contenedor = new QWidget(padre);
        auto *l = new QVBoxLayout(contenedor);
        l->setContentsMargins(0, 0, 0, 0);
        return contenedor;
    }

private:
    std::unique_ptr<QMediaCaptureSession> sesion_;
    std::unique_ptr<QCamera> camara_;
    std::unique_ptr<QImageCapture> captura_;
    // Becomes null by itself when the view that owns the widget is destroyed, so it never dangles.
    QPointer<QVideoWidget> video_;
    int formatoActivo_ = -1;
};

}  // namespace

std::unique_ptr<TDispositivosCaptura> CrearDispositivosSistema() { return std::make_unique<DispositivosSistema>(); }

// ---------------------------------------------------------------------------------------------------------------

TFrmDispositivosCaptura::TFrmDispositivosCaptura(const QList<TDispositivoCaptura> &dispositivos, const QString &actual,
                                                 int formato, QWidget *parent)
    : QDialog(parent), dispositivos_(dispositivos)
{
    setObjectName(QStringLiteral("FrmDispositivosCaptura"));
    setWindowTitle(Tr("Dispositivos"));
    setModal(true);
    LBDispositivos = new QListWidget(this);
    LBDispositivos->setObjectName(QStringLiteral("LBDispositivos"));
    LBFormatos = new QListWidget(this);
    LBFormatos->setObjectName(QStringLiteral("LBFormatos"));
    BtnAceptar = BotonNombrado(this, "BtnAceptar", Tr("&Aceptar"));
    BtnAceptar->setDefault(true);
    BtnCancelar = BotonNombrado(this, "BtnCancelar", Tr("&Cancelar"));
    auto *l = new QGridLayout(this);
    l->addWidget(new QLabel(Tr("Dispositivo"), this), 0, 0);
    l->addWidget(new QLabel(Tr("Formato"), this), 0, 1);
    l->addWidget(LBDispositivos, 1, 0);
    l->addWidget(LBFormatos, 1, 1);
    auto *botones = new QHBoxLayout;
    botones->addStretch(1);
    botones->addWidget(BtnAceptar);
    botones->addWidget(BtnCancelar);
    l->addLayout(botones, 2, 0, 1, 2);
    for (const TDispositivoCaptura &d : dispositivos_)
        LBDispositivos->addItem(d.descripcion);
    // The first device is chosen when the saved one is not connected.
    int elegido = 0;
    for (int i = 0; i < dispositivos_.size(); ++i)
        if (dispositivos_[i].id == actual)
            elegido = i;
    // Connected before a row is set below, so that this first selection already fills the format
    // list.
    connect(LBDispositivos, &QListWidget::currentRowChanged, this, [this] { MostrarFormatos(); });
    LBDispositivos->setCurrentRow(dispositivos_.isEmpty() ? -1 : elegido);
    // Needs the formats of the chosen device in the list. A saved index that is out of range
    // leaves the selection made by MostrarFormatos.
    if (formato >= 0 && formato < LBFormatos->count())
        LBFormatos->setCurrentRow(formato);
    BtnAceptar->setEnabled(!dispositivos_.isEmpty());
    // The result 1 means accepted and 2 cancelled; the code that opens the dialog tests for 1.
    connect(BtnAceptar, &QPushButton::clicked, this, [this] { done(1); });
    connect(BtnCancelar, &QPushButton::clicked, this, [this] { done(2); });
    connect(LBDispositivos, &QListWidget::itemDoubleClicked, this, [this] { done(1); });
    connect(LBFormatos, &QListWidget::itemDoubleClicked, this, [this] { done(1); });
    resize(520, 280);
}

void TFrmDispositivosCaptura::MostrarFormatos()
{
    LBFormatos->clear();
    const int i = LBDispositivos->currentRow();
    // No row is current when there are no devices; the format list then stays empty.
    if (i < 0 || i >= dispositivos_.size())
        return;
    LBFormatos->addItems(dispositivos_[i].formatos);
    LBFormatos->setCurrentRow(dispositivos_[i].formatoActual);
}

QString TFrmDispositivosCaptura::Dispositivo() const
{
    const int i = LBDispositivos->currentRow();
    return i >= 0 && i < dispositivos_.size() ? dispositivos_[i].id : QString();
}

// Gives -1 when no format is selected, which Iniciar takes as the camera's default.
int TFrmDispositivosCaptura::Formato() const { return LBFormatos->currentRow(); }

// ---------------------------------------------------------------------------------------------------------------

TFrmCapturaFoto::TFrmCapturaFoto(QWidget *parent, std::unique_ptr<TDispositivosCaptura> dispositivos)
    : QDialog(parent), dispositivos_(std::move(dispositivos))
{
    setObjectName(QStringLiteral("FrmCapturaFoto"));
    setWindowTitle(Tr("Captura fotografía"));
    setModal(true);

    Foto = new QLabel(this);
    Foto->setObjectName(QStringLiteral("Foto"));
    // Only the drawing is scaled to the label. The pixmap keeps its full size, so the picture read
    // back has its original resolution.
    Foto->setScaledContents(true);
    Foto->setFixedSize(160, 200);
    Foto->setFrameShape(QFrame::Box);

    auto *archivo = new QGroupBox(Tr("Desde Archivo"), this);
    EFicheroFoto = new QLineEdit(archivo);
    EFicheroFoto->setObjectName(QStringLiteral("EFicheroFoto"));
    TntButton1 = BotonNombrado(archivo, "TntButton1", QStringLiteral("..."));
    BitBtn1 = BotonNombrado(archivo, "BitBtn1", Tr("&Cargar"));
    auto *la = new QGridLayout(archivo);
    la->addWidget(new QLabel(Tr("Fichero de imagen"), archivo), 0, 0, 1, 3);
    la->addWidget(EFicheroFoto, 1, 0);
    la->addWidget(TntButton1, 1, 1);
    la->addWidget(BitBtn1, 1, 2);

    GBDispositivo = new QGroupBox(Tr("&Desde dispositivo"), this);
    GBDispositivo->setObjectName(QStringLiteral("GBDispositivo"));
    cap = dispositivos_->CrearVista(GBDispositivo);
    cap->setObjectName(QStringLiteral("cap"));
    cap->setMinimumSize(320, 240);
    cbVModes = new QComboBox(GBDispositivo);
    cbVModes->setObjectName(QStringLiteral("cbVModes"));
    lbDialogs = new QListWidget(GBDispositivo);
    lbDialogs->setObjectName(QStringLiteral("lbDialogs"));
    lbDialogs->setMaximumHeight(70);
    TntButton5 = BotonNombrado(GBDispositivo, "TntButton5", Tr("&Dispositivos"));
    TntButton4 = BotonNombrado(GBDispositivo, "TntButton4", Tr("&Hacer foto"));
    auto *ld = new QGridLayout(GBDispositivo);
    ld->addWidget(cap, 0, 0, 1, 3);
    auto *modo = new QLabel(Tr("&Modo"), GBDispositivo);
    modo->setBuddy(cbVModes);
    ld->addWidget(modo, 1, 0);
    ld->addWidget(cbVModes, 1, 1, 1, 2);
    auto *configuraciones = new QLabel(Tr("Con&figuraciones"), GBDispositivo);
    configuraciones->setBuddy(lbDialogs);
    ld->addWidget(configuraciones, 2, 0);
    ld->addWidget(lbDialogs, 2, 1, 1, 2);
    ld->addWidget(TntButton5, 3, 1);
    ld->addWidget(TntButton4, 3, 2);

    TntButton2 = BotonNombrado(this, "TntButton2", Tr("&Aceptar"));
    TntButton2->setDefault(true);
    TntButton3 = BotonNombrado(this, "TntButton3", Tr("&Cancelar"));

    auto *izquierda = new QVBoxLayout;
    izquierda->addWidget(Foto);
    izquierda->addStretch(1);
    auto *derecha = new QVBoxLayout;
    derecha->addWidget(archivo);
    derecha->addWidget(GBDispositivo, 1);
    auto *arriba = new QHBoxLayout;
    arriba->addLayout(izquierda);
    arriba->addLayout(derecha, 1);
    auto *botones = new QHBoxLayout;
    botones->addStretch(1);
    botones->addWidget(TntButton2);
    botones->addWidget(TntButton3);
    auto *l = new QVBoxLayout(this);
    l->addLayout(arriba, 1);
    l->addLayout(botones);

    connect(TntButton1, &QPushButton::clicked, this, &TFrmCapturaFoto::TntButton1Click);
    connect(BitBtn1, &QPushButton::clicked, this, &TFrmCapturaFoto::BitBtn1Click);
    connect(EFicheroFoto, &QLineEdit::returnPressed, this, &TFrmCapturaFoto::BitBtn1Click);
    connect(TntButton5, &QPushButton::clicked, this, &TFrmCapturaFoto::TntButton5Click);
    connect(TntButton4, &QPushButton::clicked, this, &TFrmCapturaFoto::TntButton4Click);
    connect(TntButton2, &QPushButton::clicked, this, &TFrmCapturaFoto::TntButton2Click);
    connect(TntButton3, &QPushButton::clicked, this, [this] { done(2); });
    // The activated signal comes only from a choice by the user, so setting the index in
    // MostrarDispositivo does not restart the camera.
    connect(cbVModes, &QComboBox::activated, this, &TFrmCapturaFoto::CbVModesChange);
    // Every page of the list leads to the device choice, which shows the cameras and their formats.
    connect(lbDialogs, &QListWidget::itemDoubleClicked, this, &TFrmCapturaFoto::TntButton5Click);
    // The callback holds a pointer to this window, so the destructor has to clear it.
    dispositivos_->FotoTomada = [this](const QImage &imagen) { MostrarImagen(imagen); };
}

TFrmCapturaFoto::~TFrmCapturaFoto()
{
    // Clears the shared pointer so that CapturarImagen does not open a window that is gone.
    if (FrmCapturaFoto == this)
        FrmCapturaFoto = nullptr;
    // The callback is cleared before the camera stops, so no late picture reaches a window being
    // destroyed.
    dispositivos_->FotoTomada = nullptr;
    dispositivos_->Detener();
}

QImage TFrmCapturaFoto::Imagen() const { return ImagenABitmap(*Foto); }

void TFrmCapturaFoto::MostrarImagen(const QImage &imagen)
{
    Foto->setPixmap(imagen.isNull() ? QPixmap() : QPixmap::fromImage(imagen));
}

void TFrmCapturaFoto::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Without a camera only the file source is offered.
    const bool hayCamaras = !dispositivos_->Dispositivos().isEmpty();
    GBDispositivo->setEnabled(hayCamaras);
    // A greyed source says why.
    GBDispositivo->setTitle(hayCamaras ? Tr("&Desde dispositivo")
                                       : Tr("&Desde dispositivo") + QStringLiteral(" - ") +
                                             Tr("No se ha encontrado ninguna cámara"));
    if (!hayCamaras)
        return;
    // With no device chosen yet, the device dialog opens by itself. The call is queued because
    // that dialog runs its own event loop, which should start only after this show event has
    // ended. Otherwise the preview starts with the earlier choice.
    if (ConfiguracionDispositivo.isEmpty())
        QMetaObject::invokeMethod(this, &TFrmCapturaFoto::TntButton5Click, Qt::QueuedConnection);
    else
        IniciarVista();
}

void TFrmCapturaFoto::done(int resultado)
{
    // Accepting, cancelling and closing the window all pass through here, so the camera does not
    // stay on behind a hidden dialog. Showing the window again restarts it.
    dispositivos_->Detener();
    QDialog::done(resultado);
}

void TFrmCapturaFoto::TntButton1Click()
{
    const QString fichero = QFileDialog::getOpenFileName(
        this, Tr("Fichero de imagen"), EFicheroFoto->text(),
        Tr("Imágenes") + QStringLiteral(" (*.jpg *.jpeg *.png *.bmp *.gif);;") + Tr("Todos los archivos") +
            QStringLiteral(" (*)"));
    if (fichero.isEmpty())
        return;
    EFicheroFoto->setText(fichero);
    // A file picked in the dialog is loaded at once, without pressing the load button.
    BitBtn1Click();
}

void TFrmCapturaFoto::BitBtn1Click()
{
    const QString fichero = EFicheroFoto->text().trimmed();
    if (fichero.isEmpty())
        return;
    QImageReader lector(fichero);
    // Applies the orientation stored in the file, so a photo taken with the camera turned appears
    // upright.
    lector.setAutoTransform(true);
    const QImage imagen = lector.read();
    // When reading fails, the picture shown before stays in place.
    if (imagen.isNull()) {
        platform::ShowError(Tr("No se puede leer la imagen") + QStringLiteral(" \"") + fichero +
                            QStringLiteral("\": ") + lector.errorString());
        return;
    }
    MostrarImagen(imagen);
}

void TFrmCapturaFoto::TntButton5Click()
{
    // Prevents a second device dialog when the queued call from showEvent and a click or double
    // click overlap.
    if (eligiendo_)
        return;
    eligiendo_ = true;
    TFrmDispositivosCaptura eleccion(dispositivos_->Dispositivos(), ConfiguracionDispositivo, FormatoDispositivo, this);
    // Accepting without a selected device counts as cancelling, so the earlier choice and its
    // preview stay.
    const bool aceptado = eleccion.exec() == 1 && !eleccion.Dispositivo().isEmpty();
    eligiendo_ = false;
    if (!aceptado)
        return;
    ConfiguracionDispositivo = eleccion.Dispositivo();
    FormatoDispositivo = eleccion.Formato();
    IniciarVista();
}

void TFrmCapturaFoto::IniciarVista()
{
    // The order matters: Iniciar sets the active format, which MostrarDispositivo then reads.
    dispositivos_->Iniciar(ConfiguracionDispositivo, FormatoDispositivo, cap);
    MostrarDispositivo();
}

void TFrmCapturaFoto::MostrarDispositivo()
{
    // Keeps the mode box from sending signals while it is emptied and filled.
    const QSignalBlocker bloqueo(cbVModes);
    cbVModes->clear();
    lbDialogs->clear();
    for (const TDispositivoCaptura &d : dispositivos_->Dispositivos()) {
        if (d.id != ConfiguracionDispositivo)
            continue;
        cbVModes->addItems(d.formatos);
        lbDialogs->addItem(Tr("Dispositivo de captura") + QStringLiteral(": ") + d.descripcion);
        lbDialogs->addItem(Tr("Formato de vídeo"));
    }
    const int activo = dispositivos_->FormatoActivo();
    // Shows the format the camera really uses, or the requested one when that is unknown. With -1
    // in both, no mode is selected.
    cbVModes->setCurrentIndex(activo >= 0 ? activo : FormatoDispositivo);
}

void TFrmCapturaFoto::CbVModesChange(int indice)
{
    if (indice < 0 || ConfiguracionDispositivo.isEmpty())
        return;
    // The index counts in the same order as the formats of the device, so it can be passed on as
    // it is.
    FormatoDispositivo = indice;
    IniciarVista();
}

void TFrmCapturaFoto::TntButton4Click()
{
    // The message covers only a refused request, for example when no preview is running or the
    // camera is not ready yet.
    if (!dispositivos_->Capturar())
        platform::ShowError(Tr("Imposible tomar la foto"));
}

void TFrmCapturaFoto::TntButton2Click()
{
    // Stored before the dialog closes, since CapturarImagen reads it as soon as exec returns. It
    // is an empty picture when the label shows none.
    FotoCapturada = ImagenABitmap(*Foto);
    done(1);
}

QImage CapturarImagen(QWidget *owner)
{
    // Holds a temporary window when no shared one exists. It lives until the function returns, so
    // the photo is copied out before the window is destroyed.
    std::unique_ptr<TFrmCapturaFoto> propia;
    TFrmCapturaFoto *ventana = FrmCapturaFoto;
    if (!ventana) {
        propia = std::make_unique<TFrmCapturaFoto>(owner);
        ventana = propia.get();
    }
    // Cancelling and accepting without a picture both give an empty image, so the caller cannot
    // tell them apart.
    return ventana->exec() == 1 ? ventana->FotoCapturada : QImage();
}

}  // namespace manager

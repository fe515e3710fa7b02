/*
 * Draws the replay: a background picture fitted to the window, with a marker image per car on top.
 * TFrmSondrevo owns the simulator and the picture fondo_; TImagenPista reads both through its
 * reference and keeps a scaled copy. Loading a picture or redrawing the track replaces fondo_ and
 * must be followed by Invalidar, or the old scaled copy can stay on screen. A replayed frame needs
 * just RepintarCoches, which reuses that copy.
 */
#include "ufrmSondrevo.h"

#include "FitRect.h"
#include "LapViewText.h"
#include "uLapSimulator.h"

#include <QAction>
#include <QCloseEvent>
#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace timing {

TImagenPista::TImagenPista(TFrmSondrevo &ventana, QWidget *parent) : QWidget(parent), ventana_(ventana)
{
    setObjectName(QStringLiteral("imgTrack"));
    // Qt does not erase the widget first, so paintEvent has to fill the margins round the picture
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QRect TImagenPista::Destino() const
{
    return designer::FitRect(ventana_.Fondo().rect(), rect());
}

void TImagenPista::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    const QImage &fondo = ventana_.Fondo();
    if (fondo.isNull())
        return;
    const QRect destino = Destino();
    if (destino.isEmpty())
        return;
    // The picture is scaled once per size; a frame only blits it and draws the markers.
    if (escalada_.size() != destino.size())
        escalada_ = fondo.scaled(destino.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    painter.drawImage(destino.topLeft(), escalada_);
    if (!ventana_.MuestraCoches())
        return;
    // Marker places are in picture pixels, so their top-left corner is scaled. A picture 1000
    // pixels wide drawn 500 wide gives 0.5: a marker at (200, 100) goes to (100, 50) plus the
    // corner of the drawn picture.
    const double escala = double(destino.width()) / fondo.width();
    for (const auto &coche : ventana_.Simulador().Path().Simulator().Cars()) {
        if (coche->markerLocation.isEmpty())
            continue;
        const QPointF en = QPointF(coche->markerLocation.topLeft()) * escala + destino.topLeft();
        painter.drawImage(en.toPoint(), coche->Marker());
    }
}

void TImagenPista::Invalidar()
{
    escalada_ = {};
    update();
}

void TImagenPista::wheelEvent(QWheelEvent *event)
{
    if (!(event->modifiers() & Qt::ControlModifier)) {
        // A plain wheel turn goes to the base class, which ignores it so that a parent widget can
        // have it.
        QWidget::wheelEvent(event);
        return;
    }
    ventana_.RuedaCtrl(event->angleDelta().y());
    event->accept();
}

void TImagenPista::resizeEvent(QResizeEvent *event)
{
    escalada_ = {};
    QWidget::resizeEvent(event);
}

TFrmSondrevo::TFrmSondrevo(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FrmSondrevo"));
    TextoVista(this, "Kolvar Sondrevo");
    resize(542, 383);
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    PanelSimulador = new QWidget(this);
    PanelSimulador->setObjectName(QStringLiteral("PanelSimulador"));
    auto *pl = new QVBoxLayout(PanelSimulador);
    pl->setContentsMargins(0, 0, 0, 0);
    imgTrack = new TImagenPista(*this, PanelSimulador);
    pl->addWidget(imgTrack);
    l->addWidget(PanelSimulador);
    SondrevoPopup = new QMenu(this);
    AumentarCtrl1 = AccionVista(SondrevoPopup, "AumentarCtrl1", "Aumentar Letra");
    DisminuirCtrl1 = AccionVista(SondrevoPopup, "DisminuirCtrl1", "Disminuir Letra");
    connect(AumentarCtrl1, &QAction::triggered, this, &TFrmSondrevo::AumentarCtrl1Click);
    connect(DisminuirCtrl1, &QAction::triggered, this, &TFrmSondrevo::DisminuirCtrl1Click);
    connect(imgTrack, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { SondrevoPopup->popup(imgTrack->mapToGlobal(p)); });
    // The image emits customContextMenuRequested only under Qt::CustomContextMenu, which this call
    // sets; without it the connection above stays silent.
    HabilitarMenu(true);
}

TFrmSondrevo::~TFrmSondrevo() = default;

void TFrmSondrevo::CargarImagenPista(const QImage &imagen)
{
    fondo_ = imagen;
    mostrarCoches_ = false;
    imgTrack->Invalidar();
}

void TFrmSondrevo::PanelSimuladorResize()
{
    const QImage &picture = simulador_.Picture();
    // Without a simulator picture there is nothing to draw on, and the markers go off too, since
    // their places refer to it.
    if (picture.isNull()) {
        fondo_ = {};
        mostrarCoches_ = false;
    } else {
        // A new QImage holds undefined pixels, so DrawTrack has to cover the whole of it.
        fondo_ = QImage(picture.size(), QImage::Format_ARGB32_Premultiplied);
        simulador_.DrawTrack(fondo_);
        mostrarCoches_ = true;
    }
    imgTrack->Invalidar();
}

void TFrmSondrevo::RepintarCoches()
{
    if (mostrarCoches_)
        imgTrack->update();
}

void TFrmSondrevo::Acoplar(QWidget *anfitrion)
{
    acoplada_ = true;
    AcoplarVentana(this, anfitrion, true);
    showNormal();
}

void TFrmSondrevo::Desacoplar()
{
    // The state changes before OnDesacoplada runs, so the owner's callback already finds
    // Acoplada() false.
    acoplada_ = false;
    AcoplarVentana(this, nullptr, false);
    if (OnDesacoplada)
        OnDesacoplada();
}

void TFrmSondrevo::HabilitarMenu(bool habilitado)
{
    imgTrack->setContextMenuPolicy(habilitado ? Qt::CustomContextMenu : Qt::NoContextMenu);
}

void TFrmSondrevo::AumentarCtrl1Click()
{
    if (simulador_.Path().TotalLength() <= 0)
        return;
    simulador_.Path().Simulator().IncreaseFont();
    RepintarCoches();
}

void TFrmSondrevo::DisminuirCtrl1Click()
{
    if (simulador_.Path().TotalLength() <= 0)
        return;
    simulador_.Path().Simulator().DecreaseFont();
    RepintarCoches();
}

void TFrmSondrevo::RuedaCtrl(int delta)
{
    TLapSimulator &simulador = simulador_.Path().Simulator();
    if (delta < 1)
        simulador.DecreaseFont();
    else
        simulador.IncreaseFont();
    RepintarCoches();
}

void TFrmSondrevo::closeEvent(QCloseEvent *event)
{
    // The replay never closes: a floating one goes back into its tab.
    event->ignore();
    if (OnCerrar)
        OnCerrar();
}

}  // namespace timing

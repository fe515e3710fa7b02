/*
 * Adapts a session car to the banner and replay interfaces and paints three widgets of the lap
 * window. CocheVista copies nothing from the car: each getter reads it through a reference, so car
 * and session must outlive the adapter. The track and clock widgets keep ready-made pictures and
 * rebuild them when size or source changes, while the monitor picture belongs to the panel it
 * points to. The widgets declare their painting opaque, so each paintEvent has to cover its whole
 * area itself.
 */
#include "LapWindowWidgets.h"

#include "CocheGrafico.h"
#include "LapSession.h"
#include "uMonitor2.h"
#include "uTrackSimulator.h"

#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>

namespace viewer {

// --- CocheVista

int CocheVista::Posicion() const { return coche_.Posicion; }
QString CocheVista::Nombre() const { return coche_.Nombre; }
QString CocheVista::Abreviatura() const { return coche_.Nombre.left(3).toUpper(); }
// Packs the colour with red in the lowest byte and blue in the third: red 255, green 128, blue 0
// gives 0x0080FF. This is not the order of QRgb, which has blue lowest.
std::uint32_t CocheVista::Color() const
{
    const QColor c = coche_.Color;
    return std::uint32_t(c.red()) | std::uint32_t(c.green()) << 8 | std::uint32_t(c.blue()) << 16;
}
int CocheVista::Vueltas() const { return coche_.Vueltas; }
int CocheVista::VueltasAjuste() const { return coche_.VueltasExtra; }
double CocheVista::UltimaVuelta() const { return coche_.UltimaVuelta; }
double CocheVista::TiempoMejor() const { return coche_.MejorVuelta; }
int CocheVista::VueltaMejor() const { return coche_.NumMejorVuelta; }
double CocheVista::TotalTiempo() const { return coche_.TiempoTotal; }
bool CocheVista::Finalizado() const { return coche_.Reiniciado != 0; }
QString CocheVista::DiferenciaAnterior() const { return coche_.Diferencia; }
int CocheVista::VueltasEstimadas() const { return coche_.VueltasEstimadas; }
double CocheVista::TiempoEstimado() const { return coche_.TiempoEstimado; }
// Compares addresses, not contents: the adapter must wrap the session's own car object, as a copy
// would never match.
bool CocheVista::VueltaRapida() const { return sesion_.CocheMejorVuelta() == &coche_; }

int CocheVista::DriverId() const { return 0; }
// Cars of a feed have no driver ids; their numbers tell them apart.
int CocheVista::Key() const { return coche_.Numero; }
int CocheVista::GridPosition() const { return coche_.Orden; }
QString CocheVista::ShortName() const { return QString::number(coche_.Numero); }
QString CocheVista::Name() const { return coche_.Nombre; }
QColor CocheVista::Colour() const { return coche_.Color; }
double CocheVista::AverageLapTime() const { return coche_.VueltaMedia; }
int CocheVista::EstimatedFinalLaps() const { return coche_.VueltasEstimadas; }

// --- PanelTrackImage

PanelTrackImage::PanelTrackImage(TTrackSimulator &simulador, QWidget *parent) : QWidget(parent), simulador_(simulador)
{
    setObjectName(QStringLiteral("ImgTrack"));
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// Rebuilds the picture at the widget's present size and schedules a repaint. With no area it
// returns early and keeps the last picture.
void PanelTrackImage::Redibujar()
{
    if (width() <= 0 || height() <= 0)
        return;
    imagen_ = QImage(size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so it is filled before the simulator draws over it.
    imagen_.fill(palette().color(QPalette::Window));
    simulador_.Draw(&imagen_);
    update();
}

void PanelTrackImage::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The picture keeps its proportions: what it leaves of the panel is cleared, never left stale.
    p.fillRect(rect(), Qt::black);
    if (!imagen_.isNull())
        p.drawImage(0, 0, imagen_);
}

void PanelTrackImage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    Redibujar();
}

// --- PanelRelojMonitor

namespace {

constexpr int AnchoCrono = 280;
constexpr int AnchoVueltas = 190;
constexpr int AltoPieza = 81;

// Paints a rounded box shaded from light at the top to dark at the bottom. It leaves its own pen
// and brush in the painter, so callers set theirs again before writing text.
void Pieza(QPainter &p, const QRect &r, const QColor &c)
{
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, c.lighter(140));
    g.setColorAt(1, c.darker(130));
    p.setPen(QPen(QColor(40, 40, 40), 2));
    p.setBrush(g);
    p.drawRoundedRect(r, 8, 8);
}

}  // namespace

PanelRelojMonitor::PanelRelojMonitor(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PanelCronoMonitor"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    // 81 + 20 gives a strip 101 high, which leaves 10 pixels above and below the pieces.
    setFixedHeight(AltoPieza + 20);
}

QColor PanelRelojMonitor::ColorVariante(const QString &variante)
{
    if (variante == QLatin1String("Azul"))
        return QColor(0, 0, 160);
    if (variante == QLatin1String("Verde"))
        return QColor(0, 140, 0);
    // Any other text, "Rojo" and the empty string included, ends up red.
    return QColor(190, 0, 0);
}

// Centres the clock and lap pieces as one group of 280 + 15 + 190 = 485 pixels. In a strip 1000
// wide the clock starts at 500 - 242 = 258 and the laps at 553. In a narrow strip the left edge
// goes negative.
QRect PanelRelojMonitor::sCrono() const
{
    const int izquierda = width() / 2 - (AnchoCrono + AnchoVueltas + 15) / 2;
    return {izquierda, (height() - AltoPieza) / 2, AnchoCrono, AltoPieza};
}

QRect PanelRelojMonitor::sVueltas() const
{
    const QRect c = sCrono();
    return {c.right() + 1 + 15, c.top(), AnchoVueltas, AltoPieza};
}

QRect PanelRelojMonitor::sDescripcion() const
{
    const QRect c = sCrono();
    // Fills the space left of the clock, with 4 pixels before it and 8 after: 246 wide when the
    // clock starts at 258. The width stops at 0, and paintEvent then skips the box.
    return {4, c.top(), std::max(0, c.left() - 8 - 4), AltoPieza};
}

QRect PanelRelojMonitor::ZonaCrono() const
{
    // The piece's frame is drawn 1 pixel outside it.
    return sCrono().adjusted(-2, -2, 2, 2);
}

void PanelRelojMonitor::paintEvent(QPaintEvent *event)
{
    // The clock's ten repaints a second touch its piece only: what lies wholly outside is not drawn again.
    const QRegion &zona = event->region();
    QPainter p(this);
    if (Image4.isNull()) {
        p.fillRect(rect(), ColorFondo);
    } else {
        // The cache key changes when the image is replaced or modified, so the stretched copy is
        // remade only then or on a new size.
        if (fondo_.size() != size() || claveFondo_ != Image4.cacheKey()) {
            fondo_ = QImage(size(), QImage::Format_ARGB32_Premultiplied);
            fondo_.fill(Qt::transparent);
            QPainter(&fondo_).drawImage(fondo_.rect(), Image4);
            claveFondo_ = Image4.cacheKey();
        }
        p.drawImage(0, 0, fondo_);
    }
    p.setRenderHint(QPainter::Antialiasing);
    const QColor color = ColorVariante(Variante);
    const QRect crono = sCrono(), vueltas = sVueltas(), descripcion = sDescripcion();
    if (descripcion.width() > 0) {
        QFont f(QStringLiteral("Arial"));
        f.setPixelSize(22);
        f.setBold(true);
        p.setFont(f);
        const QRect caja = descripcion.adjusted(4, 0, -8, 0);
        const int formato = Qt::AlignVCenter | Qt::AlignLeft | Qt::TextWordWrap;
        // Measuring the wrapped text needs a full layout, so the result is kept until the text or
        // its box changes.
        if (caja != cajaDescripcion_ || lDescripcion != textoDescripcion_) {
            alcanceDescripcion_ = p.boundingRect(caja, formato, lDescripcion).adjusted(-2, -2, 2, 2);
            cajaDescripcion_ = caja;
            textoDescripcion_ = lDescripcion;
        }
        // Box and text are drawn together if the region touches either. Testing the box alone
        // would leave a gap where overhanging text had been painted over by the background.
        if (zona.intersects(descripcion.adjusted(-1, -1, 1, 1).united(alcanceDescripcion_))) {
            p.setPen(Qt::NoPen);
            p.setBrush(ColorCabecera);
            p.drawRoundedRect(descripcion, 6, 6);
            p.setPen(ColorLetraCabecera);
            p.drawText(caja, formato, lDescripcion);
        }
    }
    Pieza(p, crono, color);
    const bool conVueltas = zona.intersects(vueltas.adjusted(-2, -2, 2, 2));
    if (conVueltas)
        Pieza(p, vueltas, color);
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(44);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    // Right alignment keeps the last digit in place while the text grows: with the piece ending at
    // x 537, the text box runs from 267 to 528.
    p.drawText(QRect(crono.right() - 270, crono.top(), 262, crono.height()), Qt::AlignVCenter | Qt::AlignRight, lCrono);
    // The count may be wider than its piece, so its real extent is tested too; the measurement is
    // made only when the piece itself is untouched.
    if (conVueltas || zona.intersects(p.boundingRect(vueltas.adjusted(4, 0, -8, 0), Qt::AlignCenter, lVueltas)))
        p.drawText(vueltas.adjusted(4, 0, -8, 0), Qt::AlignCenter, lVueltas);
    // The logo gets what remains to the right, less 8 pixels on each side; 20 pixels or less is
    // too narrow and shows none.
    const QRect logo(vueltas.right() + 8, crono.top(), width() - 8 - (vueltas.right() + 8), AltoPieza);
    if (!ImageLogo.isNull() && logo.width() > 20) {
        if (cajaLogo_ != logo.size() || claveLogo_ != ImageLogo.cacheKey()) {
            logo_ = ImageLogo.scaled(logo.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
            claveLogo_ = ImageLogo.cacheKey();
            cajaLogo_ = logo.size();
        }
        p.drawImage(logo, logo_);
    }
}

// --- PanelMonitorImage

PanelMonitorImage::PanelMonitorImage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("imageClasificacion"));
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PanelMonitorImage::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // Without a panel the widget must still fill itself. With one, the opaque background goes
    // first and the transparent row layer over it.
    if (!panel) {
        p.fillRect(rect(), Qt::white);
        return;
    }
    p.drawImage(0, 0, panel->Fondo());
    p.drawImage(0, 0, panel->Filas());
}

void PanelMonitorImage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Calling an empty std::function would throw, so the callback is optional.
    if (Redimensionado)
        Redimensionado();
}

}  // namespace viewer

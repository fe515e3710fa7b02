/*
 * Draws the position chart into the picture g_, which paintEvent only copies to the screen.
 * PrepararGraficoPosiciones fixes font, rows and label column, then DibujarGraficoPosiciones works
 * out the lap scale and draws, and it does nothing until a layout has succeeded. Calls that come
 * too soon are put off to a single-shot timer. Moving the mouse over the labels picks the
 * highlighted car, held as a plain pointer, so QuitarResaltado has to run before that car is
 * destroyed.
 */
#include "PositionChart.h"

#include "LapSession.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include <array>
#include <cmath>
#include <limits>

namespace viewer {

namespace {

constexpr int EsperaMs = 100;

QString Etiqueta(const TCoche &c)
{
    return QString::number(c.Orden) + QLatin1Char('-') + c.Nombre;
}

}  // namespace

QColor PositionChart::ColorCoche(int indiceLista)
{
    static const std::array<QRgb, NumColores> tabla = {
        0xC0C0C0, 0x00FF00, 0xFFFF00, 0xFF0000, 0x00FFFF, 0xFF00FF, 0x0000FF, 0xFFFEFF, 0xFFA000, 0x00A05F, 0x000000,
        0xFF0000, 0x3830DB, 0x2AF810, 0xFF9300, 0x437A00, 0xA0A0A0, 0x10FFFF, 0x7F7F91, 0xFF00F1, 0xFFFF00};
    // Index 0 takes entry 1, and index 20 wraps to entry 0. The second remainder is for negative
    // indices, since C++ gives them a negative remainder: -2 becomes -1, then 20.
    const int i = ((indiceLista + 1) % NumColores + NumColores) % NumColores;
    return QColor::fromRgb(tabla[std::size_t(i)]);
}

PositionChart::PositionChart(const LapSession &sesion, QWidget *parent) : QWidget(parent), sesion_(sesion)
{
    setObjectName(QStringLiteral("G"));
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    pendiente_.setSingleShot(true);
    connect(&pendiente_, &QTimer::timeout, this, [this] { DibujarGraficoPosiciones(); });
}

void PositionChart::PrepararGraficoPosiciones(bool forzado)
{
    const int W = width(), H = height();
    const int coches = int(sesion_.Clasificacion().size());
    if (W < 100 || H < 100 || coches < 1)
        return;
    // An unset Visible counts as showing. The early returns come before any change, so the
    // previous layout stays usable.
    if (!forzado && Visible && !Visible())
        return;
    try {
        g_ = QImage(W, H, QImage::Format_RGB32);
        izquierda_ = int(std::trunc(W * 0.05));
        arriba_ = int(std::trunc(H * 0.10)) + 15;
        const double ppp = screen() ? screen()->logicalDotsPerInch() : 96.0;
        // Divides the free height among the cars and turns pixels into points. With H 600 and 20
        // cars at 96 dpi, 450 / 20 = 22 pixels gives 16, so the font takes its full 12 points; 40
        // cars give 11 pixels, then 8, used as a pixel size.
        const int h = int(std::trunc(((H - 2 * int(std::trunc(H * 0.10)) - 30) / coches) * 72 / ppp));
        fuente_ = QFont(QStringLiteral("Arial"));
        fuente_.setBold(true);
        if (h < 13)
            fuente_.setPixelSize(std::max(h, 1));
        else
            fuente_.setPointSize(12);
        const QFontMetrics fm(fuente_);
        // At least 1, because CocheEnFila divides by it.
        altoFila_ = std::max(1, int(std::trunc(fm.height() * 1.1)));
        // The label column holds the widest label, so that no name is cut; never more than 40 % of the chart.
        int etiquetas = 0;
        for (const TCoche *c : sesion_.Clasificacion())
            if (!c->Nombre.isEmpty())
                etiquetas = std::max(etiquetas, fm.horizontalAdvance(Etiqueta(*c)));
        // With W 1000 the labels get at most 400 + 4 pixels, or 200 + 4 when no car has a name.
        anchoEtiqueta_ = (etiquetas > 0 ? std::min(etiquetas, int(std::trunc(W * 0.40))) : int(std::trunc(W * 0.20))) + 4;
        anchoColumna_ = std::max(1, int(std::trunc(fm.horizontalAdvance(QStringLiteral("0000")) * 1.05)));
        dispuesto_ = true;
        // Forgetting the last drawing time lets the call below draw at once, even within the 100
        // ms.
        if (forzado)
            ultimoDibujo_.invalidate();
        DibujarGraficoPosiciones();
    } catch (...) {
        // A chart that cannot be laid out is simply not shown.
    }
}

// Lap 0 lies at the end of the label column and a rank at the middle of its row. With arriba_ 75
// and rows of 20, rank 2 is at 75 + 20 + 10 = 105. The horizontal scale comes from the last
// drawing.
QPoint PositionChart::Punto(int vuelta, int rango) const
{
    return {int(std::trunc(vuelta * pixelesVuelta_ + 0.5)) + izquierda_ + anchoEtiqueta_,
            arriba_ + (rango - 1) * altoFila_ + altoFila_ / 2};
}

void PositionChart::DibujarGraficoPosiciones()
{
    if (!dispuesto_ || g_.isNull())
        return;
    // A call 30 ms after the last drawing starts the timer for the other 70. A running timer is
    // not restarted, or a steady stream of calls would put the drawing off forever.
    if (ultimoDibujo_.isValid() && ultimoDibujo_.elapsed() < EsperaMs) {
        if (!pendiente_.isActive())
            pendiente_.start(int(EsperaMs - ultimoDibujo_.elapsed()));
        return;
    }
    ultimoDibujo_.start();
    ++dibujos_;
    try {
        const auto &coches = sesion_.Clasificacion();
        const int W = g_.width();
        const int vueltas = std::max(1, sesion_.FilasRejilla() - 1);
        const int util = W - 2 * izquierda_ - anchoEtiqueta_;
        // Picks a lap step whose labels do not crowd. With 796 usable pixels and columns of 40
        // there is room for 19 labels, so 60 laps need a step of ceil(60 / 19) = 4: marks at 4, 8
        // and so on to 60.
        etiquetas_ = std::max(1, util / anchoColumna_);
        pixelesVuelta_ = double(util) / vueltas;
        paso_ = int(std::ceil(double(vueltas) / etiquetas_));
        if (paso_ <= 1)
            paso_ = 1;

        QPainter p(&g_);
        p.fillRect(g_.rect(), Qt::black);
        p.setFont(fuente_);
        const int abajo = arriba_ + int(coches.size()) * altoFila_;
        p.setPen(QColor(255, 255, 0));
        for (int k = 1; k <= etiquetas_ && k * paso_ <= vueltas; ++k) {
            const int x = int(std::trunc(k * paso_ * pixelesVuelta_ + 0.5)) + izquierda_ + anchoEtiqueta_;
            p.drawText(QPoint(x, arriba_ - altoFila_ + QFontMetrics(fuente_).ascent()), QString::number(k * paso_));
            p.drawLine(x, arriba_, x, abajo);
        }
        p.drawLine(izquierda_, arriba_, int(W * 0.975), arriba_);
        p.drawLine(izquierda_, abajo, int(W * 0.975), abajo);
        // The highlighted car is left out here and drawn last, so that no other line covers it.
        for (std::size_t i = 0; i < coches.size(); ++i)
            if (coches[i] != resaltado_)
                DibujarCocheGrafico(p, *coches[i], ColorCoche(int(i)), 1);
        if (resaltado_)
            DibujarCocheGrafico(p, *resaltado_, Qt::white, 2);
    } catch (...) {
        // Drawing errors leave the last picture.
    }
    update();
}

void PositionChart::DibujarCocheGrafico(QPainter &p, const TCoche &coche, const QColor &color, int grosor)
{
    const int fila = arriba_ + (coche.Orden - 1) * altoFila_;
    p.setPen(QPen(color, grosor));
    // The clip keeps a long label inside its column and row; it is lifted before the line is
    // drawn.
    p.setClipRect(QRect(izquierda_, fila, anchoEtiqueta_, altoFila_));
    p.drawText(QPoint(izquierda_, fila + QFontMetrics(fuente_).ascent()), Etiqueta(coche));
    p.setClipping(false);
    // One line through every point, drawn at once.
    QPolygon linea;
    // The line starts beside the label, at the car's present order, and goes on through its rank
    // on each lap.
    linea.append(QPoint(izquierda_ + anchoEtiqueta_, fila + altoFila_ / 2));
    const qsizetype total = coche.ListaVueltas.size();
    const manager::TVueltaCorredor *const *vueltas = coche.ListaVueltas.constData();
    const int origen = izquierda_ + anchoEtiqueta_;
    int columna = std::numeric_limits<int>::min();
    for (qsizetype i = 0; i < total; ++i) {
        const TVueltaCorredor *v = vueltas[i];
        const int n = v->NumeroVuelta;
        if (n < 1)
            continue;
        // With many laps to a pixel, one point a pixel column (and the car's last lap): a day's race draws as fast
        // as an hour's.
        const int x = int(std::trunc(n * pixelesVuelta_ + 0.5)) + origen;
        // The last lap is exempt, so that the line ends where the car does.
        if (x == columna && i + 1 < total) {
            // A car's laps follow one another by number: the first lap of the next column is guessed, and taken
            // when the laps up to it are numbered in a row.
            const int siguiente = int(std::ceil((x - origen + 0.5) / pixelesVuelta_));
            const qsizetype j = i + (siguiente - n);
            if (siguiente > n && j < total - 1 && vueltas[j]->NumeroVuelta == siguiente)
                i = j - 1;
            continue;
        }
        columna = x;
        const int puesto = sesion_.PuestoVuelta(*v);
        // A lap with rank 0 adds no point, and the line runs straight between its neighbours.
        if (puesto == 0)
            continue;
        linea.append(Punto(v->NumeroVuelta, puesto));
    }
    if (linea.size() > 1) {
        p.drawPolyline(linea);
        const QPoint ultimo = linea.back();
        p.drawEllipse(QRect(ultimo.x() - 4, ultimo.y() - 4, 8, 8));
    }
}

const TCoche *PositionChart::CocheEnFila(int x, int y) const
{
    // A y above the rows must be refused here: -5 / 20 truncates to 0 and would pick the first
    // car.
    if (!dispuesto_ || x < izquierda_ || x >= izquierda_ + anchoEtiqueta_ || y < arriba_ || altoFila_ <= 0)
        return nullptr;
    const int orden = (y - arriba_) / altoFila_ + 1;
    for (const TCoche *c : sesion_.Clasificacion())
        if (c->Orden == orden)
            return c;
    return nullptr;
}

void PositionChart::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (g_.isNull())
        p.fillRect(rect(), Qt::black);
    else
        p.drawImage(0, 0, g_);
}

void PositionChart::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Forced, so the layout follows a resize even while the tab is hidden.
    PrepararGraficoPosiciones(true);
}

void PositionChart::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    // To the right of the labels the highlight stays; beside or below them no car is found and it
    // is cleared.
    if (pos.x() >= izquierda_ + anchoEtiqueta_)
        return;
    const TCoche *coche = CocheEnFila(pos.x(), pos.y());
    if (coche == resaltado_)
        return;
    resaltado_ = coche;
    ultimoDibujo_.invalidate();
    DibujarGraficoPosiciones();
}

}  // namespace viewer

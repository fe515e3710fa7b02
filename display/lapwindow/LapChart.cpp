#include "LapChart.h"

#include "CocheGrafico.h"
#include "LapTexts.h"
#include "Translate.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QLineSeries>
#include <QMenu>
#include <QTimer>
#include <QValueAxis>

#include <cmath>

namespace viewer {

using platform::Tr;


LapChart::LapChart(QWidget *parent) : QChartView(parent)
{
    setObjectName(QStringLiteral("XYPlot"));
    auto *grafica = new QChart();
    grafica->legend()->hide();
    grafica->setBackgroundBrush(Qt::white);
    ejeX_ = new QValueAxis(grafica);
    ejeY_ = new QValueAxis(grafica);
    ejeX_->setLabelFormat(QStringLiteral("%d"));
    ejeY_->setLabelFormat(QStringLiteral("%.2f"));
    grafica->addAxis(ejeX_, Qt::AlignBottom);
    grafica->addAxis(ejeY_, Qt::AlignLeft);
    setChart(grafica);
    setRenderHint(QPainter::Antialiasing);

    Popup = new QMenu(this);
    MostrarTiemposMedios = Popup->addAction(Tr("&Mostrar tiempos medios"));
    MostrarTiemposMedios->setCheckable(true);
    connect(MostrarTiemposMedios, &QAction::triggered, this, [this](bool on) { MostrarMedias(on); });
    AccionTodos = Popup->addAction(Tr("&Todos"), this, &LapChart::Todos);
    AccionNinguno = Popup->addAction(Tr("&Ninguno"), this, &LapChart::Ninguno);
    Popup->addSeparator();
    Ejes();
}

LapChart::~LapChart() = default;

void LapChart::AgregarCoche(manager::TCoche &coche)
{
    Serie s{&coche, new QLineSeries(), new QLineSeries(), nullptr};
    QPen pen(coche.Color, 1, Qt::DotLine);
    s.linea->setPen(pen);
    s.linea->setName(QString::number(coche.Numero) + QLatin1Char('-') + coche.Nombre);
    // The points are drawn by the line itself: a scatter series makes one scene item per lap, far too slow for a
    // long race.
    s.linea->setPointsVisible(true);
    s.linea->setMarkerSize(6);
    s.media->setPen(QPen(coche.Color, 1, Qt::DashDotLine));
    for (QAbstractSeries *serie : {static_cast<QAbstractSeries *>(s.linea), static_cast<QAbstractSeries *>(s.media)}) {
        chart()->addSeries(serie);
        serie->attachAxis(ejeX_);
        serie->attachAxis(ejeY_);
    }
    s.accion = Popup->addAction(coche.Nombre);
    s.accion->setCheckable(true);
    s.accion->setChecked(true);
    const manager::TCoche *clave = &coche;
    connect(s.accion, &QAction::triggered, this, [this, clave](bool on) { MostrarCoche(*clave, on); });
    series_.push_back(s);
    Refrescar();
}

void LapChart::BorrarCoches()
{
    for (auto &s : series_) {
        for (QAbstractSeries *serie : {static_cast<QAbstractSeries *>(s.linea), static_cast<QAbstractSeries *>(s.media)}) {
            chart()->removeSeries(serie);
            delete serie;
        }
        Popup->removeAction(s.accion);
        delete s.accion;
    }
    series_.clear();
    Ejes();
}

void LapChart::Refrescar()
{
    if (pendiente_)
        return;
    pendiente_ = true;
    QTimer::singleShot(0, this, [this] { RefrescarAhora(); });
}

bool LapChart::Tomar(Serie &s, qsizetype &resto)
{
    // A line to change: runs changed, or a car started again whose old line still shows.
    const auto cambiada = [&s] { return s.cambio < s.tramos.size() || (s.tramos.empty() && s.dibujados > 0); };
    const QList<QPointF> &puntos = s.coche->Puntos;
    if (puntos.size() < s.leidos) {
        // The car started again: its line too.
        s.leidos = 0;
        s.paso = 1;
        s.tramos.clear();
        s.ultimaX = 1;
        s.cambio = 0;
    }
    if (puntos.size() == s.leidos)
        return cambiada();
    // Each new point joins the last run or opens one; when there are too many runs, pairs of them merge. A lap
    // costs the same whatever the length of the race.
    const qsizetype hasta = std::min(puntos.size(), s.leidos + std::max<qsizetype>(resto, 0));
    if (hasta == s.leidos)
        return cambiada();
    resto -= hasta - s.leidos;
    for (qsizetype i = s.leidos; i < hasta; ++i) {
        const QPointF &p = puntos[i];
        if (p.x() < 1)
            continue;
        const QPointF punto(p.x(), p.y() * SegundosPorDia);
        if (s.tramos.empty() || s.tramos.back().n >= s.paso) {
            s.tramos.push_back({punto, punto, int(i), int(i), 0});
            s.cambio = std::min(s.cambio, s.tramos.size() - 1);
        }
        Tramo &t = s.tramos.back();
        if (punto.y() < t.bajo.y()) {
            t.bajo = punto;
            t.iBajo = int(i);
            s.cambio = std::min(s.cambio, s.tramos.size() - 1);
        }
        if (punto.y() > t.alto.y()) {
            t.alto = punto;
            t.iAlto = int(i);
            s.cambio = std::min(s.cambio, s.tramos.size() - 1);
        }
        ++t.n;
        s.ultimaX = punto.x();
        if (int(s.tramos.size()) > MaxTramos) {
            std::vector<Tramo> juntos;
            juntos.reserve(s.tramos.size() / 2 + 1);
            for (std::size_t k = 0; k < s.tramos.size(); k += 2) {
                Tramo a = s.tramos[k];
                if (k + 1 < s.tramos.size()) {
                    const Tramo &b = s.tramos[k + 1];
                    if (b.bajo.y() < a.bajo.y()) {
                        a.bajo = b.bajo;
                        a.iBajo = b.iBajo;
                    }
                    if (b.alto.y() > a.alto.y()) {
                        a.alto = b.alto;
                        a.iAlto = b.iAlto;
                    }
                    a.n += b.n;
                }
                juntos.push_back(a);
            }
            s.tramos = std::move(juntos);
            s.paso *= 2;
            s.cambio = 0;
        }
    }
    s.leidos = hasta;
    return cambiada();
}

void LapChart::Acotar(Serie &s)
{
    const QList<QPointF> &puntos = s.coche->Puntos;
    if (puntos.size() < s.acotados) {
        s.acotados = 0;
        s.hayPuntos = false;
        s.maxX = 1;
        s.minY = s.maxY = 0;
    }
    for (; s.acotados < puntos.size(); ++s.acotados) {
        const QPointF &p = puntos[s.acotados];
        if (p.x() < 1)
            continue;
        const double y = p.y() * SegundosPorDia;
        if (!s.hayPuntos) {
            s.minY = s.maxY = y;
            s.hayPuntos = true;
        }
        s.maxX = std::max(s.maxX, p.x());
        s.minY = std::min(s.minY, y);
        s.maxY = std::max(s.maxY, y);
    }
}

namespace {

// A run's points on the line, in the order they came: its lowest and highest, one point when they are the same lap.
template <typename T>
void PuntosTramo(const T &t, QList<QPointF> &puntos)
{
    if (t.iBajo == t.iAlto) {
        puntos.append(t.bajo);
    } else if (t.iBajo < t.iAlto) {
        puntos.append(t.bajo);
        puntos.append(t.alto);
    } else {
        puntos.append(t.alto);
        puntos.append(t.bajo);
    }
}

}  // namespace

void LapChart::Dibujar(Serie &s)
{
    QList<QPointF> nuevos;
    const bool todo = s.cambio == 0 || int(s.cambio) + 1 < s.dibujados;
    const qsizetype desde = todo ? 0 : int(s.cambio) < s.dibujados ? s.antesUltimo : s.linea->count();
    nuevos.reserve(qsizetype(s.tramos.size() - (todo ? 0 : s.cambio)) * 2);
    for (std::size_t k = todo ? 0 : s.cambio; k < s.tramos.size(); ++k)
        PuntosTramo(s.tramos[k], nuevos);
    const qsizetype viejos = s.linea->count() - desde;
    // Each change of the line lays out all of it again: a few changes one by one, more as one new list.
    qsizetype cambios = std::abs(viejos - nuevos.size());
    for (qsizetype k = 0; k < std::min(viejos, nuevos.size()); ++k)
        cambios += s.linea->at(int(desde + k)) != nuevos[k];
    if (todo || cambios > 2) {
        if (!todo) {
            QList<QPointF> linea = s.linea->points().mid(0, desde);
            linea.append(nuevos);
            nuevos = std::move(linea);
        }
        s.linea->replace(nuevos);
    } else {
        const qsizetype comunes = std::min(viejos, nuevos.size());
        for (qsizetype k = 0; k < comunes; ++k)
            if (s.linea->at(int(desde + k)) != nuevos[k])
                s.linea->replace(int(desde + k), nuevos[k]);
        if (viejos > comunes)
            s.linea->removePoints(int(desde + comunes), int(viejos - comunes));
        for (qsizetype k = comunes; k < nuevos.size(); ++k)
            s.linea->append(nuevos[k]);
    }
    s.dibujados = int(s.tramos.size());
    QList<QPointF> ultimo;
    if (!s.tramos.empty())
        PuntosTramo(s.tramos.back(), ultimo);
    s.antesUltimo = s.linea->count() - ultimo.size();
    s.cambio = s.tramos.size();
}

void LapChart::Ajustar(Serie &s, qsizetype &resto)
{
    if (Tomar(s, resto))
        Dibujar(s);
    const bool medias = MostrarTiemposMedios->isChecked() && s.linea->isVisible();
    const double media = s.coche->VueltaMedia * SegundosPorDia;
    if (medias && media > 0 && !s.tramos.empty()) {
        const QList<QPointF> linea{{1, media}, {std::max(1.0, s.ultimaX), media}};
        if (s.media->points() != linea)
            s.media->replace(linea);
    } else if (s.media->count() > 0) {
        s.media->clear();
    }
}

bool LapChart::Tapada() const
{
    return !isVisible() && window()->isVisible();
}

void LapChart::showEvent(QShowEvent *event)
{
    QChartView::showEvent(event);
    if (atrasada_)
        RefrescarAhora();
}

void LapChart::RefrescarAhora()
{
    pendiente_ = false;
    atrasada_ = Tapada();
    if (atrasada_)
        return;
    // A day's race is taken a part at a time, the rest at the next pass of the event loop.
    qsizetype resto = 100000;
    bool faltan = false;
    // The axes take the bounds of every point before the lines take theirs, as a change of an axis lays out every
    // line again: a day's race changes them once, while its lines are still empty.
    for (auto &s : series_)
        Acotar(s);
    Ejes();
    for (auto &s : series_) {
        Ajustar(s, resto);
        faltan = faltan || s.leidos < s.coche->Puntos.size();
    }
    if (faltan)
        Refrescar();
    viewport()->update();
}

void LapChart::Ejes()
{
    double maxX = 1, minY = 0, maxY = 1;
    bool primero = true;
    // Each line keeps its own bounds: the axes cost a look at each car, not at each lap.
    for (const auto &s : series_) {
        if (!s.linea->isVisible() || !s.hayPuntos)
            continue;
        maxX = std::max(maxX, s.maxX);
        if (primero) {
            minY = s.minY;
            maxY = s.maxY;
            primero = false;
        }
        minY = std::min(minY, s.minY);
        maxY = std::max(maxY, s.maxY);
    }
    const double margen = std::max(0.1, (maxY - minY) * 0.05);
    // Labels on whole laps, about ten at most: a step of 1, 2 or 5 times a power of ten.
    const int ultima = int(std::ceil(maxX)) + 1;
    const int paso = [ultima] {
        for (int escala = 1;; escala *= 10)
            for (int f : {1, 2, 5})
                if (ultima / (f * escala) <= 10)
                    return f * escala;
    }();
    // The axis makes a label for every step of its range at once: the range never meets a step that is too small
    // for it, or a long race would make a label a lap.
    const bool crece = paso >= ejeX_->tickInterval();
    if (crece)
        ejeX_->setTickInterval(paso);
    ejeX_->setRange(0, ultima);
    ejeX_->setTickType(QValueAxis::TicksDynamic);
    ejeX_->setTickAnchor(0);
    if (!crece)
        ejeX_->setTickInterval(paso);
    ejeY_->setRange(std::max(0.0, minY - margen), maxY + margen);
}

void LapChart::MostrarMedias(bool mostrar)
{
    MostrarTiemposMedios->setChecked(mostrar);
    RefrescarAhora();
}

std::pair<double, double> LapChart::RangoTiempos() const
{
    return {ejeY_->min(), ejeY_->max()};
}

QList<double> LapChart::MarcasVueltas() const
{
    QList<double> marcas;
    if (ejeX_->tickInterval() <= 0)
        return marcas;
    for (double x = ejeX_->tickAnchor(); x <= ejeX_->max() + 1e-9; x += ejeX_->tickInterval())
        if (x >= ejeX_->min() - 1e-9)
            marcas << x;
    return marcas;
}

bool LapChart::MediasVisibles() const
{
    return MostrarTiemposMedios->isChecked();
}

void LapChart::Todos()
{
    for (auto &s : series_) {
        s.linea->setVisible(true);
        s.accion->setChecked(true);
    }
    RefrescarAhora();
}

void LapChart::Ninguno()
{
    for (auto &s : series_) {
        s.linea->setVisible(false);
        s.accion->setChecked(false);
    }
    RefrescarAhora();
}

const LapChart::Serie *LapChart::Buscar(const manager::TCoche &coche) const
{
    for (const Serie &s : series_)
        if (s.coche == &coche)
            return &s;
    return nullptr;
}

void LapChart::MostrarCoche(const manager::TCoche &coche, bool mostrar)
{
    const Serie *s = Buscar(coche);
    if (!s)
        return;
    s->linea->setVisible(mostrar);
    s->accion->setChecked(mostrar);
    RefrescarAhora();
}

bool LapChart::CocheVisible(const manager::TCoche &coche) const
{
    const Serie *s = Buscar(coche);
    return s && s->linea->isVisible();
}

double LapChart::MediaMarcada(const manager::TCoche &coche) const
{
    const Serie *s = Buscar(coche);
    return s && s->media->count() > 0 ? s->media->at(0).y() : 0;
}

int LapChart::PuntosCoche(const manager::TCoche &coche) const
{
    const Serie *s = Buscar(coche);
    return s ? int(s->linea->count()) : 0;
}

QList<QPointF> LapChart::LineaCoche(const manager::TCoche &coche) const
{
    const Serie *s = Buscar(coche);
    return s ? s->linea->points() : QList<QPointF>();
}

QStringList LapChart::Leyenda() const
{
    QStringList filas;
    for (const auto &s : series_)
        if (s.linea->isVisible())
            filas << s.linea->name();
    return filas;
}

void LapChart::drawForeground(QPainter *painter, const QRectF &rect)
{
    QChartView::drawForeground(painter, rect);
    const QStringList filas = Leyenda();
    if (filas.isEmpty())
        return;
    const QFontMetrics fm(font());
    const int alto = fm.height() + 2;
    int ancho = 0;
    for (const QString &f : filas)
        ancho = std::max(ancho, fm.horizontalAdvance(f));
    const int muestra = 24;
    const QRectF area = chart()->plotArea();
    const QRectF caja(area.right() - 6 - (ancho + muestra + 12), area.top() + 6, ancho + muestra + 12,
                      filas.size() * alto + 4);
    // Only when it fits inside the plot with 2 pixels to spare.
    if (caja.left() < area.left() + 2 || caja.bottom() > area.bottom() - 2)
        return;
    painter->save();
    painter->setPen(QPen(Qt::black, 1));
    painter->setBrush(Qt::white);
    painter->drawRect(caja);
    int y = int(caja.top()) + 2;
    for (const auto &s : series_) {
        if (!s.linea->isVisible())
            continue;
        painter->setPen(s.linea->pen());
        painter->drawLine(QPointF(caja.left() + 4, y + alto / 2.0), QPointF(caja.left() + 4 + muestra, y + alto / 2.0));
        painter->setPen(Qt::black);
        painter->drawText(QPointF(caja.left() + 8 + muestra, y + fm.ascent() + 1), s.linea->name());
        y += alto;
    }
    painter->restore();
}

void LapChart::contextMenuEvent(QContextMenuEvent *event)
{
    Popup->popup(event->globalPos());
}

}  // namespace viewer

/*
 * Draws the position chart into an image and shows that image in a child canvas. Resizes, type
 * keys, menu actions and mouse moves end in Dibujar, which picks the font and the margins and
 * leaves the strokes to PintarGrafica and PintarCoche. Those margins and row heights are members
 * shared with the mouse handling, so a drawing for export overwrites them and the screen must be
 * drawn again afterwards. Unforced requests pass a time limit; a refused one is picked up by a
 * single-shot timer.
 */
#include "PositionChart.h"

#include "IniFile.h"
#include "LapViewText.h"
#include "Translate.h"
#include "WidgetTranslation.h"
#include "uGlobal.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDateTime>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace timing {

// Picks the lap step from the number of labels that fit. With 47 laps, 400 pixels and 40 per
// label, 10 labels fit, 4.7 rounds up to a step of 5, and the result is 5, 10 ... 45. With 8 laps
// in the same space the step is 1 and every lap is labelled.
QList<int> VueltasEtiquetadas(int vueltas, int espacio, int separacionMinima)
{
    if (vueltas <= 0 || separacionMinima <= 0)
        return {};
    int etiquetas = espacio / separacionMinima;
    int paso = etiquetas > 0 ? int(std::ceil(double(vueltas) / etiquetas)) : 0;
    if (paso < 2) {
        etiquetas = vueltas;
        paso = 1;
    }
    QList<int> l;
    for (int k = 1; k <= etiquetas && k * paso <= vueltas; ++k)
        l << k * paso;
    return l;
}

namespace {

// Both the fitting loop in Dibujar and PintarCoche take the label from here, so the text measured
// is the text drawn.
QString EtiquetaCoche(const TCoche &coche) { return QStringLiteral("%1-%2").arg(coche.Numero).arg(coche.Nombre); }

}  // namespace

// Truncates to whole points before the limits apply: 20 pixels at 0.75 points each give 15 on the
// screen and 12 in an export, while 6 pixels give 4, raised to 8.
int TamanoFuenteGrafica(int altoFilaPx, double puntosPorPixel, bool exportacion)
{
    int puntos = int(altoFilaPx * puntosPorPixel);
    puntos = std::max(puntos, 8);
    if (exportacion)
        puntos = std::min(puntos, 12);
    return puntos;
}

QColor ColorGrafica(int fila, int numero)
{
    static const QRgb colores[2][10] = {
        {qRgb(192, 192, 192), qRgb(0, 255, 0), qRgb(255, 255, 0), qRgb(255, 0, 0), qRgb(0, 255, 255),
         qRgb(255, 0, 255), qRgb(0, 0, 255), qRgb(255, 254, 255), qRgb(255, 160, 0), qRgb(0, 160, 95)},
        {qRgb(0, 0, 0), qRgb(255, 0, 0), qRgb(56, 48, 219), qRgb(42, 248, 16), qRgb(255, 147, 0), qRgb(67, 122, 0),
         qRgb(160, 160, 160), qRgb(16, 255, 255), qRgb(127, 127, 145), qRgb(255, 0, 241)}};
    // The double remainder keeps the index between 0 and 9 for negative numbers too: -3 % 10 is -3
    // in C++, and adding 10 makes it 7.
    return QColor(colores[fila ? 1 : 0][((numero % 10) + 10) % 10]);
}

// An accepted request starts a new interval, a refused one does not move it. With 100 ms and a
// drawing at 1000, a request at 1060 is refused and one at 1100 passes. A negative ultimo_ means
// nothing was drawn yet, so the first request passes.
bool LimiteRedibujo::Permitir(qint64 ahoraMs, bool forzado)
{
    if (!forzado && ultimo_ >= 0 && ahoraMs - ultimo_ < intervaloMs_)
        return false;
    ultimo_ = ahoraMs;
    return true;
}

// Virtual, so a host can feed the redraw limit with a time of its own.
qint64 PositionChartHost::AhoraMs() const { return QDateTime::currentMSecsSinceEpoch(); }

namespace {

// The type keys: +1 for a larger type, -1 for a smaller one, 0 for any other key. Ctrl with the main keyboard's
// "+" or "-"; also Ctrl+"=" and Ctrl+Shift+"+" (a US keyboard has no "+" of its own) with Ctrl+Shift+"-", and
// Ctrl with the keypad's "+" or "-".
int PasoTeclaFuente(int tecla, Qt::KeyboardModifiers modificadores)
{
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    // The modifiers are compared as a whole, not bit by bit: Ctrl+Alt with "+" is not a type key
    // and goes on to the base class.
    if (modificadores == ctrl)
        return tecla == Qt::Key_Plus || tecla == Qt::Key_Equal ? 1 : tecla == Qt::Key_Minus ? -1 : 0;
    if (modificadores == (ctrl | Qt::ShiftModifier))
        return tecla == Qt::Key_Plus ? 1 : tecla == Qt::Key_Minus || tecla == Qt::Key_Underscore ? -1 : 0;
    if (modificadores == (ctrl | Qt::KeypadModifier))
        return tecla == Qt::Key_Plus ? 1 : tecla == Qt::Key_Minus ? -1 : 0;
    return 0;
}

}  // namespace

// The chart's picture: its size is the chart's, and the mouse over the labels picks a car.
class LienzoGrafica : public QWidget {
public:
    explicit LienzoGrafica(TFrmPositionChart &grafica, QWidget *padre) : QWidget(padre), grafica_(grafica)
    {
        setObjectName(QStringLiteral("G"));
        // Without tracking, moves would arrive only while a button is held, and the highlight
        // could not follow the pointer.
        setMouseTracking(true);
        // Qt does not clear the background any more, so PintarLienzo has to fill the whole area
        // itself.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        grafica_.PintarLienzo(p, rect());
    }
    void resizeEvent(QResizeEvent *) override { grafica_.LienzoRedimensionado(size()); }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        const int x = int(event->position().x());
        // A row height of 0 means nothing has been laid out yet. Moves to the right of the labels
        // leave the highlighted car as it is.
        if (grafica_.altoFila_ != 0 && x >= grafica_.margenIzq_ && x <= grafica_.margenIzq_ + grafica_.anchoEtiqueta_)
            grafica_.ResaltarFila(int(event->position().y()));
    }

private:
    TFrmPositionChart &grafica_;
};

// Builds the menu, the description strip and the canvas, then enters the host's layout if there is
// one, which matches the initial docked state. The grid and the host are kept as references and
// must outlive the chart.
TFrmPositionChart::TFrmPositionChart(LapGridModel &rejilla, PositionChartHost &host, QWidget *anfitrion)
    : QWidget(anfitrion), rejilla_(rejilla), host_(host), anfitrion_(anfitrion)
{
    setObjectName(QStringLiteral("FrmPositionChart"));
    pendiente_.setSingleShot(true);
    pendiente_.setInterval(100);
    // The flag tells Dibujar that the request comes from the timer itself, so another refusal does
    // not start the timer again.
    connect(&pendiente_, &QTimer::timeout, this, [this] {
        reintento_ = true;
        Dibujar(false);
        reintento_ = false;
    });
    TextoVista(this, "Gráfica de posiciones");
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setContextMenuPolicy(Qt::CustomContextMenu);
    PopupMenu1 = new QMenu(this);
    Bloquear1 = PopupMenu1->addAction(QString());
    Bloquear1->setObjectName(QStringLiteral("Bloquear1"));
    TextoVista(Bloquear1, "&Bloquear");
    Bloquear1->setCheckable(true);
    // Connected to triggered, which setChecked does not emit: Reiniciar can copy the host's lock
    // into the menu without sending it back to the host. The repaint makes the lock note appear or
    // go at once.
    connect(Bloquear1, &QAction::triggered, this, [this](bool on) {
        host_.BloquearGrafica(on);
        G->update();
    });
    QAction *actualizar = PopupMenu1->addAction(QString());
    actualizar->setObjectName(QStringLiteral("Actualizar1"));
    TextoVista(actualizar, "&Actualizar");
    connect(actualizar, &QAction::triggered, this, [this] {
        if (rejilla_.Columnas() >= 2)
            Dibujar(true);
    });
    QAction *copiar = PopupMenu1->addAction(QString());
    copiar->setObjectName(QStringLiteral("Copiaralportapales1"));
    TextoVista(copiar, "&Copiar al portapapeles");
    connect(copiar, &QAction::triggered, this, &TFrmPositionChart::CopiarAlPortapapeles);
    PopupMenu1->addSeparator();
    ChkAcoplada = PopupMenu1->addAction(QString());
    ChkAcoplada->setObjectName(QStringLiteral("ChkAcoplada"));
    TextoVista(ChkAcoplada, "Ventana acoplada");
    ChkAcoplada->setCheckable(true);
    ChkAcoplada->setChecked(true);
    // The new state comes from acoplada_, not from the item's tick, and Acoplar then sets the tick
    // to match.
    connect(ChkAcoplada, &QAction::triggered, this, [this] { Acoplar(!acoplada_); });
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { PopupMenu1->popup(mapToGlobal(p)); });

    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    PDescripcionCarrera = new QWidget(this);
    PDescripcionCarrera->setObjectName(QStringLiteral("PDescripcionCarrera"));
    PDescripcionCarrera->setFixedHeight(25);
    PDescripcionCarrera->setAutoFillBackground(true);
    auto *franja = new QHBoxLayout(PDescripcionCarrera);
    franja->setContentsMargins(4, 0, 0, 0);
    franja->setSpacing(0);
    descripcion_ = new QLabel(PDescripcionCarrera);
    descripcion_->setObjectName(QStringLiteral("lDescripcionCarrera"));
    descripcion_->setTextFormat(Qt::PlainText);
    descripcion_->setAlignment(Qt::AlignCenter);
    // A long description must not widen a floating chart.
    descripcion_->setMinimumWidth(1);
    descripcion_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    franja->addWidget(descripcion_, 1);
    const auto boton = [this](const char *nombre, const char *texto, const char *ayuda) {
        auto *b = new QToolButton(PDescripcionCarrera);
        b->setObjectName(QString::fromLatin1(nombre));
        b->setText(QString::fromLatin1(texto));
        // The help is registered for translation; the caption is set as it stands.
        platform::AyudaTraducible(b, ayuda);
        b->setFixedSize(25, 25);
        // A click leaves the keyboard focus where it was, so the type keys go on working in the
        // chart.
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoRaise(true);
        return b;
    };
    DisminuirFontVueltas = boton("DisminuirFontVueltas", "a-", platform::N_("Disminuir Letra"));
    AumentarFontVueltas = boton("AumentarFontVueltas", "A+", platform::N_("Aumentar Letra"));
    connect(DisminuirFontVueltas, &QToolButton::clicked, this, &TFrmPositionChart::DisminuirFuente);
    connect(AumentarFontVueltas, &QToolButton::clicked, this, &TFrmPositionChart::AumentarFuente);
    franja->addWidget(DisminuirFontVueltas);
    franja->addWidget(AumentarFontVueltas);
    l->addWidget(PDescripcionCarrera);
    G = new LienzoGrafica(*this, this);
    l->addWidget(G, 1);
    // Both calls use the label and the panel created above, so they cannot come earlier.
    MostrarDescripcion();
    AplicarColores();
    if (anfitrion && anfitrion->layout())
        anfitrion->layout()->addWidget(this);
}

QString TFrmPositionChart::TextoDescripcion() const { return descripcion_->text(); }

void TFrmPositionChart::MostrarDescripcion()
{
    // The race shown changes under the chart: its description is read again whenever the chart is.
    const QString texto = host_.Descripcion();
    // Runs with every screen drawing; an unchanged text is not set again, which spares the label
    // needless updates.
    if (texto != descripcion_->text())
        descripcion_->setText(texto);
}

void TFrmPositionChart::AplicarColores()
{
    const QColor fondo = host_.ColorFondo(), texto = host_.ColorTexto();
    QPalette p = PDescripcionCarrera->palette();
    // Two colours are enough for the comparison, because the button colours below are set from the
    // same pair. Setting a palette causes repaints, so it is skipped when nothing changed.
    if (p.color(QPalette::Window) == fondo && p.color(QPalette::WindowText) == texto)
        return;
    p.setColor(QPalette::Window, fondo);
    p.setColor(QPalette::WindowText, texto);
    // The flat buttons draw their letters on the panel's background.
    p.setColor(QPalette::Button, fondo);
    p.setColor(QPalette::ButtonText, texto);
    PDescripcionCarrera->setPalette(p);
}

void TFrmPositionChart::showEvent(QShowEvent *event)
{
    // The race or its colours may have changed while the chart was hidden and no drawing was asked
    // for.
    MostrarDescripcion();
    AplicarColores();
    QWidget::showEvent(event);
}

// Stores the size of the next screen drawing and does not draw by itself; the caller follows with
// Dibujar.
void TFrmPositionChart::AsignarTamano(int ancho, int alto)
{
    ancho_ = ancho;
    alto_ = alto;
}

// The highlighted car is a pointer into the grid's list and is not owned here, so it is dropped
// before the cars behind it change.
void TFrmPositionChart::Reiniciar()
{
    resaltado_ = nullptr;
    Bloquear1->setChecked(host_.GraficaBloqueada());
}

void TFrmPositionChart::Dibujar(bool forzado, QRgb fondo, QImage *destino)
{
    // A target brings its own size; ancho_ and alto_ describe the screen canvas only.
    const int ancho = destino ? destino->width() : ancho_;
    const int alto = destino ? destino->height() : alto_;
    if (!destino) {
        MostrarDescripcion();
        AplicarColores();
    }
    if (!destino && rejilla_.ListaCoches().isEmpty() && !imagen_.isNull()) {
        // No cars: another race's picture must not stay on show.
        pendiente_.stop();
        imagen_ = QImage();
        G->update();
    }
    // Under 100 pixels either way, or without cars, nothing is laid out: the margins and the font
    // keep the values of the last drawing.
    if (ancho < 100 || alto < 100 || rejilla_.ListaCoches().isEmpty())
        return;
    QImage propia;
    // The screen is drawn on a separate image too. If the limit refuses the request, imagen_ is
    // still the complete earlier picture.
    QImage &lienzo = destino ? *destino : (propia = QImage(ancho, alto, QImage::Format_RGB32));
    lienzo.fill(Qt::black);
    // Room is reserved for the larger of the race's car count and the list, and for at least one
    // row, which also keeps the division below from dividing by zero.
    const int coches = std::max(1, std::max(host_.CochesCarrera(), int(rejilla_.ListaCoches().size())));
    QFont fuente(QStringLiteral("Tahoma"));
    // A margin of 2% goes off at the top and at the bottom: 600 pixels leave 576, which is 28 per
    // row for 20 cars.
    const int altoFila = (alto - 2 * int(alto * 0.02)) / coches;
    int puntos;
    // A size chosen by the user holds for the screen only; an export works out its own.
    const bool elegida = !destino && tamanoFuente_ > 0;
    if (elegida) {
        puntos = std::max(tamanoFuente_, 8);
    } else {
        // Points are 1/72 inch, so at 96 dots per inch a pixel is 0.75 points and a row of 28
        // pixels starts at 21 points.
        const double dpi = lienzo.logicalDpiY() > 0 ? lienzo.logicalDpiY() : 96;
        puntos = TamanoFuenteGrafica(altoFila, 72.0 / dpi, destino != nullptr);
    }
    if (!destino && puntos == 8)
        tamanoFuente_ = std::max(tamanoFuente_, 8);
    anchoEtiqueta_ = int(ancho * 0.2);
    // The size shrinks until every row fits under the lap numbers and the widest name fits its label (in pixels:
    // fewer letters can be wider). A size the user chose above the smallest is drawn as chosen, or "A+" could
    // change nothing.
    QStringList etiquetas;
    for (const TCoche *c : rejilla_.ListaCoches())
        etiquetas << EtiquetaCoche(*c);
    // Each round takes off a tenth, and at least one point, down to 6: 21, 18, 16, 14 and so on.
    for (;; puntos = std::max(6, std::min(puntos - 1, puntos * 9 / 10))) {
        fuente.setPointSize(puntos);
        const QFontMetrics m(fuente, &lienzo);
        const bool filasCaben = int(m.height() * 1.02) * coches + m.height() + 8 <= alto;
        const bool nombreCabe = std::all_of(etiquetas.cbegin(), etiquetas.cend(),
                                            [&](const QString &t) { return m.horizontalAdvance(t) <= anchoEtiqueta_; });
        // From 8 points down, the name width no longer counts and only the rows can force a
        // smaller size; PintarCoche shortens names that are still too wide.
        if ((elegida && puntos > 8) || puntos <= 6 || (filasCaben && (nombreCabe || puntos <= 8)))
            break;
    }
    fuenteGrafica_ = fuente;
    // The type buttons step from this size when none was chosen, so an export must not change it.
    if (!destino)
        puntosPantalla_ = puntos;
    const QFontMetrics m(fuente, &lienzo);
    margenIzq_ = int(ancho * 0.02);
    margenSup_ = m.height();
    altoFila_ = int(m.height() * 1.02);
    // Four digits plus 2% is the least distance between two lap numbers, whatever their real
    // length.
    separacionMinima_ = int(m.horizontalAdvance(QStringLiteral("0000")) * 1.02);
    if (forzado)
        limite_.Reiniciar();
    // A request refused by the limit keeps the chart shown, and the last one is drawn when the interval ends.
    const bool pintada = PintarGrafica(forzado, fondo, lienzo);
    // An export ends here: the stored picture, the canvas and the timer belong to the screen.
    if (destino)
        return;
    if (pintada) {
        pendiente_.stop();
        imagen_ = lienzo;
        // reintento_ keeps the timer's own drawing from arming it again, and an active timer is
        // not restarted, so a stream of requests cannot push the pending drawing back for ever.
        G->update();
    } else if (!reintento_ && !pendiente_.isActive()) {
        pendiente_.start();
    }
}

// Returns false when nothing was drawn, either for lack of a layout or because the limit refused.
// Layout values such as pixelesVuelta_ and fondoGrafica_ are set here for PintarCoche and
// GuardarJPEG.
bool TFrmPositionChart::PintarGrafica(bool forzado, QRgb fondo, QImage &lienzo)
{
    if (separacionMinima_ == 0)
        return false;
    if (!limite_.Permitir(host_.AhoraMs(), forzado))
        return false;
    ++dibujos_;
    // The background colour decides the style: qRgb sets the alpha bits, so even an opaque black
    // is not 0 and counts as an export.
    const bool exportacion = fondo != 0;
    const QColor ejes = exportacion ? QColor(Qt::black) : QColor(Qt::yellow);
    QPainter p(&lienzo);
    p.setFont(fuenteGrafica_);
    p.fillRect(lienzo.rect(), exportacion ? QColor(fondo) : QColor(Qt::black));
    const int vueltas = rejilla_.Filas() - 1;
    const int espacio = lienzo.width() - 2 * margenIzq_ - anchoEtiqueta_;
    // A canvas 1000 wide has margins of 20 and labels of 200, leaving 760: with 38 laps that is 20
    // pixels a lap, and lap 10 falls on x = 200 + 20 + 200 = 420. With no laps the scale is 0
    // instead of a division by zero.
    pixelesVuelta_ = vueltas > 0 ? double(espacio) / vueltas : 0;
    const int coches = int(rejilla_.ListaCoches().size());
    const int abajo = coches * altoFila_ + margenSup_ + 4;
    p.setPen(ejes);
    etiquetas_ = VueltasEtiquetadas(vueltas, espacio, separacionMinima_);
    for (int vuelta : etiquetas_) {
        const int x = int(vuelta * pixelesVuelta_ + 0.5) + margenIzq_ + anchoEtiqueta_;
        // Centred on its line, and kept inside the chart at the right edge.
        const QString numero = QString::number(vuelta);
        const int ancho = p.fontMetrics().horizontalAdvance(numero);
        const int izquierda = std::clamp(x - ancho / 2, 0, std::max(0, lienzo.width() - ancho - 1));
        p.drawText(QPoint(izquierda, margenSup_ - altoFila_ + p.fontMetrics().ascent()), numero);
        p.drawLine(x, margenSup_, x, abajo);
    }
    const int derecha = int(lienzo.width() * 0.99);
    p.drawLine(margenIzq_, margenSup_, derecha, margenSup_);
    p.drawLine(margenIzq_, abajo, derecha, abajo);
    fondoGrafica_ = abajo + 4;
    // While the race runs, a locked chart answers unforced requests with the picture it already
    // has. Forced drawings, such as a resize or the menu's update, still go through, and so does
    // the first one, when there is no picture to keep.
    if (!forzado && host_.GraficaBloqueada() && host_.CarreraIniciada() && !imagen_.isNull() && !exportacion) {
        // The painter must let go of the image before another one is assigned to it.
        p.end();
        lienzo = imagen_;
        return true;
    }
    // The highlighted car is left for the end so that its white, thicker line lies over the
    // others. An export has no highlight and draws it like the rest.
    for (const TCoche *c : rejilla_.ListaCoches())
        if (exportacion || c != resaltado_)
            PintarCoche(p, *c, ColorGrafica(exportacion ? 1 : 0, c->Numero), 1);
    // The car may have left the list since the mouse picked it; the pointer is only compared here,
    // and read once it has been found.
    if (!exportacion && resaltado_ && rejilla_.ListaCoches().contains(const_cast<TCoche *>(resaltado_)))
        PintarCoche(p, *resaltado_, Qt::white, 2);
    return true;
}

void TFrmPositionChart::PintarCoche(QPainter &p, const TCoche &coche, const QColor &color, int grosor)
{
    // The label's row is the car's place in the list now, and the line starts there, at the
    // label's right edge. The later points take their row from the place after each lap.
    const int posicion = int(rejilla_.ListaCoches().indexOf(const_cast<TCoche *>(&coche))) + 1;
    const int y0 = margenSup_ + 4 + (posicion - 1) * altoFila_;
    p.setPen(QPen(color, grosor));
    const QRect etiqueta(margenIzq_, y0, anchoEtiqueta_, altoFila_);
    p.drawText(etiqueta, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               p.fontMetrics().elidedText(EtiquetaCoche(coche), Qt::ElideRight, anchoEtiqueta_));
    QPoint actual(margenIzq_ + anchoEtiqueta_, y0 + altoFila_ / 2);
    const int columna = rejilla_.ColumnaDe(&coche);
    const int filas = rejilla_.NumeroFilasVueltas();
    for (int k = 0; k < filas; ++k) {
        const int x = int((k + 1) * pixelesVuelta_ + 0.5) + margenIzq_ + anchoEtiqueta_;
        // The place counts from 0. A negative one means the car has none on that lap; the lap is
        // skipped and the line runs straight from the last known point to the next.
        const int j = rejilla_.PuestoEnFila(columna, k + 1);
        if (j < 0)
            continue;
        const QPoint siguiente(x, margenSup_ + 4 + int(j) * altoFila_ + altoFila_ / 2);
        p.drawLine(actual, siguiente);
        actual = siguiente;
        // k counts from 0, so this is the car's last completed lap: the circle starts at the point
        // and closes the line on its right.
        if (k == coche.Vueltas - 1)
            p.drawEllipse(QRect(QPoint(x, siguiente.y() - 4), QPoint(x + 8, siguiente.y() + 4)));
    }
}

// Every change of docking passes through here, from the menu, the settings or closing the window,
// so the field, the tick and the tab stay in step. setChecked does not emit triggered and cannot
// call back.
void TFrmPositionChart::Acoplar(bool acoplada)
{
    acoplada_ = acoplada;
    ChkAcoplada->setChecked(acoplada);
    AcoplarVentana(this, anfitrion_, acoplada);
    if (MostrarPestana)
        MostrarPestana(acoplada);
}

void TFrmPositionChart::CargarConfiguracion(const QString &ini)
{
    bool acoplada = true;
    bool visible = false;
    int fuente = tamanoFuente_;
    LeerVentanaAcoplable(ini, Seccion, this, [this](bool a) { Acoplar(a); }, acoplada, fuente, visible);
    // A size is taken over only if the file really has the key; otherwise the current one stays.
    // Negative values become 0, the automatic size.
    if (platform::IniFile(ini).valueExists(Seccion, QStringLiteral("FontSize")))
        tamanoFuente_ = std::max(0, fuente);
    if (!rejilla_.ListaCoches().isEmpty())
        Dibujar(true);
}

void TFrmPositionChart::GuardarConfiguracion(const QString &ini) const
{
    GrabarPosicionVentana(ini, Seccion, acoplada_, this, false, tamanoFuente_);
}

// Draws a separate picture 800 pixels wide, cuts it under the last row and returns whether the
// file was written.
bool TFrmPositionChart::GuardarJPEG(const QString &fichero, QRgb fondo)
{
    const int ancho = ancho_, alto = alto_;
    const int altoExport = imagen_.isNull() || imagen_.width() == 0
                               ? 600
                               : int((800.0 / imagen_.width() + 1) * imagen_.height());
    QImage lienzo(800, std::max(altoExport, 100), QImage::Format_RGB32);
    // A background of 0 would select the screen's colours, so white takes its place.
    Dibujar(true, fondo ? fondo : qRgb(255, 255, 255), &lienzo);
    bool ok = false;
    // Still 0 if the chart has never been laid out; then no file is written and the result is
    // false.
    if (separacionMinima_ > 0) {
        const QImage recorte = lienzo.copy(0, 0, 800, std::min(fondoGrafica_, lienzo.height()))
                                   .convertToFormat(QImage::Format_RGB888);
        ok = recorte.save(fichero, "JPEG", 100);
    }
    AsignarTamano(ancho, alto);
    // The export left its own margins, row height and font in the members; this drawing brings
    // back the screen's, which the mouse handling reads.
    Dibujar(true);
    return ok;
}

// Copies the chart's picture alone: the lock note is painted over it on the canvas and is not part
// of it.
void TFrmPositionChart::CopiarAlPortapapeles() { QApplication::clipboard()->setImage(imagen_); }

void TFrmPositionChart::AumentarFuente()
{
    // From an automatic 14 the first step gives 15, and from then on the size is a chosen one.
    // Before any drawing the step starts from 8.
    tamanoFuente_ = (tamanoFuente_ > 0 ? tamanoFuente_ : puntosPantalla_ > 0 ? puntosPantalla_ : 8) + 1;
    Dibujar(true);
}

void TFrmPositionChart::DisminuirFuente()
{
    // Never under the smallest size drawn, which a stored size takes anyway.
    tamanoFuente_ = std::max(8, (tamanoFuente_ > 0 ? tamanoFuente_ : puntosPantalla_ > 0 ? puntosPantalla_ : 9) - 1);
    Dibujar(true);
}

void TFrmPositionChart::ResaltarFila(int y)
{
    if (altoFila_ == 0)
        return;
    int fila = (y - margenSup_) / altoFila_ + 1;
    const int coches = int(rejilla_.ListaCoches().size());
    // The sign is tested before the division is trusted, since that rounds towards zero: 5 pixels
    // above the rows with a row height of 20 would give 0, and so row 1. At 45 pixels below the
    // top margin it gives row 3. Outside the rows the highlight is cleared.
    if (y - margenSup_ < 0 || fila <= 0 || fila > coches)
        fila = 0;
    const TCoche *coche = fila > 0 ? rejilla_.ListaCoches()[fila - 1] : nullptr;
    // Moves within one row do not ask for a drawing.
    if (coche == resaltado_)
        return;
    resaltado_ = coche;
    // Not forced, so quick mouse moves fall under the redraw limit and the timer draws the latest
    // highlight.
    Dibujar(false);
}

void TFrmPositionChart::PintarLienzo(QPainter &p, const QRect &area)
{
    // Covers the whole canvas, also where the picture is missing or smaller than the area; nothing
    // else clears it.
    p.fillRect(area, Qt::black);
    if (!imagen_.isNull())
        p.drawImage(0, 0, imagen_);
    const QString nota = NotaBloqueo();
    if (nota.isEmpty())
        return;
    // The note sits in the bottom right corner, below the rows, on a box of its own.
    const QFontMetrics m(font());
    const QRect caja(area.width() - m.horizontalAdvance(nota) - 16, area.height() - m.height() - 8,
                     m.horizontalAdvance(nota) + 12, m.height() + 4);
    p.fillRect(caja, QColor(0x40, 0x40, 0x40));
    p.setPen(Qt::yellow);
    p.drawText(caja, Qt::AlignCenter | Qt::TextSingleLine, nota);
}

QString TFrmPositionChart::NotaBloqueo() const
{
    // The same two conditions make PintarGrafica hold the picture, so the note appears when
    // unforced drawings are held back.
    return host_.GraficaBloqueada() && host_.CarreraIniciada()
               ? platform::Translate("Gráfica bloqueada durante la carrera")
               : QString();
}

void TFrmPositionChart::LienzoRedimensionado(const QSize &tamano)
{
    AsignarTamano(tamano.width(), tamano.height());
    // Forced, because the old picture has the wrong size: neither the limit nor the lock may hold
    // this one back.
    if (!rejilla_.ListaCoches().isEmpty())
        Dibujar(true);
}

void TFrmPositionChart::keyPressEvent(QKeyEvent *event)
{
    // Any other key yields 0 and is left to the base class.
    if (const int paso = PasoTeclaFuente(event->key(), event->modifiers())) {
        paso > 0 ? AumentarFuente() : DisminuirFuente();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TFrmPositionChart::closeEvent(QCloseEvent *event)
{
    // Closing a floating chart does not close it: the event is refused and the chart goes back to
    // its host.
    event->ignore();
    Acoplar(true);
}

}  // namespace timing

/*
 * Shows a car's practice laps, one grid column per session with the newest on the left, plus a
 * line of figures per session and the best result seen. The list finds a car's entry by driver, or
 * by transponder when it has no driver, and either passes each event to the window or, while no
 * window exists, notes it as a step. Construir creates the missing windows and replays their steps
 * in order, when the panel shows or a caller asks for a window. Lap records are read through raw
 * pointers, so columns and steps carry a generation number: once it changes, the pointers are
 * dropped and the stored marks are used instead.
 */
#include "uFrmSesiones.h"

#include "Translate.h"
#include "uCoche.h"
#include "uFrmPanelSesiones.h"
#include "uGlobal.h"
#include "uListaVueltas.h"

#include <QAbstractEventDispatcher>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTime>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

namespace timing {

namespace {

using platform::Tr;

const QColor FondoCabeceraSesion(0x00, 0x00, 0xE0);
const QColor FranjaSesion(0x25, 0x25, 0x25);

// Takes the row number counted from 1. Table row 0 is number 1 and black, row 1 is number 2 and
// dark grey, which matches the stripes of the session lines.
QColor FranjaFilaSesion(int filaGrid) { return filaGrid % 2 ? QColor(Qt::black) : FranjaSesion; }

// Lap numbers grey, session cells in their mark's colours, right-aligned on the row's stripe.
class DelegadoRejillaSesion : public QStyledItemDelegate {
public:
    DelegadoRejillaSesion(const TFrmSesiones &ventana, QObject *parent)
        : QStyledItemDelegate(parent), ventana_(ventana)
    {
    }
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Cells are looked up by lap number, and lap 1 stands in table row 0.
        const int fila = index.row() + 1;
        QColor fondo = FranjaFilaSesion(fila), texto(Qt::white);
        if (index.column() == 0) {
            texto = QColor(0xA0, 0xA0, 0xA0);
        } else if (const int marca = ventana_.MarcaCelda(index.column(), fila); marca >= 0) {
            const ColoresCeldaSesion c = ColoresMarcaSesion(marca);
            texto = c.texto;
            // A mark may set only the text colour; an invalid background leaves the row's stripe
            // in place.
            if (c.fondo.isValid())
                fondo = c.fondo;
        }
        p->fillRect(option.rect, fondo);
        p->setPen(texto);
        p->drawText(option.rect.adjusted(2, 0, -2, 0), Qt::AlignRight | Qt::AlignVCenter,
                    index.data().toString());
    }

private:
    const TFrmSesiones &ventana_;
};

// Session lines striped: odd indexes dark grey, even ones black.
class DelegadoLineasSesion : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        p->fillRect(option.rect, index.row() % 2 ? FranjaSesion : QColor(Qt::black));
        QStyleOptionViewItem o(option);
        // The base class draws the text with the palette of the option, so the white goes into a
        // copy of it.
        o.palette.setColor(QPalette::Text, Qt::white);
        QStyledItemDelegate::paint(p, o, index);
    }
};

// A label whose text shrinks to its width instead of being cut; the layout gives it its share, not its text's.
class EtiquetaSesion : public QLabel {
public:
    explicit EtiquetaSesion(const QString &texto, QWidget *padre) : QLabel(texto, padre)
    {
        // With the width ignored here and the minimum width of zero below, a long text cannot
        // widen its column or the window; paintEvent then fits the text into what it gets.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // Replaces QLabel's own painting, so the frame, margin, alignment and text colour have to
        // be applied here by hand.
        QPainter p(this);
        drawFrame(&p);
        const QRect r = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
        p.setFont(FuenteQueCabe(font(), text(), r.width()));
        p.setPen(palette().color(foregroundRole()));
        p.drawText(r, int(alignment()), text());
    }
};

// The four figures in two rows of two, each caption above its value.
QLabel *CifraSesion(QWidget *padre, QGridLayout *g, int indice, const char *titulo, const char *nombre)
{
    auto *t = new EtiquetaSesion(Tr(titulo), padre);
    // The untranslated caption stays with the label, so that Retraducir can translate it again
    // after a change of language. Value labels have no such property and are left alone there.
    t->setProperty("textoFuente", QString::fromUtf8(titulo));
    auto *v = new EtiquetaSesion(QString(), padre);
    v->setObjectName(QString::fromLatin1(nombre));
    v->setStyleSheet(QStringLiteral("background:#555555;color:yellow;font-weight:bold"));
    v->setAlignment(Qt::AlignCenter);
    // The integer division gives each pair of figures two grid rows: index 3 goes to column 1 with
    // its caption in row 2 and its value in row 3.
    const int fila = indice / 2 * 2, columna = indice % 2;
    g->addWidget(t, fila, columna);
    g->addWidget(v, fila + 1, columna);
    return v;
}

QString TextoCabeceraSesion(int numero) { return QStringLiteral("%1 #%2").arg(Tr("Sesión")).arg(numero); }

// A grid column's title; the column is as wide as the title needs (in bold, as the current column's title is,
// with its padding and border), never narrower than `minimo`.
void TituloColumna(QTableWidget *grid, int columna, const QString &titulo, int minimo)
{
    grid->setHorizontalHeaderItem(columna, new QTableWidgetItem(titulo));
    QFont negrita = grid->horizontalHeader()->font();
    negrita.setBold(true);
    grid->setColumnWidth(columna, std::max(minimo, QFontMetrics(negrita).horizontalAdvance(titulo) + 8));
}

// Runs now what the lap views and their headers left for their next timer (layout, repaint, section sizes): a
// filled window holds no timer, so thousands of windows never make each new timer dearer.
void VaciarTemporizadores(QWidget *ventana)
{
    // Without an event dispatcher there are no timers to run.
    QAbstractEventDispatcher *despachador = QAbstractEventDispatcher::instance();
    if (!despachador)
        return;
    // A layout run may leave a header's resize for later: a few rounds settle it.
    const QList<QAbstractItemView *> vistas = ventana->findChildren<QAbstractItemView *>();
    for (int ronda = 0; ronda < 3; ++ronda) {
        bool pendientes = false;
        for (QAbstractItemView *vista : vistas) {
            // A header is an item view too, so the search above also finds the headers of the
            // table and the tree. Handling an event may stop or start timers, which is why each
            // round asks for the list again.
            for (const QAbstractEventDispatcher::TimerInfo &t : despachador->registeredTimers(vista)) {
                QTimerEvent e(t.timerId);
                QCoreApplication::sendEvent(vista, &e);
                pendientes = true;
            }
        }
        if (!pendientes)
            return;
    }
}

// The windows whose lap views wait for their layout, run together at the next pass of the event loop.
QList<QPointer<TFrmSesiones>> &SesionesPorVaciar()
{
    // Guarded pointers, since a window may be deleted between its request and the pass that serves
    // it.
    static QList<QPointer<TFrmSesiones>> lista;
    return lista;
}

}  // namespace

// Copies the figures out of the car. A step noted now may be replayed much later, when the car has
// already moved on, and must show what held at this moment.
CifrasSesion CifrasSesion::De(const TCoche &coche)
{
    CifrasSesion c;
    c.IdPiloto = coche.IdPiloto;
    c.Transponder = coche.Transponder;
    c.Nombre = coche.Nombre;
    c.Vueltas = coche.Vueltas;
    c.VueltaMejor = coche.VueltaMejor;
    c.VueltasEstimadas = coche.VueltasEstimadas;
    c.TotalTiempo = coche.TotalTiempo;
    c.UltimaVuelta = coche.UltimaVuelta;
    c.TiempoMedio = coche.TiempoMedio;
    c.TiempoMejor = coche.TiempoMejor;
    c.TiempoEstimado = coche.TiempoEstimado;
    return c;
}

// Besides the copied values it keeps the address of the record, because the mark of a lap can
// still change later. That address may be followed only while the generation stays the same.
VueltaSesion VueltaSesion::De(TVueltaCorredor &vuelta)
{
    return {&vuelta, vuelta.NumeroVuelta, vuelta.TiempoVuelta, vuelta.TiempoTotal, vuelta.MejorHastaAhora,
            vuelta.Clasificacion};
}

// Takes one pixel off at a time until the text fits. It stops at 6 pixels, so a very long text can
// still be wider than the space given.
QFont FuenteQueCabe(const QFont &fuente, const QString &texto, int ancho)
{
    QFont f = fuente;
    // A font set in points reports a pixel size of -1, and the loop needs a real one to count down
    // from.
    if (f.pixelSize() <= 0)
        f.setPixelSize(QFontInfo(fuente).pixelSize());
    while (f.pixelSize() > 6 && QFontMetrics(f).horizontalAdvance(texto) > ancho)
        f.setPixelSize(f.pixelSize() - 1);
    return f;
}

TFrmSesiones::TFrmSesiones(TFrmPanelSesiones *panel, GeneracionVueltas generacion, QWidget *parent)
    : QFrame(parent), panel_(panel), generacion_(std::move(generacion))
{
    setObjectName(QStringLiteral("FrmSesiones"));
    setFrameShape(QFrame::Panel);
    setAutoFillBackground(true);
    // In a Qt style sheet the "::" of a namespace is written as "--", so the first rule matches
    // this class only and not its children.
    setStyleSheet(QStringLiteral("timing--TFrmSesiones{background:#333333} QLabel{color:white}"));
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(1, 1, 1, 1);
    v->setSpacing(1);
    PanelNombre = new EtiquetaSesion(QString(), this);
    PanelNombre->setObjectName(QStringLiteral("PanelNombre"));
    PanelNombre->setStyleSheet(QStringLiteral("background:#000080;color:#F8F8FF;font-weight:bold"));
    PanelNombre->setAlignment(Qt::AlignCenter);
    PanelNombre->installEventFilter(this);
    v->addWidget(PanelNombre);

    PanelCifras = new QWidget(this);
    auto *cifras = new QVBoxLayout(PanelCifras);
    cifras->setContentsMargins(0, 0, 0, 0);
    PanelDatos = new QWidget(PanelCifras);
    PanelDatos->setObjectName(QStringLiteral("PanelDatos"));
    auto *g = new QGridLayout(PanelDatos);
    g->setContentsMargins(2, 2, 2, 2);
    g->setSpacing(1);
    pvueltas = CifraSesion(PanelDatos, g, 0, "Vueltas", "pvueltas");
    pTotal = CifraSesion(PanelDatos, g, 1, "Tiempo", "pTotal");
    pMejor = CifraSesion(PanelDatos, g, 2, "Mejor", "pMejor");
    pEstimadas = CifraSesion(PanelDatos, g, 3, "Est", "pEstimadas");
    cifras->addWidget(PanelDatos);
    LVSesiones = new QTreeWidget(PanelCifras);
    LVSesiones->setObjectName(QStringLiteral("LVSesiones"));
    LVSesiones->setRootIsDecorated(false);
    LVSesiones->setItemDelegate(new DelegadoLineasSesion(LVSesiones));
    LVSesiones->setStyleSheet(QStringLiteral("QTreeWidget{background:black;color:white}"));
    cifras->addWidget(LVSesiones);
    LVSesiones->hide();
    // The figures and the list of session lines share this area and only one of them is visible at
    // a time. Acoplar swaps them and changes this height.
    PanelCifras->setFixedHeight(88);
    v->addWidget(PanelCifras);

    // Starts with the lap number column alone; NuevaSesion inserts each session at column 1.
    GridVueltas = new QTableWidget(1, 1, this);
    GridVueltas->setObjectName(QStringLiteral("GridVueltas"));
    GridVueltas->setShowGrid(false);
    GridVueltas->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridVueltas->verticalHeader()->hide();
    GridVueltas->verticalHeader()->setDefaultSectionSize(15);
    GridVueltas->verticalHeader()->setMinimumSectionSize(10);
    GridVueltas->horizontalHeader()->setDefaultSectionSize(60);
    GridVueltas->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    GridVueltas->horizontalHeader()->setStyleSheet(
        QStringLiteral("QHeaderView::section{background:#E00000;color:white;border:1px solid #000080;"
                       "padding-left:2px}").replace(QStringLiteral("#E00000"), FondoCabeceraSesion.name()));
    GridVueltas->setStyleSheet(QStringLiteral("QTableWidget{background:black}"));
    GridVueltas->setItemDelegate(new DelegadoRejillaSesion(*this, GridVueltas));
    GridVueltas->setColumnWidth(0, 30);
    GridVueltas->setItem(0, 0, new QTableWidgetItem(QStringLiteral("1")));
    // Mouse events over the cells arrive at the viewport and not at the table, so the filter for
    // the double click goes there.
    GridVueltas->viewport()->installEventFilter(this);
    v->addWidget(GridVueltas, 1);

    auto *pie = new QWidget(this);
    pie->setObjectName(QStringLiteral("PanelResultado"));
    auto *pg = new QGridLayout(pie);
    pg->setContentsMargins(2, 2, 2, 2);
    auto *titulo = new EtiquetaSesion(Tr("Mejor resultado"), pie);
    titulo->setProperty("textoFuente", QStringLiteral("Mejor resultado"));
    pg->addWidget(titulo, 0, 0, 1, 4);
    auto *tMejor = new EtiquetaSesion(Tr("Mejor"), pie);
    tMejor->setProperty("textoFuente", QStringLiteral("Mejor"));
    pg->addWidget(tMejor, 1, 0);
    lResultadoMejorVuelta = new EtiquetaSesion(QString(), pie);
    lResultadoMejorVuelta->setObjectName(QStringLiteral("lResultadoMejorVuelta"));
    pg->addWidget(lResultadoMejorVuelta, 1, 1, 1, 3);
    auto *tVueltas = new EtiquetaSesion(Tr("Vueltas"), pie);
    tVueltas->setProperty("textoFuente", QStringLiteral("Vueltas"));
    pg->addWidget(tVueltas, 2, 0);
    lResultadoVueltas = new EtiquetaSesion(QString(), pie);
    lResultadoVueltas->setObjectName(QStringLiteral("lResultadoVueltas"));
    pg->addWidget(lResultadoVueltas, 2, 1);
    pg->addWidget(new EtiquetaSesion(QStringLiteral("/"), pie), 2, 2);
    lResultadoTiempoTotal = new EtiquetaSesion(QString(), pie);
    lResultadoTiempoTotal->setObjectName(QStringLiteral("lResultadoTiempoTotal"));
    pg->addWidget(lResultadoTiempoTotal, 2, 3);
    auto *tTotal = new EtiquetaSesion(Tr("Total Vueltas"), pie);
    tTotal->setProperty("textoFuente", QStringLiteral("Total Vueltas"));
    pg->addWidget(tTotal, 3, 0, 1, 2);
    lTotalVueltas = new EtiquetaSesion(QString(), pie);
    lTotalVueltas->setObjectName(QStringLiteral("lTotalVueltas"));
    pg->addWidget(lTotalVueltas, 3, 2, 1, 2);
    // Captions and the total time get the room; the lap count and "/" are short.
    for (const auto &[columna, parte] : {std::pair{0, 3}, {1, 2}, {2, 1}, {3, 4}})
        pg->setColumnStretch(columna, parte);
    pie->setContextMenuPolicy(Qt::CustomContextMenu);
    auto *menu = new QMenu(pie);
    QAction *cero = menu->addAction(Tr("&Poner a cero"));
    cero->setObjectName(QStringLiteral("PonerACero"));
    connect(cero, &QAction::triggered, this, &TFrmSesiones::PonerACero);
    connect(pie, &QWidget::customContextMenuRequested, menu,
            [pie, menu](const QPoint &p) { menu->popup(pie->mapToGlobal(p)); });
    v->addWidget(pie);

    // Also gives the grid column and the session lines their first titles, which are set nowhere
    // else in the constructor.
    Retraducir();
    resize(178, 371);
}

void TFrmSesiones::Retraducir()
{
    TituloColumna(GridVueltas, 0, Tr("Num."), 30);
    // Sessions are numbered from right to left. With three sessions there are four columns, so
    // column 1 is titled 4 - 1 = #3 and column 3 is #1.
    for (int c = 1; c < GridVueltas->columnCount(); ++c)
        TituloColumna(GridVueltas, c, TextoCabeceraSesion(GridVueltas->columnCount() - c), 60);
    LVSesiones->setHeaderLabels({QStringLiteral("#"), Tr("Inicio"), Tr("V"), Tr("Total"), Tr("Ultima"),
                                 Tr("Mejor (V)"), Tr("Media"), Tr("Est")});
    for (QLabel *l : findChildren<QLabel *>())
        if (const QString fuente = l->property("textoFuente").toString(); !fuente.isEmpty())
            l->setText(Tr(fuente.toUtf8().constData()));
}

// For a session that starts now. The replay of noted steps uses the overload with a time, so that
// a window built late still shows the real start.
void TFrmSesiones::NuevaSesion(const TCoche &coche) { NuevaSesion(CifrasSesion::De(coche), QTime::currentTime()); }

// Opens a session on the left. The session line at index 0, grid column 1 and the front of
// columnas_ all stand for the newest session, and the three have to be inserted together to stay
// in step.
void TFrmSesiones::NuevaSesion(const CifrasSesion &coche, QTime inicio)
{
    auto *linea = new QTreeWidgetItem;
    LVSesiones->insertTopLevelItem(0, linea);
    idPiloto_ = coche.IdPiloto;
    transponder_ = coche.Transponder;
    setWindowTitle(QStringLiteral("Tx ") + transponder_);
    PanelNombre->setText(coche.Nombre);
    const int lineas = LVSesiones->topLevelItemCount();
    linea->setText(0, QString::number(lineas));
    linea->setText(1, inicio.toString(QStringLiteral("hh:mm:ss")));
    // Cleared before the call below, which copies these texts into the new line; otherwise it
    // would start with the figures of the previous session.
    for (QLabel *l : {pvueltas, pTotal, pMejor, pEstimadas})
        l->clear();
    ActualizarSesionActual(coche);
    GridVueltas->insertColumn(1);
    TituloColumna(GridVueltas, 1, TextoCabeceraSesion(lineas), 60);
    // Column c of the grid belongs to columnas_[c - 1]. The previous session moves to the right
    // without being frozen, so its marks stay live while its records are readable.
    columnas_.insert(columnas_.begin(), Columna{{}, false, Generacion()});
    GridVueltas->setCurrentCell(0, 1);
    PedirVaciado();
}

// During a replay the fixed number makes the window act as if it were at the moment of the step.
// With no source the answer stays 0, and no column then becomes unreadable through a change of
// generation.
std::uint64_t TFrmSesiones::Generacion() const
{
    if (generacionFija_)
        return *generacionFija_;
    return generacion_ ? generacion_() : 0;
}

// Whether the record pointers of a column may be followed. Every read through them in this class
// must pass this test first, as the records may already be freed.
bool TFrmSesiones::Legible(const Columna &c) const { return !c.congelada && Generacion() == c.generacion; }

void TFrmSesiones::AgregarVuelta(TVueltaCorredor &vuelta)
{
    // A lap without a car has no figures to show and is ignored.
    if (vuelta.Coche)
        AgregarVuelta(VueltaSesion::De(vuelta), CifrasSesion::De(*vuelta.Coche));
}

void TFrmSesiones::AgregarVuelta(const VueltaSesion &vuelta, const CifrasSesion &coche)
{
    // The order matters: ActualizarSesionActual copies the texts of the labels into the session
    // line, so the lap count, total, best and estimate must already be in place.
    if (!ColocarVuelta(vuelta, coche.Vueltas))
        return;
    pEstimadas->setText(QStringLiteral("%1 / %2").arg(coche.VueltasEstimadas).arg(TiempoATexto(3, coche.TiempoEstimado)));
    ActualizarSesionActual(coche);
}

// Writes a lap into the current session's column and the labels, and leaves the session line to
// the caller. It returns false, with nothing changed, when no session has been opened.
bool TFrmSesiones::ColocarVuelta(const VueltaSesion &vuelta, int vueltasCoche)
{
    if (columnas_.empty())
        return false;
    const int n = vuelta.NumeroVuelta;
    // The grid grows to hold the larger of the car's lap count and this lap's number. Rows are
    // only added here, so older and longer sessions stay complete.
    const int filas = FilasRejillaVueltas(GridVueltas->rowCount() + 1, std::max(vueltasCoche, n)) - 1;
    if (filas > GridVueltas->rowCount()) {
        const int antes = GridVueltas->rowCount();
        GridVueltas->setRowCount(filas);
        for (int r = antes; r < filas; ++r)
            GridVueltas->setItem(r, 0, new QTableWidgetItem(QString::number(r + 1)));
    }
    // A number below 1 has no row in the grid; such a lap still updates the labels further down.
    if (n >= 1) {
        Columna &c = columnas_.front();
        // A column that outlived its laps keeps the marks it had and takes no more records.
        if (!Legible(c) && !c.congelada)
            ActualizarColores();
        if (!c.congelada) {
            // Cells are indexed by lap number and index 0 stays unused. Lap 5 in an empty column
            // makes six cells, and 1 to 4 count as not occupied until their laps arrive.
            if (c.celdas.size() <= std::size_t(n))
                c.celdas.resize(n + 1);
            c.celdas[n] = {vuelta.registro, vuelta.Clasificacion, true};
            c.generacion = Generacion();
        }
        // The text is written even when the column is frozen; only the mark and the record are
        // left out then.
        auto *item = GridVueltas->item(n - 1, 1);
        if (!item)
            GridVueltas->setItem(n - 1, 1, item = new QTableWidgetItem);
        item->setText(TiempoATexto(3, vuelta.TiempoVuelta));
        GridVueltas->setCurrentCell(n - 1, 1);
    }
    pvueltas->setText(QString::number(n));
    pTotal->setText(TiempoATexto(3, vuelta.TiempoTotal));
    pMejor->setText(TiempoATexto(3, vuelta.MejorHastaAhora));
    return true;
}

void TFrmSesiones::ActualizarSesionActual(const TCoche &coche) { ActualizarSesionActual(CifrasSesion::De(coche)); }

// Refreshes the newest session line from the labels and the car, then the best lap, the best
// result and the lap total, which span all the sessions of the window.
void TFrmSesiones::ActualizarSesionActual(const CifrasSesion &coche)
{
    if (LVSesiones->topLevelItemCount() == 0)
        return;
    QTreeWidgetItem *linea = LVSesiones->topLevelItem(0);
    linea->setText(2, pvueltas->text());
    linea->setText(3, pTotal->text());
    linea->setText(4, TiempoATexto(3, coche.UltimaVuelta));
    linea->setText(5, QStringLiteral("%1 (%2)").arg(pMejor->text()).arg(coche.VueltaMejor));
    linea->setText(6, TiempoATexto(3, coche.TiempoMedio));
    linea->setText(7, pEstimadas->text());
    // Zero stands for no best lap yet, so whatever the car has is taken then. Afterwards only a
    // positive and lower time replaces it: with 20.5 held, 20.1 is taken while 21.0 and 0 are not.
    if (mejorVuelta_ == 0 || (coche.TiempoMejor > 0 && coche.TiempoMejor < mejorVuelta_)) {
        mejorVuelta_ = coche.TiempoMejor;
        lResultadoMejorVuelta->setText(TiempoATexto(3, mejorVuelta_));
    }
    if (const ResultadoSesion r{coche.Vueltas, coche.TotalTiempo}; MejoraResultadoSesion(resultado_, r)) {
        resultado_ = r;
        lResultadoVueltas->setText(QString::number(r.vueltas));
        lResultadoTiempoTotal->setText(TiempoATexto(3, r.total));
    }
    QStringList celdas;
    // The total is added up from the texts shown in the lap column, so the current line must be
    // filled before this point.
    for (int i = 0; i < LVSesiones->topLevelItemCount(); ++i)
        celdas << LVSesiones->topLevelItem(i)->text(2);
    lTotalVueltas->setText(QLocale().toString(TotalVueltasSesiones(celdas)));
    PedirVaciado();
}

// Asks for the pending view timers to be run once, however many laps arrive before the next pass
// of the event loop.
void TFrmSesiones::PedirVaciado()
{
    if (vaciadoPedido_)
        return;
    QCoreApplication *app = QCoreApplication::instance();
    if (!app) {
        // With no application object there is no event loop to queue on, so the work is done at
        // once.
        VaciarTemporizadores(this);
        return;
    }
    vaciadoPedido_ = true;
    QList<QPointer<TFrmSesiones>> &lista = SesionesPorVaciar();
    lista << this;
    // Only the window that finds the list empty queues the call; those that follow are served by
    // the same pass.
    if (lista.size() == 1)
        QMetaObject::invokeMethod(app, &TFrmSesiones::VaciarPendientes, Qt::QueuedConnection);
}

void TFrmSesiones::VaciarPendientes()
{
    // The list is emptied before the work starts, so a request made meanwhile goes into a new list
    // and queues its own pass.
    const QList<QPointer<TFrmSesiones>> lista = std::exchange(SesionesPorVaciar(), {});
    for (const QPointer<TFrmSesiones> &v : lista)
        if (v && v->vaciadoPedido_)
            v->VaciarAhora();
}

void TFrmSesiones::VaciarAhora()
{
    vaciadoPedido_ = false;
    VaciarTemporizadores(this);
}

// Freezes the newest column: takes the marks of its laps for the last time and lets go of the
// records. Later changes to those laps no longer show, and a second call does nothing.
void TFrmSesiones::ActualizarColores()
{
    if (columnas_.empty() || columnas_.front().congelada)
        return;
    Columna &c = columnas_.front();
    const bool legible = Legible(c);
    for (Celda &celda : c.celdas) {
        // When the records are no longer readable, the cell keeps the mark it was given when the
        // lap was placed.
        if (legible && celda.vuelta)
            celda.marca = celda.vuelta->Clasificacion;
        celda.vuelta = nullptr;
    }
    c.congelada = true;
    GridVueltas->viewport()->update();
}

// Adds the laps of the source's newest session to this window's newest one, then freezes the
// source column. The source keeps its texts and marks. If its records are no longer readable
// nothing is added, but it is frozen all the same.
void TFrmSesiones::TraspasarVueltas(TFrmSesiones &origen)
{
    if (origen.columnas_.empty())
        return;
    const Columna &c = origen.columnas_.front();
    if (origen.Legible(c)) {
        // The records are collected first: adding them may touch the source when it is this window.
        std::vector<TVueltaCorredor *> vueltas;
        for (const Celda &celda : c.celdas)
            if (celda.vuelta)
                vueltas.push_back(celda.vuelta);
        for (TVueltaCorredor *v : vueltas)
            AgregarVuelta(*v);
    }
    origen.ActualizarColores();
}

// The row is the lap number, counted from 1. Returns -1 for the lap number column, for cells
// outside the column and for laps that never arrived; the delegate then draws plain white text on
// the stripe.
int TFrmSesiones::MarcaCelda(int columna, int fila) const
{
    if (columna < 1 || std::size_t(columna) > columnas_.size())
        return -1;
    const Columna &c = columnas_[columna - 1];
    if (fila < 0 || std::size_t(fila) >= c.celdas.size() || !c.celdas[fila].ocupada)
        return -1;
    const Celda &celda = c.celdas[fila];
    // A readable record gives its mark as it is now, so a change shows at the next repaint with no
    // call to this window. Otherwise the stored mark is used.
    return celda.vuelta && Legible(c) ? celda.vuelta->Clasificacion : celda.marca;
}

bool TFrmSesiones::ColumnaCongelada(int columna) const
{
    return columna >= 1 && std::size_t(columna) <= columnas_.size() && columnas_[columna - 1].congelada;
}

// Switches between the enlarged window of its own, with the session lines, and the small one in
// the panel, with the four figures.
void TFrmSesiones::Acoplar(bool ampliada)
{
    ampliada_ = ampliada;
    if (ampliada) {
        // Qt hides a widget when its parent changes, hence the show() at the end of this branch.
        // In the other branch the panel shows it.
        setParent(nullptr, Qt::Window);
        PanelCifras->setFixedHeight(150);
        setGeometry(0, 0, 535, 450);
        PanelDatos->hide();
        LVSesiones->show();
        show();
    } else {
        PanelCifras->setFixedHeight(88);
        if (panel_)
            panel_->Acoplar(this);
        PanelDatos->show();
        LVSesiones->hide();
    }
}

void TFrmSesiones::AlternarAmpliada()
{
    // Closing is the way back: closeEvent refuses the close and docks the window.
    if (ampliada_)
        close();
    else
        Acoplar(true);
}

// Forgets the best result and best lap but keeps the sessions and their laps. With both at their
// starting values, the next update of the current session fills them again.
void TFrmSesiones::PonerACero()
{
    resultado_ = {};
    mejorVuelta_ = 0;
    lResultadoMejorVuelta->clear();
    lResultadoVueltas->clear();
    lResultadoTiempoTotal->clear();
}

void TFrmSesiones::closeEvent(QCloseEvent *event)
{
    // The window never goes away on close: it returns to the panel.
    event->ignore();
    // Docking places the window while it still has its enlarged size, so it is resized next and
    // the panel then lays out its rows again.
    Acoplar(false);
    resize(178, 371);
    if (panel_)
        panel_->Organizar();
}

void TFrmSesiones::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    // The list was hidden on its own in the constructor and while docked, so showing the window
    // does not by itself bring it back.
    if (ampliada_)
        LVSesiones->show();
}

bool TFrmSesiones::eventFilter(QObject *objeto, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick &&
        (objeto == PanelNombre || objeto == GridVueltas->viewport())) {
        AlternarAmpliada();
        return true;
    }
    // Other events, and double clicks elsewhere, go on to their usual handling.
    return QFrame::eventFilter(objeto, event);
}

TListaSesiones::TListaSesiones(TFrmPanelSesiones *panel, GeneracionVueltas generacion)
    : panel_(panel), generacion_(std::move(generacion)), contexto_(std::make_unique<QObject>())
{
    // The panel keeps a callback that holds this list, so the destructor has to remove it before
    // the list is gone.
    if (panel_)
        panel_->AlMostrarse = [this] { Construir(); };
}

TListaSesiones::~TListaSesiones()
{
    if (panel_)
        panel_->AlMostrarse = nullptr;
    Clear();
}

// Builds every window still missing, since an entry without one has nothing to return. The index
// must be in range, and the result is null if the window was deleted elsewhere.
TFrmSesiones *TListaSesiones::operator[](qsizetype i)
{
    Construir();
    return entradas_[std::size_t(i)]->ventana;
}

qsizetype TListaSesiones::Construidas() const
{
    return std::count_if(entradas_.begin(), entradas_.end(), [](const auto &e) { return e->construida; });
}

// Returns the oldest usable entry. One whose window was built and has since been deleted is passed
// over, while one not built yet counts as usable.
TListaSesiones::Entrada *TListaSesiones::BuscarEn(const std::vector<Entrada *> *entradas) const
{
    if (entradas)
        for (Entrada *e : *entradas)
            if (!e->construida || e->ventana)
                return e;
    return nullptr;
}

TListaSesiones::Entrada *TListaSesiones::Buscar(const TCoche &coche) const
{
    // A driver number of 1 or more identifies the car even if its transponder changes; without one
    // only the transponder can.
    if (coche.IdPiloto >= 1) {
        const auto i = porPiloto_.constFind(coche.IdPiloto);
        return BuscarEn(i == porPiloto_.cend() ? nullptr : &*i);
    }
    return BuscarSinPiloto(coche.Transponder);
}

TListaSesiones::Entrada *TListaSesiones::BuscarSinPiloto(const QString &transponder) const
{
    const auto i = porTransponder_.constFind(transponder);
    return BuscarEn(i == porTransponder_.cend() ? nullptr : &*i);
}

std::vector<TListaSesiones::Entrada *> *TListaSesiones::Indice(int idPiloto, const QString &transponder)
{
    // Looking up a missing key creates an empty group. Indexar fills it at once, and Desindexar
    // removes a group left empty.
    return idPiloto >= 1 ? &porPiloto_[idPiloto] : &porTransponder_[transponder];
}

void TListaSesiones::Indexar(Entrada &e)
{
    std::vector<Entrada *> &v = *Indice(e.idPiloto, e.transponder);
    // Keeps each group in order of creation even when an entry moves in from another key: order 3
    // goes between 2 and 5. BuscarEn relies on this to find the oldest first.
    v.insert(std::upper_bound(v.begin(), v.end(), e.orden, [](std::uint64_t o, const Entrada *x) { return o < x->orden; }),
             &e);
}

void TListaSesiones::Desindexar(Entrada &e)
{
    // The group is found through the entry's own ids, so this has to run before they are changed
    // and while the entry still exists.
    std::vector<Entrada *> &v = *Indice(e.idPiloto, e.transponder);
    v.erase(std::remove(v.begin(), v.end(), &e), v.end());
    if (v.empty()) {
        if (e.idPiloto >= 1)
            porPiloto_.remove(e.idPiloto);
        else
            porTransponder_.remove(e.transponder);
    }
}

// Asking for one window builds all the missing ones, which lets callers work on real windows
// instead of noted steps.
TFrmSesiones *TListaSesiones::Ventana(Entrada &e)
{
    if (!e.construida)
        Construir();
    return e.ventana;
}

TFrmSesiones *TListaSesiones::BuscarSesion(const TCoche &coche)
{
    Entrada *e = Buscar(coche);
    return e ? Ventana(*e) : nullptr;
}

// Replays each waiting entry into a new window through the same methods that live events use, so
// the result matches a window that had been there from the start.
void TListaSesiones::Construir()
{
    const std::uint64_t generacion = Generacion();
    for (const auto &e : entradas_) {
        if (e->construida)
            continue;
        auto *v = new TFrmSesiones(panel_, generacion_);
        if (panel_)
            panel_->Acoplar(v);
        e->construida = true;
        e->ventana = v;
        // Laps freed since the last step: the window keeps the marks they had.
        if (e->generacionPasos != generacion)
            OlvidarRegistros(e->pasos);
        for (const Paso &p : e->pasos) {
            // Each step stamps its column with the generation it was noted in. When the next step
            // of the same column has a newer one, ColocarVuelta freezes the column, just as it
            // would have done live.
            v->FijarGeneracion(p.generacion);
            switch (p.tipo) {
            case Paso::Tipo::Nueva: v->NuevaSesion(*p.coche, p.inicio); break;
            case Paso::Tipo::Vuelta:
                if (p.coche)
                    v->AgregarVuelta(p.vuelta, *p.coche);
                else
                    v->ColocarVuelta(p.vuelta, 0);
                break;
            case Paso::Tipo::Colores: v->ActualizarColores(); break;
            case Paso::Tipo::Celdas: {
                // The full step after the run sets the figures; each cell of the run only places its lap.
                int numero = p.celdas->primera;
                for (const Celda &c : p.celdas->celdas)
                    v->ColocarVuelta({c.Registro(), numero++, MsATiempo(c.Ms()), 0, 0, c.Marca()}, 0);
                break;
            }
            }
        }
        // From here on the window follows the real generation again.
        v->FijarGeneracion(std::nullopt);
        // Swapping with an empty deque also gives back its memory, which clear() need not do.
        std::deque<Paso>().swap(e->pasos);
        v->VaciarAhora();
    }
}

void TListaSesiones::PedirConstruccion()
{
    // A hidden panel needs no request, because showing it calls Construir. One pending request
    // serves any number of new entries.
    if (construccionPedida_ || !panel_ || !panel_->isVisible())
        return;
    construccionPedida_ = true;
    QMetaObject::invokeMethod(
        contexto_.get(),
        [this] {
            construccionPedida_ = false;
            if (panel_ && panel_->isVisible())
                Construir();
        },
        Qt::QueuedConnection);
}

namespace {
// Whether a lap's figures leave the window as the figures of the lap before them and then these would: more
// laps and a best lap no worse (the window keeps the best result and the best lap it has seen).
bool Sustituye(const CifrasSesion &nueva, const CifrasSesion &anterior)
{
    // Going from 5 laps and a best of 20.1 to 6 laps and 19.8 qualifies. A best that rises to 20.5
    // or drops to 0 does not, because the window would have held on to the 20.1.
    return nueva.Vueltas > anterior.Vueltas && nueva.Vueltas >= 1 &&
           (anterior.TiempoMejor == 0 || (nueva.TiempoMejor > 0 && nueva.TiempoMejor <= anterior.TiempoMejor));
}

// The whole milliseconds a cell's text shows of a lap time, when they read back as the same text.
std::optional<std::int32_t> MsDeCelda(double tiempo)
{
    // Written as a negated comparison so that a NaN is refused as well as a time too long for 32
    // bits. The lap then stays a full step.
    if (!(std::abs(tiempo) < MsATiempo(std::numeric_limits<std::int32_t>::max())))
        return std::nullopt;
    return std::int32_t(TiempoAMs(tiempo));
}
}  // namespace

TListaSesiones::Celda::Celda(TVueltaCorredor *registro, std::int32_t ms, std::uint8_t marca) : marca_(marca)
{
    // The pointer and the time are stored as raw bytes, which have no alignment of their own, so
    // they are copied in and out instead of being read in place.
    std::memcpy(registro_, &registro, sizeof registro_);
    std::memcpy(ms_, &ms, sizeof ms_);
}

TVueltaCorredor *TListaSesiones::Celda::Registro() const
{
    TVueltaCorredor *r;
    std::memcpy(&r, registro_, sizeof r);
    return r;
}

std::int32_t TListaSesiones::Celda::Ms() const
{
    std::int32_t ms;
    std::memcpy(&ms, ms_, sizeof ms);
    return ms;
}

// Drops the record and settles the mark, which from then on is the only source for the cell's
// colour.
void TListaSesiones::Celda::Olvidar(std::uint8_t marca)
{
    marca_ = marca;
    TVueltaCorredor *const ninguno = nullptr;
    std::memcpy(registro_, &ninguno, sizeof registro_);
}

// Clears each record pointer without following it, as the record may already be freed. The marks
// stay as they were last stored.
void TListaSesiones::OlvidarRegistros(std::deque<Paso> &pasos)
{
    for (Paso &p : pasos) {
        p.vuelta.registro = nullptr;
        if (p.celdas)
            for (Celda &c : p.celdas->celdas)
                c.Olvidar(c.Marca());
    }
}

// Adds a step for a window not built yet and keeps the list short. After a new session and laps 1,
// 2 and 3 it holds the session, a run of cells for laps 1 and 2, and lap 3 in full.
void TListaSesiones::Anotar(Entrada &e, Paso paso)
{
    const std::uint64_t generacion = Generacion();
    // Laps freed since the last step: their records may not be read again, their marks stay as taken.
    if (e.generacionPasos != generacion) {
        OlvidarRegistros(e.pasos);
        e.generacionPasos = generacion;
    }
    paso.generacion = generacion;
    if (paso.tipo == Paso::Tipo::Colores) {
        // The live column freezes with the marks its laps have now.
        const auto congelar = [](TVueltaCorredor *&registro, std::uint8_t &marca) {
            if (registro) {
                marca = registro->Clasificacion;
                registro = nullptr;
            }
        };
        // Goes back only as far as the start of the current session, since earlier columns are not
        // the ones being frozen. The records can be read here because the check above dropped the
        // stale ones.
        for (auto it = e.pasos.rbegin(); it != e.pasos.rend() && it->tipo != Paso::Tipo::Nueva; ++it) {
            if (it->tipo == Paso::Tipo::Vuelta)
                congelar(it->vuelta.registro, it->vuelta.Clasificacion);
            else if (it->tipo == Paso::Tipo::Celdas)
                for (Celda &c : it->celdas->celdas)
                    if (const TVueltaCorredor *r = c.Registro())
                        c.Olvidar(r->Clasificacion);
        }
    }
    // Only a lap directly after another lap is merged. A session start or a freeze in between
    // stays where it is, so the replay keeps the order of events.
    if (paso.tipo == Paso::Tipo::Vuelta && !e.pasos.empty() && e.pasos.back().tipo == Paso::Tipo::Vuelta &&
        e.pasos.back().coche && Sustituye(*paso.coche, *e.pasos.back().coche) &&
        MsDeCelda(e.pasos.back().vuelta.TiempoVuelta)) {
        // The lap before keeps its cell only, in the run of cells just before it.
        const Paso anterior = std::move(e.pasos.back());
        e.pasos.pop_back();
        const VueltaSesion &v = anterior.vuelta;
        const Paso *tramo = e.pasos.empty() ? nullptr : &e.pasos.back();
        // A run holds consecutive laps of one generation. A run starting at 1 with two cells takes
        // lap 3; lap 5, or a lap of a newer generation, starts another run.
        if (!tramo || tramo->tipo != Paso::Tipo::Celdas || tramo->generacion != anterior.generacion ||
            tramo->celdas->primera + qsizetype(tramo->celdas->celdas.size()) != v.NumeroVuelta)
            e.pasos.push_back({Paso::Tipo::Celdas, anterior.generacion, {}, {}, {},
                               std::make_unique<Tramo>(Tramo{v.NumeroVuelta, {}})});
        e.pasos.back().celdas->celdas.emplace_back(v.registro, *MsDeCelda(v.TiempoVuelta), v.Clasificacion);
    }
    e.pasos.push_back(std::move(paso));
    PedirConstruccion();
}

TListaSesiones::Entrada &TListaSesiones::Crear(const TCoche &coche)
{
    entradas_.push_back(std::make_unique<Entrada>());
    Entrada &e = *entradas_.back();
    e.orden = ++creadas_;
    // Indexed under its initial ids first: NuevaSesion moves the entry only when the car's ids
    // differ from them, and expects to find it in the index.
    Indexar(e);
    NuevaSesion(e, coche);
    return e;
}

void TListaSesiones::NuevaSesion(Entrada &e, const TCoche &coche)
{
    // An entry found by its driver may come with another transponder. It leaves the index under
    // the old ids before they are overwritten and enters again under the new ones.
    if (e.idPiloto != coche.IdPiloto || e.transponder != coche.Transponder) {
        Desindexar(e);
        e.idPiloto = coche.IdPiloto;
        e.transponder = coche.Transponder;
        Indexar(e);
    }
    if (e.construida)
        e.ventana->NuevaSesion(coche);
    else
        Anotar(e, {Paso::Tipo::Nueva, 0, std::make_unique<CifrasSesion>(CifrasSesion::De(coche)), {},
                   QTime::currentTime()});
}

void TListaSesiones::NuevaSesion(const TCoche &coche)
{
    if (Entrada *e = Buscar(coche))
        NuevaSesion(*e, coche);
    else
        Crear(coche);
}

void TListaSesiones::AgregarVuelta(TVueltaCorredor &vuelta)
{
    if (!vuelta.Coche)
        return;
    Entrada *e = Buscar(*vuelta.Coche);
    // A lap of an unknown car opens its first session, so that the lap has a column to go to.
    if (!e)
        e = &Crear(*vuelta.Coche);
    if (e->construida)
        e->ventana->AgregarVuelta(vuelta);
    else
        Anotar(*e, {Paso::Tipo::Vuelta, 0, std::make_unique<CifrasSesion>(CifrasSesion::De(*vuelta.Coche)),
                    VueltaSesion::De(vuelta), {}});
}

void TListaSesiones::ActualizarColoresSesion(const TCoche &coche)
{
    Entrada *e = Buscar(coche);
    if (!e)
        return;
    if (e->construida)
        e->ventana->ActualizarColores();
    else
        Anotar(*e, {Paso::Tipo::Colores, 0, {}, {}, {}});
}

void TListaSesiones::TraspasarSesion(const TCoche &desde, const TCoche &hasta)
{
    // The source is looked up first, so that no window is created when there is nothing to hand
    // over. Both must be real windows, because the laps are moved from one grid to the other.
    TFrmSesiones *origen = BuscarSesion(desde);
    if (!origen)
        return;
    TFrmSesiones *destino = BuscarSesion(hasta);
    if (!destino)
        destino = Ventana(Crear(hasta));
    if (destino != origen)
        destino->TraspasarVueltas(*origen);
}

void TListaSesiones::TraspasarSesionTransponder(const TCoche &coche)
{
    // Looks only among the entries without a driver, even if the car now has one: this hands over
    // laps made before the transponder had its driver. For a car still without a driver both
    // lookups give the same window and nothing moves.
    Entrada *desde = BuscarSinPiloto(coche.Transponder);
    if (!desde)
        return;
    TFrmSesiones *origen = Ventana(*desde);
    TFrmSesiones *destino = BuscarSesion(coche);
    if (!destino)
        destino = Ventana(Crear(coche));
    if (destino != origen)
        destino->TraspasarVueltas(*origen);
}

void TListaSesiones::EliminarSesion(const TCoche &coche)
{
    Entrada *e = Buscar(coche);
    if (!e)
        return;
    // An entry not built yet has a null window, and deleting null does nothing. The entry itself
    // goes last, as its ids are needed to take it out of the index.
    delete e->ventana.data();
    Desindexar(*e);
    entradas_.erase(std::find_if(entradas_.begin(), entradas_.end(), [e](const auto &p) { return p.get() == e; }));
}

// Deletes the windows along with their entries.
void TListaSesiones::Clear()
{
    while (!entradas_.empty()) {
        delete entradas_.back()->ventana.data();
        Desindexar(*entradas_.back());
        entradas_.pop_back();
    }
}

void TListaSesiones::QuitarTodas()
{
    // Forgets the entries without deleting their windows, unlike Clear. The indexes hold plain
    // pointers to the entries, so they have to be emptied as well.
    entradas_.clear();
    porPiloto_.clear();
    porTransponder_.clear();
}

}  // namespace timing

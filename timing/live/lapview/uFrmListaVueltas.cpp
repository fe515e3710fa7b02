/*
 * Builds the tabs of the lap views, with the lap grid, its legend and its menu on the first, and
 * joins them to the grid model and the lap corrections. Laps go into the model, whose signals
 * scroll the grid, hide columns without a car and widen the others for their names. The legend
 * works the other way: an edited field updates the shared thresholds, the settings and the model.
 * Column moves can be pending while the grid is out of sight, so AvisarColumnas runs before a
 * paint and before a cell is chosen by number.
 */
#include "uFrmListaVueltas.h"

#include "LapViewText.h"
#include "ReplayControls.h"
#include "Translate.h"
#include "uAjustes.h"
#include "uGlobal.h"
#include "uKolvar.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHash>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <utility>

namespace timing {

namespace {


QWidget *Muestra(QWidget *padre, const char *nombre, const QColor &color)
{
    auto *w = new QLabel(padre);
    w->setObjectName(QString::fromLatin1(nombre));
    w->setFixedSize(14, 14);
    // A label fills itself with its palette's Window colour only when this is on.
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, color);
    w->setPalette(p);
    return w;
}

// The lap numbers' heading, of the width the font gives it: the grid asks its size hint at every new row, and it is
// that width rather than a measure of the last two hundred numbers.
class CabeceraNumeros : public QHeaderView {
public:
    using QHeaderView::QHeaderView;
    QSize sizeHint() const override
    {
        // AjustarFuente fixes the width, which makes minimum and maximum equal. Until then Qt's
        // own measure is used.
        if (minimumWidth() == maximumWidth())
            return {minimumWidth(), defaultSectionSize()};
        return QHeaderView::sizeHint();
    }
};

}  // namespace

TFrmListaVueltas::TFrmListaVueltas(LapViewHost &host, TListaVueltas &vueltas, QWidget *parent)
    : QWidget(parent), host_(host)
{
    setObjectName(QStringLiteral("FrmListaVueltas"));
    // The model comes first: the corrections keep working on it, and CrearTiempos sets it on the
    // table and connects to its signals.
    rejilla_ = std::make_unique<LapGridModel>(host_, this);
    rejilla_->Vincular(&vueltas);
    correcciones_ = std::make_unique<LapCorrections>(*rejilla_, vueltas, host_);
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // Tabs are drawn in the desktop's button colours, so their titles take the desktop's button text, not the
    // race window's text colour (yellow on a light tab could not be read).
    QPalette pestanas = PageControl1->tabBar()->palette();
    pestanas.setColor(QPalette::WindowText, QApplication::palette().color(QPalette::ButtonText));
    PageControl1->tabBar()->setPalette(pestanas);
    PageControl1->addTab(CrearTiempos(), platform::Translate("Tiempos"));
    using platform::N_;
    static const char *const titulos[] = {N_("Gráfica Posiciones"), N_("Vueltas Rápidas"), N_("Mejores Resultados"),
                                          N_("Record Pista"),       N_("Top 10"),          N_("Track View")};
    // The Pag constants are used as tab indexes, so the order of titulos counts: "Tiempos" is tab
    // 0 and the first title here becomes tab 1.
    for (const char *t : titulos) {
        auto *pagina = new QWidget(PageControl1);
        auto *pl = new QVBoxLayout(pagina);
        pl->setContentsMargins(0, 0, 0, 0);
        PageControl1->addTab(pagina, platform::Translate(t));
        // A page shows once its window docks into it.
        PageControl1->setTabVisible(PageControl1->count() - 1, false);
    }
    // The source titles, for the race window's language change.
    QStringList fuentes{QStringLiteral("Tiempos")};
    for (const char *t : titulos)
        fuentes << QString::fromUtf8(t);
    // Untranslated titles in tab order, hidden pages included, so that position i in the list
    // belongs to tab i.
    PageControl1->setProperty("kolvarPestanas", fuentes);
    l->addWidget(PageControl1);
    grafica_ = new TFrmPositionChart(*rejilla_, host_, Pagina(PagGrafica));
    PageControl1->setTabVisible(PagGrafica, true);
    grafica_->Reiniciar();
    // Docking or floating the chart shows or hides its tab.
    grafica_->MostrarPestana = [this](bool acoplada) { PageControl1->setTabVisible(PagGrafica, acoplada); };
    // Connected once grafica_ exists, because the handler draws it. The docked chart is not drawn
    // while another tab is in front, so coming to its tab has to bring it up to date.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int i) {
        if (i == PagGrafica)
            RefrescarGrafica();
        Q_EMIT PaginaCambiada(i);
    });
    repeticion_ = new ReplayControls(Pagina(PagTrackView));
    Pagina(PagTrackView)->layout()->addWidget(repeticion_);
    PageControl1->setTabVisible(PagTrackView, true);
    CrearListasMejores();
    CrearMenuRejilla();
    AjustarFuente();
    // EMuyBuenaChange does nothing while this is set. Cleared only now, when the fields and the
    // model exist, it lets the call below hand the starting thresholds to the grid.
    iniciando_ = false;
    EMuyBuenaChange();
    PageControl1->setCurrentIndex(ModoTest ? PagVueltasRapidas : PagTiempos);
}

TFrmListaVueltas::~TFrmListaVueltas() = default;

QWidget *TFrmListaVueltas::Pagina(int indice) const { return PageControl1->widget(indice); }

QWidget *TFrmListaVueltas::CrearTiempos()
{
    auto *pagina = new QWidget(this);
    auto *l = new QVBoxLayout(pagina);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    auto *leyenda = new QWidget(pagina);
    // eventFilter knows the strip by this name: with another one, the double click would no longer
    // reach AlternarConsola.
    leyenda->setObjectName(QStringLiteral("Panel1"));
    leyenda->installEventFilter(this);
    // The strip, its captions and radio buttons in the desktop's button colours, as the tab titles.
    ColoresDeBoton(leyenda);
    auto *g = new QGridLayout(leyenda);
    g->setContentsMargins(4, 2, 4, 2);
    auto edit = [leyenda](const char *nombre, double valor) {
        auto *e = new QLineEdit(leyenda);
        e->setObjectName(QString::fromLatin1(nombre));
        e->setMaximumWidth(44);
        e->setText(QLocale().toString(valor, 'g', 6));
        return e;
    };
    // The three time thresholds are held as fractions of a day and shown in seconds, hence the
    // 86400: half a second is held as about 0.0000058 and shows as 0.5. The fourth value
    // multiplies the minimum time, so it is shown unconverted.
    EMuyBuena = edit("EMuyBuena", UmbralMuyBuena * 86400);
    EBuena = edit("EBuena", UmbralBuena * 86400);
    EMala = edit("EMala", UmbralMala * 86400);
    EMuyMala = edit("EMuyMala", FactorMuyMala());
    struct Entrada {
        const char *muestra;
        QColor color;
        const char *antes;
        QLineEdit *e;
        const char *despues;
    };
    using platform::N_;
    const Entrada entradas[] = {
        {"PMuyBuena", QColor(0x00, 0xFF, 0x00), N_("Muy buena (<min+"), EMuyBuena, N_("seg.)")},
        {"PBuena", QColor(0x00, 0x80, 0x00), N_("Buena        (<min+"), EBuena, N_("seg.)")},
        {"PMala", QColor(0xFF, 0xFF, 0x00), N_("Mala        (>min +"), EMala, N_("seg.)")},
        {"PMuyMala", QColor(0xFF, 0x00, 0x00), N_("Muy mala (>min *"), EMuyMala, N_("seg.)")},
    };
    // Two entries a row: the whole legend shows in the lap views' pane of a 1366-pixel screen, in every language.
    int col = 0, fila = 0;
    // An entry takes four grid columns: sample, caption, field, caption. The second entry brings
    // col to 8, which starts the next row; after the fourth, col is 0 and fila is 2.
    for (const Entrada &en : entradas) {
        g->addWidget(Muestra(leyenda, en.muestra, en.color), fila, col++);
        auto *a = new QLabel(leyenda);
        TextoVista(a, en.antes);
        g->addWidget(a, fila, col++);
        g->addWidget(en.e, fila, col++);
        auto *d = new QLabel(leyenda);
        TextoVista(d, en.despues);
        g->addWidget(d, fila, col++);
        // The field already has its text, so filling it in did not trigger the slot; from here on
        // each edit does.
        connect(en.e, &QLineEdit::textChanged, this, &TFrmListaVueltas::EMuyBuenaChange);
        if (col == 8) {
            col = 0;
            ++fila;
        }
    }
    // The fifth sample goes to the right of the two entries in the last filled row: columns 8 and
    // 9 of row 1. That leaves col at 10, the width the radio buttons span in row 2 below.
    col = 8;
    g->addWidget(Muestra(leyenda, "PCorregida", QColor(0x00, 0xFF, 0xFF)), fila - 1, col++);
    auto *desdoblada = new QLabel(leyenda);
    TextoVista(desdoblada, "Desdoblada");
    g->addWidget(desdoblada, fila - 1, col++);
    auto radio = [leyenda](const char *nombre, const char *texto) {
        auto *r = new QRadioButton(leyenda);
        r->setObjectName(QString::fromLatin1(nombre));
        TextoVista(r, texto);
        return r;
    };
    rbPiloto = radio("rbPiloto", "Media Piloto");
    rbCircuito = radio("rbCircuito", "Min. Circuito");
    rbMejorPiloto = radio("rbMejorPiloto", "Mejor Piloto");
    // Checked before the connections below, so building the strip sends no reference to the grid.
    rbPiloto->setChecked(true);
    auto *radios = new QHBoxLayout;
    radios->addWidget(rbPiloto);
    radios->addWidget(rbCircuito);
    radios->addWidget(rbMejorPiloto);
    g->addLayout(radios, fila, 0, 1, col);
    // A change of choice toggles two buttons, the one left and the one chosen. Acting only on the
    // checked one gives the grid a single new reference.
    connect(rbPiloto, &QRadioButton::toggled, this, [this](bool on) { if (on) rejilla_->AsignarReferencia(RefMediaPiloto); });
    connect(rbCircuito, &QRadioButton::toggled, this, [this](bool on) { if (on) rejilla_->AsignarReferencia(RefMinCircuito); });
    connect(rbMejorPiloto, &QRadioButton::toggled, this, [this](bool on) { if (on) rejilla_->AsignarReferencia(RefMejorPiloto); });
    for (auto [nombre, texto, menos] : {std::tuple{"DisminuirFontVueltas", "a-", true},
                                        std::tuple{"AumentarFontVueltas", "A+", false}}) {
        auto *b = new QPushButton(QString::fromLatin1(texto), leyenda);
        b->setObjectName(QString::fromLatin1(nombre));
        b->setFlat(true);
        b->setFixedWidth(28);
        connect(b, &QPushButton::clicked, this, menos ? &TFrmListaVueltas::DisminuirFuente : &TFrmListaVueltas::AumentarFuente);
        radios->addWidget(b);
    }
    radios->addStretch(1);
    // On a narrow screen the strip scrolls sideways instead of widening the lap views past the event log.
    auto *marco = new QScrollArea(pagina);
    marco->setObjectName(QStringLiteral("MarcoLeyenda"));
    marco->setFrameShape(QFrame::NoFrame);
    marco->setWidgetResizable(true);
    marco->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    marco->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Ignored keeps the legend's width out of the pane's size, and Fixed leaves the height to
    // AjustarAlturaLeyenda.
    marco->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    marco->setWidget(leyenda);
    marco->installEventFilter(this);
    // Set only once the strip is inside the frame: eventFilter and AjustarAlturaLeyenda take a
    // null here to mean that there is nothing to measure yet.
    marcoLeyenda_ = marco;
    AjustarAlturaLeyenda();
    l->addWidget(marco);

    GridVueltas = new QTableView(pagina);
    GridVueltas->setObjectName(QStringLiteral("GridVueltas"));
    auto *numeros = new CabeceraNumeros(Qt::Vertical, GridVueltas);
    // A header made by hand starts without clicks and highlighting, unlike the one a QTableView
    // makes for itself.
    numeros->setSectionsClickable(true);
    numeros->setHighlightSections(true);
    GridVueltas->setVerticalHeader(numeros);
    GridVueltas->setModel(rejilla_.get());
    GridVueltas->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridVueltas->setSelectionMode(QAbstractItemView::SingleSelection);
    GridVueltas->setWordWrap(false);
    GridVueltas->setStyleSheet(QStringLiteral(
        "QTableView{background:black;gridline-color:#252525}"
        "QHeaderView::section:horizontal{background:#0000E0;color:white;border:1px solid #000080;padding-left:2px}"
        "QHeaderView::section:vertical{background:black;color:#A0A0A0;border:0px}"
        "QTableCornerButton::section{background:#0000E0}"));
    GridVueltas->setContextMenuPolicy(Qt::CustomContextMenu);
    // Mouse presses on the cells go to the viewport and not to the table, so the right-button
    // handling in eventFilter depends on this filter.
    GridVueltas->viewport()->installEventFilter(this);
    // Out of sight (another tab, the lap views' pane hidden or collapsed), the grid is not reset at every passing;
    // the cars' moves are told to it before any of it is drawn again.
    rejilla_->AsignarVista([this] { return GridVueltas->isVisible() && !GridVueltas->visibleRegion().isEmpty(); });
    // The cells and the two headers are painted separately and one of the headers may come first,
    // so each has to pass through eventFilter, where pending column moves are announced.
    for (QWidget *w : {static_cast<QWidget *>(GridVueltas), GridVueltas->horizontalHeader()->viewport(),
                       GridVueltas->verticalHeader()->viewport()})
        w->installEventFilter(this);
    connect(GridVueltas, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
        PopupMenu2Popup();
        PopupMenu2->popup(GridVueltas->viewport()->mapToGlobal(p));
    });
    // The signal counts rows from 1 and the model index from 0. The current column is kept; with
    // no current cell it is -1, which max turns into 0, so a first row selects index(0, 0).
    connect(rejilla_.get(), &LapGridModel::FilaAgregada, this, [this](int fila) {
        if (!autoscroll_)
            return;
        GridVueltas->scrollToBottom();
        const QModelIndex actual = GridVueltas->currentIndex();
        GridVueltas->setCurrentIndex(rejilla_->index(fila - 1, std::max(actual.column(), 0)));
    });
    // A car's column is at least as wide as its heading, the driver's name. The classification reorders the
    // columns at every passing: a name is measured once for each font.
    const auto anchos = std::make_shared<std::pair<QFont, QHash<QString, int>>>();
    // Both connections below hold their own copy of this lambda. The shared pointer gives the
    // copies one cache of widths, which outlives this method.
    const auto ajustarCabeceras = [this, anchos](int primera, int ultima) {
        QHeaderView *cabecera = GridVueltas->horizontalHeader();
        // Widths measured in another font are useless, so a font change empties the cache. The
        // limit of 4096 names keeps it from growing without end.
        if (!(anchos->first == cabecera->font()) || anchos->second.size() > 4096) {
            anchos->first = cabecera->font();
            anchos->second.clear();
        }
        const QFontMetrics fm(anchos->first);
        for (int s = std::max(primera, 0); s <= ultima && s < rejilla_->columnCount(); ++s) {
            const QString texto = rejilla_->headerData(s, Qt::Horizontal, Qt::DisplayRole).toString();
            auto medida = anchos->second.constFind(texto);
            if (medida == anchos->second.cend())
                medida = anchos->second.insert(texto, fm.horizontalAdvance(texto));
            // With a default of 70, a name 90 wide gives 106, while one 40 wide stays at 70.
            const int ancho = std::max(cabecera->defaultSectionSize(), *medida + 16);
            // Columns are only widened here, so one that is already wider keeps its width when the
            // order of the cars changes.
            if (cabecera->sectionSize(s) < ancho)
                cabecera->resizeSection(s, ancho);
        }
    };
    connect(rejilla_.get(), &QAbstractItemModel::headerDataChanged, this,
            [ajustarCabeceras](Qt::Orientation o, int primera, int ultima) {
                if (o == Qt::Horizontal)
                    ajustarCabeceras(primera, ultima);
            });
    connect(rejilla_.get(), &LapGridModel::ColumnasCambiadas, this, [this, ajustarCabeceras] {
        // The model numbers car columns from 1 and the table from 0, hence c - 1. A column with no
        // car is hidden, and shown again once it has one.
        for (int c = 1; c < rejilla_->Columnas(); ++c)
            GridVueltas->setColumnHidden(c - 1, rejilla_->CocheColumna(c) == nullptr);
        ajustarCabeceras(0, rejilla_->columnCount() - 1);
    });
    // After a reset the hidden columns and the widths must be worked out again, so it is passed on
    // as a change of columns.
    connect(rejilla_.get(), &QAbstractItemModel::modelReset, this, [this] { Q_EMIT rejilla_->ColumnasCambiadas(); });
    l->addWidget(GridVueltas, 1);
    return pagina;
}

void TFrmListaVueltas::CrearMenuRejilla()
{
    PopupMenu2 = new QMenu(this);
    auto accion = [this](const char *nombre, const char *texto) { return AccionVista(PopupMenu2, nombre, texto); };
    Copiaralportapales2 = accion("Copiaralportapales2", "&Copiar al portapapeles");
    DoblarDesdoblar1 = accion("DoblarDesdoblar1", "&Doblar");
    Desdoblar1 = accion("Desdoblar1", "D&esdoblar");
    Eliminar2 = accion("Eliminar2", "&Eliminar");
    Autoscroll1 = accion("Autoscroll1", "&Autoscroll");
    Autoscroll1->setCheckable(true);
    // Checked before its connection is made, so this does not write autoscroll_, whose starting
    // value has to agree with it.
    Autoscroll1->setChecked(true);
    Descalificar1 = accion("Descalificar1", "Descali&ficar");
    Descalificar1->setCheckable(true);
    connect(Copiaralportapales2, &QAction::triggered, this, &TFrmListaVueltas::Copiaralportapales2Click);
    connect(DoblarDesdoblar1, &QAction::triggered, this, [this] { Corregir(&LapCorrections::Doblar); });
    connect(Desdoblar1, &QAction::triggered, this, [this] { Corregir(&LapCorrections::Desdoblar); });
    connect(Eliminar2, &QAction::triggered, this, [this] { Corregir(&LapCorrections::Eliminar); });
    connect(Descalificar1, &QAction::triggered, this, [this] { Corregir(&LapCorrections::Descalificar); });
    connect(Autoscroll1, &QAction::triggered, this, [this](bool on) { autoscroll_ = on; });
}

// Runs one correction on the selected lap, then goes back to the cell that was current, since the
// correction may have changed the rows. If that place is gone, nothing is selected again: row 10
// is not restored when ten rows, 0 to 9, are left.
void TFrmListaVueltas::Corregir(void (LapCorrections::*accion)(TVueltaCorredor *))
{
    const QModelIndex actual = GridVueltas->currentIndex();
    (correcciones_.get()->*accion)(VueltaSeleccionada());
    if (actual.isValid() && actual.row() < rejilla_->rowCount() && actual.column() < rejilla_->columnCount())
        GridVueltas->setCurrentIndex(actual);
}

TVueltaCorredor *TFrmListaVueltas::VueltaSeleccionada() const
{
    return rejilla_->Vuelta(GridVueltas->currentIndex());
}

void TFrmListaVueltas::SeleccionarCelda(int columna, int fila)
{
    // Pending column moves are announced first, so that the number is looked up in the present
    // order. Both arguments count from 1: column 3, row 5 is index(4, 2).
    rejilla_->AvisarColumnas();
    GridVueltas->setCurrentIndex(rejilla_->index(fila - 1, columna - 1));
}

void TFrmListaVueltas::PopupMenu2Popup()
{
    // Called just before the menu opens. The right press has already made the cell under the
    // pointer current, so the states belong to that lap.
    const MenuCorrecciones m = correcciones_->Menu(VueltaSeleccionada());
    DoblarDesdoblar1->setEnabled(m.doblar);
    Desdoblar1->setEnabled(m.desdoblar);
    Eliminar2->setEnabled(m.eliminar);
    Descalificar1->setEnabled(m.descalificar);
    // setChecked emits toggled but not triggered, so showing the state does not run the
    // correction.
    Descalificar1->setChecked(m.descalificada);
}

void TFrmListaVueltas::AgregarVuelta(TVueltaCorredor *vuelta) { rejilla_->AgregarVuelta(vuelta); }

void TFrmListaVueltas::Copiaralportapales2Click() { QApplication::clipboard()->setText(rejilla_->TextoCopia()); }

void TFrmListaVueltas::AjustarFuente()
{
    QFont f = GridVueltas->font();
    // Qt accepts only point sizes above zero, so a stored 0 is shown as 1.
    f.setPointSize(std::max(1, int(Ajustes.Vueltas.FontSize.valor)));
    GridVueltas->setFont(f);
    GridVueltas->horizontalHeader()->setFont(f);
    GridVueltas->verticalHeader()->setFont(f);
    const QFontMetrics m(f);
    const int alto = m.height() + 2;
    // Without this, the style's minimum section size would keep the rows tall under a small font.
    GridVueltas->verticalHeader()->setMinimumSectionSize(1);
    GridVueltas->verticalHeader()->setDefaultSectionSize(alto);
    // Room for a lap time; ajustarCabeceras also takes this default as the least width of a
    // column.
    GridVueltas->horizontalHeader()->setDefaultSectionSize(m.horizontalAdvance(QStringLiteral("00.000   ")) + 2);
    // The fixed width is what makes CabeceraNumeros answer with it instead of measuring numbers.
    GridVueltas->verticalHeader()->setFixedWidth(m.horizontalAdvance(QStringLiteral("Num.")) + 6);
}

void TFrmListaVueltas::AumentarFuente()
{
    Ajustes.Vueltas.FontSize.valor = Ajustes.Vueltas.FontSize.valor + 1;
    AjustarFuente();
}

void TFrmListaVueltas::DisminuirFuente()
{
    Ajustes.Vueltas.FontSize.valor = Ajustes.Vueltas.FontSize.valor - 1;
    AjustarFuente();
}

void TFrmListaVueltas::EMuyBuenaChange()
{
    if (iniciando_)
        return;
    // A field just emptied is one being retyped, so the values in force stay. The constructor's
    // direct call has no sender and passes this test.
    if (auto *e = qobject_cast<QLineEdit *>(sender()); e && e->text().isEmpty())
        return;
    // The fields are in seconds and the thresholds in days. The value in force, turned into
    // seconds, goes along as the default for text that is not a number.
    UmbralMuyBuena = TextoAFloatDef(EMuyBuena->text(), UmbralMuyBuena * 86400) / 86400;
    UmbralBuena = TextoAFloatDef(EBuena->text(), UmbralBuena * 86400) / 86400;
    UmbralMala = TextoAFloatDef(EMala->text(), UmbralMala * 86400) / 86400;
    Ajustes.Vueltas.MuyMala.valor = TextoAFloatDef(EMuyMala->text(), FactorMuyMala());
    // The settings keep seconds, so the three thresholds are turned back; the factor above needs
    // no conversion.
    Ajustes.Vueltas.MuyBuena.valor = UmbralMuyBuena * 86400;
    Ajustes.Vueltas.Buena.valor = UmbralBuena * 86400;
    Ajustes.Vueltas.Mala.valor = UmbralMala * 86400;
    rejilla_->AsignarDesplazamientos(UmbralMuyBuena, UmbralBuena, UmbralMala, FactorMuyMala());
    // The reference time does not change: the grid gets its own one again, after the new offsets
    // are in place.
    rejilla_->AsignarTiempoMinimo(true, rejilla_->TiempoReferencia());
}

// The week's first day comes from the locale and is passed on as 0 for Monday to 6 for Sunday: a
// week starting on Sunday, 7 in Qt, gives 6.
QDateTime TFrmListaVueltas::FechaInicioPeriodo() const
{
    // Qt counts Monday as 1.
    return InicioPeriodo(Periodo, QDateTime::currentDateTime(), int(QLocale().firstDayOfWeek()) - 1);
}

QDateTime TFrmListaVueltas::FechaFinPeriodo() const { return FinPeriodo(Periodo, QDateTime::currentDateTime()); }

void TFrmListaVueltas::RefrescarGrafica()
{
    // A docked chart behind another tab is left alone, as choosing its tab draws it. A floating
    // one is drawn whichever tab is in front.
    if (grafica_->Acoplada() && PageControl1->currentIndex() != PagGrafica)
        return;
    grafica_->Dibujar(false);
}

bool TFrmListaVueltas::GuardarGraficaJPEG(const QString &fichero)
{
    return grafica_->GuardarJPEG(fichero, qRgb(255, 255, 255));
}

void TFrmListaVueltas::AjustarAlturaLeyenda()
{
    QWidget *leyenda = marcoLeyenda_ ? marcoLeyenda_->widget() : nullptr;
    if (!leyenda)
        return;
    // The scroll bar takes its height from the frame, so room is added for it when the strip
    // cannot shrink to the frame's width: a strip 60 high with a bar of 15 needs 75.
    const bool barra = marcoLeyenda_->width() < leyenda->minimumSizeHint().width();
    const int alto = leyenda->sizeHint().height() +
                     (barra ? marcoLeyenda_->horizontalScrollBar()->sizeHint().height() : 0);
    // A new height causes another resize event, which comes back here through eventFilter; the
    // comparison ends that round.
    if (marcoLeyenda_->height() != alto)
        marcoLeyenda_->setFixedHeight(alto);
}

bool TFrmListaVueltas::eventFilter(QObject *objeto, QEvent *event)
{
    // The filters are installed while CrearTiempos is still building, so events can arrive before
    // the frame or the grid exists.
    if (marcoLeyenda_ && (objeto == marcoLeyenda_ || objeto == marcoLeyenda_->widget()) &&
        (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest))
        AjustarAlturaLeyenda();
    // The filter runs before the widget handles the event, so the column moves are known by the
    // time it paints.
    if (GridVueltas && (event->type() == QEvent::Paint || event->type() == QEvent::Show) &&
        (objeto == GridVueltas || objeto == GridVueltas->viewport() ||
         objeto == GridVueltas->horizontalHeader()->viewport() || objeto == GridVueltas->verticalHeader()->viewport()))
        rejilla_->AvisarColumnas();
    if (GridVueltas && objeto == GridVueltas->viewport() && event->type() == QEvent::MouseButtonPress) {
        auto *m = static_cast<QMouseEvent *>(event);
        if (m->button() == Qt::RightButton) {
            // The event's position is in viewport coordinates, as indexAt expects. A press outside
            // the cells leaves the current lap as it was, and the menu then refers to that one.
            const QModelIndex i = GridVueltas->indexAt(m->position().toPoint());
            if (i.isValid())
                GridVueltas->setCurrentIndex(i);
        }
    } else if (objeto->objectName() == QLatin1String("Panel1") && event->type() == QEvent::MouseButtonDblClick) {
        host_.AlternarConsola();
    }
    // The events looked at above are not consumed: the widgets still receive them.
    return QWidget::eventFilter(objeto, event);
}

}  // namespace timing

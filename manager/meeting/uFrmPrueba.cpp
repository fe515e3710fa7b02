// The race meeting window: creation of its header, pages, tool bars and menus, and the state of its commands.

#include "uFrmPrueba.h"

#include "ResultadosPrueba.h"

#include "Prompt.h"
#include "Translate.h"
#include "uDatosUtil.h"
#include "WidgetHelpers.h"
#include "WidgetTranslation.h"
#include "uClases.h"
#include "uDatos.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace manager {

using platform::Translate;

namespace {

// Shared base for the line edits here and, through Numero, for the settings numbers. The parent
// owns the widget, and the object name repeats the member name so that a control can be found by
// name at run time. Names go through fromLatin1, so they must stay within Latin-1.
QLineEdit *Edit(QWidget *padre, const char *nombre, const QString &inicial = {}, int ancho = 60)
{
    auto *e = new QLineEdit(inicial, padre);
    e->setObjectName(QString::fromLatin1(nombre));
    // Zero or less leaves the width uncapped. The header passes 0 for its four text fields, which
    // then grow with the stretching grid columns; the settings fields keep the 60 pixel default or
    // a width of their own.
    if (ancho > 0)
        e->setMaximumWidth(ancho);
    return e;
}

// A settings number: letters are refused as they are typed, instead of being read as 0 on saving.
QLineEdit *Numero(QWidget *padre, const char *nombre, const QString &inicial, int ancho = 60, int decimales = 0)
{
    // Edit puts the initial text in first and SoloNumeros is applied afterwards. The number of
    // decimals is simply passed on: the minimum lap time asks for 3, and the other calls in this
    // source keep the default of 0.
    QLineEdit *e = Edit(padre, nombre, inicial, ancho);
    platform::SoloNumeros(e, decimales);
    return e;
}

// Returns an empty list; the items are added later, some by LlenarCodigos, which may refill a list
// in another language. AdjustToContents lets the width follow those changes, so a longer
// translation is not cut off.
QComboBox *Combo(QWidget *padre, const char *nombre)
{
    auto *c = new QComboBox(padre);
    c->setObjectName(QString::fromLatin1(nombre));
    c->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return c;
}

QCheckBox *Check(QWidget *padre, const char *nombre, const QString &texto)
{
    auto *c = new QCheckBox(texto, padre);
    c->setObjectName(QString::fromLatin1(nombre));
    return c;
}

QPushButton *Boton(QWidget *padre, const char *nombre, const QString &texto)
{
    auto *b = new QPushButton(texto, padre);
    b->setObjectName(QString::fromLatin1(nombre));
    return b;
}

QRadioButton *Radio(QWidget *padre, const char *nombre, const QString &texto)
{
    auto *r = new QRadioButton(texto, padre);
    r->setObjectName(QString::fromLatin1(nombre));
    return r;
}

// Creates the action but places it nowhere: the caller adds it to a tool bar or a menu. The parent
// passed in is the window, which therefore owns the action and can find it with findChild
// whichever bar or menu shows it.
QAction *Accion(QWidget *padre, const char *nombre, const QString &texto)
{
    auto *a = new QAction(texto, padre);
    a->setObjectName(QString::fromLatin1(nombre));
    a->setToolTip(texto);
    return a;
}

// A form whose fields keep their own width.
QFormLayout *Formulario(QWidget *w)
{
    auto *f = new QFormLayout(w);
    f->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    return f;
}

// Hours, minutes and seconds edits in a row.
QWidget *FilaHMS(QWidget *padre, QLineEdit *&h, QLineEdit *&m, QLineEdit *&s, const char *nh, const char *nm, const char *ns,
                 const QString &ih, const QString &im, const QString &is)
{
    // The three edits come back through the pointer references, so the caller's members are set by
    // this call, while the returned container is what goes into a layout. The edits are children
    // of that container, not of padre, so hiding, disabling or deleting the container takes them
    // along.
    auto *w = new QWidget(padre);
    auto *l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    h = Numero(w, nh, ih, 45);
    m = Numero(w, nm, im, 35);
    s = Numero(w, ns, is, 35);
    // Only the number of characters is limited here: three for hours, two each for minutes and
    // seconds. That admits 999 hours, and also 75 in the minutes box, so code that reads the
    // fields cannot count on values below 60.
    h->setMaxLength(3);
    m->setMaxLength(2);
    s->setMaxLength(2);
    // The units are the timing program's, word for word, so that a duration reads the same in both programs.
    const auto unidad = [w](const char *texto) {
        // The label receives the source text through Traducible instead of a string that is
        // already translated. The lambda holds w by value, so each label is a child of the row's
        // container and lives as long as the edits.
        auto *etiqueta = new QLabel(w);
        platform::Traducible(etiqueta, texto);
        return etiqueta;
    };
    l->addWidget(h);
    l->addWidget(unidad("H"));
    l->addWidget(m);
    l->addWidget(unidad("M"));
    l->addWidget(s);
    l->addWidget(unidad("S"));
    // The trailing stretch takes the spare width, which keeps the edits and their units packed to
    // the left.
    l->addStretch(1);
    return w;
}

}  // namespace

// The order of the calls matters. CrearControles allocates the widgets that everything after it
// uses, LlenarVocabularios fills the combos, ConectarConfiguracion runs on filled lists, and
// CargarPrueba comes last, when controls, vocabularies and connections are all in place. A new
// control has to exist before the first of these steps that touches it.
TFrmPrueba::TFrmPrueba(TDatos &datos, int pruebaId, TServiciosPrueba *servicios, QWidget *parent)
    : QWidget(parent), resultados_(std::make_unique<ResultadosPrueba>(datos, pruebaId)), servicios_(servicios)
{
    setObjectName(QStringLiteral("FrmPrueba"));
    resultados_->FijarServicios(servicios_);
    // The callback captures this, so it must not outlast the window; the destructor clears it. The
    // reload is answered through PedirMostrarDeNuevo.
    resultados_->AlRecargar = [this] { PedirMostrarDeNuevo(); };
    CrearControles();
    LlenarVocabularios();
    ConectarConfiguracion();
    // setChecked does not emit clicked, the signal CrearPaginaInscripciones listens to, so showing
    // the stored order here does not reload the entries before CargarPrueba has run.
    ChkRankingAscendente->setChecked(RankingAscendente);
    // Today's date is only the starting value. It is set before CargarPrueba so that a date
    // written by the load comes later and stays.
    DTFecha->setDate(QDate::currentDate());
    CargarPrueba();
}

// Members are destroyed after the destructor's body, so resultados_ is still alive here. Clearing
// the callback first means that nothing done during its teardown can call back into a window that
// is already being taken apart.
TFrmPrueba::~TFrmPrueba() { resultados_->AlRecargar = nullptr; }

// Read from the race held by resultados_ on each call, so there is no second copy of the id in the
// window to keep in step.
int TFrmPrueba::PruebaId() const { return resultados_->Prueba().prueba_id; }
// The method is const but returns a modifiable reference: callers work on the one race object that
// resultados_ holds, and a change made through it is seen by the whole window.
TPrueba &TFrmPrueba::Prueba() const { return resultados_->Prueba(); }

// The pointer is kept in two places, here and in resultados_, and both must change together
// because Servicios() answers from resultados_. The window does not own the object, so it has to
// outlive its use here. The commands are evaluated again at the end, since several of them depend
// on which services are available.
void TFrmPrueba::FijarServicios(TServiciosPrueba *servicios)
{
    servicios_ = servicios;
    resultados_->FijarServicios(servicios);
    ActualizarEstadoComandos();
}

// Goes through resultados_ and not through servicios_, so the window and the results use the same
// services.
TServiciosPrueba &TFrmPrueba::Servicios() const { return resultados_->Servicios(); }

// The indexes follow the order of the addTab calls in CrearControles: 0 is the configuration, 1
// the entries and 2 the races. Hidden tabs keep their index, so hiding page 1 does not shift page
// 2. Inserting a page or changing the order there means changing the numbers here. The
// configuration page is left visible in both cases.
void TFrmPrueba::OcultarPaginas(bool ocultar)
{
    PageControl1->setTabVisible(1, !ocultar);
    PageControl1->setTabVisible(2, !ocultar);
}

void TFrmPrueba::MostrarError(const std::exception &e) const { platform::ShowError(platform::ExceptionText(e)); }

// ---------------------------------------------------------------------------------------------------------------
// Creation

void TFrmPrueba::CrearControles()
{
    // Builds from the top down: the header first, then the three pages, each made by its own
    // method and handed over to the tab widget, which becomes its parent.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(CrearCabecera());
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    TabSheet1 = CrearPaginaConfiguracion();
    TabSheet2 = CrearPaginaInscripciones();
    TabSheet4 = CrearPaginaCarreras();
    PageControl1->addTab(TabSheet1, platform::Translate("Configuración"));
    PageControl1->addTab(TabSheet2, platform::Translate("Inscripciones"));
    PageControl1->addTab(TabSheet4, platform::Translate("Carreras"));
    layout->addWidget(PageControl1, 1);
    // Connected only after the pages are in. Adding the first tab to an empty QTabWidget changes
    // its current index and emits currentChanged, which would otherwise run PageControl1Change in
    // the middle of construction.
    connect(PageControl1, &QTabWidget::currentChanged, this, &TFrmPrueba::PageControl1Change);
    // These two calls come last, once the header and all three pages exist, so they may use
    // controls from any page.
    ConectarFinales();
    ConectarDeteccion();
}

// Lays the header out as a grid of two rows with label and field pairs in columns 0 to 5; column 6
// holds the championship id label above the closing notice. The class combo is still empty when
// this returns and is filled by LlenarVocabularios.
QWidget *TFrmPrueba::CrearCabecera()
{
    GroupBox5 = new QGroupBox(this);
    GroupBox5->setObjectName(QStringLiteral("GroupBox5"));
    GroupBox5->setAutoFillBackground(true);
    auto *g = new QGridLayout(GroupBox5);
    ENombre = Edit(GroupBox5, "ENombre", {}, 0);
    // The notice is passed as a function, so its text is put together when TextoLimitado calls for
    // it. The same width constant goes to the limit and to the message, which keeps the two in
    // agreement.
    platform::TextoLimitado(ENombre, kAnchoNombrePrueba, [] { return AvisoLimiteCampo("Prueba", kAnchoNombrePrueba); });
    ENombre->setToolTip(platform::Translate("Nombre del campeonato. Se usará para crear una carpeta donde guardar los datos"));
    ECampeonato = Edit(GroupBox5, "ECampeonato", {}, 0);
    ECampeonato->setReadOnly(true);
    // The field is read only, but a double click on it, or on EEvento below, opens the
    // championship through eventFilter. The filter is installed before TVCarreras and LVDetalle
    // exist; that holds because eventFilter touches those two only for drag and drop events.
    ECampeonato->installEventFilter(this);
    EEvento = Edit(GroupBox5, "EEvento", {}, 0);
    EEvento->setReadOnly(true);
    EEvento->installEventFilter(this);
    DTFecha = new QDateEdit(GroupBox5);
    DTFecha->setDisplayFormat(FormatoFecha());
    DTFecha->setObjectName(QStringLiteral("DTFecha"));
    DTFecha->setCalendarPopup(true);
    ECircuito = Edit(GroupBox5, "ECircuito", {}, 0);
    platform::TextoLimitado(ECircuito, kAnchoCircuito, [] { return AvisoLimiteCampo("Circuito", kAnchoCircuito); });
    CBClase = Combo(GroupBox5, "CBClase");
    // A minimum width is needed because the list is empty at this point and would otherwise start
    // out very narrow.
    CBClase->setMinimumWidth(120);
    lblCampeonatoId = new QLabel(GroupBox5);
    lblCampeonatoId->setObjectName(QStringLiteral("lblCampeonatoId"));
    LabelCierre = new QLabel(platform::Translate("PRUEBA FINALIZADA"), GroupBox5);
    LabelCierre->setObjectName(QStringLiteral("LabelCierre"));
    LabelCierre->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    // Starts hidden, so a race is not announced as finished before its state has been read.
    LabelCierre->setVisible(false);
    g->addWidget(new QLabel(platform::Translate("Prueba"), GroupBox5), 0, 0);
    g->addWidget(ENombre, 0, 1);
    g->addWidget(new QLabel(platform::Translate("Campeonato"), GroupBox5), 0, 2);
    g->addWidget(ECampeonato, 0, 3);
    g->addWidget(new QLabel(platform::Translate("Evento"), GroupBox5), 0, 4);
    g->addWidget(EEvento, 0, 5);
    g->addWidget(lblCampeonatoId, 0, 6);
    g->addWidget(new QLabel(platform::Translate("Fecha"), GroupBox5), 1, 0);
    g->addWidget(DTFecha, 1, 1);
    g->addWidget(new QLabel(platform::Translate("Circuito"), GroupBox5), 1, 2);
    g->addWidget(ECircuito, 1, 3);
    g->addWidget(new QLabel(platform::Translate("Clase"), GroupBox5), 1, 4);
    g->addWidget(CBClase, 1, 5);
    g->addWidget(LabelCierre, 1, 6);
    // The three field columns share the spare width equally, while the label columns and column 6
    // keep their natural size.
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    g->setColumnStretch(5, 1);
    return GroupBox5;
}

// Puts the format group and the save button above an inner tab widget with practice, heats and
// finals, then wraps everything in a scroll area. The values written into the edits are starting
// values. BtnGrabar is the only button connected in this method; the others are just created and
// placed.
QWidget *TFrmPrueba::CrearPaginaConfiguracion()
{
    auto *pagina = new QWidget(this);
    auto *columna = new QVBoxLayout(pagina);

    auto *fila = new QHBoxLayout;
    GroupBox6 = new QGroupBox(platform::Translate("Formato"), pagina);
    GroupBox6->setObjectName(QStringLiteral("GroupBox6"));
    auto *formato = new QFormLayout(GroupBox6);
    CBFormatoCarrera = Combo(GroupBox6, "CBFormatoCarrera");
    formato->addRow(platform::Translate("Formato de carrera"), CBFormatoCarrera);
    // Three decimals are asked for because a minimum lap time can be a fraction of a second; the
    // time for the last lap below is taken in whole seconds.
    EMinimoVuelta = Numero(GroupBox6, "EMinimoVuelta", QStringLiteral("9"), 60, 3);
    formato->addRow(platform::Translate("Tiempo mínimo por vuelta (s)"), EMinimoVuelta);
    ETiempoUltimaVuelta = Numero(GroupBox6, "ETiempoUltimaVuelta", QStringLiteral("30"));
    formato->addRow(platform::Translate("Tiempo para completar la última vuelta (s)"), ETiempoUltimaVuelta);
    fila->addWidget(GroupBox6);
    fila->addStretch(1);
    BtnGrabar = Boton(pagina, "BtnGrabar", platform::Translate("&Grabar"));
    fila->addWidget(BtnGrabar, 0, Qt::AlignTop);
    columna->addLayout(fila);
    // The lambda drops the checked flag that clicked carries, so BtnGrabarClick is called without
    // arguments.
    connect(BtnGrabar, &QPushButton::clicked, this, [this] { BtnGrabarClick(); });

    PageControl2 = new QTabWidget(pagina);
    PageControl2->setObjectName(QStringLiteral("PageControl2"));
    columna->addWidget(PageControl2, 1);

    // Practice and the pre-qualifying round.
    TabEntreno = new QWidget(PageControl2);
    TabEntreno->setObjectName(QStringLiteral("TabEntreno"));
    {
        // Each inner page is built in a block of its own, so short local names such as f, grupo or
        // duracion can be used again without one page reaching another page's layout.
        auto *f = Formulario(TabEntreno);
        // Starts at 0 h, 5 min, 0 s, that is 300 seconds. The container returned by FilaHMS is not
        // kept, since only the three edits are needed afterwards.
        f->addRow(platform::Translate("Duración del entrenamiento"),
                  FilaHMS(TabEntreno, EDuracionEntrenoH, EDuracionEntrenoM, EDuracionEntrenoS, "EDuracionEntrenoH",
                          "EDuracionEntrenoM", "EDuracionEntrenoS", QStringLiteral("0"), QStringLiteral("5"), QStringLiteral("0")));
        CBSalidaEntreno = Combo(TabEntreno, "CBSalidaEntreno");
        f->addRow(platform::Translate("Salida del entrenamiento"), CBSalidaEntreno);
        ChkEntreno = Check(TabEntreno, "ChkEntreno", platform::Translate("&Ronda preclasificatoria (vuelta rápida)"));
        f->addRow(ChkEntreno);
        EPreQualifyLaps = Numero(TabEntreno, "EPreQualifyLaps", QStringLiteral("1"));
        ChkPrequalifyConsecutives = Check(TabEntreno, "ChkPrequalifyConsecutives", platform::Translate("Consecutivas"));
        // Created without a parent: the form takes the layout over in addRow. The same pattern is
        // used for the other rows that combine several widgets, and each ends with a stretch to
        // keep them on the left.
        auto *vueltas = new QHBoxLayout;
        vueltas->addWidget(EPreQualifyLaps);
        vueltas->addWidget(ChkPrequalifyConsecutives);
        vueltas->addStretch(1);
        f->addRow(platform::Translate("Vueltas que clasifican"), vueltas);
        ESeriesPremanga = Numero(TabEntreno, "ESeriesPremanga", QStringLiteral("3"));
        f->addRow(platform::Translate("Series por manga preclasificatoria"), ESeriesPremanga);
        EPilotosSeriePremanga = Numero(TabEntreno, "EPilotosSeriePremanga", QStringLiteral("6"));
        // A preview says what it does: a lone "?" after the field read as a stray mark.
        BtnTestPremangas = Boton(TabEntreno, "BtnTestPremangas", platform::Translate("Simular"));
        BtnTestPremangas->setToolTip(platform::Translate("Simulación distribución de mangas"));
        auto *pilotos = new QHBoxLayout;
        pilotos->addWidget(EPilotosSeriePremanga);
        pilotos->addWidget(BtnTestPremangas);
        pilotos->addStretch(1);
        f->addRow(platform::Translate("Pilotos por manga preclasificatoria"), pilotos);
        // These three fields start empty, unlike the practice duration, so code that reads them
        // before a race is loaded must expect empty text.
        f->addRow(platform::Translate("Duración de las mangas preclasificatorias"),
                  FilaHMS(TabEntreno, EDuracionPremangasH, EDuracionPremangasM, EDuracionPremangasS, "EDuracionPremangasH",
                          "EDuracionPremangasM", "EDuracionPremangasS", {}, {}, {}));
    }
    PageControl2->addTab(TabEntreno, platform::Translate("Entrenamientos"));

    // Qualifying heats.
    TabClasificacion = new QWidget(PageControl2);
    TabClasificacion->setObjectName(QStringLiteral("TabClasificacion"));
    {
        auto *f = Formulario(TabClasificacion);
        ESeriesManga = Numero(TabClasificacion, "ESeriesManga", QStringLiteral("3"));
        f->addRow(platform::Translate("Series por manga"), ESeriesManga);
        EPilotosSerie = Numero(TabClasificacion, "EPilotosSerie", QStringLiteral("6"));
        BtnTestMangas = Boton(TabClasificacion, "BtnTestMangas", platform::Translate("Simular"));
        BtnTestMangas->setToolTip(platform::Translate("Simulación distribución de mangas"));
        auto *pilotos = new QHBoxLayout;
        pilotos->addWidget(EPilotosSerie);
        pilotos->addWidget(BtnTestMangas);
        pilotos->addStretch(1);
        f->addRow(platform::Translate("Pilotos por manga"), pilotos);
        CBSalidaManga = Combo(TabClasificacion, "CBSalidaManga");
        f->addRow(platform::Translate("Salida"), CBSalidaManga);
        // Starts at 2 seconds, against 10 for the finals. Zero is a valid entry with a meaning of
        // its own, explained in the help text, so it must not be treated as a missing value. The
        // help goes in as source text through AyudaTraducible.
        ETiempoLanzadaMangas = Numero(TabClasificacion, "ETiempoLanzadaMangas", QStringLiteral("2"));
        platform::AyudaTraducible(ETiempoLanzadaMangas, "0: ningún coche recibe la salida por turnos; el cronometraje "
                                                        "de cada coche empieza en su primer paso por meta");
        f->addRow(platform::Translate("Segundos entre pilotos (lanzada)"), ETiempoLanzadaMangas);
        ETIempoMaximoSalidaMangas = Numero(TabClasificacion, "ETIempoMaximoSalidaMangas", QStringLiteral("15"));
        f->addRow(platform::Translate("Tiempo máximo de salida (lanzada)"), ETIempoMaximoSalidaMangas);
        ChkInicioAutomaticoMangas = Check(TabClasificacion, "ChkInicioAutomaticoMangas", platform::Translate("Inicio automático tras el entrenamiento"));
        f->addRow(ChkInicioAutomaticoMangas);
        rbDuracionTiempoMangas = Radio(TabClasificacion, "rbDuracionTiempoMangas", platform::Translate("Tiempo"));
        rbDuracionVueltasMangas = Radio(TabClasificacion, "rbDuracionVueltasMangas", platform::Translate("Vueltas"));
        // The group makes time and laps exclude each other and has nothing to display. It belongs
        // to the page, which deletes it.
        auto *grupo = new QButtonGroup(TabClasificacion);
        grupo->addButton(rbDuracionTiempoMangas);
        grupo->addButton(rbDuracionVueltasMangas);
        rbDuracionTiempoMangas->setChecked(true);
        auto *duracion = new QHBoxLayout;
        duracion->addWidget(rbDuracionTiempoMangas);
        duracion->addWidget(rbDuracionVueltasMangas);
        // The container is kept as a member here, so the three edits of the time limit can be
        // handled as one widget next to EDuracionMangasL, the limit in laps. Both sit in the same
        // row, beside the radio buttons that choose between them.
        PanelDuracionMangas = FilaHMS(TabClasificacion, EDuracionMangasH, EDuracionMangasM, EDuracionMangasS, "EDuracionMangasH",
                                      "EDuracionMangasM", "EDuracionMangasS", QStringLiteral("0"), QStringLiteral("5"),
                                      QStringLiteral("0"));
        PanelDuracionMangas->setObjectName(QStringLiteral("PanelDuracionMangas"));
        duracion->addWidget(PanelDuracionMangas);
        EDuracionMangasL = Numero(TabClasificacion, "EDuracionMangasL", QStringLiteral("5"));
        duracion->addWidget(EDuracionMangasL);
        duracion->addStretch(1);
        f->addRow(platform::Translate("Duración"), duracion);
        CBClasificaMangas = Combo(TabClasificacion, "CBClasificaMangas");
        BtnOptTipoClasificacionMangas = Boton(TabClasificacion, "BtnOptTipoClasificacionMangas", QStringLiteral("..."));
        auto *clasifica = new QHBoxLayout;
        clasifica->addWidget(CBClasificaMangas);
        clasifica->addWidget(BtnOptTipoClasificacionMangas);
        clasifica->addStretch(1);
        f->addRow(platform::Translate("Clasificación"), clasifica);
        CBOrdenSalidaMangas = Combo(TabClasificacion, "CBOrdenSalidaMangas");
        f->addRow(platform::Translate("Orden de salida"), CBOrdenSalidaMangas);
        CBTipoClasificacionSeriesMangas = Combo(TabClasificacion, "CBTipoClasificacionSeriesMangas");
        f->addRow(platform::Translate("Clasificación de las series"), CBTipoClasificacionSeriesMangas);
        EPuntuanSeriesMangas = Numero(TabClasificacion, "EPuntuanSeriesMangas", QStringLiteral("1"));
        f->addRow(platform::Translate("Series que puntúan"), EPuntuanSeriesMangas);
        // The label is created by hand because it needs a member of its own; addRow with a plain
        // text would make a label that the window holds no pointer to. The same is done for
        // Label18, Label27, Label28 and the tie-break label of the finals.
        lblPuntuacionMangas = new QLabel(platform::Translate("Puntuación"), TabClasificacion);
        CBPuntuacionMangas = Combo(TabClasificacion, "CBPuntuacionMangas");
        BtnVerPuntosMangas = Boton(TabClasificacion, "BtnVerPuntosMangas", QStringLiteral("..."));
        auto *puntos = new QHBoxLayout;
        puntos->addWidget(CBPuntuacionMangas);
        puntos->addWidget(BtnVerPuntosMangas);
        puntos->addStretch(1);
        f->addRow(lblPuntuacionMangas, puntos);
        ChkMangaReordenaUltima = Check(TabClasificacion, "ChkMangaReordenaUltima", platform::Translate("Reordenar por la última ronda"));
        ChkMangaReordenaAleatoria = Check(TabClasificacion, "ChkMangaReordenaAleatoria", platform::Translate("Reordenar aleatoriamente"));
        f->addRow(ChkMangaReordenaUltima);
        f->addRow(ChkMangaReordenaAleatoria);
        rgFormatoMangas = new QGroupBox(platform::Translate("Clasificatorias"), TabClasificacion);
        rgFormatoMangas->setObjectName(QStringLiteral("rgFormatoMangas"));
        auto *rg = new QVBoxLayout(rgFormatoMangas);
        // These two radio buttons need no QButtonGroup: Qt makes radio buttons with the same
        // parent exclusive, and their parent is this box, not the page. Neither is checked here,
        // so until something selects one, both can read as off.
        rgFormatoMangas0 = Radio(rgFormatoMangas, "rgFormatoMangas0", platform::Translate("Q1 - dos series con salida invertida + Q2"));
        rgFormatoMangas1 = Radio(rgFormatoMangas, "rgFormatoMangas1", platform::Translate("Clasificatorias con reordenación"));
        rg->addWidget(rgFormatoMangas0);
        rg->addWidget(rgFormatoMangas1);
        ENumQ = Numero(rgFormatoMangas, "ENumQ", QStringLiteral("5"));
        // The window's eventFilter also watches this field and swallows printable characters that
        // are not digits before the edit sees them.
        ENumQ->installEventFilter(this);
        rg->addWidget(ENumQ);
        f->addRow(rgFormatoMangas);
    }
    PageControl2->addTab(TabClasificacion, platform::Translate("Mangas"));

    // Finals.
    TabFinales = new QWidget(PageControl2);
    TabFinales->setObjectName(QStringLiteral("TabFinales"));
    {
        // Mirrors the heats page with controls of its own, so the two sets of values are
        // independent; the fields for promotion, direct access, regrouping and the Triple A
        // tie-break exist only here.
        auto *f = Formulario(TabFinales);
        ESeriesFinal = Numero(TabFinales, "ESeriesFinal", QStringLiteral("1"));
        f->addRow(platform::Translate("Series por final"), ESeriesFinal);
        EPuntuanSeriesFinal = Numero(TabFinales, "EPuntuanSeriesFinal", QStringLiteral("1"));
        f->addRow(platform::Translate("Series que puntúan"), EPuntuanSeriesFinal);
        CBSalidaFinal = Combo(TabFinales, "CBSalidaFinal");
        f->addRow(platform::Translate("Salida"), CBSalidaFinal);
        ETiempoLanzadaFinal = Numero(TabFinales, "ETiempoLanzadaFinal", QStringLiteral("10"));
        platform::AyudaTraducible(ETiempoLanzadaFinal, "0: ningún coche recibe la salida por turnos; el cronometraje "
                                                       "de cada coche empieza en su primer paso por meta");
        f->addRow(platform::Translate("Segundos entre pilotos (lanzada)"), ETiempoLanzadaFinal);
        ETiempoMaximoSalidaFinal = Numero(TabFinales, "ETiempoMaximoSalidaFinal", QStringLiteral("15"));
        f->addRow(platform::Translate("Tiempo máximo de salida (lanzada)"), ETiempoMaximoSalidaFinal);
        ChkInicioAutomaticoFinales = Check(TabFinales, "ChkInicioAutomaticoFinales", platform::Translate("Inicio automático tras el entrenamiento"));
        f->addRow(ChkInicioAutomaticoFinales);
        rbDuracionTiempoFinales = Radio(TabFinales, "rbDuracionTiempoFinales", platform::Translate("Tiempo"));
        rbDuracionVueltasFinales = Radio(TabFinales, "rbDuracionVueltasFinales", platform::Translate("Vueltas"));
        // Needed on this page, unlike in the heats' format box: the duration pair and the
        // tie-break pair below are all children of TabFinales. Without separate groups Qt would
        // treat the four radio buttons as one set, and choosing a tie-break would clear the
        // duration type.
        auto *grupo = new QButtonGroup(TabFinales);
        grupo->addButton(rbDuracionTiempoFinales);
        grupo->addButton(rbDuracionVueltasFinales);
        rbDuracionTiempoFinales->setChecked(true);
        auto *duracion = new QHBoxLayout;
        duracion->addWidget(rbDuracionTiempoFinales);
        duracion->addWidget(rbDuracionVueltasFinales);
        PanelDuracionFinales = FilaHMS(TabFinales, EDuracionFinalesH, EDuracionFinalesM, EDuracionFinalesS, "EDuracionFinalesH",
                                       "EDuracionFinalesM", "EDuracionFinalesS", QStringLiteral("0"), QStringLiteral("5"),
                                       QStringLiteral("0"));
        PanelDuracionFinales->setObjectName(QStringLiteral("PanelDuracionFinales"));
        duracion->addWidget(PanelDuracionFinales);
        EDuracionFinalL = Numero(TabFinales, "EDuracionFinalL", QStringLiteral("15"));
        duracion->addWidget(EDuracionFinalL);
        duracion->addStretch(1);
        f->addRow(platform::Translate("Duración"), duracion);
        CBClasificaFinales = Combo(TabFinales, "CBClasificaFinales");
        BtnOptTipoClasificacionFinales = Boton(TabFinales, "BtnOptTipoClasificacionFinales", QStringLiteral("..."));
        auto *clasifica = new QHBoxLayout;
        clasifica->addWidget(CBClasificaFinales);
        clasifica->addWidget(BtnOptTipoClasificacionFinales);
        clasifica->addStretch(1);
        f->addRow(platform::Translate("Clasificación"), clasifica);
        CBTipoClasificacionSeriesFinales = Combo(TabFinales, "CBTipoClasificacionSeriesFinales");
        f->addRow(platform::Translate("Clasificación de las series"), CBTipoClasificacionSeriesFinales);
        lblPuntuacionFinales = new QLabel(platform::Translate("Puntuación"), TabFinales);
        CBPuntuacionFinales = Combo(TabFinales, "CBPuntuacionFinales");
        BtnVerPuntosFinales = Boton(TabFinales, "BtnVerPuntosFinales", QStringLiteral("..."));
        auto *puntos = new QHBoxLayout;
        puntos->addWidget(CBPuntuacionFinales);
        puntos->addWidget(BtnVerPuntosFinales);
        puntos->addStretch(1);
        f->addRow(lblPuntuacionFinales, puntos);
        Label18 = new QLabel(platform::Translate("Mínimo pilotos en finales ......................"), TabFinales);
        EMinimoPilotosFinal = Numero(TabFinales, "EMinimoPilotosFinal", QStringLiteral("5"));
        f->addRow(Label18, EMinimoPilotosFinal);
        // Despite its name, this field is shown to the user as the number of drivers per final;
        // the direct qualifiers are in EClasificadosAFinal, further down.
        EAccesoDirectoFinal = Numero(TabFinales, "EAccesoDirectoFinal", QStringLiteral("7"));
        BtnSimulaFinales = Boton(TabFinales, "BtnSimulaFinales", platform::Translate("Simular"));
        BtnSimulaFinales->setToolTip(platform::Translate("Simulación distribución de finales"));
        auto *acceso = new QHBoxLayout;
        acceso->addWidget(EAccesoDirectoFinal);
        acceso->addWidget(BtnSimulaFinales);
        acceso->addStretch(1);
        f->addRow(platform::Translate("Pilotos por final"), acceso);
        // Easily confused with EPromocionaFinal, three lines below. This one is labelled as
        // promoted drivers in general, that one as drivers promoted to the final; both start at 0.
        EPromocionSubFinal = Numero(TabFinales, "EPromocionSubFinal", QStringLiteral("0"));
        f->addRow(platform::Translate("Pilotos promocionados"), EPromocionSubFinal);
        Label27 = new QLabel(platform::Translate("Pilotos promocionados a la final"), TabFinales);
        EPromocionaFinal = Numero(TabFinales, "EPromocionaFinal", QStringLiteral("0"));
        f->addRow(Label27, EPromocionaFinal);
        Label28 = new QLabel(platform::Translate("Pilotos clasificados directamente en la final"), TabFinales);
        EClasificadosAFinal = Numero(TabFinales, "EClasificadosAFinal", QStringLiteral("3"));
        f->addRow(Label28, EClasificadosAFinal);
        ChkClasificarPorResultado = Check(TabFinales, "ChkClasificarPorResultado", platform::Translate("Todas las finales clasifican igual"));
        f->addRow(ChkClasificarPorResultado);
        ChkReagruparFinales = Check(TabFinales, "ChkReagruparFinales", platform::Translate("Reagrupar finales"));
        f->addRow(ChkReagruparFinales);
        ChkTripleA = Check(TabFinales, "ChkTripleA", platform::Translate("Triple A"));
        f->addRow(ChkTripleA);
        lblDesempateTripleA = new QLabel(platform::Translate("Desempate"), TabFinales);
        rgTripleADesempateMejor = Radio(TabFinales, "rgTripleADesempateMejor", platform::Translate("Mejor resultado"));
        rgTripleADesempateTodos = Radio(TabFinales, "rgTripleADesempateTodos", platform::Translate("Todos"));
        auto *desempate = new QButtonGroup(TabFinales);
        desempate->addButton(rgTripleADesempateMejor);
        desempate->addButton(rgTripleADesempateTodos);
        rgTripleADesempateTodos->setChecked(true);
        auto *filaDesempate = new QHBoxLayout;
        filaDesempate->addWidget(rgTripleADesempateMejor);
        filaDesempate->addWidget(rgTripleADesempateTodos);
        filaDesempate->addStretch(1);
        f->addRow(lblDesempateTripleA, filaDesempate);
    }
    PageControl2->addTab(TabFinales, platform::Translate("&Finales"));

    // The scroll area is what the method returns, so TabSheet1 points to it and not to the inner
    // page, and it carries the object name too. Being resizable, the page fills a large window and
    // gets scroll bars when the window is smaller than its contents need. setWidget hands the
    // ownership of the page over.
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setWidget(pagina);
    scroll->setObjectName(QStringLiteral("TabSheet1"));
    return scroll;
}

// Builds the entries page from the top down: two tool bars, a search row that also holds the
// ranking order and the numbers' tool bar, and the list. The context menu is made at the end, and
// several of its items run the same slots as the tool bar buttons.
QWidget *TFrmPrueba::CrearPaginaInscripciones()
{
    auto *pagina = new QWidget(this);
    pagina->setObjectName(QStringLiteral("TabSheet2"));
    auto *columna = new QVBoxLayout(pagina);
    ToolbarInscripcion = new QToolBar(pagina);
    ToolbarInscripcion->setObjectName(QStringLiteral("ToolbarInscripcion"));
    ToolbarInscripcion->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The rankings on a row of their own: with the entry commands on one row they do not fit a usual screen.
    ToolbarRanking = new QToolBar(pagina);
    ToolbarRanking->setObjectName(QStringLiteral("ToolbarRanking"));
    ToolbarRanking->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // barra says which tool bar receives the next button. The lambda captures it by reference, so
    // assigning another bar to it, as is done twice below, redirects all later calls. The position
    // of a boton call relative to those assignments therefore decides where its button appears.
    // The lambda is used only inside this method, so the reference to a local stays valid.
    QToolBar *barra = ToolbarInscripcion;
    auto boton = [this, &barra](const char *nombre, const QString &texto) {
        QAction *a = Accion(this, nombre, texto);
        barra->addAction(a);
        return a;
    };
    BtnImportar = boton("BtnImportar", platform::Translate("Importar"));
    BtnInscribir = boton("BtnInscribir", platform::Translate("Inscribir pilotos"));
    BtnSesionInscripciones = boton("BtnSesionInscripciones", platform::Translate("Sesión de inscripciones por detección"));
    BtnPropiedades = boton("BtnPropiedades", platform::Translate("Propiedades de la inscripción"));
    BtnBorrar = boton("BtnBorrar", platform::Translate("Eliminar inscripción"));
    BtnDistribuir = boton("BtnDistribuir", platform::Translate("Generar Mangas"));
    BtnValidarMangas = boton("BtnValidarMangas", platform::Translate("Validar"));
    BtnReasignaFreqManga = boton("BtnReasignaFreqManga", platform::Translate("Reasignar frecuencias"));
    barra = ToolbarRanking;
    BtnRankingAleatorio = boton("BtnRankingAleatorio", platform::Translate("Ranking Aleatorio"));
    BtnRankingPiloto = boton("BtnRankingPiloto", platform::Translate("Usar ranking del piloto"));
    BtnRankingUltimaCarrera = boton("BtnRankingUltimaCarrera", platform::Translate("Ranking de la última carrera"));
    BtnRankingCampeonato = boton("BtnRankingCampeonato", platform::Translate("Ranking del campeonato"));
    BtnRankingMedia = boton("BtnRankingMedia", platform::Translate("Ranking medio del campeonato"));
    BtnRankingInverso = boton("BtnRankingInverso", platform::Translate("Invertir ranking"));
    BtnRankingBorrar = boton("BtnRankingBorrar", platform::Translate("Borrar rankings"));
    // The rankings' order and the numbers' command at the end of the search row, where they have room in every
    // language.
    ChkRankingAscendente = Check(pagina, "ChkRankingAscendente", platform::Translate("Ranking ascendente"));
    ToolbarDorsales = new QToolBar(pagina);
    ToolbarDorsales->setObjectName(QStringLiteral("ToolbarDorsales"));
    ToolbarDorsales->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // From here on the lambda adds to the third bar, which holds a single command.
    barra = ToolbarDorsales;
    BtnDorsales = boton("BtnDorsales", platform::Translate("Reasigna dorsales"));
    columna->addWidget(ToolbarInscripcion);
    columna->addWidget(ToolbarRanking);

    auto *busqueda = new QHBoxLayout;
    busqueda->addWidget(new QLabel(platform::Translate("Buscar"), pagina));
    EBuscar = Edit(pagina, "EBuscar", {}, 250);
    busqueda->addWidget(EBuscar);
    ChkMostrarCoincidencias = Check(pagina, "ChkMostrarCoincidencias", platform::Translate("Mostrar solo coincidencias"));
    busqueda->addWidget(ChkMostrarCoincidencias);
    busqueda->addStretch(1);
    busqueda->addWidget(ChkRankingAscendente);
    busqueda->addWidget(ToolbarDorsales);
    columna->addLayout(busqueda);

    // A flat list, hence no expansion marks. Uniform row heights spare Qt from measuring each row,
    // which holds only as long as no row needs a different height. Several rows can be selected at
    // once, so a command on the selection has to expect more than one.
    LVInscripcion = new QTreeWidget(pagina);
    LVInscripcion->setObjectName(QStringLiteral("LVInscripcion"));
    LVInscripcion->setRootIsDecorated(false);
    LVInscripcion->setUniformRowHeights(true);
    LVInscripcion->setSelectionMode(QAbstractItemView::ExtendedSelection);
    LVInscripcion->setSelectionBehavior(QAbstractItemView::SelectRows);
    LVInscripcion->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Makes Qt emit customContextMenuRequested instead of handling the menu itself; the connection
    // at the end of this method depends on it.
    LVInscripcion->setContextMenuPolicy(Qt::CustomContextMenu);
    // Columns are known by position: 18 titles, from 0 for the id to 17 for F3. "Pos" appears
    // twice, in column 8 after the heat and in column 10 after the final, so a title does not
    // identify a column.
    const QStringList titulos = {QStringLiteral("Id"), platform::Translate("Piloto"), platform::Translate("Dorsal"), platform::Translate("Nombre"),
                                 platform::Translate("Transponder"), platform::Translate("Club/Sponsor"), platform::Translate("Ranking"), platform::Translate("Manga"),
                                 platform::Translate("Pos"), platform::Translate("Final"), platform::Translate("Pos"), platform::Translate("Grupo"), platform::Translate("Clase"),
                                 platform::Translate("Licencia"), platform::Translate("Frecuencia"), QStringLiteral("F1"), QStringLiteral("F2"),
                                 QStringLiteral("F3")};
    LVInscripcion->setHeaderLabels(titulos);
    // One width per title, in the same order. A new column has to be added to both lists at the
    // same place, and the fixed index 11 below moves if the column goes in before it.
    const int anchos[] = {45, 45, 50, 180, 90, 120, 60, 50, 40, 45, 40, 0, 80, 80, 75, 45, 45, 45};
    for (int i = 0; i < int(std::size(anchos)); ++i)
        LVInscripcion->setColumnWidth(i, anchos[i]);
    // Column 11 is the group. It is hidden but still counted, so the columns after it keep their
    // numbers: the class is 12, the licence 13.
    LVInscripcion->setColumnHidden(11, true);
    // Called after both the titles and the widths are set, since it works on the columns as they
    // stand.
    platform::AnchoMinimoTitulos(LVInscripcion);
    // QHeaderView reports sectionClicked only for clickable sections, and the click on a title
    // connected below relies on it.
    LVInscripcion->header()->setSectionsClickable(true);
    LVInscripcion->header()->setStretchLastSection(false);
    // Lets eventFilter catch Return, minus and period in the list and pass them to
    // LVInscripcionKeyDown.
    LVInscripcion->installEventFilter(this);
    columna->addWidget(LVInscripcion, 1);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // The menu's counterpart of boton. The items are children of the window, not of the menu, and
    // the order of the calls, with the separators between them, is the order shown.
    auto item = [this](const char *nombre, const QString &texto) {
        QAction *a = Accion(this, nombre, texto);
        PopupMenu1->addAction(a);
        return a;
    };
    Propiedades1 = item("Propiedades1", platform::Translate("&Propiedades"));
    Borrar1 = item("Borrar1", platform::Translate("&Borrar"));
    Nuevainscripcin1 = item("Nuevainscripcin1", platform::Translate("&Nueva inscripción ..."));
    Reemplazarpiloto1 = item("Reemplazarpiloto1", platform::Translate("Reemplazar piloto ..."));
    PopupMenu1->addSeparator();
    GenerarHTML1 = item("GenerarHTML1", platform::Translate("&Generar HTML"));
    Copiar1 = item("Copiar1", platform::Translate("&Copiar al portapapeles"));
    PopupMenu1->addSeparator();
    AsignarDorsales1 = item("AsignarDorsales1", platform::Translate("Asignar &Dorsales"));
    PrepararMangas1 = item("PrepararMangas1", platform::Translate("Preparar &Mangas"));
    InscripcinporCampeonato1 = item("InscripcinporCampeonato1", platform::Translate("&Inscripción por Campeonato"));
    PopupMenu1->addSeparator();
    RankingAleatorio1 = item("RankingAleatorio1", platform::Translate("Ranking Alea&torio"));
    RankingPiloto1 = item("RankingPiloto1", platform::Translate("Usar ranking del &piloto"));
    RankingCamp1 = item("RankingCamp1", platform::Translate("Ranking del &campeonato"));
    RankingMedCamp1 = item("RankingMedCamp1", platform::Translate("Ranking &Med. Camp."));
    BorrarRanking1 = item("BorrarRanking1", platform::Translate("&Borrar ranking"));
    PopupMenu1->addSeparator();
    ReasignarFrec1 = item("ReasignarFrec1", platform::Translate("&Reasignar Frec."));

    // A tool bar button and its menu item share one slot: enrolling, properties, deletion and
    // generating heats are each connected twice. A change in such a slot therefore affects both
    // ways of calling it.
    connect(BtnInscribir, &QAction::triggered, this, &TFrmPrueba::BtnInscribirClick);
    connect(BtnImportar, &QAction::triggered, this, &TFrmPrueba::BtnImportarClick);
    connect(GenerarHTML1, &QAction::triggered, this, &TFrmPrueba::GenerarHTML1Click);
    connect(Nuevainscripcin1, &QAction::triggered, this, &TFrmPrueba::BtnInscribirClick);
    connect(BtnPropiedades, &QAction::triggered, this, &TFrmPrueba::BtnPropiedadesClick);
    connect(Propiedades1, &QAction::triggered, this, &TFrmPrueba::BtnPropiedadesClick);
    connect(BtnBorrar, &QAction::triggered, this, &TFrmPrueba::BtnBorrarClick);
    connect(Borrar1, &QAction::triggered, this, &TFrmPrueba::BtnBorrarClick);
    connect(BtnDistribuir, &QAction::triggered, this, &TFrmPrueba::BtnDistribuirClick);
    connect(PrepararMangas1, &QAction::triggered, this, &TFrmPrueba::BtnDistribuirClick);
    // The search text and the "only matches" box lead to the same slot, so either change applies
    // the filter again.
    connect(EBuscar, &QLineEdit::textChanged, this, &TFrmPrueba::FiltrarInscripciones);
    connect(ChkMostrarCoincidencias, &QCheckBox::toggled, this, &TFrmPrueba::FiltrarInscripciones);
    // Uses clicked and not toggled on purpose: only the user's click stores the new order and
    // reloads the list, while the constructor's setChecked passes without effect.
    connect(ChkRankingAscendente, &QCheckBox::clicked, this, [this](bool marcado) {
        RankingAscendente = marcado;
        CargarInscripciones();
    });
    connect(LVInscripcion, &QTreeWidget::itemDoubleClicked, this, &TFrmPrueba::LVInscripcionDblClick);
    // Some menu items depend on whether a row is selected, so their state is worked out again
    // whenever the selection changes.
    connect(LVInscripcion, &QTreeWidget::itemSelectionChanged, this, &TFrmPrueba::ActualizarEstadoComandos);
    connect(LVInscripcion->header(), &QHeaderView::sectionClicked, this, &TFrmPrueba::LVInscripcionColumnClick);
    // The state is refreshed just before the menu opens, so its items match the present selection.
    // The point arrives in the viewport's coordinates, below the header, so it is the viewport
    // that converts it to the screen; using the list itself would shift the menu by the height of
    // the header.
    connect(LVInscripcion, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
        ActualizarEstadoComandos();
        PopupMenu1->popup(LVInscripcion->viewport()->mapToGlobal(p));
    });
    return pagina;
}

// Builds the races page: a tool bar, the tree of races on the left and, on the right, the title,
// the fastest lap and the detail list of what is chosen in the tree. The detail's context menu is
// created from a table, and its actions are reached by object name instead of through members.
QWidget *TFrmPrueba::CrearPaginaCarreras()
{
    auto *pagina = new QWidget(this);
    pagina->setObjectName(QStringLiteral("TabSheet4"));
    auto *columnaPagina = new QVBoxLayout(pagina);
    ToolBarCarrera = new QToolBar(pagina);
    ToolBarCarrera->setObjectName(QStringLiteral("ToolBarCarrera"));
    ToolBarCarrera->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto boton = [this](const char *nombre, const QString &texto) {
        QAction *a = Accion(this, nombre, texto);
        ToolBarCarrera->addAction(a);
        return a;
    };
    BtnActualizarDatosCarrera = boton("BtnActualizarDatosCarrera", platform::Translate("Actualizar"));
    BtnIniciarEntreno = boton("BtnIniciarEntreno", platform::Translate("Iniciar entrenamiento libre"));
    BtnIniciarSerie = boton("BtnIniciarSerie", platform::Translate("Iniciar carrera"));
    BtnImprimir = boton("BtnImprimir", platform::Translate("Imprimir"));
    BtnVerResumen = boton("BtnVerResumen", platform::Translate("Ver resumen"));
    BtnPrepararFinales = boton("BtnPrepararFinales", platform::Translate("Generar finales"));
    BtnValidarFinal = boton("BtnValidarFinal", platform::Translate("Validar"));
    BtnReasignarFreqFinal = boton("BtnReasignarFreqFinal", platform::Translate("Reasignar frecuencias"));
    BtnFinPrueba = boton("BtnFinPrueba", platform::Translate("Cerrar"));
    // Stays off until ActualizarEstadoComandos finds that a heat can be started.
    BtnIniciarSerie->setEnabled(false);
    columnaPagina->addWidget(ToolBarCarrera);

    auto *splitter = new QSplitter(pagina);
    TVCarreras = new QTreeWidget(splitter);
    TVCarreras->setObjectName(QStringLiteral("TVCarreras"));
    TVCarreras->setHeaderHidden(true);
    TVCarreras->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto *derecha = new QWidget(splitter);
    auto *columna = new QVBoxLayout(derecha);
    columna->setContentsMargins(0, 0, 0, 0);
    PanelTituloManga = new QLabel(derecha);
    PanelTituloManga->setObjectName(QStringLiteral("PanelTituloManga"));
    // font() gives the widget's present font; a copy is made bold and set again, so the family and
    // size remain those of the application.
    QFont titulo = PanelTituloManga->font();
    titulo.setBold(true);
    PanelTituloManga->setFont(titulo);
    auto *filaVuelta = new QHBoxLayout;
    lVueltaRapida = new QLabel(QStringLiteral("---"), derecha);
    lVueltaRapida->setObjectName(QStringLiteral("lVueltaRapida"));
    lPilotoVueltaRapida = new QLabel(QStringLiteral("---"), derecha);
    lPilotoVueltaRapida->setObjectName(QStringLiteral("lPilotoVueltaRapida"));
    filaVuelta->addWidget(lVueltaRapida);
    filaVuelta->addWidget(lPilotoVueltaRapida, 1);
    LVDetalle = new QTreeWidget(derecha);
    LVDetalle->setObjectName(QStringLiteral("LVDetalle"));
    LVDetalle->setRootIsDecorated(false);
    LVDetalle->setUniformRowHeights(true);
    LVDetalle->setContextMenuPolicy(Qt::CustomContextMenu);
    columna->addWidget(PanelTituloManga);
    columna->addLayout(filaVuelta);
    columna->addWidget(LVDetalle, 1);
    // Both widgets were created with the splitter as parent, which already inserts them. Adding
    // them again fixes the order, tree at 0 and detail at 1, on which the stretch factor and the
    // sizes below rely.
    splitter->addWidget(TVCarreras);
    splitter->addWidget(derecha);
    // Index 1 is the detail side: it takes the extra width when the window grows, while the tree
    // tends to keep its own.
    splitter->setStretchFactor(1, 1);
    // Starting widths in pixels. If the total differs from 1060, Qt uses the figures as weights,
    // so about a quarter goes to the tree.
    splitter->setSizes({260, 800});
    columnaPagina->addWidget(splitter, 1);

    PopupCarrera = new QMenu(this);
    PopupCarrera->setObjectName(QStringLiteral("PopupCarrera"));
    // Each pair is an object name and a source text. N_ only marks the text for translation;
    // Translate is applied to it in the loop below. The names act as keys for findChild, so
    // renaming an entry means changing each place that looks it up, and their odd spellings have
    // to be kept.
    const char *const elementos[][2] = {{"Llamararecogecoches1", platform::N_("Llamar a recogecoches")},
                                        {"Ordenarporclasificacin1", platform::N_("&Ordenar por clasificación")},
                                        {"Eliminardefinal1", platform::N_("&Eliminar de final")},
                                        {"Pasarafinal1", platform::N_("&Pasar a final")},
                                        {"Aadirafinal1", platform::N_("Añadir a &final")},
                                        {"Pasaramanga1", platform::N_("Pasar a &manga")},
                                        {"Editarresultado1", platform::N_("&Editar resultado")},
                                        {"DetallesInscripcin1", platform::N_("&Ver Inscripción")},
                                        {"Aplicarpromociones1", platform::N_("&Aplicar promociones")},
                                        {"Asignartransponders1", platform::N_("Asignar &transponders")},
                                        {"Editarpuntos1", platform::N_("Editar p&untos")},
                                        {"Reparar1", platform::N_("&Reparar")},
                                        {"DescalificarCalificar1", platform::N_("&Descalificar/Calificar")},
                                        {"Copiar2", platform::N_("&Copiar al portapapeles")},
                                        {"ExportarHFAY1", platform::N_("Exportar clasificación de finales (HFAY)")},
                                        {"Web1", platform::N_("Web")}};
    for (const auto &e : elementos)
        PopupCarrera->addAction(Accion(this, e[0], platform::Translate(e[1])));
    // What the repair is for, where the menu shows it.
    PopupCarrera->setToolTipsVisible(true);
    // Replaces the tooltip that Accion set, which merely repeats the caption. The action has no
    // member, so it is looked up by the name given in the table.
    if (QAction *reparar = findChild<QAction *>(QStringLiteral("Reparar1"))) {
        const QString ayuda = platform::Translate("Añade registro para edición manual de resultados en caso de pérdida de datos");
        reparar->setToolTip(ayuda);
        reparar->setStatusTip(ayuda);
    }
    // Called once the tool bar, both lists and the filled menu exist; an action looked up by name
    // before the loop above would not be found.
    ConectarHerramientasCarrera();

    connect(TVCarreras, &QTreeWidget::currentItemChanged, this, &TFrmPrueba::TVCarrerasChange);
    connect(LVDetalle, &QTreeWidget::itemDoubleClicked, this, &TFrmPrueba::LVDetalleDblClick);
    // PopupCarreraPopup runs before the menu is shown, so it can still adjust the items. As in the
    // entries list, the viewport converts the position to the screen.
    connect(LVDetalle, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
        PopupCarreraPopup();
        PopupCarrera->popup(LVDetalle->viewport()->mapToGlobal(p));
    });
    // The name must match the table entry letter by letter. With no such action findChild returns
    // null, and the connection would not be made.
    connect(findChild<QAction *>(QStringLiteral("DetallesInscripcin1")), &QAction::triggered, this,
            &TFrmPrueba::DetallesInscripcin1Click);
    connect(BtnActualizarDatosCarrera, &QAction::triggered, this, &TFrmPrueba::BtnActualizarVistaCarreraClick);
    connect(BtnIniciarSerie, &QAction::triggered, this, &TFrmPrueba::BtnIniciarSerieClick);
    connect(BtnImprimir, &QAction::triggered, this, &TFrmPrueba::BtnImprimirClick);
    connect(BtnVerResumen, &QAction::triggered, this, &TFrmPrueba::BtnVerResumenClick);
    connect(BtnFinPrueba, &QAction::triggered, this, &TFrmPrueba::BtnFinPruebaClick);
    return pagina;
}

void TFrmPrueba::LlenarCodigos()
{
    // Can be run more than once, unlike LlenarVocabularios. The vocabularies are translated first,
    // because the combos copy their texts from these lists and would otherwise keep the previous
    // language.
    TDatos &d = resultados_->Datos();
    d.TraducirVocabularios();
    // Filled again in another language, each list keeps the code it showed (or none), without a change signal.
    auto llenar = [](QComboBox *c, const TListaCodigos &l) {
        const QSignalBlocker bloqueo(c);
        // Separates the first filling from a later one. On the first, Qt selects the first item
        // added to the empty combo, and that choice is left alone. On a later one the earlier
        // choice is restored, even when it was none.
        const bool lleno = c->count() > 0;
        // Has to be read before clear(), which drops the items together with their codes.
        const QVariant codigo = c->currentData();
        c->clear();
        for (const TItemCodigo &i : l)
            c->addItem(i.texto, i.codigo);
        // The search goes by code and not by text, since the text may have changed language. If
        // code 2 was shown in row 1 and now stands in row 3, findData returns 3. A code that is no
        // longer listed gives -1, which leaves the combo without a selection.
        if (lleno)
            c->setCurrentIndex(c->findData(codigo));
    };
    // The three start lists offer the same codes, and so do the two classification lists below,
    // but each combo remembers its own choice.
    for (QComboBox *c : {CBSalidaManga, CBSalidaFinal, CBSalidaEntreno})
        llenar(c, d.TiposSalida);
    for (QComboBox *c : {CBClasificaMangas, CBClasificaFinales})
        llenar(c, d.TiposClasificacion);
    llenar(CBOrdenSalidaMangas, d.OrdenesSalida);
    llenar(CBFormatoCarrera, d.FormatosCarrera);
}

// Meant to run once, from the constructor: LlenarCodigos clears its lists before filling them, but
// addItems below appends, so a second run would show the sum, average and points options twice.
void TFrmPrueba::LlenarVocabularios()
{
    LlenarCodigos();
    // Comes after LlenarCodigos, because the code can be selected only once the list holds it.
    // Practice thus starts from a set code, while the other start lists stay on their first item.
    SeleccionarPorCodigo(CBSalidaEntreno, 1);
    // These items carry no code, so only their position identifies them: 0 is the sum, 1 the
    // average, 2 the points. Their order must not change without changing the code that reads the
    // index.
    for (QComboBox *c : {CBTipoClasificacionSeriesMangas, CBTipoClasificacionSeriesFinales})
        c->addItems({platform::Translate("Suma"), platform::Translate("Media"), platform::Translate("Puntos")});
    timing::Clases.LlenarCombo(CBClase);
}

// ---------------------------------------------------------------------------------------------------------------
// Keys, closing, the state of the commands

bool TFrmPrueba::eventFilter(QObject *objeto, QEvent *evento)
{
    // Serves several widgets at once, so each branch tests both the kind of event and the object.
    // Returning true swallows the event; whatever matches no branch goes on to QWidget at the end.
    if (evento->type() == QEvent::KeyPress) {
        auto *tecla = static_cast<QKeyEvent *>(evento);
        const QString texto = tecla->text();
        // Only single printable characters are checked. The letter a, code 97, is swallowed and 7
        // passes; Backspace, code 8, lies below 32 and passes, and an arrow key carries no text at
        // all, so editing and moving still work.
        if (objeto == ENumQ && texto.size() == 1 && texto.at(0).unicode() >= 32 && !texto.at(0).isDigit())
            return true;
        if (objeto == LVInscripcion) {
            const int k = tecla->key();
            // Minus and period are recognised by the text they produce, so the main keyboard and
            // the numeric keypad work alike whatever the layout.
            if (k == Qt::Key_Return || k == Qt::Key_Enter || texto == QLatin1String("-") || texto == QLatin1String(".")) {
                // Reduces the variants to one key code each: the keypad's Enter becomes Return,
                // and the characters become Key_Minus or Key_Period. The last alternative can then
                // only be Key_Return, so LVInscripcionKeyDown has three values to expect from
                // here.
                LVInscripcionKeyDown(k == Qt::Key_Enter ? Qt::Key_Return : texto == QLatin1String("-") ? Qt::Key_Minus
                                                                         : texto == QLatin1String(".") ? Qt::Key_Period
                                                                                                        : k);
                return true;
            }
        }
    } else if ((evento->type() == QEvent::DragEnter || evento->type() == QEvent::DragMove || evento->type() == QEvent::Drop) &&
               (objeto == TVCarreras->viewport() || objeto == LVDetalle->viewport())) {
        // Only rows of the detail list: onto a heat of the tree, or within a shown heat.
        auto *arrastre = static_cast<QDropEvent *>(evento);
        // The cast above is valid for all three event types, because Qt's drag enter and drag move
        // events derive from QDropEvent. The position is relative to the viewport, which is what
        // itemAt expects in both lists.
        const QPoint punto = arrastre->position().toPoint();
        const bool arbol = objeto == TVCarreras->viewport();
        // The source test applies to both targets. For the tree, PuedeSoltarEnArbol decides, and
        // it receives null when the pointer is over empty space. For the detail list, the race
        // must be open and the view must be a heat. This is evaluated again on each move, so the
        // pointer follows the row beneath it.
        const bool acepta = OrigenArrastre(*arrastre) == LVDetalle &&
                            (arbol ? PuedeSoltarEnArbol(TVCarreras->itemAt(punto))
                                   : !Prueba().cerrada && resultados_->TipoVista == VistaManga);
        if (!acepta) {
            // The event is refused but still reported as handled, so the view's own drag handling
            // does not get to accept it.
            arrastre->ignore();
            return true;
        }
        // Forced to a copy because Qt's item views remove the dragged rows from the source after a
        // move. The row changes are left to the SoltarEn methods. The action is set before
        // accept(), which keeps it; acceptProposedAction() would put the proposed one back.
        arrastre->setDropAction(Qt::CopyAction);
        arrastre->accept();
        // Entering and moving only answer whether a drop is possible; the change itself is made
        // when the button is released.
        if (evento->type() == QEvent::Drop) {
            if (arbol) {
                SoltarEnArbol(TVCarreras->itemAt(punto));
            } else {
                QTreeWidgetItem *item = LVDetalle->itemAt(punto);
                // A drop below the last row has no item and is passed on as -1, so SoltarEnDetalle
                // must be ready for that value as well as for a row index.
                SoltarEnDetalle(item ? LVDetalle->indexOfTopLevelItem(item) : -1);
            }
        }
        return true;
    } else if (evento->type() == QEvent::MouseButtonDblClick && (objeto == ECampeonato || objeto == EEvento)) {
        // The double click is swallowed even when the service is not available, so it never falls
        // through to the edit's usual selection of a word.
        if (Servicios().Disponible(TServicioPrueba::AbrirCampeonato))
            Servicios().AbrirCampeonato(Prueba());
        return true;
    }
    return QWidget::eventFilter(objeto, evento);
}

// Brings the championship up to date with the race before the window closes. A failure is shown to
// the user but does not keep the window open, since the event is accepted in either case. Catching
// it here also matters because Qt does not support exceptions that leave an event handler.
void TFrmPrueba::closeEvent(QCloseEvent *evento)
{
    try {
        Servicios().ActualizarCampeonato(Prueba());
    } catch (const std::exception &e) {
        MostrarError(e);
    }
    evento->accept();
}

// Qt sends LanguageChange when the application's translation changes; the texts set during
// construction are not renewed by themselves, so Traducir does it. The base class receives every
// change event, this one included.
void TFrmPrueba::changeEvent(QEvent *evento)
{
    if (evento->type() == QEvent::LanguageChange)
        Traducir();
    QWidget::changeEvent(evento);
}

// The one place where the general commands are switched on or off, from five sources: whether the
// race is closed, the rows and the selection of the entries list, the available services, the
// flags in resultados_ and lanzando_. It only reads them, so it can be called again at any time
// once the three pages exist; code that changes one of them should call it afterwards.
void TFrmPrueba::ActualizarEstadoComandos()
{
    const bool abierta = !Prueba().cerrada;
    // Counts the rows present in the list, hidden ones included, so hiding rows does not by itself
    // disable a command.
    const bool filas = LVInscripcion->topLevelItemCount() > 0;
    const bool seleccion = !LVInscripcion->selectedItems().isEmpty();
    const TServiciosPrueba &s = Servicios();
    const bool dialogo = s.Disponible(TServicioPrueba::DialogoInscripcion);
    const bool inscribir = s.Disponible(TServicioPrueba::InscribirPilotos);
    BtnInscribir->setEnabled(abierta && inscribir);
    Nuevainscripcin1->setEnabled(inscribir);
    // The tool bar's properties and delete buttons ask for rows and an open race, whereas their
    // menu items ask for a selected row. With entries listed and none selected in an open race,
    // BtnBorrar is on and Borrar1 is off, so the delete slot can be reached with an empty
    // selection.
    BtnPropiedades->setEnabled(filas && abierta && dialogo);
    Propiedades1->setEnabled(seleccion && dialogo);
    BtnBorrar->setEnabled(filas && abierta);
    Borrar1->setEnabled(seleccion);
    BtnDistribuir->setEnabled(filas && abierta);
    PrepararMangas1->setEnabled(filas);
    BtnActualizarDatosCarrera->setEnabled(filas);
    BtnFinPrueba->setEnabled(filas);
    // Two conditions: resultados_ must allow the start, and no launch may be under way. While
    // lanzando_ is set the button stays off, which keeps a second click from starting the same
    // heat again.
    BtnIniciarSerie->setEnabled(resultados_->IniciarSerieActivo && !lanzando_);
    BtnImprimir->setEnabled(s.Disponible(TServicioPrueba::Imprimir));
    BtnVerResumen->setEnabled(resultados_->VerResumenActivo && s.Disponible(TServicioPrueba::VerVueltas));
    // The finals and detection commands have rules of their own and are refreshed as part of this
    // pass, so callers need only this method.
    ActualizarEstadoFinales();
    ActualizarEstadoDeteccion();
    // Set after the two calls above, so whether the race is open has the last word on saving.
    BtnGrabar->setEnabled(abierta);
}

}  // namespace manager

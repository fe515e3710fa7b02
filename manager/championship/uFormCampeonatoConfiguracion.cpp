// The championship window's "Configuracion" and "Puntos" pages: the race-format defaults that every new race
// copies and the scoring rules; what each control stores, its initial value, and how the controls depend on one
// another.

#include "uFormCampeonato.h"

#include "EtiquetaCuenta.h"
#include "ServiciosCampeonato.h"
#include "uFormClasificacionVueltaRapida.h"
#include "uFrmPuntos.h"

#include "Exception.h"
#include "ManagerGlobal.h"
#include "Prompt.h"
#include "Translate.h"
#include "WidgetHelpers.h"
#include "WidgetTranslation.h"
#include "uClases.h"
#include "WidgetTranslation.h"
#include "uDatos.h"
#include "WidgetHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

namespace manager {


namespace {

// Text that is blank, not a whole number or too large for an int gives defecto. " 12 " gives 12,
// "3.5" gives defecto, and "-2" is accepted as -2, so limits are up to the caller.
int Entero(const QLineEdit *e, int defecto = 0)
{
    bool ok = false;
    const int n = e->text().trimmed().toInt(&ok);
    return ok ? n : defecto;
}

void Mostrar(QLineEdit *e, int valor) { e->setText(QString::number(valor)); }

// Durations are held in minutes with a fraction: 1 h, 5 min and 30 s give 60 + 5 + 0.5 = 65.5. A
// blank box counts as 0, and 90 in the minutes box is taken as it is.
double HMS(const QLineEdit *h, const QLineEdit *m, const QLineEdit *s) { return Entero(h) * 60 + Entero(m) + Entero(s) / 60.0; }

// The way back from HMS: splits minutes into whole hours, minutes and seconds and writes them to
// the three boxes.
void MostrarHMS(double minutos, QLineEdit *h, QLineEdit *m, QLineEdit *s)
{
    int horas = 0, mins = 0, segundos = 0;
    MinutosAHMS(minutos, horas, mins, segundos);
    Mostrar(h, horas);
    Mostrar(m, mins);
    Mostrar(s, segundos);
}

void SeleccionarCodigo(QComboBox *combo, int codigo)
{
    // findData gives -1 for a code the list lacks, which leaves the combo with nothing selected.
    // ChkTripleAClick and MostrarCampeonato test for that and fall back to the first entry.
    const int i = combo->findData(codigo);
    combo->setCurrentIndex(i);
}

// The item's code; `actual` when nothing is selected.
int Codigo(const QComboBox *combo, int actual) { return combo->currentIndex() < 0 ? actual : combo->currentData().toInt(); }

// Filled again in another language, the list keeps the code it showed (or none), without a change signal.
void Llenar(QComboBox *combo, const TListaCodigos &items)
{
    const QSignalBlocker bloqueo(combo);
    // Tells a first filling from a later one. The first time there is no code to keep and Qt
    // selects the first item added, which is why LlenarVocabularios clears the race format
    // afterwards.
    const bool lleno = combo->count() > 0;
    const QVariant codigo = combo->currentData();
    combo->clear();
    for (const TItemCodigo &i : items)
        combo->addItem(i.texto, i.codigo);
    if (lleno)
        combo->setCurrentIndex(combo->findData(codigo));
}

void Habilitar(std::initializer_list<QWidget *> widgets, bool habilitado)
{
    for (QWidget *w : widgets)
        w->setEnabled(habilitado);
}

void Ver(std::initializer_list<QWidget *> widgets, bool visible)
{
    for (QWidget *w : widgets)
        w->setVisible(visible);
}

// The whole-number settings, each with its edit, its field and the value of a text that is no number.
struct CampoEntero {
    // Pointers to members let one table serve both directions: MostrarCampeonato goes from field
    // to edit and LeerControles from edit to field.
    QLineEdit *TFrmCampeonato::*edit;
    int TAjustesCarrera::*campo;
    // Used in reading only. A blank box with default 1 stores 1, while a typed 0 is a number and
    // stores 0.
    int defecto;
};

// A row added here is shown and read with no further code, but its starting text for a new
// championship has to be added to ValoresIniciales too. MostrarCampeonato and LeerControles apply
// these fields to a TCampeonato.
const CampoEntero kEnteros[] = {
    {&TFrmCampeonato::ETiempoUltimaVuelta, &TAjustesCarrera::tiempo_max_ultima_vuelta, 0},
    {&TFrmCampeonato::EPreQualifyLaps, &TAjustesCarrera::vueltas_clasificacion_entreno, 1},
    {&TFrmCampeonato::ESeriesPremanga, &TAjustesCarrera::num_series_por_premanga, 0},
    {&TFrmCampeonato::EPilotosSeriePremanga, &TAjustesCarrera::num_pilotos_series_premangas, 0},
    {&TFrmCampeonato::ETiempoLanzadaMangas, &TAjustesCarrera::tiempo_entre_pilotos_mangas, 0},
    {&TFrmCampeonato::ETIempoMaximoSalidaMangas, &TAjustesCarrera::tiempo_max_lanzada_mangas, 0},
    {&TFrmCampeonato::EPuntuanSeriesMangas, &TAjustesCarrera::series_mangas_puntuan, 1},
    {&TFrmCampeonato::ESeriesManga, &TAjustesCarrera::num_series_por_manga, 0},
    {&TFrmCampeonato::EPilotosSerie, &TAjustesCarrera::num_pilotos_series, 0},
    {&TFrmCampeonato::EMinimoPilotosFinal, &TAjustesCarrera::pilotos_min_final, 0},
    {&TFrmCampeonato::EAccesoDirectoFinal, &TAjustesCarrera::Pilotos_acceso_directo_final, 0},
    {&TFrmCampeonato::ESeriesFinal, &TAjustesCarrera::series_final, 1},
    {&TFrmCampeonato::EPuntuanSeriesFinal, &TAjustesCarrera::series_final_puntuan, 1},
    {&TFrmCampeonato::EPromocionSubFinal, &TAjustesCarrera::Pilotos_promocion_final, 0},
    {&TFrmCampeonato::EPromocionaFinal, &TAjustesCarrera::Pilotos_promocion_final_final, 0},
    {&TFrmCampeonato::EClasificadosAFinal, &TAjustesCarrera::Pilotos_clasificados_en_final, 0},
    {&TFrmCampeonato::ETiempoLanzadaFinal, &TAjustesCarrera::tiempo_entre_pilotos_finales, 0},
    {&TFrmCampeonato::ETiempoMaximoSalidaFinal, &TAjustesCarrera::tiempo_max_lanzada_finales, 0},
};

using CampoCodigo = TCampoAjuste<TFrmCampeonato, QComboBox>;

// These combos store the code of the selected item, not its row, and with nothing selected the
// field keeps its value. The two series calculation combos are not listed because they store the
// row itself.
const CampoCodigo kCodigos[] = {
    {&TFrmCampeonato::CBSalidaEntreno, &TAjustesCarrera::tipo_salida_entreno},
    {&TFrmCampeonato::CBSalidaManga, &TAjustesCarrera::tipo_salida_mangas},
    {&TFrmCampeonato::CBOrdenSalidaMangas, &TAjustesCarrera::orden_salida_mangas},
    {&TFrmCampeonato::CBClasificaMangas, &TAjustesCarrera::tipo_clasificacion_mangas},
    {&TFrmCampeonato::CBPuntuacionMangas, &TAjustesCarrera::puntuacion_series_mangas},
    {&TFrmCampeonato::CBClasificaFinales, &TAjustesCarrera::tipo_clasificacion_final},
    {&TFrmCampeonato::CBPuntuacionFinales, &TAjustesCarrera::puntuacion_series_finales},
    {&TFrmCampeonato::CBSalidaFinal, &TAjustesCarrera::tipo_salida_final},
};

using CampoFlag = TCampoAjuste<TFrmCampeonato, QCheckBox>;

// The fields are integers: a value other than 0 shows as ticked, and reading stores 1 or 0.
const CampoFlag kFlags[] = {
    {&TFrmCampeonato::ChkPrequalifyConsecutives, &TAjustesCarrera::vueltas_clasificacion_entreno_consecutivas},
    {&TFrmCampeonato::ChkInicioAutomaticoMangas, &TAjustesCarrera::inicio_automatico_mangas},
    {&TFrmCampeonato::ChkInicioAutomaticoFinales, &TAjustesCarrera::inicio_automatico_finales},
};

// The layout of a settings block: a label, then the controls of its row.
class Filas {
public:
    // The grid is installed on padre, which owns it, so a Filas can be a local variable that ends
    // with the page method.
    explicit Filas(QWidget *padre) : padre_(padre), grid_(new QGridLayout(padre)) {}
    // `texto` is a catalogue source: the label keeps it for the language switches to come.
    QLabel *Fila(const char *texto, std::initializer_list<QWidget *> controles)
    {
        auto *l = new QLabel(padre_);
        platform::Traducible(l, texto);
        grid_->addWidget(l, fila_, 0);
        int c = 1;
        // Controls start at column 1, beside the label in column 0. Columns up to 5 are free for
        // them, since Fin gives the spare width to column 6.
        for (QWidget *w : controles)
            grid_->addWidget(w, fila_, c++);
        ++fila_;
        return l;
    }
    void Sola(QWidget *w)
    {
        // One widget across columns 0 to 5, for check boxes and groups that bring their own text.
        grid_->addWidget(w, fila_++, 0, 1, 6);
    }
    void Fin()
    {
        // Call it after the last row: fila_ is then the first unused row, and giving it the
        // stretch keeps the rows above packed at the top.
        grid_->setRowStretch(fila_, 1);
        grid_->setColumnStretch(6, 1);
    }

private:
    QWidget *padre_;
    QGridLayout *grid_;
    // The next free grid row; Fila and Sola each use one and move on.
    int fila_ = 0;
};

QLineEdit *Edit(QWidget *padre, const char *nombre, const QString &texto = {}, int ancho = 50)
{
    auto *e = new QLineEdit(texto, padre);
    e->setObjectName(QString::fromLatin1(nombre));
    e->setMaximumWidth(ancho);
    return e;
}

QComboBox *Combo(QWidget *padre, const char *nombre)
{
    auto *c = new QComboBox(padre);
    c->setObjectName(QString::fromLatin1(nombre));
    c->setMinimumWidth(140);
    return c;
}

QCheckBox *Check(QWidget *padre, const char *nombre, const char *texto)
{
    auto *c = new QCheckBox(padre);
    platform::Traducible(c, texto);
    c->setObjectName(QString::fromLatin1(nombre));
    return c;
}

QRadioButton *Radio(QWidget *padre, const char *nombre, const char *texto)
{
    auto *r = new QRadioButton(padre);
    platform::Traducible(r, texto);
    r->setObjectName(QString::fromLatin1(nombre));
    return r;
}

// The caption is a fixed text and is not translated; just the tip is, when one is given.
QPushButton *BotonPequeno(QWidget *padre, const char *nombre, const QString &texto, const char *ayuda = nullptr)
{
    auto *b = new QPushButton(texto, padre);
    b->setObjectName(QString::fromLatin1(nombre));
    if (ayuda)
        platform::AyudaTraducible(b, ayuda);
    b->setMaximumWidth(40);
    return b;
}

QLabel *EtiquetaFija(QWidget *padre, const char *texto)
{
    auto *l = new QLabel(padre);
    platform::Traducible(l, texto);
    return l;
}

// A group box titled with a catalogue text.
QGroupBox *GrupoFijo(QWidget *padre, const char *titulo)
{
    auto *g = new QGroupBox(padre);
    platform::Traducible(g, titulo);
    return g;
}

// A push button labelled with a catalogue text.
QPushButton *BotonFijo(QWidget *padre, const char *texto)
{
    auto *b = new QPushButton(padre);
    platform::Traducible(b, texto);
    return b;
}

// The noun after a counted box agrees with the number typed in it; it is named after its box.
QLabel *Unidad(QLineEdit *cuenta, TEtiquetaCuenta::Texto texto, QWidget *padre)
{
    auto *etiqueta = new TEtiquetaCuenta(cuenta, std::move(texto), padre);
    // Built from the box's own name, so EPreQualifyLaps gives EPreQualifyLapsUnidad. The box must
    // have its object name before this runs, which Edit sees to.
    etiqueta->setObjectName(cuenta->objectName() + QStringLiteral("Unidad"));
    return etiqueta;
}

// The text is a function of the count, so the label can choose its form again as the number
// changes: 1 gives "vuelta", 3 gives "vueltas".
QLabel *Vueltas(QLineEdit *cuenta, QWidget *padre)
{
    return Unidad(cuenta, [](qint64 n) { return platform::TranslatePlural("vuelta", "vueltas", n); }, padre);
}

QLabel *Series(QLineEdit *cuenta, QWidget *padre)
{
    return Unidad(cuenta, [](qint64 n) { return platform::TranslatePlural("serie", "series", n); }, padre);
}

// The hours, minutes and seconds edits of a duration in one panel.
QWidget *PanelHMS(QWidget *padre, const char *nombre, QLineEdit *&h, QLineEdit *&m, QLineEdit *&s, const char *nh, const char *nm,
                  const char *ns, const QString &vh, const QString &vm, const QString &vs)
{
    auto *panel = new QWidget(padre);
    panel->setObjectName(QString::fromLatin1(nombre));
    auto *l = new QHBoxLayout(panel);
    l->setContentsMargins(0, 0, 0, 0);
    // h, m and s are references to the caller's pointers, so these lines fill the form's members
    // directly. HMS and MostrarHMS later use the same three edits.
    h = Edit(panel, nh, vh, 36);
    m = Edit(panel, nm, vm, 36);
    s = Edit(panel, ns, vs, 36);
    // The units are the timing program's, word for word, so that a duration reads the same in both programs.
    const auto unidad = [panel](const char *texto) {
        auto *etiqueta = new QLabel(panel);
        platform::Traducible(etiqueta, texto);
        return etiqueta;
    };
    l->addWidget(h);
    l->addWidget(unidad("H"));
    l->addWidget(m);
    l->addWidget(unidad("M"));
    l->addWidget(s);
    l->addWidget(unidad("S"));
    l->addStretch();
    return panel;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------------
// Pages

QWidget *TFrmCampeonato::CrearPaginaConfiguracion()
{
    // Puts the general settings above a tab set for practice, heats and finals, whose pages are
    // built by three methods of their own. The signals among these controls are connected in
    // ConectarConfiguracion, not here.
    auto *pagina = new QWidget(this);
    pagina->setObjectName(QStringLiteral("TabSheet2"));
    // The settings scroll on a low screen; the buttons below them stay in sight.
    auto *ajustes = new QWidget(pagina);
    ajustes->setObjectName(QStringLiteral("PanelAjustes"));
    auto *arriba = new QWidget(ajustes);
    Filas f(arriba);
    // The starting texts given while the pages are built appear again in ValoresIniciales, which
    // puts them back for each new championship. Change them in both places.
    EPruebas = Edit(arriba, "EPruebas", QStringLiteral("5"));
    EPruebasDescartadas = Edit(arriba, "EPruebasDescartadas", QStringLiteral("1"));
    CBFormatoCarrera = Combo(arriba, "CBFormatoCarrera");
    ChkHabilitarGrupos = Check(arriba, "ChkHabilitarGrupos", "Habilitar puntuación por grupos ......................");
    ETiempoUltimaVuelta = Edit(arriba, "ETiempoUltimaVuelta", QStringLiteral("30"));
    EMinimoVuelta = Edit(arriba, "EMinimoVuelta", QStringLiteral("9"));
    f.Fila(platform::N_("Pruebas a disputar....................................."), {EPruebas});
    f.Fila(platform::N_("Pruebas a descartar......................................"), {EPruebasDescartadas});
    f.Fila(platform::N_("Formato de carrera"), {CBFormatoCarrera});
    f.Sola(ChkHabilitarGrupos);
    f.Fila(platform::N_("Tiempo Máx. ultima vuelta (seg.)................"), {ETiempoUltimaVuelta});
    f.Fila(platform::N_("Tiempo Minimo Vuelta (seg)......................."), {EMinimoVuelta});
    f.Fin();

    PageControl2 = new QTabWidget(ajustes);
    PageControl2->setObjectName(QStringLiteral("PageControl2"));
    PageControl2->addTab(CrearPaginaEntreno(), QString());
    PageControl2->addTab(CrearPaginaMangas(), QString());
    PageControl2->addTab(CrearPaginaFinales(), QString());
    // The tabs were added without a name and get it here by position, so this list must follow the
    // order of the addTab calls.
    platform::PestanasTraducibles(PageControl2, {"Entrenamiento", "Mangas", "Finales"});

    BtnGrabar = BotonFijo(pagina, "&Grabar");
    BtnGrabar->setObjectName(QStringLiteral("BtnGrabar"));
    BtnCopySetting = BotonFijo(pagina, "Copiar configuración");
    BtnCopySetting->setObjectName(QStringLiteral("BtnCopySetting"));
    // The points page has its own save button connected to the same slot, so either one saves both
    // pages.
    connect(BtnGrabar, &QPushButton::clicked, this, &TFrmCampeonato::BtnGrabarClick);
    connect(BtnCopySetting, &QPushButton::clicked, this, &TFrmCampeonato::BtnCopySettingClick);
    auto *botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(BtnCopySetting);
    botones->addWidget(BtnGrabar);
    auto *columna = new QVBoxLayout(ajustes);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->addWidget(arriba);
    columna->addWidget(PageControl2, 1);
    auto *layout = new QVBoxLayout(pagina);
    layout->addWidget(platform::Desplazable(ajustes, pagina), 1);
    layout->addLayout(botones);
    return pagina;
}

QWidget *TFrmCampeonato::CrearPaginaEntreno()
{
    TabEntreno = new QWidget(this);
    TabEntreno->setObjectName(QStringLiteral("TabEntreno"));
    QWidget *p = TabEntreno;
    Filas f(p);
    // Starts at 0 h 5 min 0 s; as the row's label says, a duration of 0 means manual.
    QWidget *entreno = PanelHMS(p, "PanelEntreno", EDuracionEntrenoH, EDuracionEntrenoM, EDuracionEntrenoS, "EDuracionEntrenoH",
                                "EDuracionEntrenoM", "EDuracionEntrenoS", QStringLiteral("0"), QStringLiteral("5"), QStringLiteral("0"));
    CBSalidaEntreno = Combo(p, "CBSalidaEntreno");
    // The user cannot change this box. Its value is set from code, by ValoresIniciales, by a
    // change of format or from the record, and LeerControles still stores it.
    CBSalidaEntreno->setEnabled(false);
    // ConectarConfiguracion ties the boxes below to this check: they can be edited only while it
    // is ticked.
    ChkEntreno = Check(p, "ChkEntreno", "&Ronda preclasificatoria (vuelta rápida)");
    EPreQualifyLaps = Edit(p, "EPreQualifyLaps", QStringLiteral("1"));
    ChkPrequalifyConsecutives = Check(p, "ChkPrequalifyConsecutives", "Consecutivas");
    ESeriesPremanga = Edit(p, "ESeriesPremanga", QStringLiteral("3"));
    EPilotosSeriePremanga = Edit(p, "EPilotosSeriePremanga", QStringLiteral("6"));
    QWidget *premangas = PanelHMS(p, "PanelPremangas", EDuracionPremangasH, EDuracionPremangasM, EDuracionPremangasS,
                                  "EDuracionPremangasH", "EDuracionPremangasM", "EDuracionPremangasS", QStringLiteral("0"),
                                  QStringLiteral("5"), QStringLiteral("0"));
    f.Fila(platform::N_("Tiempo de entrenamiento (0=manual)"), {entreno});
    f.Fila(platform::N_("Tipo Entrenamiento ......................"), {CBSalidaEntreno});
    f.Sola(ChkEntreno);
    f.Fila(platform::N_("Usar las mejores"), {EPreQualifyLaps, Vueltas(EPreQualifyLaps, p), ChkPrequalifyConsecutives});
    f.Fila(platform::N_("Series por manga....................................."), {ESeriesPremanga});
    f.Fila(platform::N_("Pilotos por manga....................................."), {EPilotosSeriePremanga});
    f.Fila(platform::N_("Duración"), {premangas});
    f.Fin();
    return TabEntreno;
}

QWidget *TFrmCampeonato::CrearPaginaMangas()
{
    TabClasificacion = new QWidget(this);
    TabClasificacion->setObjectName(QStringLiteral("TabClasificacion"));
    QWidget *p = TabClasificacion;
    Filas f(p);
    // A group of its own keeps these two radio buttons apart from the time and laps pair further
    // down, since Qt makes radio buttons with the same parent exclude each other.
    rgFormatoMangas = GrupoFijo(p, "Modo de clasificación");
    rgFormatoMangas->setObjectName(QStringLiteral("rgFormatoMangas"));
    rgFormatoMangas0 = Radio(rgFormatoMangas, "rgFormatoMangas0", "Q1 - dos series con salida invertida + Q2");
    rgFormatoMangas1 = Radio(rgFormatoMangas, "rgFormatoMangas1", "Clasificatorias con reordenación");
    rgFormatoMangas0->setChecked(true);
    ENumQ = Edit(rgFormatoMangas, "ENumQ", QStringLiteral("1"));
    auto *modo = new QHBoxLayout(rgFormatoMangas);
    modo->addWidget(rgFormatoMangas0);
    modo->addWidget(rgFormatoMangas1);
    modo->addWidget(ENumQ);
    modo->addStretch();
    // Hidden until a format accepted by EsFormatoQ is chosen or shown.
    rgFormatoMangas->setVisible(false);
    CBSalidaManga = Combo(p, "CBSalidaManga");
    CBOrdenSalidaMangas = Combo(p, "CBOrdenSalidaMangas");
    ETiempoLanzadaMangas = Edit(p, "ETiempoLanzadaMangas", QStringLiteral("2"));
    // The tip explains the special value 0, which is a setting of its own and not a missing time.
    platform::AyudaTraducible(ETiempoLanzadaMangas, "0: ningún coche recibe la salida por turnos; el cronometraje "
                                                    "de cada coche empieza en su primer paso por meta");
    ETIempoMaximoSalidaMangas = Edit(p, "ETIempoMaximoSalidaMangas", QStringLiteral("15"));
    ChkInicioAutomaticoMangas = Check(p, "ChkInicioAutomaticoMangas", "Inicio automático tras entrenamiento");
    rbDuracionTiempoMangas = Radio(p, "rbDuracionTiempoMangas", "Tiempo");
    rbDuracionVueltasMangas = Radio(p, "rbDuracionVueltasMangas", "Vueltas");
    rbDuracionTiempoMangas->setChecked(true);
    PanelDuracionMangas = PanelHMS(p, "PanelDuracionMangas", EDuracionMangasH, EDuracionMangasM, EDuracionMangasS,
                                   "EDuracionMangasH", "EDuracionMangasM", "EDuracionMangasS", QStringLiteral("0"),
                                   QStringLiteral("5"), QStringLiteral("0"));
    EDuracionMangasL = Edit(p, "EDuracionMangasL", QStringLiteral("5"));
    // Adding the radio buttons to this panel's layout makes the panel their parent, so time and
    // laps form one exclusive pair.
    auto *duracion = new QWidget(p);
    auto *d = new QHBoxLayout(duracion);
    d->setContentsMargins(0, 0, 0, 0);
    // The casts are needed because a braced list in a range loop must have a single element type.
    for (QWidget *w : {static_cast<QWidget *>(rbDuracionTiempoMangas), static_cast<QWidget *>(rbDuracionVueltasMangas),
                       PanelDuracionMangas, static_cast<QWidget *>(EDuracionMangasL)})
        d->addWidget(w);
    d->addWidget(Vueltas(EDuracionMangasL, duracion));
    d->addStretch();
    CBClasificaMangas = Combo(p, "CBClasificaMangas");
    BtnOptTipoClasificacionMangas = BotonPequeno(p, "BtnOptTipoClasificacionMangas", QStringLiteral("..."),
                                                 "Muestas opciones de clasificación por vuelta rápida");
    EPuntuanSeriesMangas = Edit(p, "EPuntuanSeriesMangas", QStringLiteral("1"));
    CBTipoClasificacionSeriesMangas = Combo(p, "CBTipoClasificacionSeriesMangas");
    CBPuntuacionMangas = Combo(p, "CBPuntuacionMangas");
    BtnVerPuntosMangas = BotonPequeno(p, "BtnVerPuntosMangas", QStringLiteral("..."));
    ESeriesManga = Edit(p, "ESeriesManga", QStringLiteral("3"));
    EPilotosSerie = Edit(p, "EPilotosSerie", QStringLiteral("6"));
    // This check and the next exclude each other, though both may be off. They share one field of
    // the record, with 1 for the first, 2 for the second and 0 for neither.
    ChkMangaReordenaUltima = Check(p, "ChkMangaReordenaUltima", "Usar solo último resultado para reordenar");
    ChkMangaReordenaAleatoria = Check(p, "ChkMangaReordenaAleatoria", "Aplicar orden aleatorio tras cada serie");

    f.Sola(rgFormatoMangas);
    f.Fila(platform::N_("Tipo Salida......................................."), {CBSalidaManga});
    f.Fila(platform::N_("Orden Salida............................."), {CBOrdenSalidaMangas});
    f.Fila(platform::N_("Tiempo entre pilotos para salida lanzada..........."), {ETiempoLanzadaMangas});
    f.Fila(platform::N_("Tiempo Máximo inicio en salida lanzada"), {ETIempoMaximoSalidaMangas, EtiquetaFija(p, "seg")});
    f.Sola(ChkInicioAutomaticoMangas);
    f.Fila(platform::N_("Duración"), {duracion});
    f.Fila(platform::N_("Tipo Clasificación............................."), {CBClasificaMangas, BtnOptTipoClasificacionMangas});
    f.Fila(platform::N_("Puntúan las mejores ..................."), {EPuntuanSeriesMangas, Series(EPuntuanSeriesMangas, p)});
    f.Fila(platform::N_("Cálculo de clasificación ................"), {CBTipoClasificacionSeriesMangas});
    // The label is kept because CambiarTipoClasificacionSeries hides the whole row: label, combo
    // and button.
    lblPuntuacionMangas = f.Fila(platform::N_("Puntuación .................................."), {CBPuntuacionMangas, BtnVerPuntosMangas});
    f.Fila(platform::N_("Series por manga....................................."), {ESeriesManga});
    f.Fila(platform::N_("Pilotos por manga....................................."), {EPilotosSerie});
    f.Sola(ChkMangaReordenaUltima);
    f.Sola(ChkMangaReordenaAleatoria);
    f.Fin();
    return TabClasificacion;
}

// Builds the finals page. Several rows depend on the race format, so their labels or panels are
// kept in members or reached through a child widget.
QWidget *TFrmCampeonato::CrearPaginaFinales()
{
    TabFinales = new QWidget(this);
    TabFinales->setObjectName(QStringLiteral("TabFinales"));
    QWidget *p = TabFinales;
    Filas f(p);
    EMinimoPilotosFinal = Edit(p, "EMinimoPilotosFinal", QStringLiteral("5"));
    EAccesoDirectoFinal = Edit(p, "EAccesoDirectoFinal", QStringLiteral("7"));
    ESeriesFinal = Edit(p, "ESeriesFinal", QStringLiteral("1"));
    CBClasificaFinales = Combo(p, "CBClasificaFinales");
    BtnOptTipoClasificacionFinales = BotonPequeno(p, "BtnOptTipoClasificacionFinales", QStringLiteral("..."),
                                                  "Muestas opciones de clasificación por vuelta rápida");
    EPuntuanSeriesFinal = Edit(p, "EPuntuanSeriesFinal", QStringLiteral("1"));
    CBTipoClasificacionSeriesFinales = Combo(p, "CBTipoClasificacionSeriesFinales");
    CBPuntuacionFinales = Combo(p, "CBPuntuacionFinales");
    BtnVerPuntosFinales = BotonPequeno(p, "BtnVerPuntosFinales", QStringLiteral("..."));
    rbDuracionTiempoFinales = Radio(p, "rbDuracionTiempoFinales", "Tiempo");
    rbDuracionVueltasFinales = Radio(p, "rbDuracionVueltasFinales", "Vueltas");
    rbDuracionTiempoFinales->setChecked(true);
    PanelDuracionFinales = PanelHMS(p, "PanelDuracionFinales", EDuracionFinalesH, EDuracionFinalesM, EDuracionFinalesS,
                                    "EDuracionFinalesH", "EDuracionFinalesM", "EDuracionFinalesS", QStringLiteral("0"),
                                    QStringLiteral("5"), QStringLiteral("0"));
    EDuracionFinalesL = Edit(p, "EDuracionFinalesL", QStringLiteral("15"));
    auto *duracion = new QWidget(p);
    auto *d = new QHBoxLayout(duracion);
    d->setContentsMargins(0, 0, 0, 0);
    for (QWidget *w : {static_cast<QWidget *>(rbDuracionTiempoFinales), static_cast<QWidget *>(rbDuracionVueltasFinales),
                       PanelDuracionFinales, static_cast<QWidget *>(EDuracionFinalesL)})
        d->addWidget(w);
    d->addWidget(Vueltas(EDuracionFinalesL, duracion));
    d->addStretch();
    EPromocionSubFinal = Edit(p, "EPromocionSubFinal", QStringLiteral("0"));
    EPromocionaFinal = Edit(p, "EPromocionaFinal", QStringLiteral("0"));
    // Enabled by ActualizarPromocion when the format has semifinals.
    EPromocionaFinal->setEnabled(false);
    EClasificadosAFinal = Edit(p, "EClasificadosAFinal", QStringLiteral("3"));
    ChkClasificarPorResultado = Check(p, "ChkClasificarPorResultado", "Todas las finales clasifican igual......................");
    ChkTripleA = Check(p, "ChkTripleA", "Modo Triple Final A .......................................");
    // Like the tie-break row below, it appears just for the formats accepted by EsFormatoQ.
    ChkTripleA->setVisible(false);
    // No member holds this panel. Other methods reach it as the parent of rgTripleADesempateMejor,
    // so that button must stay a direct child of it.
    auto *desempate = new QWidget(p);
    auto *dl = new QHBoxLayout(desempate);
    dl->setContentsMargins(0, 0, 0, 0);
    rgTripleADesempateMejor = Radio(desempate, "rgTripleADesempateMejor", "Mejor resultado");
    rgTripleADesempateTodos = Radio(desempate, "rgTripleADesempateTodos", "Todos");
    rgTripleADesempateMejor->setChecked(true);
    dl->addWidget(rgTripleADesempateMejor);
    dl->addWidget(rgTripleADesempateTodos);
    dl->addStretch();
    ChkReagruparFinales = Check(p, "ChkReagruparFinales", "Reagrupar finales .........................................");
    CBSalidaFinal = Combo(p, "CBSalidaFinal");
    ETiempoLanzadaFinal = Edit(p, "ETiempoLanzadaFinal", QStringLiteral("10"));
    platform::AyudaTraducible(ETiempoLanzadaFinal, "0: ningún coche recibe la salida por turnos; el cronometraje "
                                                   "de cada coche empieza en su primer paso por meta");
    ETiempoMaximoSalidaFinal = Edit(p, "ETiempoMaximoSalidaFinal", QStringLiteral("30"));
    ChkInicioAutomaticoFinales = Check(p, "ChkInicioAutomaticoFinales", "Inicio automático tras entrenamiento");

    // Kept because ActualizarPromocion changes its text with the format, and the format methods
    // enable it together with its box.
    Label18 = f.Fila(platform::N_("Minimo pilotos en finales......................"), {EMinimoPilotosFinal});
    Label18->setObjectName(QStringLiteral("Label18"));
    f.Fila(platform::N_("Número de pilotos por final.................."), {EAccesoDirectoFinal});
    f.Fila(platform::N_("Series por final .................................."), {ESeriesFinal});
    f.Fila(platform::N_("Tipo Clasificación..........................."), {CBClasificaFinales, BtnOptTipoClasificacionFinales});
    f.Fila(platform::N_("Puntúan las mejores ..................."), {EPuntuanSeriesFinal, Series(EPuntuanSeriesFinal, p)});
    f.Fila(platform::N_("Cálculo de clasificación ................"), {CBTipoClasificacionSeriesFinales});
    lblPuntuacionFinales = f.Fila(platform::N_("Puntuación .................................."), {CBPuntuacionFinales, BtnVerPuntosFinales});
    f.Fila(platform::N_("Duración"), {duracion});
    f.Fila(platform::N_("Pilotos promocionados ........................"), {EPromocionSubFinal});
    f.Fila(platform::N_("Pilotos promocionados a la final ..........."), {EPromocionaFinal});
    f.Fila(platform::N_("Pilotos clasificados directamente a la FINAL"), {EClasificadosAFinal});
    f.Sola(ChkClasificarPorResultado);
    f.Sola(ChkTripleA);
    lblDesempateTripleA = f.Fila(platform::N_("Desempate Triple-A "), {desempate});
    // Label and panel are hidden as a pair, or an empty caption row would stay on the page.
    Ver({lblDesempateTripleA, desempate}, false);
    f.Sola(ChkReagruparFinales);
    f.Fila(platform::N_("Tipo Salida...................................."), {CBSalidaFinal});
    f.Fila(platform::N_("Tiempo entre pilotos para salida lanzada........."), {ETiempoLanzadaFinal});
    f.Fila(platform::N_("Tiempo Máximo inicio en salida lanzada"), {ETiempoMaximoSalidaFinal, EtiquetaFija(p, "seg")});
    f.Sola(ChkInicioAutomaticoFinales);
    f.Fin();
    return TabFinales;
}

// Builds the scoring page: how points are given, the bonuses, the points system and the standings
// by groups. The blocks end up in a panel that scrolls, with the save button outside it.
QWidget *TFrmCampeonato::CrearPaginaPuntos()
{
    auto *pagina = new QWidget(this);
    pagina->setObjectName(QStringLiteral("TabSheet5"));
    grpTipoPuntuacionCampeonato = GrupoFijo(pagina, "Asignación de puntos");
    grpTipoPuntuacionCampeonato->setObjectName(QStringLiteral("grpTipoPuntuacionCampeonato"));
    rbPuntuacionUnica = Radio(grpTipoPuntuacionCampeonato, "rbPuntuacionUnica",
                              "Única puntuación en cada prueba con el resultado de las finales");
    rbPuntuacionPorFinal = Radio(grpTipoPuntuacionCampeonato, "rbPuntuacionPorFinal",
                                 "Puntuar por separado cada final de cada prueba");
    rbPuntuacionUnica->setChecked(true);
    auto *tipo = new QVBoxLayout(grpTipoPuntuacionCampeonato);
    tipo->addWidget(rbPuntuacionUnica);
    tipo->addWidget(rbPuntuacionPorFinal);
    auto *bonus = new QWidget(pagina);
    Filas f(bonus);
    EPuntosPolePosition = Edit(bonus, "EPuntosPolePosition", QStringLiteral("0"));
    EPuntosVueltaRapida = Edit(bonus, "EPuntosVueltaRapida", QStringLiteral("0"));
    ChkPuntosVueltaSoloFinales = Check(bonus, "ChkPuntosVueltaSoloFinales", "Solo en finales");
    CBPuntos = Combo(bonus, "CBPuntos");
    BtnVerPuntos = BotonPequeno(bonus, "BtnVerPuntos", QStringLiteral("..."));
    f.Fila(platform::N_("Pole Position"), {EPuntosPolePosition});
    f.Fila(platform::N_("Vuelta Rápida"), {EPuntosVueltaRapida, ChkPuntosVueltaSoloFinales});
    f.Fila(platform::N_("Sistema de puntos"), {CBPuntos, BtnVerPuntos});
    f.Fin();
    auto *grupos = GrupoFijo(pagina, "&Distintos grupos en mismo campeonato");
    // An option of the standings view. MostrarCampeonato sets it from agrupar_pilotos, but
    // LeerControles does not store it; what is saved comes from ChkHabilitarGrupos on the settings
    // page.
    ChkClasificacionGrupos = Check(grupos, "ChkClasificacionGrupos", "Clasificación por grupos");
    (new QVBoxLayout(grupos))->addWidget(ChkClasificacionGrupos);
    Button2 = BotonFijo(pagina, "&Grabar");
    Button2->setObjectName(QStringLiteral("Button2"));
    connect(Button2, &QPushButton::clicked, this, &TFrmCampeonato::BtnGrabarClick);
    auto *botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(Button2);
    auto *ajustes = new QWidget(pagina);
    ajustes->setObjectName(QStringLiteral("PanelPuntos"));
    // The three blocks were created on the page and now move to the panel whose column holds them,
    // so that they scroll together.
    grpTipoPuntuacionCampeonato->setParent(ajustes);
    bonus->setParent(ajustes);
    grupos->setParent(ajustes);
    auto *columna = new QVBoxLayout(ajustes);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->addWidget(grpTipoPuntuacionCampeonato);
    columna->addWidget(bonus);
    columna->addWidget(grupos);
    columna->addStretch();
    auto *layout = new QVBoxLayout(pagina);
    layout->addWidget(platform::Desplazable(ajustes, pagina), 1);
    layout->addLayout(botones);
    return pagina;
}

// Fills the combos that hold fixed codes. It can be called again after a language change, because
// Llenar puts back the code each combo showed.
void TFrmCampeonato::LlenarCodigos()
{
    // Must come first, since the lists read below are the ones it translates.
    datos_.TraducirVocabularios();
    for (QComboBox *c : {CBSalidaEntreno, CBSalidaManga, CBSalidaFinal})
        Llenar(c, datos_.TiposSalida);
    for (QComboBox *c : {CBClasificaMangas, CBClasificaFinales})
        Llenar(c, datos_.TiposClasificacion);
    Llenar(CBOrdenSalidaMangas, datos_.OrdenesSalida);
    Llenar(CBFormatoCarrera, datos_.FormatosCarrera);
}

void TFrmCampeonato::LlenarVocabularios()
{
    LlenarCodigos();
    for (QComboBox *c : {CBTipoClasificacionSeriesMangas, CBTipoClasificacionSeriesFinales})
        platform::EntradasTraducibles(c, {"Suma", "Media", "Puntos"});
    // The filling left the first format selected; a championship starts with none until one is
    // chosen or shown.
    CBFormatoCarrera->setCurrentIndex(-1);
    LlenarPuntuaciones();
}

// Reloads the points systems into three combos and selects again what each one had. A system no
// longer in the list leaves its combo with nothing selected.
void TFrmCampeonato::LlenarPuntuaciones()
{
    TListaCodigos lista = datos_.ListaPuntuaciones();
    const int seleccion[] = {Codigo(CBPuntos, -1), Codigo(CBPuntuacionMangas, -1), Codigo(CBPuntuacionFinales, -1)};
    {
        // Both the filling and the selection stay inside the block. Otherwise the handler of
        // CBPuntos could write a passing selection into id_puntuacion.
        const QSignalBlocker bloqueo(CBPuntos);
        Llenar(CBPuntos, lista);
        SeleccionarCodigo(CBPuntos, seleccion[0]);
    }
    // CBPuntos keeps the order ListaPuntuaciones gives, and CBFormatoCarreraChange picks one of
    // its rows by position. The heat and final combos get the list sorted by text in the user's
    // locale.
    std::stable_sort(lista.begin(), lista.end(),
                     [](const TItemCodigo &a, const TItemCodigo &b) { return QString::localeAwareCompare(a.texto, b.texto) < 0; });
    Llenar(CBPuntuacionMangas, lista);
    SeleccionarCodigo(CBPuntuacionMangas, seleccion[1]);
    Llenar(CBPuntuacionFinales, lista);
    SeleccionarCodigo(CBPuntuacionFinales, seleccion[2]);
}

// ---------------------------------------------------------------------------------------------------------------
// Dependencies

void TFrmCampeonato::CambiarTipoDuracion()
{
    // The panels follow the radio buttons. LeerControles looks at the buttons too, not at what is
    // visible, to decide which duration to store.
    PanelDuracionMangas->setVisible(rbDuracionTiempoMangas->isChecked());
    PanelDuracionFinales->setVisible(rbDuracionTiempoFinales->isChecked());
}

void TFrmCampeonato::CambiarTipoClasificacionSeries()
{
    // The points row makes sense only when series are combined by points, which is row 2. For the
    // finals the Triple A mode shows it as well.
    Ver({lblPuntuacionMangas, CBPuntuacionMangas, BtnVerPuntosMangas}, CBTipoClasificacionSeriesMangas->currentIndex() == 2);
    Ver({lblPuntuacionFinales, CBPuntuacionFinales, BtnVerPuntosFinales},
        CBTipoClasificacionSeriesFinales->currentIndex() == 2 || ChkTripleA->isChecked());
}

// The heat mode decides the start order: the reordering mode selects code 0 and shows the box for
// the number of rounds, the other mode selects code 4 and hides it. A start order chosen earlier
// is replaced.
void TFrmCampeonato::CambiarModoClasificacion()
{
    const bool reordenacion = rgFormatoMangas1->isChecked();
    ENumQ->setVisible(reordenacion);
    SeleccionarCodigo(CBOrdenSalidaMangas, reordenacion ? 0 : 4);
}

// Uses widgets from the settings and points pages, so both must be built first. It is meant to run
// once, as a second call would connect the handlers twice.
void TFrmCampeonato::ConectarConfiguracion()
{
    for (QRadioButton *r : {rbDuracionTiempoMangas, rbDuracionVueltasMangas, rbDuracionTiempoFinales, rbDuracionVueltasFinales})
        connect(r, &QRadioButton::toggled, this, &TFrmCampeonato::CambiarTipoDuracion);
    // The signals fire on a change only, so the starting state has to be applied by hand. The
    // Habilitar calls further down do the same for their controls.
    CambiarTipoDuracion();
    for (QComboBox *c : {CBTipoClasificacionSeriesMangas, CBTipoClasificacionSeriesFinales})
        connect(c, &QComboBox::currentIndexChanged, this, &TFrmCampeonato::CambiarTipoClasificacionSeries);
    // The options button is for row 1 of the list. The signal's argument is the row and not the
    // item's code.
    connect(CBClasificaMangas, &QComboBox::currentIndexChanged, this,
            [this](int i) { BtnOptTipoClasificacionMangas->setEnabled(i == 1); });
    connect(CBClasificaFinales, &QComboBox::currentIndexChanged, this,
            [this](int i) { BtnOptTipoClasificacionFinales->setEnabled(i == 1); });
    Habilitar({BtnOptTipoClasificacionMangas, BtnOptTipoClasificacionFinales}, false);
    connect(ChkEntreno, &QCheckBox::toggled, this, [this](bool marcado) {
        Habilitar({EPreQualifyLaps, ChkPrequalifyConsecutives, ESeriesPremanga, EPilotosSeriePremanga, EDuracionPremangasH,
                   EDuracionPremangasM, EDuracionPremangasS},
                  marcado);
    });
    // Matches the check's starting state, which is off and so sends no signal.
    Habilitar({EPreQualifyLaps, ChkPrequalifyConsecutives, ESeriesPremanga, EPilotosSeriePremanga, EDuracionPremangasH,
               EDuracionPremangasM, EDuracionPremangasS},
              false);
    // Regrouping and equal classification exclude each other. Ticking one first unticks the other
    // and then disables it; unticking makes the other available again. Since the handlers untick
    // and never tick, they cannot call each other without end.
    connect(ChkReagruparFinales, &QCheckBox::toggled, this, [this](bool marcado) {
        if (marcado)
            ChkClasificarPorResultado->setChecked(false);
        Habilitar({ChkTripleA, ChkClasificarPorResultado, EPromocionSubFinal}, !marcado);
    });
    connect(ChkClasificarPorResultado, &QCheckBox::toggled, this, [this](bool marcado) {
        if (marcado)
            ChkReagruparFinales->setChecked(false);
        ChkReagruparFinales->setEnabled(!marcado);
    });
    // The two reordering checks exclude each other too, but neither is disabled, so a click
    // changes straight from one to the other.
    connect(ChkMangaReordenaUltima, &QCheckBox::toggled, this, [this](bool marcado) {
        if (marcado)
            ChkMangaReordenaAleatoria->setChecked(false);
    });
    connect(ChkMangaReordenaAleatoria, &QCheckBox::toggled, this, [this](bool marcado) {
        if (marcado)
            ChkMangaReordenaUltima->setChecked(false);
    });
    // One of the two radio buttons is enough, because toggled fires both when it is set and when
    // the other takes over.
    connect(rgFormatoMangas1, &QRadioButton::toggled, this, &TFrmCampeonato::CambiarModoClasificacion);
    connect(ChkTripleA, &QCheckBox::toggled, this, &TFrmCampeonato::ChkTripleAClick);
    // The groups tab appears and disappears with this check, also when a record is being shown.
    connect(ChkHabilitarGrupos, &QCheckBox::toggled, this, [this](bool marcado) { PageControl1->setTabVisible(PagGrupos, marcado); });
    for (QLineEdit *e : {EPromocionSubFinal, EAccesoDirectoFinal})
        connect(e, &QLineEdit::textEdited, this, [this](const QString &texto) {
            if (!texto.isEmpty())
                ComprobarPromocion();
        });
    for (QLineEdit *e : {ETiempoLanzadaMangas, ENumQ})
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
    // activated fires when the user chooses an item, not when code selects one. That matters
    // because the slot overwrites many settings, and showing a stored championship must not do so.
    connect(CBFormatoCarrera, &QComboBox::activated, this, &TFrmCampeonato::CBFormatoCarreraChange);
    // The chosen system goes into the record in memory at once, before any saving. While a record
    // is being shown mostrando_ blocks this, so filling the combo does not alter the record.
    connect(CBPuntos, &QComboBox::currentIndexChanged, this, [this] {
        if (campeonato_ && !mostrando_ && CBPuntos->currentIndex() >= 0)
            campeonato_->id_puntuacion = CBPuntos->currentData().toInt();
    });
    connect(BtnVerPuntos, &QPushButton::clicked, this, [this] { EditarPuntuacion(CBPuntos); });
    connect(BtnVerPuntosMangas, &QPushButton::clicked, this, [this] { EditarPuntuacion(CBPuntuacionMangas); });
    connect(BtnVerPuntosFinales, &QPushButton::clicked, this, [this] { EditarPuntuacion(CBPuntuacionFinales); });
    connect(BtnOptTipoClasificacionMangas, &QPushButton::clicked, this, [this] { EditarVueltaRapida(false); });
    connect(BtnOptTipoClasificacionFinales, &QPushButton::clicked, this, [this] { EditarVueltaRapida(true); });
    // Changes the record in memory and computes the standings again, so the effect is seen before
    // saving. As clicked ignores setChecked, showing a championship does not start a calculation.
    connect(ChkPuntosVueltaSoloFinales, &QCheckBox::clicked, this, [this](bool marcado) {
        if (!campeonato_)
            return;
        campeonato_->puntos_vuelta_solo_final = marcado;
        CalcularClasificacion();
    });
    connect(ChkClasificacionGrupos, &QCheckBox::clicked, this, &TFrmCampeonato::CalcularClasificacion);
}

// Runs on each change of the check, also when code makes it. Triple A fixes the finals at three
// series with the best two counting, combined by points; leaving it puts back one series that
// counts and frees the controls.
void TFrmCampeonato::ChkTripleAClick()
{
    const bool marcado = ChkTripleA->isChecked();
    if (marcado) {
        ESeriesFinal->setText(QStringLiteral("3"));
        EPuntuanSeriesFinal->setText(QStringLiteral("2"));
        Habilitar({ESeriesFinal, EPuntuanSeriesFinal}, false);
        // Row 2 is the points calculation, which makes the points system row below it visible.
        CBTipoClasificacionSeriesFinales->setCurrentIndex(2);
        CBTipoClasificacionSeriesFinales->setEnabled(false);
        SeleccionarCodigo(CBPuntuacionFinales, 2);
        // When the list has no system with code 2, the first one is taken so that the disabled
        // combo is not left blank.
        if (CBPuntuacionFinales->currentIndex() < 0 && CBPuntuacionFinales->count() > 0)
            CBPuntuacionFinales->setCurrentIndex(0);
        Habilitar({CBPuntuacionFinales, BtnVerPuntosFinales}, false);
    } else {
        CBTipoClasificacionSeriesFinales->setEnabled(true);
        ESeriesFinal->setText(QStringLiteral("1"));
        EPuntuanSeriesFinal->setText(QStringLiteral("1"));
        Habilitar({ESeriesFinal, EPuntuanSeriesFinal, CBPuntuacionFinales, BtnVerPuntosFinales}, true);
    }
    // Called directly because the calculation combo may have been on the same row already, in
    // which case it sent no signal.
    CambiarTipoClasificacionSeries();
}

// Shows, hides and enables controls by the record's race format; it reads campeonato_ and not the
// combo, so the field must be set first. It also clears checks the format does not admit. With no
// championship it works as for format 0.
void TFrmCampeonato::ActualizarFormato()
{
    const int formato = campeonato_ ? campeonato_->formato_carrera : 0;
    // Enabled first for all formats, so a previous format's restrictions are undone; the end of
    // the method disables two of them again for format 2.
    Habilitar({EMinimoPilotosFinal, Label18, ChkEntreno}, true);
    if (EsFormatoQ(formato)) {
        // Format 4 runs without the prequalifying round.
        if (formato == 4)
            ChkEntreno->setChecked(false);
        Ver({ChkTripleA, rgTripleADesempateMejor->parentWidget(), lblDesempateTripleA, rgFormatoMangas}, true);
        Habilitar({ESeriesFinal, EPuntuanSeriesFinal, ChkMangaReordenaUltima, ChkMangaReordenaAleatoria}, true);
        return;
    }
    // Outside the Q formats heats are not reordered, so the checks are cleared before being
    // disabled and cannot stay ticked out of reach.
    ChkMangaReordenaUltima->setChecked(false);
    ChkMangaReordenaAleatoria->setChecked(false);
    Habilitar({ChkMangaReordenaUltima, ChkMangaReordenaAleatoria}, false);
    Ver({ChkTripleA, rgFormatoMangas, rgTripleADesempateMejor->parentWidget(), lblDesempateTripleA}, false);
    Habilitar({ChkReagruparFinales, ChkClasificarPorResultado}, true);
    // In format 2 the number of series per final is not editable, nor are the minimum of drivers
    // and the two ways of classifying the finals.
    if (formato == 2)
        Habilitar({EMinimoPilotosFinal, Label18, ESeriesFinal, EPuntuanSeriesFinal, ChkReagruparFinales, ChkClasificarPorResultado},
                  false);
    else if (formato == 0)
        Habilitar({ESeriesFinal, EPuntuanSeriesFinal}, true);
}

// Format code 2 has semifinals: its two promotion boxes open and the label speaks of drivers in
// the final instead of a minimum. It reads the combo, so it also works with no format selected,
// where -1 counts as no semifinals.
void TFrmCampeonato::ActualizarPromocion()
{
    const bool semifinales = Codigo(CBFormatoCarrera, -1) == 2;
    Habilitar({EPromocionaFinal, EClasificadosAFinal}, semifinales);
    platform::Traducible(Label18, semifinales ? "Número de pilotos en la FINAL ........................."
                                              : "Mínimo pilotos en finales ..........................");
}

void TFrmCampeonato::ComprobarPromocion()
{
    // A warning only; the value stays and can still be saved. With 7 drivers per final, 6 promoted
    // passes and 7 warns.
    if (Entero(EPromocionSubFinal) >= Entero(EAccesoDirectoFinal))
        platform::ShowWarning(platform::Translate("No se puede promocionar a todos los pilotos, el valor debe ser inferior al de "
                                        "corredores en cada final"));
}

// Loads the usual settings of the format the user has just chosen, replacing what the boxes held.
// It returns without a championship or a selection.
void TFrmCampeonato::CBFormatoCarreraChange()
{
    if (!campeonato_ || CBFormatoCarrera->currentIndex() < 0)
        return;
    const int formato = CBFormatoCarrera->currentData().toInt();
    // Written before ActualizarFormato, which takes the format from the record.
    campeonato_->formato_carrera = formato;
    ActualizarFormato();
    ChkEntreno->setEnabled(true);
    CBOrdenSalidaMangas->setEnabled(false);
    // The codes set from here on are the same ones ValoresIniciales uses, so a new format starts
    // from the same base.
    SeleccionarCodigo(CBClasificaMangas, 0);
    SeleccionarCodigo(CBClasificaFinales, 0);
    SeleccionarCodigo(CBSalidaManga, 0);
    SeleccionarCodigo(CBSalidaFinal, 1);
    SeleccionarCodigo(CBSalidaEntreno, 1);
    rbDuracionTiempoMangas->setChecked(true);
    rbDuracionTiempoFinales->setChecked(true);
    if (EsFormatoQ(formato)) {
        ESeriesManga->setText(QStringLiteral("2"));
        CBTipoClasificacionSeriesMangas->setCurrentIndex(0);
        CBTipoClasificacionSeriesFinales->setCurrentIndex(0);
        // Ticked for both cases of this branch and unticked below for the one that has no
        // prequalifying round.
        ChkEntreno->setChecked(true);
        // Format 1 gets heats of 5 minutes and finals of 8; the other gets 3 and 4, with three
        // drivers promoted from each final.
        if (formato == 1) {
            MostrarHMS(5, EDuracionMangasH, EDuracionMangasM, EDuracionMangasS);
            MostrarHMS(8, EDuracionFinalesH, EDuracionFinalesM, EDuracionFinalesS);
        } else {
            MostrarHMS(3, EDuracionMangasH, EDuracionMangasM, EDuracionMangasS);
            MostrarHMS(4, EDuracionFinalesH, EDuracionFinalesM, EDuracionFinalesS);
            EPromocionSubFinal->setText(QStringLiteral("3"));
            ChkEntreno->setChecked(false);
        }
        rgFormatoMangas1->setChecked(true);
        // Set directly, as is the start order, because the radio button sends no signal when it
        // was already selected.
        ENumQ->setVisible(true);
        SeleccionarCodigo(CBOrdenSalidaMangas, 0);
        Ver({ChkTripleA, rgTripleADesempateMejor->parentWidget(), lblDesempateTripleA}, true);
        Habilitar({ChkTripleA, rgTripleADesempateMejor, rgTripleADesempateTodos, lblDesempateTripleA}, true);
        EPreQualifyLaps->setText(QStringLiteral("3"));
        ChkMangaReordenaUltima->setChecked(false);
        ChkMangaReordenaAleatoria->setChecked(false);
        Habilitar({ChkMangaReordenaUltima, ChkMangaReordenaAleatoria}, true);
    } else {
        CBOrdenSalidaMangas->setEnabled(true);
        ChkMangaReordenaUltima->setChecked(false);
        ChkMangaReordenaAleatoria->setChecked(false);
        Habilitar({ChkMangaReordenaUltima, ChkMangaReordenaAleatoria}, false);
        ESeriesManga->setText(QStringLiteral("3"));
        SeleccionarCodigo(CBOrdenSalidaMangas, 0);
        MostrarHMS(5, EDuracionMangasH, EDuracionMangasM, EDuracionMangasS);
        MostrarHMS(10, EDuracionFinalesH, EDuracionFinalesM, EDuracionFinalesS);
        // Unticking it also runs ChkTripleAClick, which returns the finals to one series that
        // counts.
        ChkTripleA->setChecked(false);
        Ver({ChkTripleA, rgFormatoMangas, ENumQ, rgTripleADesempateMejor->parentWidget(), lblDesempateTripleA}, false);
        Habilitar({ChkReagruparFinales, ChkClasificarPorResultado}, true);
        if (formato == 2) {
            Habilitar({EMinimoPilotosFinal, Label18}, false);
            // Unticking either of these checks makes its handler enable the other, so they are
            // disabled after both have been cleared and not before.
            ChkReagruparFinales->setChecked(false);
            ChkClasificarPorResultado->setChecked(false);
            Habilitar({ChkReagruparFinales, ChkClasificarPorResultado}, false);
        } else if (formato == 3) {
            // Format 3 has its own scoring: finals of 15 minutes instead of the 10 set above, 4
            // points for pole, none for the fastest lap, and six races of which one is discarded.
            MostrarHMS(15, EDuracionFinalesH, EDuracionFinalesM, EDuracionFinalesS);
            EPuntosVueltaRapida->setText(QStringLiteral("0"));
            EPuntosPolePosition->setText(QStringLiteral("4"));
            // Chosen by position, the third entry, and only when the list is that long. The
            // combo's handler then copies the system's code into the record.
            if (CBPuntos->count() > 2)
                CBPuntos->setCurrentIndex(2);
            EPruebas->setText(QStringLiteral("6"));
            EPruebasDescartadas->setText(QStringLiteral("1"));
        }
    }
    // Comes last, since the promotion boxes and the label depend on the format now selected.
    ActualizarPromocion();
}

// ---------------------------------------------------------------------------------------------------------------
// Showing and reading the record

void TFrmCampeonato::ValoresIniciales()
{
    // The starting texts of a new championship. They repeat those given when the pages are built,
    // because the window may have shown another championship since.
    const struct {
        QLineEdit *e;
        const char *valor;
    } iniciales[] = {
        {EPruebas, "5"}, {EPruebasDescartadas, "1"}, {EDuracionEntrenoH, "0"}, {EDuracionEntrenoM, "5"}, {EDuracionEntrenoS, "0"},
        {ETiempoUltimaVuelta, "30"}, {EMinimoVuelta, "9"}, {EPreQualifyLaps, "1"}, {ESeriesPremanga, "3"},
        {EPilotosSeriePremanga, "6"}, {EDuracionPremangasH, "0"}, {EDuracionPremangasM, "5"}, {EDuracionPremangasS, "0"},
        {ENumQ, "1"}, {ETiempoLanzadaMangas, "2"}, {ETIempoMaximoSalidaMangas, "15"}, {EDuracionMangasH, "0"},
        {EDuracionMangasM, "5"}, {EDuracionMangasS, "0"}, {EDuracionMangasL, "5"}, {EPuntuanSeriesMangas, "1"},
        {ESeriesManga, "3"}, {EPilotosSerie, "6"}, {EMinimoPilotosFinal, "5"}, {EAccesoDirectoFinal, "7"},
        {ESeriesFinal, "1"}, {EPuntuanSeriesFinal, "1"}, {EDuracionFinalesH, "0"}, {EDuracionFinalesM, "5"},
        {EDuracionFinalesS, "0"}, {EDuracionFinalesL, "15"}, {EPromocionSubFinal, "0"}, {EPromocionaFinal, "0"},
        {EClasificadosAFinal, "3"}, {ETiempoLanzadaFinal, "10"}, {ETiempoMaximoSalidaFinal, "30"},
        {EPuntosPolePosition, "0"}, {EPuntosVueltaRapida, "0"},
    };
    for (const auto &i : iniciales)
        i.e->setText(QString::fromLatin1(i.valor));
    CBClase->setCurrentIndex(CBClase->count() > 0 ? 0 : -1);
    ENombre->clear();
    // A new championship shows no format; until one is chosen, LeerControles keeps the value the
    // record already has.
    CBFormatoCarrera->setCurrentIndex(-1);
    // Cleared through setChecked, so the handlers of checks that were ticked run here and may
    // enable others or rewrite series boxes. The lines after this loop settle what must differ.
    for (QCheckBox *c : {ChkHabilitarGrupos, ChkEntreno, ChkPrequalifyConsecutives, ChkInicioAutomaticoMangas, ChkMangaReordenaUltima,
                         ChkMangaReordenaAleatoria, ChkClasificarPorResultado, ChkTripleA, ChkReagruparFinales,
                         ChkInicioAutomaticoFinales, ChkPuntosVueltaSoloFinales, ChkClasificacionGrupos})
        c->setChecked(false);
    Habilitar({ChkMangaReordenaUltima, ChkMangaReordenaAleatoria}, false);
    // The mode's radio sets the start order: it goes first.
    rgFormatoMangas0->setChecked(true);
    SeleccionarCodigo(CBClasificaMangas, 0);
    SeleccionarCodigo(CBClasificaFinales, 0);
    SeleccionarCodigo(CBSalidaManga, 0);
    SeleccionarCodigo(CBSalidaFinal, 1);
    SeleccionarCodigo(CBSalidaEntreno, 1);
    // Replaces the order that the mode's radio button may have set through
    // CambiarModoClasificacion.
    SeleccionarCodigo(CBOrdenSalidaMangas, 0);
    CBTipoClasificacionSeriesMangas->setCurrentIndex(0);
    // Row 2, calculation by points, for the finals, while the heats start at row 0, the sum.
    CBTipoClasificacionSeriesFinales->setCurrentIndex(2);
    rgTripleADesempateMejor->setChecked(true);
    rbPuntuacionUnica->setChecked(true);
    rbDuracionTiempoMangas->setChecked(true);
    rbDuracionTiempoFinales->setChecked(true);
    ENumQ->setText(QStringLiteral("1"));
    for (QComboBox *c : {CBPuntos, CBPuntuacionMangas, CBPuntuacionFinales})
        c->setCurrentIndex(c->count() > 0 ? 0 : -1);
    // Written here because MostrarCampeonato has mostrando_ set while this runs, and the combo's
    // own handler then leaves the record alone.
    if (campeonato_ && CBPuntos->currentIndex() >= 0)
        campeonato_->id_puntuacion = CBPuntos->currentData().toInt();
    Ver({ChkTripleA, rgFormatoMangas, ENumQ, rgTripleADesempateMejor->parentWidget(), lblDesempateTripleA}, false);
}

// Brings the record to the controls. The order matters: setting one control can fire handlers that
// change others, so the controls that drive others go before the values they would overwrite.
void TFrmCampeonato::MostrarCampeonato()
{
    if (!campeonato_)
        return;
    const TCampeonato &c = *campeonato_;
    // Keeps the handler of CBPuntos from writing into the record until the last line of the
    // method.
    mostrando_ = true;
    // The lists come first, so that the codes selected later can be found in them.
    LlenarPuntuaciones();
    ChkEntreno->setEnabled(true);
    ActualizarTitulo();
    if (c.campeonato_id == 0) {
        ValoresIniciales();
    } else {
        timing::Clases.SeleccionarClase(CBClase, c.clase_id);
        platform::MostrarTextoLimitado(ENombre, c.nombre);
        SeleccionarCodigo(CBFormatoCarrera, c.formato_carrera);
        ActualizarFormato();
        const bool q = EsFormatoQ(c.formato_carrera);
        ChkTripleA->setVisible(q);
        // Set before the number boxes. Its handler writes its own series counts, 3 and 2 or 1 and
        // 1, and the loop over kEnteros then puts the stored ones in their place.
        ChkTripleA->setChecked(q && c.Formato_final);
        Mostrar(EPruebas, c.num_pruebas);
        Mostrar(EPruebasDescartadas, c.num_pruebas_descartar);
        ChkHabilitarGrupos->setChecked(c.agrupar_pilotos);
        for (const CampoEntero &ce : kEnteros)
            Mostrar(this->*ce.edit, c.*ce.campo);
        for (const CampoCodigo &cc : kCodigos)
            SeleccionarCodigo(this->*cc.control, c.*cc.campo);
        for (const CampoFlag &cf : kFlags)
            (this->*cf.control)->setChecked(c.*cf.campo != 0);
        EMinimoVuelta->setText(QString::number(c.tiempo_minimo_vuelta));
        ChkEntreno->setChecked(c.hay_entrenamiento);
        MostrarHMS(c.duracion_entreno, EDuracionEntrenoH, EDuracionEntrenoM, EDuracionEntrenoS);
        MostrarHMS(c.duracion_premangas, EDuracionPremangasH, EDuracionPremangasM, EDuracionPremangasS);
        (c.tipo_duracion_mangas == 1 ? rbDuracionVueltasMangas : rbDuracionTiempoMangas)->setChecked(true);
        // The one duration field has two units: laps when the type is 1, otherwise minutes. A
        // stored 5.5 is shown as 5 min 30 s when it is a time.
        if (c.tipo_duracion_mangas == 1)
            Mostrar(EDuracionMangasL, int(c.duracion_mangas));
        else
            MostrarHMS(c.duracion_mangas, EDuracionMangasH, EDuracionMangasM, EDuracionMangasS);
        (c.tipo_duracion_finales == 1 ? rbDuracionVueltasFinales : rbDuracionTiempoFinales)->setChecked(true);
        if (c.tipo_duracion_finales == 1)
            Mostrar(EDuracionFinalesL, int(c.duracion_finales));
        else
            MostrarHMS(c.duracion_finales, EDuracionFinalesH, EDuracionFinalesM, EDuracionFinalesS);
        // These fields hold a row, and a value outside the list is brought to the nearest one: -1
        // shows as 0 and 7 as 2.
        CBTipoClasificacionSeriesMangas->setCurrentIndex(std::clamp(c.tipo_clasificacion_series_mangas, 0, 2));
        CBTipoClasificacionSeriesFinales->setCurrentIndex(std::clamp(c.tipo_clasificacion_series_finales, 0, 2));
        ChkClasificarPorResultado->setChecked(c.clasificar_por_resultado);
        // The two checks exclude each other, so if the record has both set, this later one stays
        // and the first is cleared by its handler.
        ChkReagruparFinales->setChecked(c.finales_reagrupadas);
        (c.desempate_resultados_tripleA ? rgTripleADesempateTodos : rgTripleADesempateMejor)->setChecked(true);
        (c.tipo_puntuacion == 1 ? rbPuntuacionPorFinal : rbPuntuacionUnica)->setChecked(true);
        Mostrar(EPuntosPolePosition, c.puntos_pole_position);
        Mostrar(EPuntosVueltaRapida, c.puntos_vuelta_rapida);
        ChkPuntosVueltaSoloFinales->setChecked(c.puntos_vuelta_solo_final);
        // Format rules win over the stored flags.
        ActualizarFormato();
        int numQ = c.num_qualifies;
        if (q) {
            CBOrdenSalidaMangas->setEnabled(false);
            Ver({rgFormatoMangas}, true);
            Habilitar({rgFormatoMangas, ChkMangaReordenaUltima, ChkMangaReordenaAleatoria}, true);
            // One field for two checks: 1 ticks the first, 2 the second, and other values neither.
            ChkMangaReordenaUltima->setChecked(c.manga_reordena_ultima == 1);
            ChkMangaReordenaAleatoria->setChecked(c.manga_reordena_ultima == 2);
            if (c.formato_carrera == 4)
                ChkEntreno->setChecked(false);
            // A value below 1 means no heat mode was stored. The first mode is then assumed, with
            // two rounds, and the record in memory is brought into line.
            if (c.formato_mangas < 1) {
                campeonato_->num_qualifies = numQ = 2;
                rgFormatoMangas0->setChecked(true);
            } else {
                (c.formato_mangas == 2 ? rgFormatoMangas1 : rgFormatoMangas0)->setChecked(true);
                // A mode stored without a number of rounds shows 5, the same value LeerControles
                // takes for a blank box.
                if (numQ == 0)
                    numQ = 5;
            }
            // Called directly because the radio button may not have changed. It also sets the
            // start order by the mode, over the code selected from the record.
            CambiarModoClasificacion();
        } else {
            ChkMangaReordenaUltima->setChecked(false);
            ChkMangaReordenaAleatoria->setChecked(false);
            Habilitar({ChkMangaReordenaUltima, ChkMangaReordenaAleatoria}, false);
            Ver({rgFormatoMangas, ENumQ}, false);
            numQ = 1;
            CBOrdenSalidaMangas->setEnabled(true);
        }
        for (auto [combo, id] : {std::pair{CBPuntos, c.id_puntuacion}, std::pair{CBPuntuacionMangas, c.puntuacion_series_mangas},
                                 std::pair{CBPuntuacionFinales, c.puntuacion_series_finales}}) {
            SeleccionarCodigo(combo, id);
            // A points system that is no longer in the list is replaced on screen by the first
            // one. For CBPuntos, mostrando_ keeps that choice out of the record for now;
            // LeerControles stores it on reading the page.
            if (combo->currentIndex() < 0 && combo->count() > 0)
                combo->setCurrentIndex(0);
        }
        Mostrar(ENumQ, numQ);
    }
    // The dependent controls are set by hand from here on, because a combo that kept its row sent
    // no signal.
    CambiarTipoClasificacionSeries();
    BtnOptTipoClasificacionMangas->setEnabled(CBClasificaMangas->currentIndex() == 1);
    BtnOptTipoClasificacionFinales->setEnabled(CBClasificaFinales->currentIndex() == 1);
    ActualizarGrupos();
    // The standings option starts from the record's own setting each time; changing it later
    // affects the view and not the record.
    ChkClasificacionGrupos->setChecked(c.agrupar_pilotos);
    MostrarPaginas(c.campeonato_id != 0);
    AplicarColor();
    LlenarListaPruebas();
    ActualizarPromocion();
    BtnCopySetting->setEnabled(Servicios().PuedeElegirCampeonato());
    mostrando_ = false;
}

// Copies the controls into the record in memory and saves nothing. campeonato_ must exist, as it
// is used without a test.
void TFrmCampeonato::LeerControles()
{
    TCampeonato &c = *campeonato_;
    // A blank box counts as 1 and passes; 0 and 11 are refused. The check stands before any
    // assignment, so a refusal leaves the record as it was.
    const int seriesFinal = Entero(ESeriesFinal, 1);
    if (seriesFinal < 1 || seriesFinal > 10) {
        // Both tab sets are turned to the box and it gets the focus, so the user sees what the
        // message is about.
        PageControl1->setCurrentIndex(PagConfiguracion);
        PageControl2->setCurrentWidget(TabFinales);
        ESeriesFinal->setFocus();
        throw platform::Exception(platform::Translate("Series finales deben ser entre 1 y 10"));
    }
    c.clase_id = CBClase->currentIndex() < 0 ? c.clase_id : CBClase->currentData().toInt();
    c.nombre = ENombre->text().trimmed();
    c.num_pruebas = Entero(EPruebas);
    c.num_pruebas_descartar = Entero(EPruebasDescartadas);
    c.formato_carrera = Codigo(CBFormatoCarrera, c.formato_carrera);
    c.agrupar_pilotos = ChkHabilitarGrupos->isChecked();
    for (const CampoEntero &ce : kEnteros)
        c.*ce.campo = Entero(this->*ce.edit, ce.defecto);
    for (const CampoCodigo &cc : kCodigos)
        c.*cc.campo = Codigo(this->*cc.control, c.*cc.campo);
    for (const CampoFlag &cf : kFlags)
        c.*cf.campo = (this->*cf.control)->isChecked() ? 1 : 0;
    std::optional<double> minimo;
    // Text that cannot be read as a number is not reported: the exception is caught and 10.0 is
    // stored.
    try {
        minimo = TextoAFloat(EMinimoVuelta->text().trimmed());
    } catch (const std::exception &) {
    }
    c.tiempo_minimo_vuelta = minimo.value_or(10.0);
    c.hay_entrenamiento = ChkEntreno->isChecked();
    c.duracion_entreno = HMS(EDuracionEntrenoH, EDuracionEntrenoM, EDuracionEntrenoS);
    c.duracion_premangas = HMS(EDuracionPremangasH, EDuracionPremangasM, EDuracionPremangasS);
    const bool q = EsFormatoQ(c.formato_carrera);
    // The heat mode is 0 outside the Q formats, 1 for the first radio button and 2 for the second.
    // MostrarCampeonato reads it back the same way.
    c.formato_mangas = q ? (rgFormatoMangas1->isChecked() ? 2 : 1) : 0;
    // The first mode has two rounds whatever the box says, the second takes the box or 5 if it is
    // blank, and other formats store 1.
    c.num_qualifies = q ? (rgFormatoMangas1->isChecked() ? Entero(ENumQ, 5) : 2) : 1;
    c.tipo_duracion_mangas = rbDuracionVueltasMangas->isChecked() ? 1 : 0;
    // The type is set just before because it decides the unit: 5 laps give 5, while 0 h 5 min 30 s
    // gives 5.5 minutes.
    c.duracion_mangas = c.tipo_duracion_mangas == 1 ? Entero(EDuracionMangasL) : HMS(EDuracionMangasH, EDuracionMangasM, EDuracionMangasS);
    c.tipo_duracion_finales = rbDuracionVueltasFinales->isChecked() ? 1 : 0;
    c.duracion_finales = c.tipo_duracion_finales == 1 ? Entero(EDuracionFinalesL) : HMS(EDuracionFinalesH, EDuracionFinalesM, EDuracionFinalesS);
    // Stores the row and not a code, which is why the order of the entries in LlenarVocabularios
    // is fixed.
    c.tipo_clasificacion_series_mangas = CBTipoClasificacionSeriesMangas->currentIndex();
    c.tipo_clasificacion_series_finales = CBTipoClasificacionSeriesFinales->currentIndex();
    // Outside the Q formats the answer is 0 whatever the checks say. Otherwise last result alone
    // gives 1, random order 2 and neither 0.
    c.manga_reordena_ultima = !q ? 0 : ChkMangaReordenaUltima->isChecked() ? 1 : ChkMangaReordenaAleatoria->isChecked() ? 2 : 0;
    c.clasificar_por_resultado = ChkClasificarPorResultado->isChecked();
    // Triple A is stored only with a Q format, so a hidden check cannot leave it on.
    c.Formato_final = q && ChkTripleA->isChecked();
    c.desempate_resultados_tripleA = rgTripleADesempateTodos->isChecked();
    c.finales_reagrupadas = ChkReagruparFinales->isChecked();
    c.tipo_puntuacion = rbPuntuacionPorFinal->isChecked() ? 1 : 0;
    c.puntos_pole_position = Entero(EPuntosPolePosition);
    c.puntos_vuelta_rapida = Entero(EPuntosVueltaRapida);
    c.puntos_vuelta_solo_final = ChkPuntosVueltaSoloFinales->isChecked();
    c.id_puntuacion = Codigo(CBPuntos, c.id_puntuacion);
}

// ---------------------------------------------------------------------------------------------------------------
// Editors opened from the page

void TFrmCampeonato::EditarPuntuacion(QComboBox *combo)
{
    TFrmPuntos editor(datos_, this);
    // Opens on the combo's current system, or with 0 when none is selected.
    editor.SeleccionarPuntuacion(Codigo(combo, 0));
    MostrarDialogo(editor);
    const int elegida = editor.PuntuacionSeleccionada();
    // The result of the dialog is not looked at. However it was closed, the lists are filled
    // again, so changes made to the systems show, and its last selection goes to the combo. For
    // CBPuntos that also updates the record.
    LlenarPuntuaciones();
    SeleccionarCodigo(combo, elegida);
}

void TFrmCampeonato::EditarVueltaRapida(bool finales)
{
    if (!campeonato_)
        return;
    TCampeonato &c = *campeonato_;
    // The references pick the heat or the final fields once, so the rest of the method is the same
    // for both.
    int &vueltas = finales ? c.Vueltas_rapidas_clasificacion_final : c.Vueltas_rapidas_clasificacion_manga;
    int &metodo = finales ? c.Vueltas_rapidas_metodo_final : c.Vueltas_rapidas_metodo_manga;
    int &consecutivas = finales ? c.Vueltas_rapidas_consecutivas_final : c.Vueltas_rapidas_consecutivas_manga;
    TFormClasificacionVueltaRapida dialogo(this);
    // The three values are given by position, so their order must match the fields of the options
    // type.
    dialogo.SetOpciones({vueltas, metodo, consecutivas});
    // Leaving without accepting changes nothing. Accepted values go straight into the record in
    // memory; LeerControles does not touch these fields, so they stay as set here until the record
    // is saved.
    if (!MostrarDialogo(dialogo))
        return;
    TOpcionesVueltaRapida o;
    dialogo.LeerOpciones(o);
    vueltas = o.vueltas;
    metodo = o.metodo;
    consecutivas = o.consecutivas;
}

}  // namespace manager

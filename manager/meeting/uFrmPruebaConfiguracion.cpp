// The race meeting window's header and settings page: loading, validating and saving them, the format-dependent
// controls, the durations, the closed state and the change of page.

#include "uFrmPrueba.h"

#include "ResultadosPrueba.h"

#include "CursorEspera.h"
#include "Exception.h"
#include "ManagerGlobal.h"
#include "Prompt.h"
#include "Translate.h"
#include "VclColor.h"
#include "WidgetTranslation.h"
#include "uClases.h"
#include "uDatos.h"
#include "uDatosUtil.h"
#include "uFormatW.h"
#include "WidgetHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>

namespace manager {

using platform::Translate;

namespace {

// An edit read as a whole number: the default for a text that is none.
int Entero(const QLineEdit *e, int defecto = 0)
{
    // Surrounding spaces are ignored, but the rest must be a whole number that fits an int:
    // "12.5", an empty edit or an overflowing value gives the default. A negative number is
    // accepted, so callers that need a range check it themselves.
    bool ok = false;
    const int n = e->text().trimmed().toInt(&ok);
    return ok ? n : defecto;
}

void Mostrar(QLineEdit *e, int valor) { e->setText(QString::number(valor)); }

// The minimum lap typed with either decimal separator; nothing when it is no number.
std::optional<double> MinimoVuelta(const QString &texto)
{
    // An exception from the conversion becomes an empty result, which lets each caller pick its
    // own substitute: ValidarConfiguracion takes it as 0 and asks the user, LeerConfiguracion
    // stores 10.0.
    try {
        return TextoAFloat(texto.trimmed());
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

// The whole-number settings of the page, each with its edit and its field.
using CampoEntero = TCampoAjuste<TFrmPrueba, QLineEdit>;

// One table serves both directions: CargarPrueba writes each field into its edit and
// LeerConfiguracion reads it back, so a new row is loaded and saved without more code. The rows
// are read back with Entero's own default, so a text that is no number is stored as 0. Settings
// that need another default or a range, such as ESeriesFinal, are handled apart.
const CampoEntero kEnteros[] = {
    {&TFrmPrueba::ESeriesManga, &TAjustesCarrera::num_series_por_manga},
    {&TFrmPrueba::EPilotosSerie, &TAjustesCarrera::num_pilotos_series},
    {&TFrmPrueba::ETiempoUltimaVuelta, &TAjustesCarrera::tiempo_max_ultima_vuelta},
    {&TFrmPrueba::ETiempoLanzadaMangas, &TAjustesCarrera::tiempo_entre_pilotos_mangas},
    {&TFrmPrueba::ETiempoLanzadaFinal, &TAjustesCarrera::tiempo_entre_pilotos_finales},
    {&TFrmPrueba::ETIempoMaximoSalidaMangas, &TAjustesCarrera::tiempo_max_lanzada_mangas},
    {&TFrmPrueba::ETiempoMaximoSalidaFinal, &TAjustesCarrera::tiempo_max_lanzada_finales},
    {&TFrmPrueba::EMinimoPilotosFinal, &TAjustesCarrera::pilotos_min_final},
    {&TFrmPrueba::EAccesoDirectoFinal, &TAjustesCarrera::Pilotos_acceso_directo_final},
    {&TFrmPrueba::EPromocionSubFinal, &TAjustesCarrera::Pilotos_promocion_final},
    {&TFrmPrueba::EPromocionaFinal, &TAjustesCarrera::Pilotos_promocion_final_final},
    {&TFrmPrueba::EClasificadosAFinal, &TAjustesCarrera::Pilotos_clasificados_en_final},
    {&TFrmPrueba::ESeriesPremanga, &TAjustesCarrera::num_series_por_premanga},
    {&TFrmPrueba::EPilotosSeriePremanga, &TAjustesCarrera::num_pilotos_series_premangas},
};

// The settings chosen by code in a combo box.
using CampoCodigo = TCampoAjuste<TFrmPrueba, QComboBox>;

// Also walked by both CargarPrueba and LeerConfiguracion. On saving, a combo box with nothing
// selected leaves its field as it was. The row for CBOrdenSalidaMangas is provisional while
// loading: for the Q formats CargarPrueba selects the order again from the scheme.
const CampoCodigo kCodigos[] = {
    {&TFrmPrueba::CBSalidaManga, &TAjustesCarrera::tipo_salida_mangas},
    {&TFrmPrueba::CBSalidaFinal, &TAjustesCarrera::tipo_salida_final},
    {&TFrmPrueba::CBSalidaEntreno, &TAjustesCarrera::tipo_salida_entreno},
    {&TFrmPrueba::CBClasificaMangas, &TAjustesCarrera::tipo_clasificacion_mangas},
    {&TFrmPrueba::CBClasificaFinales, &TAjustesCarrera::tipo_clasificacion_final},
    {&TFrmPrueba::CBOrdenSalidaMangas, &TAjustesCarrera::orden_salida_mangas},
};

}  // namespace

// Finds the entry by its item data, not by its position, so the combo box must be filled first. A
// code that is not in the list falls back to the first entry, and an empty list to no selection.
void TFrmPrueba::SeleccionarPorCodigo(QComboBox *combo, int codigo)
{
    const int i = combo->findData(codigo);
    combo->setCurrentIndex(i >= 0 ? i : combo->count() > 0 ? 0 : -1);
}

// The result -1 stands for "nothing selected"; callers test for a value of 0 or more before they
// overwrite a stored code.
int TFrmPrueba::CodigoSeleccionado(const QComboBox *combo)
{
    return combo->currentIndex() < 0 ? -1 : combo->currentData().toInt();
}

// ---------------------------------------------------------------------------------------------------------------
// Durations

namespace {
// Gives minutes, with the seconds as a fraction: 1 h, 30 min and 15 s make 60 + 30 + 0.25 = 90.25.
// Dividing by 60.0 and not by 60 keeps that fraction. No part is limited to 59, so 0 h 90 min is
// the same as 1 h 30 min.
double HMS(const QLineEdit *h, const QLineEdit *m, const QLineEdit *s) { return Entero(h) * 60 + Entero(m) + Entero(s) / 60.0; }
// The way back from HMS: the decimal minutes are split into three whole numbers, one for each
// edit.
void MostrarHMS(double minutos, QLineEdit *h, QLineEdit *m, QLineEdit *s)
{
    int horas = 0, mins = 0, segundos = 0;
    MinutosAHMS(minutos, horas, mins, segundos);
    Mostrar(h, horas);
    Mostrar(m, mins);
    Mostrar(s, segundos);
}
}  // namespace

// The unit of the result depends on the radio button: minutes when the time option is checked,
// otherwise a whole number of laps. The number means nothing without tipo_duracion_mangas, which
// LeerConfiguracion stores from the same pair of buttons.
double TFrmPrueba::DuracionMangas() const
{
    return rbDuracionTiempoMangas->isChecked() ? HMS(EDuracionMangasH, EDuracionMangasM, EDuracionMangasS) : Entero(EDuracionMangasL);
}

// Works like DuracionMangas, with the finals' own pair of buttons and edits.
double TFrmPrueba::DuracionFinales() const
{
    return rbDuracionTiempoFinales->isChecked() ? HMS(EDuracionFinalesH, EDuracionFinalesM, EDuracionFinalesS) : Entero(EDuracionFinalL);
}

// Practice and the pre-qualifying rounds have no laps option, so these two durations are in
// minutes whatever the radio buttons say.
double TFrmPrueba::DuracionEntreno() const { return HMS(EDuracionEntrenoH, EDuracionEntrenoM, EDuracionEntrenoS); }
double TFrmPrueba::DuracionPremangas() const { return HMS(EDuracionPremangasH, EDuracionPremangasM, EDuracionPremangasS); }

// Reads the radio button to know whether the value is minutes or laps, so the caller must check
// the right button first. Shown as laps, a fraction is cut off: 12.7 appears as 12.
void TFrmPrueba::MostrarDuracionMangas(double valor)
{
    if (rbDuracionTiempoMangas->isChecked())
        MostrarHMS(valor, EDuracionMangasH, EDuracionMangasM, EDuracionMangasS);
    else
        Mostrar(EDuracionMangasL, int(valor));
}

void TFrmPrueba::MostrarDuracionFinales(double valor)
{
    if (rbDuracionTiempoFinales->isChecked())
        MostrarHMS(valor, EDuracionFinalesH, EDuracionFinalesM, EDuracionFinalesS);
    else
        Mostrar(EDuracionFinalL, int(valor));
}

void TFrmPrueba::MostrarDuracionEntreno(double valor) { MostrarHMS(valor, EDuracionEntrenoH, EDuracionEntrenoM, EDuracionEntrenoS); }

void TFrmPrueba::MostrarDuracionPremangas(double valor)
{
    MostrarHMS(valor, EDuracionPremangasH, EDuracionPremangasM, EDuracionPremangasS);
}

// Switches between the time panel and the laps edit for the heats and for the finals. It works
// from the present state of the buttons, so it may run twice for one click, once for each button
// of a pair that toggles. The numbers typed are not converted from one unit to the other.
void TFrmPrueba::CambiarTipoDuracion()
{
    PanelDuracionMangas->setVisible(rbDuracionTiempoMangas->isChecked());
    EDuracionMangasL->setVisible(!rbDuracionTiempoMangas->isChecked());
    PanelDuracionFinales->setVisible(rbDuracionTiempoFinales->isChecked());
    EDuracionFinalL->setVisible(!rbDuracionTiempoFinales->isChecked());
}

// The points table and its button are shown when the third entry, index 2, is selected. For the
// finals a checked ChkTripleA shows them too, whatever entry is selected, which is why that box is
// connected here as well.
void TFrmPrueba::CambiarTipoClasificacionSeries()
{
    const bool mangas = CBTipoClasificacionSeriesMangas->currentIndex() == 2;
    for (QWidget *w : std::initializer_list<QWidget *>{lblPuntuacionMangas, CBPuntuacionMangas, BtnVerPuntosMangas})
        w->setVisible(mangas);
    const bool finales = CBTipoClasificacionSeriesFinales->currentIndex() == 2 || ChkTripleA->isChecked();
    for (QWidget *w : std::initializer_list<QWidget *>{lblPuntuacionFinales, CBPuntuacionFinales, BtnVerPuntosFinales})
        w->setVisible(finales);
}

// The page's own small rules: duration panels, the pre-qualifying edits, the exclusive reorder boxes, the Qn
// scheme, the scoring controls and the class, stored at once.
void TFrmPrueba::ConectarConfiguracion()
{
    for (QRadioButton *r : {rbDuracionTiempoMangas, rbDuracionVueltasMangas, rbDuracionTiempoFinales, rbDuracionVueltasFinales})
        connect(r, &QRadioButton::toggled, this, &TFrmPrueba::CambiarTipoDuracion);
    // The signals report changes alone, so the panels are set once by hand to match the buttons'
    // initial state.
    CambiarTipoDuracion();
    // This handler writes hay_entrenamiento into the race in memory on every toggle, also when
    // code changes the box. Code that sets the box must therefore read the stored value
    // beforehand, as CargarPrueba does.
    connect(ChkEntreno, &QCheckBox::toggled, this, [this](bool marcado) {
        Prueba().hay_entrenamiento = marcado;
        for (QWidget *w : std::initializer_list<QWidget *>{EPreQualifyLaps, ChkPrequalifyConsecutives, ESeriesPremanga,
                                                           EPilotosSeriePremanga, EDuracionPremangasH, EDuracionPremangasM,
                                                           EDuracionPremangasS})
            w->setEnabled(marcado);
    });
    // Both boxes may be off but not both on, which is why they are check boxes that clear each
    // other. Clearing the other one raises its handler with false, which does nothing, so the two
    // handlers do not chase each other.
    connect(ChkMangaReordenaUltima, &QCheckBox::toggled, this, [this](bool marcado) {
        if (marcado)
            ChkMangaReordenaAleatoria->setChecked(false);
    });
    connect(ChkMangaReordenaAleatoria, &QCheckBox::toggled, this, [this](bool marcado) {
        if (marcado)
            ChkMangaReordenaUltima->setChecked(false);
    });
    // Code 0 goes with the second scheme and code 4 with the first. CargarPrueba applies the same
    // pair of codes, so the two places must change together.
    connect(rgFormatoMangas1, &QRadioButton::toggled, this, [this](bool segundo) {
        ENumQ->setVisible(segundo);
        SeleccionarPorCodigo(CBOrdenSalidaMangas, segundo ? 0 : 4);
    });
    connect(CBTipoClasificacionSeriesMangas, &QComboBox::currentIndexChanged, this, &TFrmPrueba::CambiarTipoClasificacionSeries);
    connect(CBTipoClasificacionSeriesFinales, &QComboBox::currentIndexChanged, this, &TFrmPrueba::CambiarTipoClasificacionSeries);
    connect(ChkTripleA, &QCheckBox::toggled, this, &TFrmPrueba::CambiarTipoClasificacionSeries);
    // The activated signal comes from a choice by the user, not from setCurrentIndex, so filling
    // the box stores nothing; the Cargando test guards the loading as well.
    connect(CBClase, &QComboBox::activated, this, [this] {
        if (Cargando)
            return;
        const int clase = timing::Clases.ClaseLeida(CBClase, Prueba().clase_id);
        // Picking the class the race already has ends here, without a write.
        if (clase == Prueba().clase_id)
            return;
        Prueba().clase_id = clase;
        // The class is stored on its own at once; the other settings wait for Grabar.
        Prueba().GrabarClase();
    });
    for (QLineEdit *e : {ETiempoLanzadaMangas, ENumQ})
        e->installEventFilter(this);
}

// ---------------------------------------------------------------------------------------------------------------
// Format-dependent controls

void TFrmPrueba::MostrarEtiquetasSemifinales()
{
    // Both the enabled state and the wording of Label18 follow the format held by the race, not
    // the one showing in CBFormatoCarrera. Label18 counts the pilots of the final in format 2 and
    // gives the minimum for a final in the others.
    const bool semifinales = Prueba().formato_carrera == 2;
    for (QWidget *w : std::initializer_list<QWidget *>{Label27, Label28, EPromocionaFinal, EClasificadosAFinal})
        w->setEnabled(semifinales);
    Label18->setText(semifinales ? Translate("Número de pilotos en la Final ..................")
                                 : Translate("Mínimo pilotos en finales ......................"));
}

// Works from the race's stored format, so that must be up to date before the call. It can also
// change data: unticking ChkEntreno runs the handler that clears hay_entrenamiento.
void TFrmPrueba::MostrarControlesFormato()
{
    const int formato = Prueba().formato_carrera;
    // These three start out enabled for every format, because an earlier call for another format
    // may have disabled them; the branches below then take away what does not apply.
    EMinimoPilotosFinal->setEnabled(true);
    Label18->setEnabled(true);
    ChkEntreno->setEnabled(true);
    if (EsFormatoQ(formato)) {
        // Format 4 has no practice. The untick also disables the pre-qualifying edits through the
        // toggled handler.
        if (formato == 4)
            ChkEntreno->setChecked(false);
        for (QWidget *w : std::initializer_list<QWidget *>{ChkTripleA, ENumQ, lblDesempateTripleA, rgFormatoMangas,
                                                           rgTripleADesempateMejor, rgTripleADesempateTodos})
            w->setVisible(true);
        for (QWidget *w : std::initializer_list<QWidget *>{rgTripleADesempateMejor, rgTripleADesempateTodos, ESeriesFinal,
                                                           EPuntuanSeriesFinal, ChkMangaReordenaUltima, ChkMangaReordenaAleatoria})
            w->setEnabled(true);
        // The loop above has just shown ENumQ with the rest; the number of rounds can be typed in
        // the second scheme alone, so it is hidden again for the first.
        ENumQ->setVisible(rgFormatoMangas1->isChecked());
        return;
    }
    // From here on the format is not a Q one: the reorder boxes are disabled, and the triple A and
    // scheme controls are hidden.
    ChkMangaReordenaUltima->setEnabled(false);
    ChkMangaReordenaAleatoria->setEnabled(false);
    for (QWidget *w : std::initializer_list<QWidget *>{ChkTripleA, rgFormatoMangas, lblDesempateTripleA, rgTripleADesempateMejor,
                                                       rgTripleADesempateTodos, ENumQ})
        w->setVisible(false);
    rgTripleADesempateMejor->setEnabled(false);
    rgTripleADesempateTodos->setEnabled(false);
    ChkReagruparFinales->setEnabled(true);
    ChkClasificarPorResultado->setEnabled(true);
    // This has to come after the lines that enable the same controls, since the last call decides:
    // for format 2 the minimum of pilots, the finals' series and both finals check boxes end up
    // disabled.
    if (formato == 2) {
        for (QWidget *w : std::initializer_list<QWidget *>{EMinimoPilotosFinal, Label18, ESeriesFinal, EPuntuanSeriesFinal,
                                                           ChkReagruparFinales, ChkClasificarPorResultado})
            w->setEnabled(false);
    } else if (formato == 0) {
        // Enables again the two edits that format 2 disables, for when the window goes from one to
        // the other.
        ESeriesFinal->setEnabled(true);
        EPuntuanSeriesFinal->setEnabled(true);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Loading

void TFrmPrueba::ActualizarTitulo()
{
    const TPrueba &p = Prueba();
    // A race in a championship is titled "championship - race"; one without shows its name alone.
    setWindowTitle(p.campeonato_id > 0 ? p.TituloCampeonato + QStringLiteral(" - ") + p.nombre : p.nombre);
}

void TFrmPrueba::CargarPrueba()
{
    // While this is true the class handler stores nothing and PageControl1Change just records the
    // page, so filling the controls does not trigger a save of half-loaded settings.
    Cargando = true;
    // A guard object whose destructor clears the flag on every way out, an exception included. It
    // lives until the end of the function, so Cargando still holds during the final
    // ActualizarEstadoComandos.
    struct AlSalir {
        bool &c;
        ~AlSalir() { c = false; }
    } alSalir{Cargando};
    TDatos &datos = resultados_->Datos();
    TPrueba &p = Prueba();
    try {
        // The header in the championship's colour.
        QPalette paleta = GroupBox5->palette();
        // The plain button colour counts as "no colour chosen": the header then takes the window's
        // palette with black text. With any other colour the text colour is worked out from the
        // background to stay readable.
        if (p.ColorCampeonato == platform::clBtnFace) {
            paleta = palette();
            paleta.setColor(QPalette::WindowText, Qt::black);
        } else {
            paleta.setColor(QPalette::Window, platform::ToQColor(p.ColorCampeonato));
            paleta.setColor(QPalette::WindowText, platform::ToQColor(ColorContraste(p.ColorCampeonato)));
        }
        GroupBox5->setPalette(paleta);
        EEvento->setText(p.NombreEvento());
        ECampeonato->setText(p.TituloCampeonato);
        CBClase->setEnabled(p.campeonato_id <= 0);
        // The scoring boxes are refilled before their codes are selected further down, because
        // SeleccionarPorCodigo searches the item data added here. Clearing first avoids duplicate
        // entries on a second load.
        const TListaCodigos puntuaciones = datos.ListaPuntuaciones();
        for (QComboBox *c : {CBPuntuacionMangas, CBPuntuacionFinales}) {
            c->clear();
            for (const TItemCodigo &i : puntuaciones)
                c->addItem(i.texto, i.codigo);
        }
        timing::Clases.SeleccionarClaseGuardada(CBClase, p.clase_id);
        PageControl2->setCurrentIndex(0);

        if (p.campeonato_id > 0)
            p.CargarPuntosCampeonato();
        ActualizarTitulo();
        // True when the race belongs to a championship and is the single one counted there;
        // without a championship the count is not asked for.
        UnicaPruebaDelCampeonato = p.campeonato_id > 0 && datos.NumPruebasCampeonato(p.campeonato_id) == 1;
        lblCampeonatoId->setText(QString::number(p.prueba_id));
        platform::MostrarTextoLimitado(ENombre, p.nombre);
        platform::MostrarTextoLimitado(ECircuito, p.circuito);
        // A race without a valid date leaves the date edit as it stands.
        if (p.fecha.isValid())
            DTFecha->setDate(p.fecha.date());
        ChkEntreno->setEnabled(true);

        SeleccionarPorCodigo(CBFormatoCarrera, p.formato_carrera);
        for (const CampoEntero &c : kEnteros)
            Mostrar(this->*c.control, p.*c.campo);
        Mostrar(ESeriesFinal, p.series_final);
        Mostrar(EPuntuanSeriesFinal, p.series_final_puntuan);
        Mostrar(EPuntuanSeriesMangas, p.series_mangas_puntuan);
        Mostrar(EPreQualifyLaps, p.vueltas_clasificacion_entreno);
        for (const CampoCodigo &c : kCodigos)
            SeleccionarPorCodigo(this->*c.control, p.*c.campo);
        EMinimoVuelta->setText(QString::number(p.tiempo_minimo_vuelta));
        ChkInicioAutomaticoMangas->setChecked(p.inicio_automatico_mangas != 0);
        ChkInicioAutomaticoFinales->setChecked(p.inicio_automatico_finales != 0);
        ChkClasificarPorResultado->setChecked(p.clasificar_por_resultado);
        ChkReagruparFinales->setChecked(p.finales_reagrupadas);
        (p.desempate_resultados_tripleA ? rgTripleADesempateTodos : rgTripleADesempateMejor)->setChecked(true);
        // These two are stored as positions in the list, not as codes. A stored value out of range
        // is pulled to the nearest entry: 5 shows entry 2 and -1 shows entry 0.
        CBTipoClasificacionSeriesMangas->setCurrentIndex(std::clamp(p.tipo_clasificacion_series_mangas, 0, 2));
        CBTipoClasificacionSeriesFinales->setCurrentIndex(std::clamp(p.tipo_clasificacion_series_finales, 0, 2));
        SeleccionarPorCodigo(CBPuntuacionMangas, p.puntuacion_series_mangas);
        SeleccionarPorCodigo(CBPuntuacionFinales, p.puntuacion_series_finales);
        // Copied before the box is touched, because its handler overwrites hay_entrenamiento.
        // Setting the opposite value first forces a change, so the handler runs and the
        // pre-qualifying edits are enabled or disabled even when the box already had the right
        // state. With true stored, the field goes to false and back to true.
        const bool entreno = p.hay_entrenamiento;
        ChkEntreno->setChecked(!entreno);
        ChkEntreno->setChecked(entreno);
        ChkPrequalifyConsecutives->setChecked(p.vueltas_clasificacion_entreno_consecutivas != 0);
        (p.tipo_duracion_mangas == 1 ? rbDuracionVueltasMangas : rbDuracionTiempoMangas)->setChecked(true);
        (p.tipo_duracion_finales == 1 ? rbDuracionVueltasFinales : rbDuracionTiempoFinales)->setChecked(true);
        // The heats and finals durations come after their radio buttons, since
        // MostrarDuracionMangas and MostrarDuracionFinales choose between time and laps by them.
        MostrarDuracionMangas(p.duracion_mangas);
        MostrarDuracionFinales(p.duracion_finales);
        MostrarDuracionEntreno(p.duracion_entreno);
        MostrarDuracionPremangas(p.duracion_premangas);
        // Placed after ChkEntreno is set, so that the untick for format 4 is the one that remains.
        MostrarControlesFormato();

        const bool q = EsFormatoQ(p.formato_carrera);
        ChkTripleA->setVisible(q);
        // Outside the Q formats the hidden box is always cleared; left checked, it would still
        // make CambiarTipoClasificacionSeries show the finals' points table.
        ChkTripleA->setChecked(q && p.Formato_final);
        CBOrdenSalidaMangas->setEnabled(!q);
        if (q) {
            ChkMangaReordenaUltima->setEnabled(true);
            ChkMangaReordenaAleatoria->setEnabled(true);
            // The field holds 1 for the first box, 2 for the second and anything else for neither,
            // matching what LeerConfiguracion writes. Setting both boxes each time removes the
            // state of a race loaded before.
            ChkMangaReordenaUltima->setChecked(p.manga_reordena_ultima == 1);
            ChkMangaReordenaAleatoria->setChecked(p.manga_reordena_ultima == 2);
            rgFormatoMangas->setVisible(true);
            // The scheme sets the order: two inverted legs in Q1, or the rounds reordered by result. The runs and
            // sheets use the race's order, so it is the one shown, whatever an older save stored.
            (p.formato_mangas == 2 ? rgFormatoMangas1 : rgFormatoMangas0)->setChecked(true);
            // Selected here as well as in the button's handler, because no signal comes when the
            // button was already checked, and the table of codes above has just put the stored
            // order in the box.
            SeleccionarPorCodigo(CBOrdenSalidaMangas, p.formato_mangas == 2 ? 0 : 4);
            if (const int orden = CodigoSeleccionado(CBOrdenSalidaMangas); orden >= 0)
                p.orden_salida_mangas = orden;
            ENumQ->setVisible(rgFormatoMangas1->isChecked());
        } else {
            ChkMangaReordenaUltima->setChecked(false);
            ChkMangaReordenaAleatoria->setChecked(false);
            ChkMangaReordenaUltima->setEnabled(false);
            ChkMangaReordenaAleatoria->setEnabled(false);
            rgFormatoMangas->setVisible(false);
            ENumQ->setVisible(false);
        }
        CambiarTipoClasificacionSeries();
        // The number of rounds comes from the results object, and the stages are adjusted to it
        // before the registrations and the classifications are loaded.
        Mostrar(ENumQ, resultados_->NumRondasQ());
        resultados_->AjustarEtapas(resultados_->NumRondasQ());
        MostrarEtiquetasSemifinales();
        // Runs after the format has enabled its controls, so that a closed race has the last word.
        // It also decides the class box again, now with the closed state taken into account.
        MostrarEstadoCerrada(p.cerrada);

        CargarInscripciones();
        // Each classification is worked out (its positions stored, its page written); the last one is shown.
        std::vector<NodoCarrera *> listas;
        // With no stage list yet a null list is passed, and nodes without an item in the tree are
        // left out of the work below.
        for (NodoCarrera *n : {resultados_->NodoDeLista(resultados_->ListasEtapa.empty() ? nullptr : resultados_->ListasEtapa[0].get()),
                               resultados_->NodoDeLista(&resultados_->ClasificacionMangas),
                               resultados_->NodoDeLista(&resultados_->ClasificacionFinales)})
            if (ItemDeNodo(n))
                listas.push_back(n);
        // Goes through all but the last. Writing the limit as i + 1 < size matters: size() - 1 on
        // an empty vector would wrap round to a huge unsigned number.
        for (size_t i = 0; i + 1 < listas.size(); ++i)
            try {
                // Each list has its own try, so an error in one is shown and the next is still
                // worked out.
                resultados_->Seleccionar(listas[i]);
            } catch (const std::exception &e) {
                MostrarError(e);
            }
        if (!listas.empty())
            SeleccionarNodo(listas.back());
        // Opens on the runs when the race has finals and on the registrations otherwise.
        PageControl1->setCurrentIndex(datos.HayFinales(p.prueba_id) ? 2 : 1);
        // Set by hand because the tab widget sends no signal when the page was already the current
        // one.
        paginaActual_ = PageControl1->currentIndex();
    } catch (const std::exception &e) {
        MostrarError(e);
    }
    ActualizarEstadoComandos();
}

// ---------------------------------------------------------------------------------------------------------------
// Saving

bool TFrmPrueba::ValidarConfiguracion()
{
    // Each refusal brings the settings page to the front before setting the focus, since the edit
    // may be on a page that is not showing.
    if (ENombre->text().trimmed().isEmpty()) {
        platform::ShowError(Translate("Debe dar un nombre a la prueba"));
        PageControl1->setCurrentIndex(0);
        ENombre->setFocus();
        return false;
    }
    // An unreadable text counts as 0 here, so it raises the same question as a typed 0. The
    // question is asked only for that value; any other number passes straight on.
    if (MinimoVuelta(EMinimoVuelta->text()).value_or(0) == 0 &&
        platform::Prompt(platform::PromptKind::Question, Translate("El tiempo mínimo de la vuelta es 0 ¿Desea continuar?"),
                         {platform::Button::Yes, platform::Button::No}) == platform::Button::No) {
        PageControl1->setCurrentIndex(0);
        EMinimoVuelta->setFocus();
        return false;
    }
    return true;
}

void TFrmPrueba::LeerConfiguracion()
{
    TPrueba &p = Prueba();
    // Refused values first, so that nothing is half copied.
    const int seriesFinal = Entero(ESeriesFinal, 1);
    // An empty edit has already become 1 and passes; a typed 0 or 11 is refused. The page and the
    // edit are brought forward before the throw, so the caller has just the message to show.
    if (seriesFinal < 1 || seriesFinal > 10) {
        PageControl1->setCurrentIndex(0);
        PageControl2->setCurrentWidget(TabFinales);
        ESeriesFinal->setFocus();
        throw platform::Exception(Translate("Series finales deben ser entre 1 y 10"));
    }
    p.nombre = ENombre->text().trimmed();
    p.circuito = ECircuito->text().trimmed();
    p.fecha = QDateTime(DTFecha->date(), QTime(0, 0));
    // No class, stored as 0 or -1, stays as stored unless a class is chosen.
    if (p.campeonato_id <= 0)
        p.clase_id = timing::Clases.ClaseLeida(CBClase, p.clase_id);
    // The format is taken before anything that depends on it: q, and through it the triple A flag,
    // the scheme and the number of rounds.
    const int formato = CodigoSeleccionado(CBFormatoCarrera);
    if (formato >= 0)
        p.formato_carrera = formato;
    const bool q = EsFormatoQ(p.formato_carrera);
    for (const CampoEntero &c : kEnteros)
        p.*c.campo = Entero(this->*c.control);
    for (const CampoCodigo &c : kCodigos)
        if (const int codigo = CodigoSeleccionado(this->*c.control); codigo >= 0)
            p.*c.campo = codigo;
    p.tiempo_minimo_vuelta = MinimoVuelta(EMinimoVuelta->text()).value_or(10.0);
    p.inicio_automatico_mangas = ChkInicioAutomaticoMangas->isChecked() ? 1 : 0;
    p.inicio_automatico_finales = ChkInicioAutomaticoFinales->isChecked() ? 1 : 0;
    p.clasificar_por_resultado = ChkClasificarPorResultado->isChecked();
    p.finales_reagrupadas = ChkReagruparFinales->isChecked();
    p.Formato_final = q && ChkTripleA->isChecked();
    p.desempate_resultados_tripleA = rgTripleADesempateTodos->isChecked();
    p.series_final = seriesFinal;
    p.series_final_puntuan = Entero(EPuntuanSeriesFinal, 1);
    p.series_mangas_puntuan = Entero(EPuntuanSeriesMangas, 1);
    // At least one heat must count: a typed 0 or -3 is stored as 1, as is a text that is no
    // number.
    if (p.series_mangas_puntuan <= 0)
        p.series_mangas_puntuan = 1;
    p.tipo_clasificacion_series_mangas = std::max(CBTipoClasificacionSeriesMangas->currentIndex(), 0);
    p.tipo_clasificacion_series_finales = std::max(CBTipoClasificacionSeriesFinales->currentIndex(), 0);
    if (CBPuntuacionMangas->currentIndex() >= 0)
        p.puntuacion_series_mangas = CodigoSeleccionado(CBPuntuacionMangas);
    if (CBPuntuacionFinales->currentIndex() >= 0)
        p.puntuacion_series_finales = CodigoSeleccionado(CBPuntuacionFinales);
    p.hay_entrenamiento = ChkEntreno->isChecked();
    p.vueltas_clasificacion_entreno = Entero(EPreQualifyLaps, 1);
    p.vueltas_clasificacion_entreno_consecutivas = ChkPrequalifyConsecutives->isChecked() ? 1 : 0;
    // The same 0, 1 and 2 that CargarPrueba reads. The boxes exclude each other, so the order of
    // the tests does not matter in practice.
    p.manga_reordena_ultima = ChkMangaReordenaUltima->isChecked() ? 1 : ChkMangaReordenaAleatoria->isChecked() ? 2 : 0;
    // 0 means no scheme, for a format that is not Q; 1 and 2 are the first and second buttons.
    p.formato_mangas = q ? (rgFormatoMangas1->isChecked() ? 2 : 1) : 0;
    p.tipo_duracion_mangas = rbDuracionVueltasMangas->isChecked() ? 1 : 0;
    p.tipo_duracion_finales = rbDuracionVueltasFinales->isChecked() ? 1 : 0;
    p.duracion_mangas = DuracionMangas();
    p.duracion_finales = DuracionFinales();
    p.duracion_entreno = DuracionEntreno();
    p.duracion_premangas = DuracionPremangas();

    // The first scheme has a fixed 2 rounds, the second takes the number typed, or 5 when the text
    // is no number, and a format that is not Q has 1.
    const int rondas = q ? (rgFormatoMangas0->isChecked() ? 2 : Entero(ENumQ, 5)) : 1;
    resultados_->AjustarEtapas(rondas);
    // Compared with the stored number before it is replaced: the registrations are loaded again
    // only when the number of rounds really changes, and after the stages have been adjusted.
    if (rondas != p.num_qualifies) {
        p.num_qualifies = rondas;
        CargarInscripciones();
    }
    ActualizarTitulo();
    Servicios().AgregarReciente(p);
}

// An empty path is returned as it is and nothing is created for it. The result of mkpath is not
// passed on, so a returned path is no proof that the folder exists.
QString TFrmPrueba::RutaCarpetaPrueba(bool crear) const
{
    const QString carpeta = Prueba().Carpeta();
    if (crear && !carpeta.isEmpty())
        QDir().mkpath(carpeta);
    return carpeta;
}

// The order keeps the name, the folder and the stored race together: first everything that can be
// refused, then the move of the folder, then LeerConfiguracion, and the write last. Failures leave
// as exceptions, which the callers show.
void TFrmPrueba::Grabar()
{
    TPrueba &p = Prueba();
    const QString nombre = ENombre->text().trimmed();
    if (nombre.isEmpty())
        throw platform::Exception(Translate("Debe asignar un nombre a la carrera"));
    const int seriesFinal = Entero(ESeriesFinal, 1);
    if (seriesFinal < 1 || seriesFinal > 10)
        LeerConfiguracion();  // refuses with its message before any folder moves
    // The old name must be kept now, because LeerConfiguracion replaces p.nombre; the folder's old
    // path is built from it.
    const QString anterior = p.nombre;
    const int otra = resultados_->Datos().BuscarPruebaPorNombre(p.campeonato_id, p.Evento->evento_id, nombre);
    // Finding the race's own number is no duplicate: it happens on every save that keeps the name.
    if (otra > 0 && otra != p.prueba_id) {
        ENombre->setText(anterior);
        PageControl1->setCurrentIndex(0);
        ENombre->setFocus();
        throw platform::Exception(FormatW(Translate("Ya existe una prueba \"%s\", no se puede duplicar."), {nombre}));
    }
    // Folders tell names apart by case here: a change of case moves the folder too.
    if (!anterior.isEmpty() && anterior != nombre) {
        const QString viejo = p.Carpeta(anterior);
        const QString nuevo = p.Carpeta(nombre);
        // When the old name has no folder there is nothing to move, and the new name is simply
        // stored.
        if (!viejo.isEmpty() && QFileInfo(viejo).isDir() && !nuevo.isEmpty()) {
            if (QFileInfo::exists(nuevo))
                throw platform::Exception(Translate("No puede utilizar ese nombre para la carrera porque ya existe una carpeta con él"));
            // The tests run from left to right, so the rename is tried only when both paths lie
            // under the data folder. A name that leads outside it ends in the same refusal as a
            // rename that fails, with the old name put back in the edit.
            if (!RutaBajoCarpeta(viejo, resultados_->Datos().Carpeta()) || !RutaBajoCarpeta(nuevo, resultados_->Datos().Carpeta()) ||
                !QDir().rename(viejo, nuevo)) {
                ENombre->setText(anterior);
                throw platform::Exception(FormatW(Translate("No se puede actualizar la información de la carrera. No puede "
                                                            "moverse la información de %s a %s"),
                                                  {viejo, nuevo}));
            }
        }
    }
    // The race takes its new name only once the folder has moved; a refused move leaves it with
    // the old name, which still matches its folder.
    LeerConfiguracion();
    p.Grabar();
    // A text that was no number was stored as its default: show what the race now holds.
    EMinimoVuelta->setText(QString::number(p.tiempo_minimo_vuelta));
}

// Returns true once the race itself is stored. A failure in the championship or event update that
// follows is shown but does not change the result.
bool TFrmPrueba::BtnGrabarClick()
{
    if (!ValidarConfiguracion())
        return false;
    try {
        // The wait cursor object belongs to the try block, so it is destroyed before an error
        // message opens.
        CursorEspera espera;
        Grabar();
    } catch (const std::exception &e) {
        MostrarError(e);
        return false;
    }
    OcultarPaginas(false);
    try {
        Servicios().ActualizarCampeonato(Prueba());
        // A null identifier means the race belongs to no event, and then there is none to update.
        if (!GuidNulo(Prueba().Evento->evento_id))
            Servicios().ActualizarEvento(Prueba());
    } catch (const std::exception &e) {
        MostrarError(e);
    }
    ActualizarEstadoComandos();
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Closed state

void TFrmPrueba::MostrarEstadoCerrada(bool cerrada)
{
    // Called on loading and after closing or reopening, so every control is set in both
    // directions. Disabling a group or a tab also disables the controls inside it.
    LabelCierre->setVisible(cerrada);
    // The button says what it does now: it reopens a closed meeting.
    platform::Traducible(BtnFinPrueba, cerrada ? "Reabrir" : "Cerrar");
    platform::AyudaTraducible(BtnFinPrueba, cerrada ? "Reabrir la prueba" : "Finalizar la prueba");
    // The header's name, date, circuit and class are the closed meeting's too: they print on its sheets and name
    // its folder, so they wait for a reopening like the rest.
    for (QWidget *w : std::initializer_list<QWidget *>{GroupBox6, TabClasificacion, TabFinales, BtnGrabar, ENombre, DTFecha, ECircuito})
        w->setEnabled(!cerrada);
    // Apart from the loop because reopening is not enough here: the class of a race in a
    // championship stays locked.
    CBClase->setEnabled(!cerrada && Prueba().campeonato_id <= 0);
    for (QAction *a : {BtnImportar, BtnInscribir, BtnSesionInscripciones, BtnPropiedades, BtnBorrar, BtnDistribuir,
                       BtnValidarMangas, BtnValidarFinal, BtnReasignaFreqManga, BtnReasignarFreqFinal, BtnDorsales,
                       BtnRankingAleatorio, BtnRankingPiloto, BtnRankingUltimaCarrera, BtnRankingCampeonato, BtnRankingMedia,
                       BtnRankingInverso, BtnRankingBorrar})
        a->setEnabled(!cerrada);
    ActualizarEstadoComandos();
}

void TFrmPrueba::BtnFinPruebaClick()
{
    TPrueba &p = Prueba();
    const QString pregunta =
        p.cerrada ? Translate("Reabriendo la prueba se permitirá la modificación de resultados, clasificaciones y se podrán "
                              "reiniciar carreras. ¿Desea continuar?")
                  : Translate("Finalizando la prueba se actualizarán las clasificaciones y no se permitirá reiniciar ninguna "
                              "carrera. ¿Desea continuar?");
    if (platform::Prompt(platform::PromptKind::Question, pregunta, {platform::Button::Yes, platform::Button::No}) ==
        platform::Button::No)
        return;
    try {
        // The closing steps come before the flag changes, while the race still counts as open. If
        // one of them throws, the flag keeps its value and MostrarEstadoCerrada below shows the
        // race as still open. Reopening skips them all.
        if (!p.cerrada) {
            // A closed race writes no pages: each one is written now from what the race holds (a correction since
            // the last look at a classification changed more than the page in front).
            resultados_->EscribirPaginas();
            SeleccionarNodo(resultados_->NodoDeLista(&resultados_->ClasificacionFinales));
            resultados_->GenerarJsonPrueba();
            Servicios().ActualizarCampeonato(p);
            p.BorrarMangasVacias();
        }
        p.cerrada = !p.cerrada;
        p.Grabar();
    } catch (const std::exception &e) {
        MostrarError(e);
    }
    MostrarEstadoCerrada(p.cerrada);
    // Writing the race's file read the classifications again, and the closed state changes what they show and
    // which runs count as done.
    resultados_->RecalcularMarcas();
    BtnActualizarVistaCarreraClick();
    RefrescarItems();
}

// ---------------------------------------------------------------------------------------------------------------
// Pages

bool TFrmPrueba::PageControl1Changing(int)
{
    // A closed meeting stores nothing from its settings page: leaving it is no save.
    if (paginaActual_ != 0 || Prueba().cerrada)
        return true;
    // A refused validation is the one case that keeps the user on the page. An error while saving
    // is shown, and the change of page goes on.
    if (!ValidarConfiguracion())
        return false;
    try {
        CursorEspera espera;
        Grabar();
    } catch (const std::exception &e) {
        MostrarError(e);
    }
    return true;
}

void TFrmPrueba::PageControl1Change(int pagina)
{
    // Changes made while loading, or by the return to page 0 below, are just recorded; without
    // this they would start a save or a recalculation.
    if (Cargando || cambiandoPagina_) {
        paginaActual_ = pagina;
        return;
    }
    // The tab has already changed when this runs, so a refusal is carried out by going back. The
    // flag keeps that second change from being treated as one made by the user.
    if (paginaActual_ == 0 && pagina != 0 && !PageControl1Changing(pagina)) {
        cambiandoPagina_ = true;
        PageControl1->setCurrentIndex(0);
        cambiandoPagina_ = false;
        return;
    }
    // Recorded before the page's own work, so an error there does not leave the window believing
    // it is still on the page before.
    paginaActual_ = pagina;
    try {
        if (pagina == 1) {
            ActualizarListaInscripciones();
            LVInscripcion->setFocus();
        } else if (pagina == 2) {
            // The selection is remembered because the loop selects each classification in turn to
            // have it worked out again. Afterwards the earlier node is restored, or the selection
            // is cleared when there was none.
            NodoCarrera *actual = NodoSeleccionado();
            for (NodoCarrera *n : {resultados_->NodoDeLista(resultados_->ListasEtapa.empty() ? nullptr : resultados_->ListasEtapa[0].get()),
                                   resultados_->NodoDeLista(&resultados_->ClasificacionMangas),
                                   resultados_->NodoDeLista(&resultados_->ClasificacionFinales)})
                if (n)
                    resultados_->Seleccionar(n);
            if (actual)
                SeleccionarNodo(actual);
            else
                resultados_->Seleccionar(nullptr);
            RefrescarItems();
            MostrarDetalle();
        }
    } catch (const std::exception &e) {
        MostrarError(e);
    }
    ActualizarEstadoComandos();
}

}  // namespace manager

// The race settings page's format rules: the defaults a race format writes into the page, the Triple-A final, the
// regrouped finals and the boxes that exclude them.

#include "uFrmPrueba.h"

#include "ResultadosPrueba.h"

#include "ManagerGlobal.h"
#include "Prompt.h"
#include "Translate.h"
#include "uDatos.h"
#include "uPrueba.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>

namespace manager {

using platform::Translate;

namespace {

// Asked both for a new race format and for switching regrouped finals. Each caller puts its own
// control back when the answer isn't Yes.
bool ConfirmarCambioFormato()
{
    return platform::Prompt(platform::PromptKind::Warning,
                            Translate("Va a cambiar el formato de carrera. Si lo hace pueden perderse los datos de carreras ya "
                                      "disputadas ¿continuar?"),
                            {platform::Button::Yes, platform::Button::No}) == platform::Button::Yes;
}

}  // namespace

void TFrmPrueba::ConectarFormato()
{
    // activated is emitted for a choice made by the user and not for a change made by code, so
    // putting the old format back after a refusal doesn't ask again.
    connect(CBFormatoCarrera, &QComboBox::activated, this, [this] { CBFormatoCarreraChange(); });
    // toggled, in contrast, also fires when code changes a box. That is why the three box handlers
    // below test Cargando.
    connect(ChkTripleA, &QCheckBox::toggled, this, &TFrmPrueba::ChkTripleAClick);
    connect(ChkReagruparFinales, &QCheckBox::toggled, this, &TFrmPrueba::ChkReagruparFinalesClick);
    connect(ChkClasificarPorResultado, &QCheckBox::toggled, this, &TFrmPrueba::ChkClasificarPorResultadoClick);
    connect(BtnOptTipoClasificacionMangas, &QPushButton::clicked, this, [this] { OpcionesVueltaRapida(false); });
    connect(BtnOptTipoClasificacionFinales, &QPushButton::clicked, this, [this] { OpcionesVueltaRapida(true); });
    connect(BtnVerPuntosMangas, &QPushButton::clicked, this, [this] { VerPuntuaciones(false); });
    connect(BtnVerPuntosFinales, &QPushButton::clicked, this, [this] { VerPuntuaciones(true); });
    for (QComboBox *c : {CBClasificaMangas, CBClasificaFinales})
        connect(c, &QComboBox::currentIndexChanged, this, &TFrmPrueba::ActualizarBotonesOpciones);
    ActualizarBotonesOpciones();
}

// The quick-lap options apply to classification code 1, separately for heats and finals. The
// finals points button also goes off while Triple-A is checked, in agreement with ChkTripleAClick.
void TFrmPrueba::ActualizarBotonesOpciones()
{
    const bool opciones = Servicios().Disponible(TServicioPrueba::OpcionesVueltaRapida);
    BtnOptTipoClasificacionMangas->setEnabled(opciones && CodigoSeleccionado(CBClasificaMangas) == 1);
    BtnOptTipoClasificacionFinales->setEnabled(opciones && CodigoSeleccionado(CBClasificaFinales) == 1);
    const bool puntos = Servicios().Disponible(TServicioPrueba::Puntuaciones);
    BtnVerPuntosMangas->setEnabled(puntos);
    BtnVerPuntosFinales->setEnabled(puntos && !ChkTripleA->isChecked());
}

void TFrmPrueba::OpcionesVueltaRapida(bool finales)
{
    TPrueba &p = Prueba();
    int &vueltas = finales ? p.Vueltas_rapidas_clasificacion_final : p.Vueltas_rapidas_clasificacion_manga;
    int &metodo = finales ? p.Vueltas_rapidas_metodo_final : p.Vueltas_rapidas_metodo_manga;
    int &consecutivas = finales ? p.Vueltas_rapidas_consecutivas_final : p.Vueltas_rapidas_consecutivas_manga;
    // The dialog edits copies, so cancelling it leaves the race's three values untouched. Accepted
    // values go into the race object in memory; nothing is saved here.
    int v = vueltas, m = metodo, c = consecutivas;
    if (!Servicios().OpcionesVueltaRapida(v, m, c))
        return;
    vueltas = v;
    metodo = m;
    consecutivas = c;
}

void TFrmPrueba::VerPuntuaciones(bool finales)
{
    QComboBox *etapa = finales ? CBPuntuacionFinales : CBPuntuacionMangas;
    const int elegida = Servicios().VerPuntuaciones(CodigoSeleccionado(etapa));
    // The tables may have been created or deleted there: both lists again, each keeping its table.
    const TListaCodigos puntuaciones = resultados_->Datos().ListaPuntuaciones();
    for (QComboBox *c : {CBPuntuacionMangas, CBPuntuacionFinales}) {
        // The table in use is noted before the list is emptied, and the blocker keeps the
        // temporary lack of a selection from reaching connected slots. If the window was opened
        // from the finals and returned 4, the finals list moves to 4 and the heats list returns to
        // its earlier table.
        const int antes = CodigoSeleccionado(c);
        QSignalBlocker bloqueo(c);
        c->clear();
        for (const TItemCodigo &i : puntuaciones)
            c->addItem(i.texto, i.codigo);
        SeleccionarPorCodigo(c, c == etapa && elegida > 0 ? elegida : antes);
    }
}

void TFrmPrueba::CBFormatoCarreraChange()
{
    const int codigo = CodigoSeleccionado(CBFormatoCarrera);
    if (codigo < 0)
        return;
    // Choosing the current format again asks nothing but still writes its defaults over the page.
    // Refusing a new one puts the stored format back in the list.
    if (codigo != Prueba().formato_carrera && !ConfirmarCambioFormato()) {
        SeleccionarPorCodigo(CBFormatoCarrera, Prueba().formato_carrera);
        return;
    }
    ValoresPorDefectoFormato(codigo);
}

// Stores the format in the race, fills the page with its defaults and ends in AplicarFormato,
// which reads the page back into the configuration. A default therefore takes effect by being
// written into its control first.
void TFrmPrueba::ValoresPorDefectoFormato(int formato)
{
    Prueba().formato_carrera = formato;
    MostrarControlesFormato();
    // Off for every format to begin with; the branch for formats outside the Q family turns it on
    // again, so in Q formats the starting order stays at the value set here.
    CBOrdenSalidaMangas->setEnabled(false);
    // Settings common to both families. Starting order is the one that differs: code 4 for Q
    // formats and 0 for the others.
    auto comunes = [this](int ordenSalida) {
        SeleccionarPorCodigo(CBOrdenSalidaMangas, ordenSalida);
        SeleccionarPorCodigo(CBClasificaMangas, 0);
        SeleccionarPorCodigo(CBClasificaFinales, 0);
        SeleccionarPorCodigo(CBSalidaManga, 0);
        SeleccionarPorCodigo(CBSalidaFinal, 1);
        SeleccionarPorCodigo(CBSalidaEntreno, 1);
        rbDuracionTiempoMangas->setChecked(true);
    };
    if (EsFormatoQ(formato)) {
        ESeriesManga->setText(QStringLiteral("2"));
        comunes(4);
        CBTipoClasificacionSeriesMangas->setCurrentIndex(0);
        CBTipoClasificacionSeriesFinales->setCurrentIndex(0);
        // Checked for the whole Q family and cleared again below for its formats other than 1.
        ChkEntreno->setChecked(true);
        rbDuracionTiempoFinales->setChecked(true);
        if (formato == 1) {
            MostrarDuracionMangas(5);
            MostrarDuracionFinales(8);
        } else {
            MostrarDuracionMangas(3);
            MostrarDuracionFinales(4);
            EPromocionSubFinal->setText(QStringLiteral("3"));
            ChkEntreno->setChecked(false);
        }
        rgFormatoMangas1->setChecked(true);
        ESeriesFinal->setText(QStringLiteral("1"));
        EPuntuanSeriesFinal->setText(QStringLiteral("1"));
        EPreQualifyLaps->setText(QStringLiteral("3"));
        ChkMangaReordenaUltima->setChecked(false);
    } else {
        CBOrdenSalidaMangas->setEnabled(true);
        ESeriesManga->setText(QStringLiteral("3"));
        comunes(0);
        ChkMangaReordenaUltima->setChecked(false);
        rbDuracionTiempoFinales->setChecked(true);
        MostrarDuracionMangas(5);
        // Format 3 gets 15 here; the other formats of this branch get 10.
        MostrarDuracionFinales(formato == 3 ? 15 : 10);
        // If the box was checked, this runs ChkTripleAClick, which enables the final's fields
        // again. It comes before the values of format 2 so that those are the last ones written.
        ChkTripleA->setChecked(false);
        if (formato == 2) {
            ESeriesFinal->setText(QStringLiteral("1"));
            EPuntuanSeriesFinal->setText(QStringLiteral("1"));
            ChkReagruparFinales->setChecked(false);
            ChkClasificarPorResultado->setChecked(false);
        }
    }
    AplicarFormato(false);
}

// The configuration is read from the page before the entries are loaded, so they are shown under
// the new format. A value that can't be read gives an error box and the entries are loaded all the
// same.
void TFrmPrueba::AplicarFormato(bool /*reagrupar*/)
{
    MostrarEtiquetasSemifinales();
    try {
        LeerConfiguracion();
    } catch (const std::exception &e) {
        MostrarError(e);
    }
    CargarInscripciones();
}

void TFrmPrueba::ChkTripleAClick(bool marcado)
{
    // Loading shows the stored values; only the controls' state follows the box.
    if (marcado) {
        if (!Cargando) {
            // Three runs of which two count, with the classification type and points table fixed
            // as well. The fields are then disabled, so these values can't be changed while the
            // box stays checked.
            ESeriesFinal->setText(QStringLiteral("3"));
            EPuntuanSeriesFinal->setText(QStringLiteral("2"));
            CBTipoClasificacionSeriesFinales->setCurrentIndex(2);
            SeleccionarPorCodigo(CBPuntuacionFinales, 2);
        }
        for (QWidget *w : std::initializer_list<QWidget *>{ESeriesFinal, EPuntuanSeriesFinal, CBTipoClasificacionSeriesFinales,
                                                           CBPuntuacionFinales, BtnVerPuntosFinales})
            w->setEnabled(false);
    } else {
        // Unchecking resets the number of runs that count to 1; the number of runs keeps its 3
        // until someone edits it.
        if (!Cargando)
            EPuntuanSeriesFinal->setText(QStringLiteral("1"));
        for (QWidget *w : std::initializer_list<QWidget *>{ESeriesFinal, EPuntuanSeriesFinal, CBTipoClasificacionSeriesFinales,
                                                           CBPuntuacionFinales})
            w->setEnabled(true);
        BtnVerPuntosFinales->setEnabled(Servicios().Disponible(TServicioPrueba::Puntuaciones));
    }
    CambiarTipoClasificacionSeries();
}

void TFrmPrueba::ChkReagruparFinalesClick(bool marcado)
{
    if (Cargando)
        return;
    if (!ConfirmarCambioFormato()) {
        // Without the blocker, undoing the box would emit toggled again and repeat the question.
        // !marcado is the state it had before the click.
        QSignalBlocker bloqueo(ChkReagruparFinales);
        ChkReagruparFinales->setChecked(!marcado);
        return;
    }
    // Regrouped finals exclude Triple-A, classification by result and the promotion field, so all
    // three are disabled while the box is checked and come back when it is cleared.
    ChkTripleA->setEnabled(!marcado);
    ChkClasificarPorResultado->setEnabled(!marcado);
    if (marcado)
        ChkClasificarPorResultado->setChecked(false);
    EPromocionSubFinal->setEnabled(!marcado);
    AplicarFormato(true);
}

// The other half of the exclusion: regrouping clears and disables this box, and this box does the
// same to regrouping. The enabled state is also set while loading, whereas the clearing is left to
// the user's own clicks.
void TFrmPrueba::ChkClasificarPorResultadoClick(bool marcado)
{
    if (marcado && !Cargando)
        ChkReagruparFinales->setChecked(false);
    ChkReagruparFinales->setEnabled(!marcado);
}

}  // namespace manager

// The race-parameter panel: the configuration shown and edited, duration and laps, start mode, classification,
// time to finish, leader laps, cars on track, the session's fastest lap and the track record.

#include "LiveServices.h"
#include "uFrmMain.h"

#include "Exception.h"
#include "Prompt.h"
#include "RaceControl.h"
#include "RaceRecords.h"
#include "ReplayControls.h"
#include "SqlWriteQueue.h"
#include "Translate.h"
#include "uAjustes.h"
#include "uClases.h"
#include "uDBPiloto.h"
#include "uFormatW.h"
#include "uFrmEquipo.h"
#include "uFrmListaVueltas.h"
#include "uGlobal.h"
#include "uIdiomas.h"
#include "uKolvar.h"
#include "RaceSettings.h"
#include "uLVLog.h"
#include "uOpciones.h"

#include <QGuiApplication>
#include <QScreen>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QRadioButton>
#include <QSignalBlocker>

#include <cmath>

namespace timing {

namespace {

using platform::Tr;

// Spaces around the number are accepted: " 12 " gives 12. An empty text, "1.5" or letters give the
// default, but "0" is a valid number and is returned as 0.
int EnteroODefecto(const QString &texto, int defecto)
{
    bool ok = false;
    const int v = texto.trimmed().toInt(&ok);
    return ok ? v : defecto;
}

// Sets an editor's text without running its change handler.
void EscribirSinAviso(QLineEdit *editor, const QString &texto)
{
    // The blocker restores the editor's earlier signal state when it goes out of scope. Callers
    // that need the change applied must run the handler themselves afterwards.
    const QSignalBlocker bloqueo(editor);
    editor->setText(texto);
}

// What applying the settings changes on the race window.
class VentanaAjustes : public IVentanaCarreraAjustes {
public:
    explicit VentanaAjustes(TFrmMain &v) : v_(v) {}
    void MostrarDuracion(double dias) override { v_.MostrarDuracion(dias); }
    void MostrarConfigVueltasRapidas() override { v_.MostrarConfigVueltasRapidas(); }
    void CalcularVentanaRelevo() override { v_.CalcularVentanaRelevo(); }
    void ActualizarTopQ() override
    {
        // Settings may be applied with no race present, and then there is no classification to
        // update.
        if (v_.Carrera)
            v_.Carrera->Clasificacion.ActualizarTopQ();
    }
    void RefrescarMonitores() override
    {
        // Goes through the race's displays, which refresh the window's rows as well as the
        // monitor.
        if (v_.Carrera && v_.Sesion().Pantallas)
            v_.Sesion().Pantallas->RefrescarMonitores();
    }
    void CasillasCarrera(bool contarPrimera, bool completarTodas) override
    {
        // The boxes are connected to clicked, which setChecked does not emit. The session's
        // parameters are therefore written here too, or box and race would disagree.
        v_.ChkPrimeraVuelta->setChecked(contarPrimera);
        v_.ChkCompletarTodasVueltas->setChecked(completarTodas);
        v_.Sesion().Param.PrimeraVuelta = contarPrimera;
        v_.Sesion().Param.CompletarTodasVueltas = completarTodas;
    }
    void AplicarTiemposCarrera(const QString &terminar, const QString &minimoVuelta) override
    {
        // The text goes in first because the handler reads the editor. The silent write runs no
        // handler, so each one is called once by hand.
        EscribirSinAviso(v_.ETiempoTerminar, terminar);
        v_.ETiempoTerminarChange();
        EscribirSinAviso(v_.ETiempoMinimo, minimoVuelta);
        v_.ETiempoMinimoChange();
    }
    void LeerControlesCarrera(TAjustes &a) const override { v_.LeerControlesCarrera(a); }
    void AplicarColores() override { v_.AplicarColores(); }
    void GuardarRecordCircuito() override { v_.GuardarRecordCircuito(); }
    // The options window's track page makes the stored circuit current.
    void SeleccionarCircuito(int id) override
    {
        if (FrmOpciones)
            FrmOpciones->SeleccionarCircuito(id);
    }
    void AplicarSondrevo() override
    {
        // The replay belongs to the lap list, so without that window there is nothing to adjust.
        if (v_.FrmListaVueltas)
            v_.FrmListaVueltas->Repeticion().AplicarAjustes();
    }
    bool CarreraDelGestor() const override { return v_.Configuracion().EsGestor(); }
    void CambiarIdioma(const QString &codigo) override { v_.CambiarIdioma(codigo); }
    std::optional<int> PantallaVentana() const override
    {
        // A hidden window has no screen worth remembering, so none is reported; the same goes for
        // a screen that Qt no longer lists, whose index is -1.
        if (!v_.isVisible())
            return std::nullopt;
        const qsizetype i = QGuiApplication::screens().indexOf(v_.screen());
        return i >= 0 ? std::optional<int>(int(i)) : std::nullopt;
    }

private:
    TFrmMain &v_;
};

// What the race data asks of the race window.
class EnlaceVentana : public RaceWindowLink {
public:
    explicit EnlaceVentana(TFrmMain &v) : v_(v) {}
    bool LeMans() const override { return v_.Sesion().LeMans; }
    // A race's lap file says whether its first detection was counted: its laps go on counting the same way.
    void MostrarPrimeraVuelta(bool contar) override
    {
        // Sets box and parameter together, because setChecked does not run the clicked handler
        // that would copy one to the other.
        v_.ChkPrimeraVuelta->setChecked(contar);
        v_.Sesion().Param.PrimeraVuelta = contar;
    }
    // The manager the window serves now: it is set after the first race definition is made.
    void EnviarActualizacionPrincipal() override { v_.Gestor().EnviarActualizacionPrincipal(); }

private:
    TFrmMain &v_;
};

}  // namespace

// Fills the controls from two sources: the pause between starts and the Le Mans clock option come
// from the saved settings, the rest from the session's current parameters. LeerControlesCarrera
// goes the other way.
void TFrmMain::ControlesDesdeAjustes()
{
    const TAjustesCarrera &a = Ajustes.Carrera;
    const TParametrosCarrera &p = Sesion().Param;
    EscribirSinAviso(ETiempoSalidas, a.PausaSalidasLanzadas);
    EscribirSinAviso(ECuentaAtras, p.CuentaAtras);
    EscribirSinAviso(EAvisoSalida, p.AvisoSalida);
    ChkAvisoAleatorio->setChecked(p.AvisoAleatorio);
    chkCuentaVoz->setChecked(p.CuentaVoz);
    // A combo box reports index changes made by code as well. Without the blockers, filling the
    // boxes would run the start and classification handlers as if the operator had chosen.
    const QSignalBlocker b1(CBSalida), b2(CBClasificacion);
    CBSalida->setCurrentIndex(Sesion().Param.Salida);
    CBClasificacion->setCurrentIndex(Sesion().Param.Clasificacion);
    ChkCronoLemans->setChecked(a.LemansCronoPrimerCoche);
}

// Collects the values to be saved into the settings passed in. Some are read from the editors and
// others from the session or the configuration, which the edit handlers keep up to date.
void TFrmMain::LeerControlesCarrera(TAjustes &a) const
{
    TAjustesCarrera &c = a.Carrera;
    const TParametrosCarrera &p = Carrera->S.Param;
    c.CuentaAtras = p.CuentaAtras;
    c.PausaSalidasLanzadas = ETiempoSalidas->text();
    c.AvisoSalida = p.AvisoSalida;
    c.TerminarCarrera = ETiempoTerminar->text();
    c.LemansCronoPrimerCoche = ChkCronoLemans->isChecked();
    c.MinimoVuelta = ETiempoMinimo->text();
    // The edited duration is in days and the settings keep whole seconds: 1 h 30 min is 0.0625
    // days, or 5400 s. Rounding matters because a product such as 5399.9999 would lose a second if
    // merely cut off.
    c.Duracion = int(std::llround(DuracionEditada() * 86400.0));
    c.AvisoSalidaAleatorio = p.AvisoAleatorio;
    a.General.CuentaAtrasVoz = p.CuentaVoz;
    // A manager's race keeps the file's start, classification and fast-lap keys (the writer skips them).
    c.ModoSalida = CBSalida->currentIndex() == 1 ? 1 : 0;
    // A box with nothing selected has index -1 and is stored as 0, like the first entry.
    c.ModoClasificacion = CBClasificacion->currentIndex() == 1 ? 1 : 0;
    const TConfiguracion &cfg = Carrera->S.Config;
    c.VueltasRapidasClasificacion = cfg.BestLapCount;
    c.VueltasRapidasMetodo = cfg.BestLapMethod;
    c.VueltasRapidasConsecutivas = cfg.BestLapConsecutive;
}

// Edit boxes and check boxes are connected to signals that only the operator's typing or clicking
// sends. Combo boxes also signal changes made by code, which is why the methods that fill them
// block signals. Code that writes to a box must apply the value itself.
void TFrmMain::ConectarParametros()
{
    ventanaAjustes_ = std::make_unique<VentanaAjustes>(*this);
    connect(CBSalida, &QComboBox::currentIndexChanged, this, &TFrmMain::CBSalidaChange);
    connect(CBClasificacion, &QComboBox::currentIndexChanged, this, &TFrmMain::CBClasificacionChange);
    connect(EVueltas, &QLineEdit::textEdited, this, &TFrmMain::EVueltasChange);
    // The three boxes share one handler because the duration is always computed from all of them
    // together.
    for (QLineEdit *e : {EHDuracion, EMDuracion, ESDuracion})
        connect(e, &QLineEdit::textEdited, this, &TFrmMain::EHDuracionChange);
    // Waits until editing is finished, unlike its neighbours. The handler replaces a text it
    // cannot read with "0", which would disturb the operator halfway through typing.
    connect(ETiempoTerminar, &QLineEdit::editingFinished, this, &TFrmMain::ETiempoTerminarChange);
    connect(ETiempoMinimo, &QLineEdit::textEdited, this, &TFrmMain::ETiempoMinimoChange);
    connect(ETiempoSalidas, &QLineEdit::textEdited, this, &TFrmMain::ETiempoSalidasChange);
    connect(rgDuracionTiempo, &QRadioButton::clicked, this, &TFrmMain::rgDuracionTiempoClick);
    connect(rgDuracionVueltas, &QRadioButton::clicked, this, &TFrmMain::rgDuracionVueltasClick);
    connect(EVueltasRapidasCount, &QLineEdit::textEdited, this, &TFrmMain::EVueltasRapidasCountChange);
    connect(ChkVueltasRapidasConsecutivas, &QCheckBox::clicked, this, &TFrmMain::ChkVueltasRapidasConsecutivasClick);
    connect(CBMetodoVueltaRapida, &QComboBox::currentIndexChanged, this, &TFrmMain::CBMetodoVueltaRapidaChange);
    connect(ChkCronoLemans, &QCheckBox::clicked, this, &TFrmMain::ChkCronoLemansClick);
    // The choice is kept in two places, the session's parameter and ContarPrimeraDeteccion, which
    // must change together; ChkCronoLemansClick does the same.
    connect(ChkPrimeraVuelta, &QCheckBox::clicked, this,
            [this](bool on) { Sesion().Param.PrimeraVuelta = ContarPrimeraDeteccion = on; });
    connect(ChkCompletarTodasVueltas, &QCheckBox::clicked, this,
            [this](bool on) { Sesion().Param.CompletarTodasVueltas = on; });
    connect(ECuentaAtras, &QLineEdit::textEdited, this, [this](const QString &t) { Sesion().Param.CuentaAtras = t; });
    connect(EAvisoSalida, &QLineEdit::textEdited, this, [this](const QString &t) { Sesion().Param.AvisoSalida = t; });
    connect(ChkAvisoAleatorio, &QCheckBox::clicked, this, [this](bool on) { Sesion().Param.AvisoAleatorio = on; });
    connect(chkCuentaVoz, &QCheckBox::clicked, this, [this](bool on) { Sesion().Param.CuentaVoz = on; });
}

// A fresh race definition in place of the session's: every value as a new one has it, the cars freed, and the
// services of the running program.
void TFrmMain::NuevaConfiguracion()
{
    // The list model, the race's rows and the teams are emptied before the cars themselves, so
    // that none of them still refers to a car when it is freed.
    modeloCoches_->Vaciar();
    Carrera->Filas.VaciarListaCoches();
    if (ventanasSesion_)
        ListaEquipos().Clear();
    TConfiguracion &c = Configuracion();
    c.Coches.Vaciar();
    c.CochesTQ.Vaciar();
    // The lap grid lets go of the freed cars at once: a repaint before the new race's cars come (a question asked
    // while its file loads) would read them.
    if (FrmListaVueltas)
        FrmListaVueltas->Rejilla().SincronizarCoches(c.Coches);
    // Values are copied one by one into the existing object, so references to it stay valid. A
    // field added to TConfiguracion needs its own line here, or it carries over from the previous
    // race.
    const TConfiguracion nueva;
    c.MinVueltaMs = nueva.MinVueltaMs;
    c.description = nueva.description;
    c.lemans = nueva.lemans;
    c.duration = nueva.duration;
    c.ModoDuracion = nueva.ModoDuracion;
    c.VueltasDuracion = nueva.VueltasDuracion;
    c.min_lap_time = nueva.min_lap_time;
    c.race = nueva.race;
    c.run = nueva.run;
    c.final = nueva.final;
    c.heat = nueva.heat;
    c.leg = nueva.leg;
    c.StartInterval = nueva.StartInterval;
    c.classification = nueva.classification;
    c.TimeToFinish = nueva.TimeToFinish;
    c.manager = nueva.manager;
    c.training_mode = nueva.training_mode;
    c.training_duration = nueva.training_duration;
    c.BestLapCount = nueva.BestLapCount;
    c.BestLapMethod = nueva.BestLapMethod;
    c.BestLapConsecutive = nueva.BestLapConsecutive;
    c.className = nueva.className;
    c.classId = nueva.classId;
    c.championshipName = nueva.championshipName;
    c.eventName = nueva.eventName;
    c.raceName = nueva.raceName;
    c.heatName = nueva.heatName;
    c.championshipGuid = nueva.championshipGuid;
    c.eventoGuid = nueva.eventoGuid;
    c.raceGuid = nueva.raceGuid;
    c.raceNum = nueva.raceNum;
    c.registration = nueva.registration;
    // The link depends only on the window, so one is made and serves each later definition.
    if (!enlaceVentana_)
        enlaceVentana_ = std::make_unique<EnlaceVentana>(*this);
    ServiciosCarrera servicios;
    // Without the drivers window the connection name and the write queue keep their default
    // values, while the other services are still set.
    if (FrmPilotos) {
        servicios.conexion = FrmPilotos->DB().connectionName();
        servicios.escrituras = &FrmPilotos->BaseDatos().Escrituras();
    }
    servicios.pilotos = directorioPilotos_.get();
    servicios.ventana = enlaceVentana_.get();
    servicios.live = serviciosLive_.get();
    c.Servicios = servicios;
}

// Starts the same race again: laps and cars go, but the minimum lap, the time to finish, the
// duration with its mode and laps, and the Le Mans flag are carried over.
void TFrmMain::ReiniciarConfiguracion()
{
    // v refers to the very object that NuevaConfiguracion resets, so the values must be copied
    // into locals before that call; reading v afterwards would give the defaults.
    const TConfiguracion &v = Configuracion();
    const double minimo = v.min_lap_time, terminar = v.TimeToFinish, duracion = v.duration;
    const int modo = v.ModoDuracion, vueltas = v.VueltasDuracion;
    const bool lemans = v.lemans;
    VueltasSesion().Clear();
    NuevaConfiguracion();
    TConfiguracion &n = Configuracion();
    // The field holds days and the setter takes seconds, hence the factor: a minimum of 12 s is
    // kept as 12 / 86400.
    n.SetTiempoMinimoVuelta(minimo * 86400);
    n.TimeToFinish = terminar;
    n.duration = duracion;
    n.ModoDuracion = modo;
    n.VueltasDuracion = vueltas;
    n.lemans = lemans;
}

// Makes a fresh definition from what the session currently uses. The minimum lap lives in the
// configuration and must be saved before the reset; the other values come from the session, which
// is read afterwards. Laps and time to finish are not carried over, and AplicarParametrosIniciales
// can supply them where they are 0.
void TFrmMain::ConfiguracionDesdeVentana()
{
    const double minimo = Configuracion().min_lap_time;
    NuevaConfiguracion();
    TConfiguracion &c = Configuracion();
    const TSesionCarrera &s = Sesion();
    c.classification = s.Param.Clasificacion != 0 ? 1 : 0;
    c.ModoDuracion = s.TipoDuracion;
    c.lemans = s.LeMans;
    c.duration = s.Duracion;
    c.SetTiempoMinimoVuelta(minimo * 86400);
}

// Completes a definition from the window and session. A 0 counts as "not given", so values the
// definition does bring are left alone.
void TFrmMain::AplicarParametrosIniciales()
{
    TConfiguracion &c = Configuracion();
    const TSesionCarrera &s = Sesion();
    if (c.duration == 0)
        c.duration = s.Duracion;
    // The no-limit marker is not a number of laps and must not be recorded as one.
    if (c.VueltasDuracion == 0 && s.VueltasCarrera != RaceParameters::SinLimiteVueltas)
        c.VueltasDuracion = s.VueltasCarrera;
    // An unreadable box gives an interval of 1 here, whereas MostrarIntervaloSalidas falls back to
    // 0.
    if (c.StartInterval == 0)
        c.StartInterval = EnteroODefecto(ETiempoSalidas->text(), 1);
    // A definition that names a manager keeps a minimum of 0 as it came; only one without a
    // manager takes the box's value.
    if (c.manager.isEmpty() && c.min_lap_time == 0)
        c.SetTiempoMinimoVuelta(TiempoMinimoVueltaEditor());
    // The text is converted to days, the unit TimeToFinish uses; a text that cannot be read leaves
    // 0.
    if (c.TimeToFinish == 0)
        c.TimeToFinish = RaceParameters::TiempoParaTerminar(ETiempoTerminar->text()).value_or(0);
    MostrarTipoDuracion(c.ModoDuracion == 0);
}

void TFrmMain::MostrarDescripcion() { lDescripcion->setText(Configuracion().description); }

void TFrmMain::MostrarConfigVueltasRapidas()
{
    const TConfiguracion &c = Configuracion();
    EscribirSinAviso(EVueltasRapidasCount, QString::number(c.BestLapCount));
    // Blocked because CBMetodoVueltaRapidaChange would write the shown index straight back into
    // the configuration. A method other than 1 is displayed as the first entry.
    const QSignalBlocker b1(CBMetodoVueltaRapida), b2(ChkVueltasRapidasConsecutivas);
    CBMetodoVueltaRapida->setCurrentIndex(c.BestLapMethod == 1 ? 1 : 0);
    ChkVueltasRapidasConsecutivas->setChecked(c.BestLapConsecutive);
}

// Brings the whole panel and the car list into line with the configuration. The order matters:
// values go into the editors first, then the handlers that read them run, then the rows are
// rebuilt, sorted and formatted, and the leader's laps come last because they are counted from the
// cars.
void TFrmMain::MostrarParametrosCarrera()
{
    TConfiguracion &c = Configuracion();
    MostrarDescripcion();
    MostrarRecordCircuito();
    EscribirSinAviso(ETiempoMinimo, QLocale().toString(c.min_lap_time * 86400.0, 'f', 3));
    // A registration leaves the duration, the start mode, the classification and, further down,
    // the existing rows as they are.
    if (!c.registration) {
        MostrarDuracion(c.duration);
        Sesion().TipoDuracion = c.ModoDuracion;
        AsignarVueltasCarrera(c.VueltasDuracion);
        EscribirSinAviso(EVueltas, QString::number(c.VueltasDuracion));
        {
            const QSignalBlocker b1(CBClasificacion), b2(CBSalida);
            CBClasificacion->setCurrentIndex(c.classification != 0 ? 1 : 0);
            CBSalida->setCurrentIndex(c.lemans ? 1 : 0);
        }
        // Both boxes are filled silently first and each handler then runs once, so neither acts
        // while the other box still shows the previous race.
        CBSalidaChange();
        CBClasificacionChange();
        // Comes after the laps are assigned, since in laps mode it sends the session's lap count
        // again.
        MostrarTipoDuracion(c.ModoDuracion == 0);
    }
    MostrarIntervaloSalidas();
    EscribirSinAviso(ETiempoTerminar, QLocale().toString(c.TimeToFinish * 86400.0, 'f', 1));
    ETiempoTerminarChange();
    // Repeated outside the block above because a registration skips CBSalidaChange, which would
    // otherwise set these two.
    ChkCronoLemans->setVisible(Sesion().LeMans);
    ChkPrimeraVuelta->setVisible(Sesion().LeMans);
    if (!c.registration) {
        // The rows are emptied before the cars are added again, so showing the same race twice
        // does not double them.
        Carrera->Filas.VaciarListaCoches();
        Carrera->Filas.AgregarCoches();
    }
    // The list has to follow the race's rows before it can be sorted.
    SincronizarFilas();
    modeloCoches_->OrdenarPorSalida();
    AjustarFormatoTiempos();
    // No car can have -1 laps, so the previous race's leader count cannot be mistaken for the
    // current one, not even when the new count is 0.
    Sesion().VueltasLider = -1;
    // Cars with 12, 15 and 9 laps give 15; a race without cars gives 0.
    int maximo = 0;
    for (const TCoche *coche : c.Coches)
        maximo = std::max(maximo, coche->NumVueltas());
    MostrarVueltasLider(maximo);
    RefrescarFilas();
}

// Splits a duration in days over the three boxes: 0.0625 gives 1, 30 and 0. The race receives the
// value passed in, not one read back from the boxes, so a fraction of a second is not lost on the
// way.
void TFrmMain::MostrarDuracion(double duracion)
{
    const THorasMinutosSegundos p = RaceParameters::PartesDuracion(duracion);
    EscribirSinAviso(EHDuracion, QString::number(p.horas));
    EscribirSinAviso(EMDuracion, QString::number(p.minutos));
    EscribirSinAviso(ESDuracion, QString::number(p.segundos));
    AsignarDuracion(duracion);
}

double TFrmMain::DuracionEditada() const
{
    return RaceParameters::DuracionEditores(EHDuracion->text(), EMDuracion->text(), ESDuracion->text());
}

// Race and viewers are told together. The first argument to the viewers tells the kind of limit, 0
// for time and 1 for laps, the same numbers TipoDuracion uses.
void TFrmMain::AsignarDuracion(double duracion)
{
    Carrera->AsignarDuracion(duracion);
    visores_->EnviarDuracion(0, duracion);
}

void TFrmMain::EHDuracionChange()
{
    const double d = DuracionEditada();
    AsignarDuracion(d);
    if (FrmLOG)
        FrmLOG->Agregar(std::nullopt,
                        manager::FormatW(QStringLiteral("Duration changed to %s"),
                                         {FormatearTiempo(QStringLiteral("hh:nn:ss"), d)}),
                        5);
}

void TFrmMain::AsignarVueltasCarrera(int vueltas)
{
    Carrera->AsignarVueltasCarrera(vueltas);
    visores_->EnviarDuracion(1, vueltas);
    // The size depends on the lap limit, so it is set again whenever the limit changes.
    QFont f = lVueltas->font();
    f.setPointSize(RaceParameters::TamanosVueltas(vueltas).ventana);
    lVueltas->setFont(f);
}

void TFrmMain::EVueltasChange()
{
    bool ok = false;
    const int n = EVueltas->text().trimmed().toInt(&ok);
    // A box that is empty or half typed leaves the previous lap limit in force, so clearing it to
    // type a new number does not send a 0 to the race.
    if (!ok)
        return;
    AsignarVueltasCarrera(n);
    Configuracion().VueltasDuracion = n;
}

// Switches the panel between a race by time and one by laps. It changes the session's mode but not
// the configuration's, which the two click handlers update.
void TFrmMain::MostrarTipoDuracion(bool porTiempo)
{
    if (porTiempo) {
        Sesion().TipoDuracion = 0;
    } else {
        Sesion().TipoDuracion = 1;
        // Sends the lap limit again, so the viewers learn that laps now decide. The time branch
        // sends nothing, so its callers assign the duration themselves where needed.
        AsignarVueltasCarrera(Sesion().VueltasCarrera);
    }
    for (QWidget *w : {static_cast<QWidget *>(EHDuracion), static_cast<QWidget *>(EMDuracion),
                       static_cast<QWidget *>(ESDuracion)})
        w->setVisible(porTiempo);
    // These labels and buttons are found by object name, and a name that is not found is passed
    // over. Renaming one in the form therefore raises no error: the widget just stops following
    // the mode.
    for (const char *nombre : {"LH", "LM", "LS", "mashora", "menoshora", "masmin", "menosmin", "massec", "menossec"})
        if (auto *w = findChild<QWidget *>(QString::fromLatin1(nombre)))
            w->setVisible(porTiempo);
    for (const char *nombre : {"LVueltas", "maslap", "menoslap"})
        if (auto *w = findChild<QWidget *>(QString::fromLatin1(nombre)))
            w->setVisible(!porTiempo);
    EVueltas->setVisible(!porTiempo);
    ChkCompletarTodasVueltas->setVisible(!porTiempo);
    const QSignalBlocker b1(rgDuracionTiempo), b2(rgDuracionVueltas);
    rgDuracionTiempo->setChecked(porTiempo);
    rgDuracionVueltas->setChecked(!porTiempo);
}

void TFrmMain::MostrarVueltasLider(int vueltas) { Carrera->Procesador.MostrarVueltasLider(vueltas); }

void TFrmMain::MostrarCochesEnPista(int coches) { Carrera->Procesador.MostrarCochesEnPista(coches); }

// With nothing selected the index is -1, which counts as a normal start.
bool TFrmMain::EsSalidaLemans() { return CBSalida->currentIndex() == 1; }

void TFrmMain::CBSalidaChange()
{
    // The race is told first, and the two boxes then follow the session's LeMans flag instead of
    // the combo box.
    Carrera->CBSalidaChange(EsSalidaLemans() ? 1 : 0);
    ChkCronoLemans->setVisible(Sesion().LeMans);
    ChkPrimeraVuelta->setVisible(Sesion().LeMans);
}

void TFrmMain::CBClasificacionChange()
{
    const int modo = CBClasificacion->currentIndex() == 1 ? 1 : 0;
    // The best-lap options are of use only in classification mode 1.
    PanelVueltasRapidas->setVisible(modo == 1);
    Carrera->CBClasificacionChange(modo);
}

// Applies the box to the race, converting days to seconds. A text that cannot be read is logged,
// replaced by "0" in the box and passed on as 0, so box and race still agree.
void TFrmMain::ETiempoTerminarChange()
{
    const std::optional<double> t = RaceParameters::TiempoParaTerminar(ETiempoTerminar->text());
    if (!t) {
        EscribirLog(platform::Translate("Error al editar parámetro"), 4);
        EscribirSinAviso(ETiempoTerminar, QStringLiteral("0"));
    }
    Carrera->ETiempoTerminarChange(t.value_or(0) * 86400.0);
}

double TFrmMain::TiempoMinimoVuelta() const { return Carrera->S.TiempoMinimoVuelta(); }

int TFrmMain::TiempoMinimoVueltaMs() const { return Carrera->S.TiempoMinimoVueltaMs(); }

// The value typed in the box, in seconds and 0 if unreadable; the two methods above return what
// the race itself holds.
double TFrmMain::TiempoMinimoVueltaEditor() const { return TextoAFloatDef(ETiempoMinimo->text(), 0); }

void TFrmMain::AjustarFormatoTiempos() { Carrera->Filas.AjustarFormatoTiempos(); }

void TFrmMain::ETiempoMinimoChange()
{
    Carrera->ETiempoMinimoChange(TiempoMinimoVueltaEditor());
    // Logged after the change and only once the race has started, using the race's value and not
    // the box's text.
    if (CarreraIniciada())
        EscribirLog(TextoTiempoMinimoVuelta(TiempoMinimoVuelta()), 5);
}

void TFrmMain::MostrarIntervaloSalidas()
{
    // What the box shows is what the start uses and what the race file records. A run of the manager brings the
    // meeting's interval, 0 included: no car is called out, each one's timing starts at its first pass. Another
    // definition without an interval (a new one, or a file without the key) takes the box's.
    TConfiguracion &c = Configuracion();
    // A manager's run with interval 0 writes "0" into the box. A new definition with 0 while the
    // box says "10" takes 10, and with an unreadable box it stays at 0.
    if (c.StartInterval > 0 || (c.EsGestor() && c.run > 0))
        EscribirSinAviso(ETiempoSalidas, QString::number(c.StartInterval));
    else
        c.StartInterval = EnteroODefecto(ETiempoSalidas->text(), 0);
    // Read from the box after both branches, so the session uses exactly what is shown.
    Sesion().Param.TiempoSalidas = ETiempoSalidas->text();
}

void TFrmMain::ETiempoSalidasChange()
{
    bool ok = false;
    const int n = ETiempoSalidas->text().trimmed().toInt(&ok);
    // The number is stored only when the text is one, while the session's parameter follows the
    // text as typed.
    if (ok)
        Configuracion().StartInterval = n;
    Sesion().Param.TiempoSalidas = ETiempoSalidas->text();
}

void TFrmMain::rgDuracionTiempoClick()
{
    // Removes the lap limit, so that only time can end the race; the duration is then assigned
    // again from the boxes.
    Sesion().VueltasCarrera = RaceParameters::SinLimiteVueltas;
    AsignarDuracion(DuracionEditada());
    Sesion().TipoDuracion = 0;
    // A manager's definition keeps the mode it came with. The operator's choice then applies to
    // the session alone.
    if (!Configuracion().EsGestor())
        Configuracion().ModoDuracion = 0;
    MostrarTipoDuracion(true);
}

void TFrmMain::rgDuracionVueltasClick()
{
    bool ok = false;
    const int n = EVueltas->text().trimmed().toInt(&ok);
    // Set before MostrarTipoDuracion, which sends this value to the race and the viewers. A text
    // that is not a number keeps the earlier limit.
    if (ok)
        Sesion().VueltasCarrera = n;
    Sesion().TipoDuracion = 1;
    if (!Configuracion().EsGestor())
        Configuracion().ModoDuracion = 1;
    MostrarTipoDuracion(false);
}

void TFrmMain::EVueltasRapidasCountChange()
{
    // An empty or unreadable box counts as one lap.
    Configuracion().BestLapCount = EnteroODefecto(EVueltasRapidasCount->text(), 1);
}

void TFrmMain::ChkVueltasRapidasConsecutivasClick()
{
    Configuracion().BestLapConsecutive = ChkVueltasRapidasConsecutivas->isChecked();
}

void TFrmMain::CBMetodoVueltaRapidaChange() { Configuracion().BestLapMethod = CBMetodoVueltaRapida->currentIndex(); }

void TFrmMain::ChkCronoLemansClick()
{
    // The two options exclude each other: ticking the Le Mans clock clears the first-detection box
    // and disables it. Unticking enables it again but leaves it clear. setChecked runs no clicked
    // handler, so both stored copies are written here.
    if (ChkCronoLemans->isChecked()) {
        ChkPrimeraVuelta->setChecked(false);
        Sesion().Param.PrimeraVuelta = ContarPrimeraDeteccion = false;
    }
    ChkPrimeraVuelta->setEnabled(!ChkCronoLemans->isChecked());
    Sesion().Param.CronoLemans = ChkCronoLemans->isChecked();
}

void TFrmMain::AsignarFicheroCarrera(const QString &ruta)
{
    // Read before the race takes the new path, to tell a change of race from the same file being
    // assigned again; in that second case the log is kept.
    const QString antes = Sesion().FicheroCarrera;
    Carrera->AsignarFicheroCarrera(ruta);
    // A new race starts its own log.
    if (!ruta.isEmpty() && Sesion().FicheroCarrera != antes && FrmLOG)
        FrmLOG->Limpiar(true);
    // An optional callback, run on each assignment, also when the path is empty.
    if (pistaListaVacia_)
        pistaListaVacia_();
}

void TFrmMain::ReiniciarVueltaRapidaSesion()
{
    Carrera->Mejores.ReiniciarVueltaRapidaSesion();
    // The rows are drawn again because they may still mark the lap that was just forgotten.
    RefrescarFilas();
}

void TFrmMain::BtnResetVueltaRapidaSesionClick()
{
    if (platform::AskYesNo(Tr("¿Desea eliminar la mejor vuelta en la sesión?")))
        ReiniciarVueltaRapidaSesion();
}

void TFrmMain::GuardarRecordCircuito()
{
    if (!FrmPilotos)
        return;
    // A track record comes with a lap: it waits with the race's other writes rather than for the lock.
    const TListaRecords &records = Sesion().RecordsPista;
    // With no record left, an empty name and a time of 0 are written, which
    // MostrarRecordCircuito's test would treat as no record. Otherwise the first entry of the list
    // is the one stored.
    const platform::SqlStatement s =
        records.Count() == 0 ? RaceRecords::SentenciaRecordCircuito(IdCircuitoActual, QString(), 0)
                             : RaceRecords::SentenciaRecordCircuito(IdCircuitoActual, records[0]->Nombre,
                                                                    records[0]->Tiempo);
    FrmPilotos->BaseDatos().Escrituras().Write(s.sql, s.values);
}

bool TFrmMain::ReiniciarSesion()
{
    // Any answer but Yes returns false before anything is touched.
    if (platform::Prompt(platform::PromptKind::Warning, Tr("¿Desea reiniciar la sesión?"),
                         {platform::Button::Yes, platform::Button::No}) != platform::Button::Yes)
        return false;
    Sesion().FicheroCarrera.clear();
    GuardarRecordCircuito();
    Sesion().ModificacionesPendientes = false;
    // The configuration is reset before the panel is shown, since MostrarParametrosCarrera reads
    // all its values from it.
    ReiniciarConfiguracion();
    Carrera->Preparacion.OlvidarCoches();
    MostrarParametrosCarrera();
    // Comes last because MostrarParametrosCarrera has just sorted the rows by start.
    orden_.Establecer(int(ColumnaCoche::Abr), true);
    return true;
}

void TFrmMain::MostrarRecordCircuito()
{
    // A race of a class shows that class's record, not a faster class's holder who does not run in it.
    double tiempo = Clases.MejorTiempo;
    QString nombre = Clases.NombreMejorTiempo;
    const int clase = Configuracion().classId;
    if (const TClase *c = clase > 0 ? Clases.BuscarClase(clase) : nullptr) {
        tiempo = c->MejorTiempo;
        nombre = c->NombreMejorTiempo;
    }
    // No record yet: nothing rather than " / 0.000".
    const QString texto = tiempo <= 0 ? QString()
                                      : platform::Translate("Record Circuito") + QStringLiteral(": %1 / %2").arg(
                                            nombre, FormatearTiempo(Carrera->Filas.FormatoVuelta, tiempo));
    lRecordCircuito->setText(texto);
}

bool TFrmMain::EsVueltaClasificatoria(const TVueltaCorredor *vuelta) const
{
    return Carrera->Clasificacion.EsVueltaClasificatoria(vuelta);
}

QString TFrmMain::TextoDuracion() const { return TSesionCarrera::TextoDuracion(DuracionEditada()); }

}  // namespace timing

namespace timing {

namespace {
// A "+"/"-" button writes the box's new text and runs the box's own change handler, as typing would.
void CambiarTexto(QLineEdit *editor, const QString &texto, TFrmMain &ventana, void (TFrmMain::*cambio)())
{
    // setText does not emit textEdited, the signal the duration and lap boxes are connected to, so
    // the handler runs once, through the call below.
    editor->setText(texto);
    (ventana.*cambio)();
}
}  // namespace

void TFrmMain::mashoraClick()
{
    // Hours are stepped without an upper limit, while minutes and seconds pass 59. Whichever box
    // changes, the handler computes the whole duration again from all three.
    CambiarTexto(EHDuracion, TComandosOperador::Mas(EHDuracion->text()), *this, &TFrmMain::EHDuracionChange);
}

void TFrmMain::menoshoraClick()
{
    CambiarTexto(EHDuracion, TComandosOperador::Menos(EHDuracion->text()), *this, &TFrmMain::EHDuracionChange);
}

void TFrmMain::masminClick()
{
    CambiarTexto(EMDuracion, TComandosOperador::Mas(EMDuracion->text(), 59), *this, &TFrmMain::EHDuracionChange);
}

void TFrmMain::menosminClick()
{
    CambiarTexto(EMDuracion, TComandosOperador::Menos(EMDuracion->text(), 59), *this, &TFrmMain::EHDuracionChange);
}

void TFrmMain::massecClick()
{
    CambiarTexto(ESDuracion, TComandosOperador::Mas(ESDuracion->text(), 59), *this, &TFrmMain::EHDuracionChange);
}

void TFrmMain::menossecClick()
{
    CambiarTexto(ESDuracion, TComandosOperador::Menos(ESDuracion->text(), 59), *this, &TFrmMain::EHDuracionChange);
}

void TFrmMain::maslapClick()
{
    // Laps go through EVueltasChange, so a button press also updates the configuration's lap
    // count, as typing does.
    CambiarTexto(EVueltas, TComandosOperador::Mas(EVueltas->text()), *this, &TFrmMain::EVueltasChange);
}

void TFrmMain::menoslapClick()
{
    CambiarTexto(EVueltas, TComandosOperador::Menos(EVueltas->text()), *this, &TFrmMain::EVueltasChange);
}

}  // namespace timing

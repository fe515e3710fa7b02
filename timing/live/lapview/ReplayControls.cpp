/*
 * Controls a replay of the race on a track drawing: the buttons, frame rate and speed drive a lap
 * simulator that belongs to the replay window. Cars enter through AgregarCoche, which gives each a
 * key and an adapter the simulator reads; laps, restarts and removals then find the car by that
 * key and are ignored if it has none. Loading a circuit decides whether the replay is available or
 * just an image is shown. The choices live in the shared settings, so a change made here is
 * written there and the host is told of most of them.
 */
#include "ReplayControls.h"

#include "Exception.h"
#include "LapViewText.h"
#include "Translate.h"
#include "uAjustes.h"
#include "uCoche.h"
#include "uLapSimulator.h"
#include "uListaVueltas.h"
#include "ufrmSondrevo.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QSpinBox>
#include <QStyle>
#include <QTime>
#include <QToolButton>
#include <QVBoxLayout>

namespace timing {

namespace {

// These stand in when no host or circuit source is assigned, so the two pointers are never null
// and need no test before a call.
ReplayHost SinAnfitrionRepeticion;
CircuitLayouts SinCircuitosRepeticion;

// The button belongs to `padre`. A checkable one stays pressed to show the simulator's state.
QToolButton *BotonRepeticion(QWidget *padre, const char *nombre, QStyle::StandardPixmap icono, bool conmutable)
{
    auto *b = new QToolButton(padre);
    b->setObjectName(QString::fromLatin1(nombre));
    b->setIcon(padre->style()->standardIcon(icono));
    b->setAutoRaise(true);
    b->setCheckable(conmutable);
    return b;
}

}  // namespace

ReplayControls::ReplayControls(QWidget *parent)
    : QWidget(parent), anfitrion_(&SinAnfitrionRepeticion), circuitos_(&SinCircuitosRepeticion)
{
    setObjectName(QStringLiteral("TrackView"));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    PanelSimControl = new QWidget(this);
    PanelSimControl->setObjectName(QStringLiteral("PanelSimControl"));
    ColoresDeBoton(PanelSimControl);
    auto *c = new QHBoxLayout(PanelSimControl);
    c->setContentsMargins(4, 2, 4, 2);
    btnStartSim = BotonRepeticion(PanelSimControl, "btnStartSim", QStyle::SP_MediaPlay, true);
    BtnPauseSim = BotonRepeticion(PanelSimControl, "BtnPauseSim", QStyle::SP_MediaPause, true);
    BtnStopSim = BotonRepeticion(PanelSimControl, "BtnStopSim", QStyle::SP_MediaStop, false);
    labelFPS = new QLabel(PanelSimControl);
    labelFPS->setObjectName(QStringLiteral("labelFPS"));
    TextoVista(labelFPS, "F.P.S.");
    EFPS = new QSpinBox(PanelSimControl);
    EFPS->setObjectName(QStringLiteral("EFPS"));
    // 0 is accepted as a rate, though the simulator then refuses to start.
    EFPS->setRange(0, 1000);
    EFPS->setValue(40);
    SimPlaySpeed = new QSlider(Qt::Horizontal, PanelSimControl);
    SimPlaySpeed->setObjectName(QStringLiteral("SimPlaySpeed"));
    SimPlaySpeed->setRange(1, 9);
    SimPlaySpeed->setValue(1);
    SimPlaySpeed->setMaximumWidth(120);
    lSimTime = new QLabel(QStringLiteral("00:00:00.000"), PanelSimControl);
    lSimTime->setObjectName(QStringLiteral("lSimTime"));
    lSimLapCount = new QLabel(QStringLiteral("00000"), PanelSimControl);
    lSimLapCount->setObjectName(QStringLiteral("lSimLapCount"));
    ChkTrackSimulator = new QCheckBox(PanelSimControl);
    ChkTrackSimulator->setObjectName(QStringLiteral("ChkTrackSimulator"));
    TextoVista(ChkTrackSimulator, "Sondrevo®");
    ChkTrackSImulatorPath = new QCheckBox(PanelSimControl);
    ChkTrackSImulatorPath->setObjectName(QStringLiteral("ChkTrackSImulatorPath"));
    TextoVista(ChkTrackSImulatorPath, "Mostrar camino");
    chkAcoplarSondrevo = new QCheckBox(PanelSimControl);
    chkAcoplarSondrevo->setObjectName(QStringLiteral("chkAcoplarSondrevo"));
    TextoVista(chkAcoplarSondrevo, "Ventana acoplada");
    chkAcoplarSondrevo->setChecked(true);
    for (QWidget *w : std::initializer_list<QWidget *>{btnStartSim, BtnPauseSim, BtnStopSim, labelFPS, EFPS,
                                                       SimPlaySpeed, lSimTime, lSimLapCount, ChkTrackSimulator,
                                                       ChkTrackSImulatorPath, chkAcoplarSondrevo})
        c->addWidget(w);
    c->addStretch(1);
    l->addWidget(PanelSimControl);
    PanelSondrevo = new QWidget(this);
    PanelSondrevo->setObjectName(QStringLiteral("PanelSondrevo"));
    auto *ps = new QVBoxLayout(PanelSondrevo);
    ps->setContentsMargins(0, 0, 0, 0);
    l->addWidget(PanelSondrevo, 1);

    FrmSondrevo = new TFrmSondrevo(PanelSondrevo);
    // The replay window reports that it floats by itself; the box only follows, and the docking
    // code is not run again.
    FrmSondrevo->OnDesacoplada = [this] {
        const QSignalBlocker b(chkAcoplarSondrevo);
        chkAcoplarSondrevo->setChecked(false);
    };
    // Closing the floating window docks it. setChecked does not emit clicked, so the handler is
    // called directly; when the box is already ticked there is nothing to dock.
    FrmSondrevo->OnCerrar = [this] {
        if (!chkAcoplarSondrevo->isChecked()) {
            chkAcoplarSondrevo->setChecked(true);
            chkAcoplarSondrevoClick();
        }
    };
    TLapSimulator &simulador = Simulador().Path().Simulator();
    simulador.OnTick = [this](TLapSimulator &) {
        MostrarTiempoSimulador();
        FrmSondrevo->RepintarCoches();
    };
    // The lambda reads anfitrion_ at each message, so a host assigned later receives the log as
    // well.
    simulador.SetLog([this](const QString &texto, int nivel) { anfitrion_->Log(texto, nivel); });
    // A start goes to each car's newest lap: the laps behind the replay are never run again.
    simulador.SetKeepPastLaps(false);

    // Connected after the initial values are in place, so filling the controls above does not
    // write into the settings.
    connect(btnStartSim, &QToolButton::clicked, this, &ReplayControls::btnStartSimClick);
    connect(BtnPauseSim, &QToolButton::clicked, this, &ReplayControls::BtnPauseSimClick);
    connect(BtnStopSim, &QToolButton::clicked, this, &ReplayControls::BtnStopSimClick);
    connect(EFPS, &QSpinBox::valueChanged, this, &ReplayControls::EFPSChange);
    connect(SimPlaySpeed, &QSlider::valueChanged, this, &ReplayControls::SimPlaySpeedChange);
    // The boxes use clicked, which only the user's action emits. The code can call setChecked
    // freely without running these handlers.
    connect(ChkTrackSimulator, &QCheckBox::clicked, this, &ReplayControls::ChkTrackSimulatorClick);
    connect(ChkTrackSImulatorPath, &QCheckBox::clicked, this, &ReplayControls::ChkTrackSImulatorPathClick);
    connect(chkAcoplarSondrevo, &QCheckBox::clicked, this, &ReplayControls::chkAcoplarSondrevoClick);
}

ReplayControls::~ReplayControls()
{
    // A floating replay window has no parent; the simulated cars read the car adapters until it goes.
    delete FrmSondrevo;
}

void ReplayControls::AsignarAnfitrion(ReplayHost *anfitrion)
{
    anfitrion_ = anfitrion ? anfitrion : &SinAnfitrionRepeticion;
}

void ReplayControls::AsignarCircuitos(CircuitLayouts *circuitos)
{
    circuitos_ = circuitos ? circuitos : &SinCircuitosRepeticion;
}

viewer::TTrackSimulator &ReplayControls::Simulador() { return FrmSondrevo->Simulador(); }

// Brings the controls to the stored settings and then loads the circuit. The order counts, see the
// last call.
void ReplayControls::Preparar(int idCircuito)
{
    {
        // With its signal on, the box would run EFPSChange and report a settings change that
        // nobody made. The rate is passed to the simulator by hand below.
        const QSignalBlocker b(EFPS);
        EFPS->setValue(std::max(0, int(Ajustes.Sondrevo.FPS)));
    }
    Simulador().Path().Simulator().SetFPS(EFPS->value());
    chkAcoplarSondrevo->setChecked(Ajustes.Sondrevo.Embedded);
    AcoplarSondrevo(Ajustes.Sondrevo.Embedded);
    MostrarTrazado(Ajustes.Sondrevo.ShowPath);
    ActivarSimulador(Ajustes.Sondrevo.Enabled);
    // Last, because the layout has the final word: if it is no simulator layout, the replay just
    // switched on from the settings is switched off and its box disabled.
    CargarCircuitoSimulador(idCircuito);
}

// Takes over settings changed elsewhere while the controls are in use. Docking and activation are
// touched only if they differ, so a running replay is not stopped or moved for nothing.
void ReplayControls::AplicarAjustes()
{
    const TAjustesSondrevo &s = Ajustes.Sondrevo;
    if (EFPS->value() != int(s.FPS)) {
        const QSignalBlocker b(EFPS);
        EFPS->setValue(std::max(0, int(s.FPS)));
    }
    Simulador().Path().Simulator().SetFPS(EFPS->value());
    Simulador().Path().SetPathColour(platform::ToQColor(ColorTrazada));
    MostrarTrazado(s.ShowPath);
    if (chkAcoplarSondrevo->isChecked() != bool(s.Embedded)) {
        chkAcoplarSondrevo->setChecked(s.Embedded);
        AcoplarSondrevo(s.Embedded);
    }
    // If the box is disabled for lack of a layout, a setting of true becomes false here, and
    // ActivarSimulador writes that back to the settings and tells the host.
    if (ChkTrackSimulator->isChecked() != bool(s.Enabled))
        ActivarSimulador(s.Enabled && ChkTrackSimulator->isEnabled());
}

// Lets a failed load throw; both callers catch it and pass the message to FalloTrazado.
void ReplayControls::CargarSimulador(const QString &fichero)
{
    viewer::TTrackSimulator &simulador = Simulador();
    simulador.LoadFromFile(fichero);
    // Colour and path visibility are applied after each load, and the panel is then laid out again
    // for the new track.
    simulador.Path().SetPathColour(platform::ToQColor(ColorTrazada));
    simulador.SetShowPath(ChkTrackSImulatorPath->isChecked());
    FrmSondrevo->PanelSimuladorResize();
    anfitrion_->LongitudPista(simulador.Path().TotalLength() / 100);
}

// The common end of a failed load: stops the replay, disables its box and logs the reason in place
// of %s.
void ReplayControls::FalloTrazado(const QString &mensaje)
{
    // The replay is switched off, as the options window's replay check would.
    ActivarSimulador(false);
    HabilitarSimulador(false);
    anfitrion_->Log(platform::Translate("Error al cargar diseño del circuito: %s").replace(QLatin1String("%s"), mensaje),
                    4);
}

void ReplayControls::CargarCircuitoSimulador(int idCircuito)
{
    try {
        TrazadoCircuito trazado = circuitos_->Trazado(idCircuito).value_or(TrazadoCircuito{});
        // A layout stored without a type is classified by its file.
        if (trazado.tipo == TipoTrazado::Ninguno)
            trazado.tipo = TipoDeFichero(trazado.fichero);
        if (trazado.tipo == TipoTrazado::Simulador) {
            anfitrion_->Log(platform::Translate("Layout has kts format. Sondrevo enabled"), 6);
            // The menu and the box are enabled before the file is read; if reading fails,
            // FalloTrazado disables both again.
            FrmSondrevo->HabilitarMenu(true);
            HabilitarSimulador(true);
            CargarSimulador(trazado.fichero);
        } else {
            anfitrion_->Log(platform::Translate("Layout has not kts format. Sondrevo disabled"), 6);
            // Any other layout is shown as a plain track image, with the replay off.
            FrmSondrevo->CargarImagenPista(ImagenTrazado(trazado));
            ActivarSimulador(false);
            HabilitarSimulador(false);
        }
    } catch (const std::exception &e) {
        FalloTrazado(platform::ExceptionText(e));
    }
}

// Loads a given file without looking up the circuit. It does not enable the box or the menu; on
// failure it disables them as the circuit's load does.
void ReplayControls::CargarTrazadoSimulador(const QString &fichero)
{
    try {
        CargarSimulador(fichero);
    } catch (const std::exception &e) {
        FalloTrazado(platform::ExceptionText(e));
    }
}

void ReplayControls::HabilitarSimulador(bool habilitado)
{
    ChkTrackSimulator->setEnabled(habilitado);
    // The menu is only switched off here; CargarCircuitoSimulador switches it on when it finds a
    // simulator layout.
    if (!habilitado)
        FrmSondrevo->HabilitarMenu(false);
    Q_EMIT Habilitado(habilitado);
}

// The one place that turns the replay on or off, for the box, the settings and a failed load
// alike. Switching on just shows the controls; the run starts with the start button or the race.
void ReplayControls::ActivarSimulador(bool activo)
{
    // The host hears of a real change only, so applying a value that is already stored causes no
    // further notice.
    if (bool(Ajustes.Sondrevo.Enabled) != activo) {
        Ajustes.Sondrevo.Enabled = activo;
        anfitrion_->AjustesCambiados();
    }
    ChkTrackSimulator->setChecked(activo);
    // A replay that is off must not go on ticking, and its buttons must not look pressed when they
    // are shown again.
    if (!activo) {
        Simulador().Stop();
        btnStartSim->setChecked(false);
        BtnPauseSim->setChecked(false);
    }
    MostrarBotones();
}

// The replay box and the docking box are not in the list: they stay visible, since the first is
// the way to switch the replay on again.
void ReplayControls::MostrarBotones()
{
    const bool activo = ChkTrackSimulator->isChecked();
    for (QWidget *w : std::initializer_list<QWidget *>{btnStartSim, BtnPauseSim, BtnStopSim, labelFPS, EFPS, lSimTime,
                                                       lSimLapCount, SimPlaySpeed, ChkTrackSImulatorPath})
        w->setVisible(activo);
}

// Does not write the setting; ChkTrackSImulatorPathClick does that, because the other callers
// bring the value from the settings or the box.
void ReplayControls::MostrarTrazado(bool mostrar)
{
    ChkTrackSImulatorPath->setChecked(mostrar);
    Simulador().SetShowPath(mostrar);
    FrmSondrevo->PanelSimuladorResize();
}

void ReplayControls::AcoplarSondrevo(bool acoplada)
{
    Ajustes.Sondrevo.Embedded = acoplada;
    if (acoplada)
        FrmSondrevo->Acoplar(PanelSondrevo);
    else
        FrmSondrevo->Desacoplar();
}

// Runs on every tick and when the race ends.
void ReplayControls::MostrarTiempoSimulador()
{
    const TLapSimulator &simulador = Simulador().Path().Simulator();
    // Minutes, seconds and tenths: the milliseconds are padded, so 5 ms shows as .0 and not as .5.
    const QTime tiempo = QTime(0, 0).addMSecs(int(std::llround(simulador.Elapsed() * 86400000.0) % 86400000));
    // The elapsed time comes in days: 0.001 of a day is 86400 ms, written 01:26.400 and cut to
    // seven characters, 01:26.4.
    lSimTime->setText(tiempo.toString(QStringLiteral("mm:ss.zzz")).left(7));
    lSimLapCount->setText(QString::number(simulador.HighestLap()));
    // The simulator can come to a stop without a click on the stop button, and this releases the
    // other two.
    if (simulador.State() == TLapSimulator::Stopped) {
        btnStartSim->setChecked(false);
        BtnPauseSim->setChecked(false);
    }
}

// The click has already flipped the button, so each path sets it to the real state: pressed after
// a start or a resume, and also when the replay was running all along.
void ReplayControls::btnStartSimClick()
{
    viewer::TTrackSimulator &simulador = Simulador();
    switch (simulador.GetState()) {
    case TLapSimulator::Stopped:
        try {
            simulador.Start(false);
        } catch (const std::exception &e) {
            // At 0 frames a second the simulator has logged the refusal itself.
            if (simulador.Path().Simulator().FPS() > 0)
                anfitrion_->Log(platform::ExceptionText(e), 4);
            // The start failed: the button is released, and the jump to the current laps below is
            // left out.
            btnStartSim->setChecked(false);
            return;
        }
        // Joining a race under way, each car goes to the lap it has reached, so one with 12 laps
        // is sent to lap 12. Cars without a key are unknown to the simulator and are skipped.
        if (const TListaCoches *coches = anfitrion_->Coches(); coches && anfitrion_->CarreraIniciada())
            for (const TCoche *coche : *coches)
                if (const std::optional<int> clave = ClaveConocida(coche))
                    simulador.Path().Simulator().GotoLap(*clave, coche->Vueltas);
        break;
    case TLapSimulator::Paused:
        simulador.Resume();
        BtnPauseSim->setChecked(false);
        break;
    default:
        break;
    }
    btnStartSim->setChecked(true);
}

// The same button pauses and resumes. The start button stays pressed during a pause, as the run
// has not ended.
void ReplayControls::BtnPauseSimClick()
{
    viewer::TTrackSimulator &simulador = Simulador();
    switch (simulador.GetState()) {
    case TLapSimulator::Paused:
        simulador.Resume();
        BtnPauseSim->setChecked(false);
        btnStartSim->setChecked(true);
        break;
    case TLapSimulator::Running:
        simulador.Pause();
        BtnPauseSim->setChecked(true);
        break;
    default:
        // Nothing is running, so the press the click left on the button is undone.
        BtnPauseSim->setChecked(false);
        break;
    }
}

void ReplayControls::BtnStopSimClick()
{
    Simulador().Stop();
    btnStartSim->setChecked(false);
    BtnPauseSim->setChecked(false);
    // Paints the stopped cars at once instead of relying on a further tick.
    FrmSondrevo->RepintarCoches();
}

void ReplayControls::EFPSChange()
{
    Simulador().Path().Simulator().SetFPS(EFPS->value());
    // The simulator takes the rate in any case; the settings and the host are involved only if the
    // value is new.
    if (int(Ajustes.Sondrevo.FPS) != EFPS->value()) {
        Ajustes.Sondrevo.FPS = EFPS->value();
        anfitrion_->AjustesCambiados();
    }
}

void ReplayControls::SimPlaySpeedChange() { Simulador().Path().Simulator().SetSpeed(SimPlaySpeed->value()); }

void ReplayControls::ChkTrackSimulatorClick() { ActivarSimulador(ChkTrackSimulator->isChecked()); }

void ReplayControls::ChkTrackSImulatorPathClick()
{
    MostrarTrazado(ChkTrackSImulatorPath->isChecked());
    if (bool(Ajustes.Sondrevo.ShowPath) != ChkTrackSImulatorPath->isChecked()) {
        Ajustes.Sondrevo.ShowPath = ChkTrackSImulatorPath->isChecked();
        anfitrion_->AjustesCambiados();
    }
}

void ReplayControls::chkAcoplarSondrevoClick() { AcoplarSondrevo(chkAcoplarSondrevo->isChecked()); }

// Returns the car's key and creates it on first use. A positive IdPiloto serves as the key; cars
// without one, or whose number is held by another car still in the race, get a number from a
// counter that runs downwards.
int ReplayControls::Clave(const TCoche &coche)
{
    if (const auto it = claves_.find(&coche); it != claves_.end())
        return it->second;
    int clave = coche.IdPiloto;
    if (clave <= 0) {
        clave = siguienteClave_--;
    } else if (const auto usado = coches_.find(clave); usado != coches_.end()) {
        // Another object of the same driver: it takes over the marker once the old one left the race.
        const TListaCoches *vivos = anfitrion_->Coches();
        // The former object may be gone, so its address is only compared with the race's list and
        // used to find its entry, never read.
        const TCoche *anterior = usado->second->Coche();
        if (vivos && vivos->contains(anterior))
            clave = siguienteClave_--;
        else
            claves_.erase(anterior);
    }
    claves_.emplace(&coche, clave);
    return clave;
}

// Looks up without creating, so events about a car never added here are dropped by the callers
// instead of making a car.
std::optional<int> ReplayControls::ClaveConocida(const TCoche *coche) const
{
    if (const auto it = claves_.find(coche); it != claves_.end())
        return it->second;
    return std::nullopt;
}

void ReplayControls::AgregarCoche(const TCoche &coche)
{
    const int clave = Clave(coche);
    // The index operator makes an empty slot for a new key, which is filled below. With a key
    // taken over, the existing adapter is pointed at the new object, so the simulator goes on
    // reading the same adapter.
    std::unique_ptr<CocheReplay> &adaptador = coches_[clave];
    if (adaptador)
        adaptador->Asignar(&coche);
    else
        adaptador = std::make_unique<CocheReplay>(&coche, anfitrion_->Coches(), clave);
    Simulador().Path().Simulator().UpdateCar(*adaptador);
}

void ReplayControls::EliminarCoche(const TCoche &coche)
{
    const std::optional<int> clave = ClaveConocida(&coche);
    if (!clave)
        return;
    // The simulator lets go of the car before its adapter is destroyed, since the simulated car
    // reads from it.
    Simulador().Path().Simulator().RemoveCar(*clave);
    coches_.erase(*clave);
    claves_.erase(&coche);
    FrmSondrevo->RepintarCoches();
}

void ReplayControls::AgregarVuelta(const TVueltaCorredor &vuelta)
{
    // Laps without a car or numbered 0 or less are not replayed.
    if (!vuelta.Coche || vuelta.NumeroVuelta <= 0)
        return;
    const std::optional<int> clave = ClaveConocida(vuelta.Coche);
    if (!clave)
        return;
    // The first lap is replayed with the total time and the later ones with their own lap time.
    const double tiempo = vuelta.NumeroVuelta == 1 ? vuelta.TiempoTotal : vuelta.TiempoVuelta;
    Simulador().Path().Simulator().AddLap(*clave, vuelta.Coche->Posicion, tiempo);
}

// Called for the race's start, so it does nothing while the replay is switched off. Failures are
// logged and not passed on, and must not disturb the race.
void ReplayControls::ArrancarCarrera(bool reiniciar)
{
    if (!ChkTrackSimulator->isChecked())
        return;
    try {
        Simulador().Start(reiniciar);
        btnStartSim->setChecked(true);
        BtnPauseSim->setChecked(false);
    } catch (const std::exception &e) {
        // At 0 frames a second the simulator has reported the refusal itself, as with the start
        // button.
        if (Simulador().Path().Simulator().FPS() > 0)
            anfitrion_->Log(platform::ExceptionText(e), 4);
    }
}

void ReplayControls::CarreraTerminada()
{
    Simulador().Path().Simulator().SetRaceFinished(true);
    // Refreshes the time and the lap count without waiting for another tick.
    MostrarTiempoSimulador();
}

// Clears the car's laps in the simulator but keeps the car, its key and its adapter, so new laps
// can follow at once.
void ReplayControls::ReiniciarCoche(const TCoche &coche)
{
    if (const std::optional<int> clave = ClaveConocida(&coche))
        if (TCarSimulation *simulado = Simulador().Path().Simulator().FindCar(*clave))
            simulado->ResetLaps();
}

void ReplayControls::FinSimulacion() { SimPlaySpeed->setEnabled(true); }

}  // namespace timing

#pragma once

// What race control asks of the rest of the timing program: sounds, speech, the screens (race window, monitor,
// video banner, scoreboard, lap views, session and team windows), the viewers and the live-results stream, the
// drivers table, the lap counters, the track simulator and the manager's pipe. Each owner implements its part;
// race control keeps a do-nothing default for a part that nobody gave it, so it runs headless.

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace timing {

class TCoche;
class TListaCoches;
class TVueltaCorredor;

// Alarm sounds by id (0 none, 1 pass ... 16 weak signal).
class RaceSound {
public:
    virtual ~RaceSound() = default;
    // `esperar`: the player waits for the sound (pause and resume).
    virtual void ReproducirAlarma(int /*id*/, bool /*esperar*/) {}
    // Alarm 3 when the car-finished alarm is switched on.
    virtual void ReproducirAlarmaFinPiloto() {}
    // The detector's start sound, played asynchronously.
    virtual void SonidoInicio() {}
};

// The speech queue.
class RaceSpeech {
public:
    virtual ~RaceSpeech() = default;
    virtual void Leer(const QString & /*texto*/, int /*prioridad*/, bool /*purgar*/) {}
    // Holds the queue so that the phrases of one passing are spoken together.
    virtual void RetenerLectura(bool /*retener*/) {}
    virtual void DetenerLectura() {}
    // Speaks a standings position as a number.
    virtual void LeerPosicion(int /*posicion*/) {}
    // Speaks the car's lap estimate.
    virtual void LeerEstimacion(const TCoche & /*coche*/) {}
};

// Monitor views.
enum VistaMonitor { VistaNinguna = 0, VistaPausa = 1, VistaReloj = 2, VistaTiempoCumplido = 3, VistaRelevo = 4,
                    VistaSemaforo = 5 };

// The screens that show the race.
class RaceDisplays {
public:
    virtual ~RaceDisplays() = default;

    // Clock texts of the race window, the monitor and the video banner.
    virtual void MostrarReloj(const QString & /*texto*/) {}
    // The clock labels turn yellow on every clock tick.
    virtual void MarcarRelojActivo() {}
    virtual int VistaMonitorActual() const { return VistaNinguna; }
    virtual void MostrarVistaMonitor(int /*vista*/) {}
    // Monitor start lights: off (nullopt) or on with the count.
    virtual void SemaforoMonitor(std::optional<int> /*cuenta*/) {}
    // The "on track" panel: its text, and its background (red gradient on a countdown beep, else the clock-state
    // colour given).
    virtual void MostrarEnPista(const QString & /*texto*/) {}
    virtual void PintarPanelEnPista(std::uint32_t /*color*/, bool /*rojo*/) {}
    virtual void MostrarVueltasLider(const QString & /*texto*/) {}
    virtual void MostrarPrimero(const QString & /*texto*/) {}
    virtual void MostrarVueltaRapida(const QString & /*texto*/) {}
    virtual void MostrarRecordCircuito() {}
    virtual void MostrarDescripcion(const QString & /*titulo*/, const QString & /*detalle*/) {}
    // Buttons and combos follow the session: running (prepared or started) or idle.
    virtual void EstadoSesion(bool /*enCurso*/) {}
    virtual void EstadoPausa(bool /*enPausa*/) {}
    virtual void AjustarFormatoTiempos() {}
    virtual void MostrarEstadoContador(bool /*conectado*/, const QString & /*nombre*/) {}

    // Monitor, video banner, scoreboard.
    virtual void PrepararMonitor() {}
    virtual void RepintarMonitor() {}
    virtual void RefrescarMonitores() {}
    virtual void IniciarPaginacionMonitor() {}
    virtual void ActualizarTopQEntreno() {}
    virtual void BannerInicioCarrera() {}
    virtual void BannerFinCarrera() {}
    virtual void BannerUltimoCoche(TCoche * /*coche*/) {}
    virtual void BannerActualizar(const TListaCoches & /*coches*/) {}
    virtual void ScoreboardTiempo(double /*t*/) {}
    virtual void ScoreboardReset() {}
    virtual void ScoreboardPaso(const TCoche & /*coche*/, double /*t*/) {}
    // Whether ScoreboardPaso is taken: a refresh passes the cars whose rows kept their texts only then.
    virtual bool ScoreboardPasos() const { return false; }

    // The race window's car list: a row changed, the rows re-sorted, a row's icon.
    virtual void FilaCambiada(const TCoche & /*coche*/) {}
    // The rows of these cars were rewritten together (a classification): FilaCambiada for each car with a row,
    // unless the display has a cheaper way.
    virtual void FilasCambiadas(const TListaCoches &coches);
    virtual void OrdenarListaCoches() {}
    virtual void OrdenarColumnas(int /*columnaLista*/, int /*columnaMonitor*/, bool /*inversa*/) {}
    virtual void AjustarAlturaListaCoches() {}

    // Lap views: lap grid, lap log, best laps, TopQ, session and team windows.
    virtual void AgregarVueltaRejilla(TVueltaCorredor & /*vuelta*/) {}
    virtual void RepintarRejilla() {}
    virtual void QuitarVueltasCoche(TCoche & /*coche*/) {}
    virtual void AgregarVueltaLapLog(TCoche & /*coche*/, int /*alarma*/) {}
    virtual void LimpiarLapLog() {}
    virtual void ActualizarMejorVuelta(TCoche & /*coche*/, bool /*entrenamiento*/) {}
    virtual void RegistrarMejorResultado(TCoche & /*coche*/, bool /*entrenamiento*/, double /*duracion*/) {}
    virtual void CargarVueltasRapidas() {}
    virtual void AsignarTiempoMinimo(double /*t*/) {}
    virtual void MostrarTop10(const TListaCoches & /*topQ*/) {}
    virtual void SesionNueva(TCoche & /*coche*/) {}
    virtual void SesionAgregarVuelta(TVueltaCorredor & /*vuelta*/) {}
    virtual void SesionColores(TCoche & /*coche*/) {}
    virtual void EquipoCambiarPiloto(TCoche & /*equipo*/, TCoche & /*miembro*/) {}
    virtual void EquipoActualizar(TCoche & /*equipo*/, TVueltaCorredor * /*vuelta*/) {}
    virtual void FinSimulacion() {}
    // The race duration was assigned: each car's historical best result is loaded again in the background.
    virtual void CargarMejoresHistoricos() {}
    // The car dialog waits for a detected transponder: it takes it (true) or nobody waits (false).
    virtual bool TransponderDetectado(TCoche & /*coche*/, const QString & /*tx*/) { return false; }
};

// Viewers, the live-results stream and the web files.
class RaceOutputs {
public:
    virtual ~RaceOutputs() = default;
    virtual void EnviarInfoSesion() {}
    virtual void EnviarEstadoCompleto() {}
    virtual void EnviarVuelta(TCoche & /*coche*/) {}
    virtual void EnviarLineaVuelta(const TVueltaCorredor & /*vuelta*/) {}
    virtual void EnviarCocheFinalizado(const TCoche & /*coche*/) {}
    virtual void EnviarReloj() {}
    virtual void EnviarPausa(bool /*enPausa*/) {}
    virtual void EnviarFinCarrera() {}
    virtual void EnviarResultadosLive(std::int64_t /*ms*/, bool /*enMarcha*/, const TListaCoches & /*coches*/) {}
    virtual void ExportarClasificacionWeb() {}
    virtual void PrepararSalidaWeb() {}
    // The classification export and the JSON results file of a saved race.
    virtual void ExportarResultados(const QString & /*base*/) {}
    // The race window's own saving of a session, when it has one: whether everything was stored. Without it race
    // control stores the race file, the lap listing and the database rows itself.
    virtual std::optional<bool> GuardarResultados() { return std::nullopt; }
};

// The drivers table and the practice folder.
class RaceStore {
public:
    virtual ~RaceStore() = default;
    virtual void GuardarVuelta(int /*idCarrera*/, const TVueltaCorredor & /*vuelta*/) {}
    virtual void GuardarFechaCarrera(int /*idCarrera*/, const QDateTime & /*hora*/) {}
    virtual void GuardarFechaFinCarrera(int /*idCarrera*/, const QDateTime & /*hora*/) {}
    virtual void GuardarMejorTiempo(const TCoche & /*coche*/) {}
    // The driver's personal and period bests changed.
    virtual void GuardarRecordPiloto(const TCoche & /*coche*/) {}
    virtual void BuscarPilotoTransponder(TListaCoches & /*lista*/, TCoche & /*coche*/, const QString & /*tx*/) {}
    virtual void GuardarEntrenamiento(TCoche & /*coche*/, double /*duracion*/) {}
    // The car's transponder changed: the drivers table's index and the driver follow; with `avisarGestor` the
    // manager's registration too.
    virtual void AsignarTransponder(TCoche & /*coche*/, const QString & /*anterior*/, bool /*avisarGestor*/) {}
};

// Which interface a session starts; the per-family routines belong to the lap-counter interfaces.
enum class ArranqueContador { Inmediato, Confirmado, Fallido };

// The lap counters as race control starts, checks and stops them.
class LapCounters {
public:
    virtual ~LapCounters() = default;
    // Starts the interface of the family named by its activation setting (section name); Inmediato when the
    // race clock starts at once, Confirmado when the device's ready event will start it, Fallido when it could
    // not start (the routine logged why).
    virtual ArranqueContador Arrancar(const QString & /*familia*/) { return ArranqueContador::Inmediato; }
    // Checks or opens the active interface before a session; the error text, empty when ready.
    virtual QString Comprobar() { return {}; }
    // Whether the active interface can show a car at the line before the start: one that reports passings only
    // while the clock runs, or slot lanes (no transponder to check), cannot.
    virtual bool VerificaAntesDeSalida() const { return true; }
    virtual void CerrarContadorActivo() {}
    // Stops every device clock and disarms the decoders at the end of a session.
    virtual void Detener() {}
    // Pause and resume of the devices that follow the race (light modules, slot-lane power).
    virtual void Pausar(bool /*enPausa*/) {}
    // Stops the Vetra device clock, waits a second and starts it again; false when it did not start.
    virtual bool ReiniciarCronoVetra() { return true; }
    // The start-light unit: its stop command, and whether it runs the start itself (then the race window's own
    // countdown does not).
    virtual void SemaforoStop() {}
    virtual bool SemaforoControlaSalida(bool /*esFinal*/) { return false; }
    virtual void SemaforoStart(bool /*esFinal*/) {}
    // The Mini Race Challenge lights blink: the race time is over.
    virtual void LucesTiempoCumplido() {}
    // The Mini Race Challenge unit runs the start countdown with its lights; false when it does not.
    virtual bool CuentaAtrasLuces(int /*segundos*/) { return false; }
    // Aborts the lights' countdown of the Mini Race Challenge unit.
    virtual void AbortarCuentaAtrasLuces() {}
};

// The lap view's track simulator (nothing attached until the replay is built).
class TrackSimulatorLink {
public:
    virtual ~TrackSimulatorLink() = default;
    virtual void Start(bool /*reiniciar*/) {}
    virtual void SetRaceFinished() {}
    virtual void ResetCar(const TCoche & /*coche*/) {}
};

// The manager's pipe.
class ManagerLink {
public:
    virtual ~ManagerLink() = default;
    virtual bool Conectado() const { return false; }
    virtual void EnviarMensajeGestor(const QString & /*texto*/) {}
    // A car that joins a registration session: its driver entered into the manager's race, and the manager told.
    virtual void RegistrarInscripcionCoche(TCoche & /*coche*/) {}
    // The name of the manager's race meeting `idPrueba` when the manager has closed it; nullopt while it is open.
    virtual std::optional<QString> PruebaCerrada(int /*idPrueba*/) { return std::nullopt; }
};

// Answers of the relaunch dialog.
enum RespuestaRelanzar { RelanzarContinuar = -3, RelanzarNueva = -2, RelanzarCancelar = 0 };

// The dialogs race control opens.
class RaceDialogs {
public:
    virtual ~RaceDialogs() = default;
    // The relaunch question: continue, new, or anything else to cancel.
    virtual int Relanzar(const QString & /*descripcion*/, bool /*practica*/, bool /*hayVueltas*/)
    {
        return RelanzarNueva;
    }
    // The race file to store a race defined in the race window; empty when cancelled.
    virtual QString ElegirFicheroCarrera() { return {}; }
    // The description of that race; nullopt when cancelled.
    virtual std::optional<QString> PedirDescripcion(const QString &actual) { return actual; }
    // The modal next-run dialog; true when it closed with OK.
    virtual bool SiguienteCarrera() { return false; }
    // The stop-and-go dialog for a car: the reason, nullopt when cancelled.
    virtual std::optional<QString> StopAndGo(const TCoche & /*coche*/) { return std::nullopt; }
    virtual void Imprimir() {}
};

// The race window's two timers: race control says when they run, the owner runs them.
class RaceTimers {
public:
    virtual ~RaceTimers() = default;
    virtual void TimerCrono(bool /*activo*/) {}
    virtual void TimerLanzada(bool /*activo*/, int /*intervaloMs*/) {}
};

// The event log as race control writes it.
class RaceLog {
public:
    virtual ~RaceLog() = default;
    // `dorsal`: the race number of the car the line is about.
    virtual void Escribir(std::optional<int> dorsal, const QString &texto, int nivel) = 0;
    virtual void IniciarActualizacion() {}
    virtual void FinalizarActualizacion() {}
    virtual void GuardarFichero(const QString & /*fichero*/, bool /*anadir*/) {}
};

}  // namespace timing

#pragma once

// Loading a race file into the race window: a run handed over by the manager or opened by the operator. A run
// that was already raced comes back with its laps and stored results; a fresh one is loaded empty.

#include "DataFolderLock.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <utility>

class QSqlDatabase;

namespace timing {

class TCoche;
class TConfiguracion;
class TListaVueltas;
class TVueltaCorredor;

// What loading a run asks of the race window. The display steps do nothing by default.
class RaceHandOverHost {
public:
    virtual ~RaceHandOverHost() = default;

    virtual void EscribirLog(const QString &texto, int nivel) = 0;
    // The current race definition and session laps; the definition may be replaced by ReiniciarConfiguracion.
    virtual TConfiguracion &Configuracion() = 0;
    virtual TListaVueltas &Vueltas() = 0;
    virtual bool CarreraIniciada() const = 0;
    // Makes the file the current race file (empty: none); its base name is the path without the extension.
    virtual void AsignarFicheroCarrera(const QString &fichero) = 0;
    virtual QString NombreBase() const = 0;
    virtual bool CarreraTieneVueltas(int idCarrera) = 0;
    // A new race definition keeping the current race parameters; the session's laps cleared.
    virtual void ReiniciarConfiguracion() = 0;
    virtual void CargarTextosDesde(const QString &fichero) = 0;
    virtual void LeerFechasCarrera(int idCarrera) = 0;
    virtual void CargarResultadosCarrera(TConfiguracion &config) = 0;

    // Displays.
    virtual void ApagarSemaforo() {}
    // Forgets what is shown of the previous run: leader, first place, fastest lap, cars on track and clock.
    virtual void OlvidarCarreraAnterior() {}
    // Lap views reload, fast-laps settings, TopQ, race parameters; leader laps -1; list sorted by position.
    virtual void MostrarDefinicion() {}
    virtual void OrdenarYClasificar() {}
    virtual void PrepararRejillaVueltas() {}
    virtual void AgregarVueltaRejilla(const TVueltaCorredor &) {}
    virtual void MostrarRejillaVueltas() {}
    virtual void CalcularVueltasRapidas(TCoche &) {}
    virtual void RefrescarEquipos() {}
    virtual void MostrarVueltasLider(int) {}
    virtual void MostrarVueltaRapida(TCoche &) {}
    // Remembers the car as the leader and shows it as first.
    virtual void MostrarPrimero(TCoche &) {}
    virtual void MostrarReloj(double) {}
    virtual void RedibujarGrafica() {}

    // The open command.
    virtual bool HayCoches() const = 0;
    // The open dialog in the folder; empty when cancelled.
    virtual QString ElegirFicheroCarrera(const QString &carpeta) = 0;
    virtual void LimpiarEntrenamiento() = 0;
    virtual void CargarLog(const QString &ficheroLog) = 0;
    virtual void LimpiarDatosSinGuardar() = 0;
};

// A run that a copy of the program was timing when it died: its laps are stored, its end is not.
struct CarreraInterrumpida {
    QString fichero;  // its race file
    int run = 0;
    QString descripcion;
    int vueltas = 0;  // laps stored
};

class RaceHandOver {
public:
    explicit RaceHandOver(RaceHandOverHost &host) : host_(host) {}

    // The run id of a race file: the first line holding "run:"; 1 without one, -1 when it is not a number.
    static int IdCarreraFichero(const QString &fichero);
    // The per-stage speech file of a run: beside the settings file, "mains.ini" for a final, "heats.ini" for a
    // heat; empty for neither.
    static QString FicheroTextosEtapa(const QString &ficheroIni, int final, int heat);

    // Makes the file current and, for a run already raced, asks (with `preguntar`) whether to reopen it.
    bool ConfirmarCarrera(const QString &fichero, bool preguntar);
    // Reads the run. A file or a lap reload that is refused gives why (empty when loaded), shown to the operator
    // too when `avisar`.
    QString CargarCarrera(const QString &fichero, bool inscripcion, const QString &ficheroIni, bool avisar = true);
    // The race window's open command.
    void BtnAbrirCarreraClick(const QString &ficheroIni);

    // The run the data folder's lock names, when it is one to bring back: the lock was left behind by a holder of
    // this machine that is gone, and the run it was timing has laps stored in `db` and no end.
    static std::optional<CarreraInterrumpida> BuscarCarreraInterrumpida(const DataFolderLock::Titular &anterior,
                                                                        const QSqlDatabase &db);
    // The run start-up found, offered to the director once the window has started; taking it clears it.
    void OfrecerRecuperacion(const CarreraInterrumpida &carrera) { recuperacion_ = carrera; }
    std::optional<CarreraInterrumpida> TomarRecuperacion() { return std::exchange(recuperacion_, std::nullopt); }

private:
    // Why the file was refused; empty when it was read.
    QString LeerDefinicion(const QString &fichero, bool inscripcion, const QString &ficheroIni);
    // Tells the operator which cars' drivers the database does not have.
    void AvisarPilotosAjenos();
    void CargarTextosEtapa(const QString &ficheroIni);
    void RecargarVueltas();
    // `relojFinal`: the race clock at the end that the lap file records (0: none).
    void MostrarEstadoCargado(double relojFinal);

    RaceHandOverHost &host_;
    bool textosEtapa_ = false;  // the speech texts come from a per-stage file
    std::optional<CarreraInterrumpida> recuperacion_;
};

}  // namespace timing

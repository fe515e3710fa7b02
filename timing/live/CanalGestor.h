#pragma once

// The pipe between the manager and the race window: the orders that hand over a run and the notifications that
// tell the manager about results, registrations and the next run. The race window provides the services below
// and keeps the pipe's handler names as entry points into this class.

#include "PipeServer.h"

#include <QString>

namespace timing {

class TCoche;
class TConfiguracion;

// What the pipe asks of the race window.
class ManagerPipeHost {
public:
    virtual ~ManagerPipeHost() = default;

    virtual void EscribirLog(const QString &texto, int nivel) = 0;
    virtual bool CarreraIniciada() const = 0;
    // The session holds results that were not saved.
    virtual bool DatosSinGuardar() const = 0;
    virtual void LimpiarDatosSinGuardar() = 0;
    // The caption of the race description label.
    virtual QString Descripcion() const = 0;
    virtual void RestaurarInstancia() = 0;
    // Asks the operator to reset the session; false when the answer was no.
    virtual bool ReiniciarSesion() = 0;
    // Takes the cars of the race-replay simulation away.
    virtual void LimpiarSimulacion() = 0;
    // Takes the run's file as the current one; with `preguntar`, a run with stored laps is loaded only when the
    // operator says so.
    virtual bool ConfirmarCarrera(const QString &fichero, bool preguntar) = 0;
    virtual void CargarLog(const QString &ficheroLog) = 0;
    // Reads the run without showing a refusal; why it was refused, empty when it was read.
    virtual QString CargarCarrera(const QString &fichero, bool inscripcion) = 0;
    // The displays after a run was loaded: lap statistics, video banner, the "Top 10" tab.
    virtual void MostrarCarreraCargada() = 0;
    virtual bool SesionTieneVueltas() const = 0;
    virtual void PrepararCarrera(bool entrenamiento, bool preguntar, bool porPiloto) = 0;
    // Forgets the race file, so that a practice is not saved over it.
    virtual void LimpiarFicheroCarrera() = 0;
    virtual void FinalizarCarrera(bool forzada) = 0;
    // The current race definition; never null while the window exists.
    virtual TConfiguracion &Configuracion() = 0;
    virtual bool EntrenamientoPorPiloto() const = 0;
    // Gives the car its registration id in the race meeting (registering the driver when needed).
    virtual void InsertarInscripcion(TCoche &coche, int idPrueba) = 0;
    // The manager switched the shared language: every window takes it, and the settings keep it.
    virtual void CambiarIdioma(const QString &codigo) = 0;
};

class CanalGestor {
public:
    // The orders of the manager.
    enum class Orden { Ninguna, Race, AutoRace, Inscripcion, Entreno, Idioma };

    static inline const QString Nombre = QStringLiteral("KOLVAR");
    static inline const QString NombrePractica = QStringLiteral("KOLVAR_PRACTICE");

    explicit CanalGestor(ManagerPipeHost &host);
    ~CanalGestor();
    CanalGestor(const CanalGestor &) = delete;
    CanalGestor &operator=(const CanalGestor &) = delete;

    // Serves the pipe, unless in practice mode; logs "Kolvar pipe created" when it does. False when not served.
    bool Activar(bool modoPractica, const QString &nombre = Nombre);
    PipeServer &Servidor() { return server_; }

    // The client that connected last; 0 when none.
    PipeHandle Cliente() const { return cliente_; }
    bool Conectado() const { return cliente_ != 0 && server_.IsConnected(cliente_); }
    // Set by "autorace", cleared by every other message; the end of the run reads it.
    bool InicioAutomatico() const { return inicioAutomatico_; }

    // Handlers of the pipe server's events.
    void PipeServerPipeConnect(PipeHandle handle);
    void PipeServerPipeDisconnect(PipeHandle handle);
    void PipeServerPipeMessage(PipeHandle handle, const QString &mensaje);
    void PipeServerPipeError(PipeHandle handle, int codigo, const QString &texto);

    // Notifications, to the client that connected last. Answers to an order go to its sender only.
    void EnviarMensajeGestor(const QString &texto);
    void EnviarActualizacion();
    void EnviarActualizacionPrincipal();
    void EnviarActualizacionInscripcion(const TCoche *coche);
    void RegistrarInscripcionCoche(TCoche *coche);
    void RegistrarInscripciones();

    // The order named by a message; Ninguna for a message without ":" or an unknown name.
    static Orden LeerOrden(const QString &mensaje, QString &argumento);
    // A path handed over is loaded only when it names an existing race file.
    static bool EsFicheroCarrera(const QString &ruta);

private:
    void AtenderOrden(PipeHandle handle, Orden orden, const QString &fichero);
    // Answers the client that sent a refused order.
    void Rechazar(PipeHandle handle, const QString &motivo);
    // Sends to one client; `sinCliente` starts the log line when that client is not connected.
    void Enviar(PipeHandle handle, const QString &texto, const QString &sinCliente);
    void EnviarResultados(const QString &nombre);

    ManagerPipeHost &host_;
    PipeServer server_;
    PipeHandle cliente_ = 0;
    bool inicioAutomatico_ = false;
};

}  // namespace timing

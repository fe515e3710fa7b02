/*
 * Serves the pipe through which a manager program hands runs to the race window and hears back
 * about them. An incoming message is parsed by LeerOrden, checked in PipeServerPipeMessage and
 * carried out by AtenderOrden, which works through the host interface. Refusals go back to the
 * handle that sent the order, while notifications go to cliente_, the client that connected last.
 * Both leave through Enviar, which logs the text and copes with a client that has gone.
 */
#include "CanalGestor.h"

#include "Prompt.h"

#include "Exception.h"
#include "Translate.h"
#include "WaitCursor.h"
#include "uConfig.h"

#include <QFileInfo>

namespace timing {

namespace {

const QString ExtensionCarrera = QStringLiteral("rcf");
const QChar Tab = QLatin1Char('\t');

using platform::Tr;

}  // namespace

// The callbacks capture this, so the object has to stay at one address while the server lives; the
// class is not copyable for the same reason.
CanalGestor::CanalGestor(ManagerPipeHost &host)
    : host_(host),
      server_({[this](PipeHandle h) { PipeServerPipeConnect(h); },
               [this](PipeHandle h) { PipeServerPipeDisconnect(h); },
               [this](PipeHandle h, const QString &m) { PipeServerPipeMessage(h, m); },
               [this](PipeHandle h, int codigo, const QString &texto) { PipeServerPipeError(h, codigo, texto); }})
{
}

CanalGestor::~CanalGestor() = default;

bool CanalGestor::Activar(bool modoPractica, const QString &nombre)
{
    // Practice mode is not a failure: the pipe is left unserved and nothing is logged.
    if (modoPractica)
        return false;
    QString error;
    if (!server_.Activate(nombre, &error)) {
        host_.EscribirLog(Tr("Kolvar pipe not created: ") + error, 4);
        return false;
    }
    host_.EscribirLog(Tr("Kolvar pipe created"), 5);
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Events

void CanalGestor::PipeServerPipeConnect(PipeHandle handle)
{
    host_.EscribirLog(Tr("Pipe connected"), 5);
    // The newest client takes over the notifications. Earlier ones may stay connected, and their
    // orders are still answered through their own handle.
    cliente_ = handle;
}

void CanalGestor::PipeServerPipeDisconnect(PipeHandle handle)
{
    host_.EscribirLog(Tr("Pipe disconnected"), 5);
    // An older client going away leaves the manager that connected last in place.
    if (handle != cliente_)
        return;
    // Cleared before the race is ended, so that whatever FinalizarCarrera triggers already finds
    // no manager connected. The race is cut short only when the configuration is in registration
    // mode; otherwise it runs on without the manager.
    cliente_ = 0;
    if (host_.Configuracion().registration && host_.CarreraIniciada())
        host_.FinalizarCarrera(true);
}

void CanalGestor::PipeServerPipeError(PipeHandle, int codigo, const QString &texto)
{
    host_.EscribirLog(Tr("Pipe Error %1: %2").arg(codigo).arg(texto), 4);
}

CanalGestor::Orden CanalGestor::LeerOrden(const QString &mensaje, QString &argumento)
{
    argumento.clear();
    // The split is at the first colon, so a drive letter survives: "race:C:\a.rcf" gives the name
    // "race" and the argument "C:\a.rcf". A message that starts with a colon has no name and
    // counts as no order.
    const qsizetype dosPuntos = mensaje.indexOf(QLatin1Char(':'));
    if (dosPuntos <= 0)
        return Orden::Ninguna;
    const QString nombre = mensaje.left(dosPuntos);
    argumento = mensaje.mid(dosPuntos + 1);
    if (nombre == QLatin1String("race"))
        return Orden::Race;
    if (nombre == QLatin1String("autorace"))
        return Orden::AutoRace;
    if (nombre == QLatin1String("inscripcion"))
        return Orden::Inscripcion;
    if (nombre == QLatin1String("entreno"))
        return Orden::Entreno;
    if (nombre == QLatin1String("idioma"))
        return Orden::Idioma;
    return Orden::Ninguna;
}

bool CanalGestor::EsFicheroCarrera(const QString &ruta)
{
    // A relative path is refused because it would be resolved against this process's current
    // directory, not the sender's. The suffix test also guarantees the ending that AtenderOrden
    // cuts off to build the log name.
    const QFileInfo info(ruta);
    return !ruta.isEmpty() && info.isAbsolute() && info.isFile() &&
           info.suffix().compare(ExtensionCarrera, Qt::CaseInsensitive) == 0;
}

void CanalGestor::PipeServerPipeMessage(PipeHandle handle, const QString &mensaje)
{
    try {
        host_.EscribirLog(Tr("Manager remote order: ") + mensaje, 5);
        QString fichero;
        const Orden orden = LeerOrden(mensaje, fichero);
        // Unknown orders are logged above and dropped without an answer.
        if (orden == Orden::Ninguna)
            return;
        // The language follows the manager's at any moment, a running race included; nothing is answered.
        if (orden == Orden::Idioma)
            return host_.CambiarIdioma(fichero.trimmed());
        // A refused order leaves the running session's automatic start as it was.
        if (host_.CarreraIniciada())
            return Rechazar(handle, Tr("Hay una carrera en marcha. No se puede iniciar una nueva."));
        // This check and the one before it come ahead of AtenderOrden, which resets the session
        // and loads over it; a refusal here leaves the current results untouched.
        if (host_.DatosSinGuardar())
            return Rechazar(handle, Tr("Hay datos sin guardar. No se puede iniciar una nueva"));
        if (!EsFicheroCarrera(fichero)) {
            host_.EscribirLog(Tr("Manager order refused, not a race file: ") + fichero, 4);
            return Rechazar(handle, Tr("No es un fichero de carrera:") + QLatin1Char(' ') + fichero);
        }
        AtenderOrden(handle, orden, fichero);
    } catch (const std::exception &e) {
        // The exception stops here instead of travelling into the pipe server's callback. It is
        // logged, but this branch sends the client no answer.
        host_.EscribirLog(Tr("Pipe read error: ") + platform::ExceptionText(e), 4);
    }
}

void CanalGestor::AtenderOrden(PipeHandle handle, Orden orden, const QString &fichero)
{
    host_.RestaurarInstancia();
    // When the operator declines the reset, the order ends here before any file is touched, and no
    // answer is sent.
    if (orden == Orden::Entreno && !host_.ReiniciarSesion())
        return;
    if (orden == Orden::Race || orden == Orden::AutoRace)
        host_.LimpiarSimulacion();

    WaitCursor cursor;
    // The manager asks before it hands over a run that was raced again: its race orders are not asked twice.
    if (!host_.ConfirmarCarrera(fichero, orden != Orden::Race && orden != Orden::AutoRace))
        return Rechazar(handle, Tr("Esta carrera ya se ha disputado y no se ha vuelto a abrir."));
    inicioAutomatico_ = orden == Orden::AutoRace;
    // Removes the extension and its dot, four characters: "C:\r\heat1.rcf" becomes "C:\r\heat1",
    // and the log is "C:\r\heat1.log".
    const QString base = fichero.left(fichero.size() - ExtensionCarrera.size() - 1);
    host_.CargarLog(base + QStringLiteral(".log"));
    const QString refusal = host_.CargarCarrera(fichero, orden == Orden::Inscripcion);
    if (!refusal.isEmpty()) {
        // The manager hears of it at once, not once the operator has read the box.
        host_.EscribirLog(Tr("Manager order refused: ") + refusal, 4);
        Rechazar(handle, refusal);
        platform::ShowError(refusal);
        return;
    }
    host_.MostrarCarreraCargada();
    host_.LimpiarDatosSinGuardar();
    // Has to follow the load, because it walks the car list of the run just read.
    if (orden == Orden::Inscripcion)
        RegistrarInscripciones();
    // Read after the load, so that it reflects the configuration now in force.
    const bool inscripcion = host_.Configuracion().registration;
    // A plain "race" order outside registration mode stops at loading. "autorace" goes on to
    // prepare the session only if it has no laps yet, whereas registration and practice do so
    // regardless of laps.
    if ((!host_.SesionTieneVueltas() && inicioAutomatico_) || inscripcion || orden == Orden::Entreno)
        host_.PrepararCarrera(true, false, orden == Orden::Entreno);
    if (orden == Orden::Entreno)
        host_.LimpiarFicheroCarrera();
}

void CanalGestor::Rechazar(PipeHandle handle, const QString &motivo)
{
    // The answer is the sender's alone: another client (the one that connected last, say) would take it for a
    // refusal of its own order. The sender may have left while its order waited for the operator.
    Enviar(handle, QStringLiteral("Error:") + motivo + QLatin1Char(' ') + host_.Descripcion(),
           Tr("Answer to the manager dropped, the client that sent the order left: "));
}

void CanalGestor::Enviar(PipeHandle handle, const QString &texto, const QString &sinCliente)
{
    // Logged before the connection is checked, so the log also shows texts that were never
    // delivered.
    host_.EscribirLog(Tr("SendMessage to CM [") + texto + QLatin1Char(']'), 6);
    // The connection is tested again after a failed Send: if the client is still there, the
    // message was too long; if not, the server has already dropped it and reported that.
    if (!server_.IsConnected(handle)) {
        host_.EscribirLog(sinCliente + texto, 5);
        return;
    }
    // A client that does not read is disconnected by the server, which reports why.
    if (!server_.Send(handle, texto) && server_.IsConnected(handle))
        host_.EscribirLog(Tr("Message to the manager not sent: longer than %1 bytes").arg(MaxPipeMessageBytes),
                          4);
}

// ---------------------------------------------------------------------------------------------------------------
// Notifications

void CanalGestor::EnviarMensajeGestor(const QString &texto)
{
    // The manager may have gone while its order waited for the operator.
    Enviar(cliente_, texto, Tr("Message to the manager dropped, no manager connected: "));
}

void CanalGestor::EnviarResultados(const QString &nombre)
{
    // Returns silently, while EnviarMensajeGestor would log a dropped message for each update.
    if (!Conectado())
        return;
    const TConfiguracion &config = host_.Configuracion();
    // Race 3, run 2 is announced as "Update:3:2" or "UpdateMain:3:2".
    EnviarMensajeGestor(QStringLiteral("%1:%2:%3").arg(nombre).arg(config.race).arg(config.run));
}

void CanalGestor::EnviarActualizacion() { EnviarResultados(QStringLiteral("Update")); }

void CanalGestor::EnviarActualizacionPrincipal() { EnviarResultados(QStringLiteral("UpdateMain")); }

void CanalGestor::EnviarActualizacionInscripcion(const TCoche *coche)
{
    if (host_.EntrenamientoPorPiloto())
        return;
    if (!Conectado()) {
        host_.EscribirLog(Tr("Dorvane register update not available. Pipe disconnected"), 4);
        return;
    }
    if (!coche) {
        host_.EscribirLog(Tr("Dorvane register update not available. Data input is null"), 4);
        return;
    }
    // An id of 0 means the car has no registration to report; its driver id and transponder are
    // logged so that the entry can be found.
    if (coche->IdInscripcion == 0) {
        host_.EscribirLog(Tr("Dorvane register update not available. Detected car has registration id = 0"),
                          4);
        host_.EscribirLog(QStringLiteral("    id: %1").arg(coche->IdPiloto), 4);
        host_.EscribirLog(QStringLiteral("    transponder: %1").arg(coche->Transponder), 4);
        return;
    }
    // The fields after the colon are separated by tabs, in this order: race, registration id,
    // transponder, transponder alias.
    EnviarMensajeGestor(QStringLiteral("InscriptionUpdate:") + QString::number(host_.Configuracion().race) + Tab +
                        QString::number(coche->IdInscripcion) + Tab + coche->Transponder + Tab +
                        coche->AliasTransponder());
}

void CanalGestor::RegistrarInscripcionCoche(TCoche *coche)
{
    TConfiguracion &config = host_.Configuracion();
    // Driver ids below 1 are left out, which covers pasted cars with their id of -2.
    if (!coche || !config.registration || coche->IdPiloto < 1)
        return;
    // A failure is caught for each car, so one bad entry does not stop RegistrarInscripciones from
    // going on to the next. The update is sent only after a successful insert, since it needs the
    // registration id.
    try {
        host_.InsertarInscripcion(*coche, config.race);
    } catch (const std::exception &e) {
        host_.EscribirLog(Tr("Registration of driver %1 failed: %2")
                              .arg(coche->IdPiloto)
                              .arg(platform::ExceptionText(e)),
                          4);
        return;
    }
    EnviarActualizacionInscripcion(coche);
}

void CanalGestor::RegistrarInscripciones()
{
    // A copy: registering never changes the list, but a handler that runs meanwhile might.
    const TListaCoches coches = host_.Configuracion().Coches;
    // The copied list holds pointers, not cars, so the cars themselves must stay alive until the
    // loop ends.
    for (TCoche *coche : coches)
        RegistrarInscripcionCoche(coche);
}

}  // namespace timing

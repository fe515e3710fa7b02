/*
 * Keeps the manager connected to the timing program and translates the pipe's text messages into
 * host calls. Two timers drive the connecting: reconnect_ leads back to CheckPipe after a failure
 * or disconnection, while intentos_ makes short tries until a deadline. Sent orders are counted
 * per connection, so that an incoming "Error" can be matched to an order of this manager.
 * Everything runs from the event loop of the object's thread, and the host must outlive this
 * object, which holds it by reference.
 */
#include "uConexionKolvar.h"

#include "SingleInstance.h"
#include "uLogFile.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>

namespace manager {

TConexionKolvar::TConexionKolvar(TConexionKolvarHost &host, bool sinReintentoPipe, QObject *parent,
                                 const QString &nombrePipe, const QString &nombreMutex)
    : QObject(parent),
      host_(host),
      sinReintento_(sinReintentoPipe),
      nombreMutex_(nombreMutex),
      pipe_({[this](const QString &m) { PipeKolvarPipeMessage(m); }, [this] { PipeKolvarPipeDisconnect(); },
             [this](int codigo) { PipeKolvarPipeError(codigo); }},
            nombrePipe, this)
{
    reconnect_.setInterval(IntervaloReconexionMs);
    connect(&reconnect_, &QTimer::timeout, this, &TConexionKolvar::PipeReconnectTimer);
    intentos_.setInterval(250);
    connect(&intentos_, &QTimer::timeout, this, [this] {
        // The tests run from cheap to costly: the 50 ms connection try is reached only while
        // disconnected, within the deadline and with the timing program running.
        if (pipe_.Connected() || QDateTime::currentMSecsSinceEpoch() > finIntentos_ || (KolvarEnMarcha() && pipe_.Connect(50)))
            intentos_.stop();
    });
}

bool TConexionKolvar::KolvarEnMarcha() const { return platform::SingleInstance::IsRunning(nombreMutex_); }

// The time is checked only after a failed try, so even a wait of 0 makes one try, and the last try
// and pause can run past the limit.
bool TConexionKolvar::ConectarEsperando(int esperaMs)
{
    QElapsedTimer reloj;
    reloj.start();
    while (!pipe_.Connect(100)) {
        if (reloj.elapsed() >= esperaMs)
            return false;
        // The windows stay responsive while the timing program opens its pipe.
        QEventLoop espera;
        QTimer::singleShot(100, &espera, &QEventLoop::quit);
        // User input stays queued during the pause, so a click cannot start another action in the
        // middle of this wait.
        espera.exec(QEventLoop::ExcludeUserInputEvents);
    }
    return true;
}

// A further call moves the deadline and restarts the timer; the first try comes one timer interval
// later, not at once.
void TConexionKolvar::ConectarDurante(int esperaMs)
{
    finIntentos_ = QDateTime::currentMSecsSinceEpoch() + esperaMs;
    intentos_.start();
}

// Makes one try and, if it fails, leaves the next to the timer. The timer starts even when retries
// are turned off; PipeReconnectTimer then ends the chain.
bool TConexionKolvar::CheckPipe()
{
    LogDebug(QStringLiteral("CheckPipe()"));
    // The timing program runs while a live process holds its lock; the lock is only read, never taken.
    if (platform::SingleInstance::IsRunning(nombreMutex_)) {
        LogDebug(QStringLiteral("pipeKolvar.Connect(%1)").arg(EsperaConexionMs));
        const bool ok = pipe_.Connect(EsperaConexionMs);
        LogDebug(QStringLiteral("pipeKolvar.Connect(%1). RC=%2").arg(EsperaConexionMs).arg(ok ? 1 : 0));
        if (ok)
            return true;
    }
    LogDebug(QStringLiteral("Enabled timer PipeReconnect"));
    reconnect_.start();
    return false;
}

void TConexionKolvar::PipeReconnectTimer()
{
    // The timer repeats by itself, so it is stopped first; a failed CheckPipe starts it again,
    // which counts the interval from the end of the try.
    reconnect_.stop();
    if (!sinReintento_)
        CheckPipe();
}

void TConexionKolvar::PipeKolvarPipeDisconnect()
{
    LogError(QStringLiteral("Kolvar pipe disconnected"));
    // The host leaves its detection state before the new try, since CheckPipe may block for up to
    // EsperaConexionMs.
    host_.FinDeteccion();
    CheckPipe();
}

void TConexionKolvar::PipeKolvarPipeError(int codigo)
{
    LogError(QStringLiteral("Kolvar pipe error. Error code: %1").arg(codigo));
    pipe_.Disconnect();
    // The notifications that follow would be lost until a launch connects again: retry like after a disconnection.
    if (!sinReintento_)
        reconnect_.start();
}

bool TConexionKolvar::EnviarOrden(const QString &orden)
{
    if (!pipe_.Send(orden))
        return false;
    // Answers still due on an earlier connection can no longer arrive, so the count starts afresh
    // when the connection number changes.
    if (pipe_.Connection() != conexionOrdenes_) {
        conexionOrdenes_ = pipe_.Connection();
        ordenesSinRespuesta_ = 0;
    }
    // Counted only after a successful send. Only a refusal lowers the count again, so it is an
    // upper limit of the refusals still to come.
    ++ordenesSinRespuesta_;
    return true;
}

// Text that is empty, not decimal or beyond the range of int gives nullopt, which keeps it apart
// from a real 0.
std::optional<int> TConexionKolvar::LeerNumero(const QString &texto)
{
    bool ok = false;
    const int n = texto.trimmed().toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return n;
}

void TConexionKolvar::PipeKolvarPipeMessage(const QString &mensaje)
{
    LogDebug(QStringLiteral("Pipe received message: [%1]").arg(mensaje));
    // Only the first colon separates the command, so the argument may hold more of them; text
    // without a colon is dropped.
    const qsizetype dosPuntos = mensaje.indexOf(QLatin1Char(':'));
    if (dosPuntos < 0)
        return;
    const QString comando = mensaje.left(dosPuntos);
    const QString argumento = mensaje.mid(dosPuntos + 1);
    if (comando == QLatin1String("Error")) {
        // A refusal answers an order of this connection; one that does not (a timing program that hands every
        // client the answers to another's orders) is not this manager's to show.
        if (pipe_.Connection() != conexionOrdenes_ || ordenesSinRespuesta_ == 0) {
            LogError(QStringLiteral("Pipe answer to an order this manager did not send, ignored: [%1]").arg(mensaje));
            return;
        }
        --ordenesSinRespuesta_;
        host_.MostrarAviso(mensaje);
        // A refusal takes the same path as a lost connection: detection ends and CheckPipe runs.
        PipeKolvarPipeDisconnect();
    } else if (comando == QLatin1String("Update") || comando == QLatin1String("UpdateMain")) {
        // "Update:12:3" gives race 12 and run 3; "Update:12" and "Update:12:" give run 0.
        // "Update::3" is dropped, because the race number is required.
        const qsizetype sep = argumento.indexOf(QLatin1Char(':'));
        const auto prueba = LeerNumero(sep < 0 ? argumento : argumento.left(sep));
        const QString textoCarrera = sep < 0 ? QString() : argumento.mid(sep + 1).trimmed();
        const auto carrera = textoCarrera.isEmpty() ? std::optional<int>(0) : LeerNumero(textoCarrera);
        if (!prueba || !carrera) {
            LogError(QStringLiteral("Pipe message dropped, not a number: [%1]").arg(mensaje));
            return;
        }
        LogInfo(QStringLiteral("Pipe Message. Update race info. RaceId: %1 RunId: %2").arg(*prueba).arg(*carrera));
        // Both commands share this parsing; the last argument is true for "Update" and false for
        // "UpdateMain".
        host_.ActualizarCarrera(*prueba, *carrera, comando == QLatin1String("Update"));
    } else if (comando == QLatin1String("InscriptionUpdate")) {
        LogInfo(QStringLiteral("Pipe Message. InscriptionUpdate: %1").arg(argumento));
        host_.ActualizarInscripcion(argumento);
    } else if (comando == QLatin1String("InscriptionStop")) {
        LogInfo(QStringLiteral("Pipe Message. InscriptionStop: %1").arg(argumento));
        host_.FinInscripcion(argumento);
    } else if (comando == QLatin1String("NextRace")) {
        LogInfo(QStringLiteral("Pipe Message. NextRace: %1").arg(argumento));
        const auto carrera = LeerNumero(argumento);
        if (!carrera) {
            LogError(QStringLiteral("Pipe message dropped, not a number: [%1]").arg(mensaje));
            return;
        }
        host_.SiguienteCarrera(*carrera);
    }
}

}  // namespace manager

/*
 * Keeps a TCP connection to a live results server and sends it the race's events as JSON, each
 * message preceded by its length in two bytes. Activating runs a web logon on a thread of its own;
 * its result opens the socket, and once connected the session token is sent as the first message.
 * The server's OK resets the retry count and allows retries, so a later network failure starts the
 * whole path again, web logon included. The socket's signals arrive inside the calls that cause
 * them, and cerrando_ marks the closings made on purpose so that their handlers stay quiet.
 */
#include "uLiveResults.h"

#include "Exception.h"
#include "IniFile.h"
#include "TextEscape.h"
#include "Translate.h"

#include <QCoreApplication>
#include <QPointer>

#include <nlohmann/json.hpp>

#include <thread>

namespace timing {

TLiveResults::TLiveResults(LiveResultsHost &host, QObject *parent)
    : QObject(parent), host_(host), api_(std::make_unique<manager::TLiveApi>())
{
    timerReintento_.setInterval(1000);
    // The timer repeats by nature, so it is stopped at its first tick: each start gives one new
    // attempt, a second later.
    connect(&timerReintento_, &QTimer::timeout, this, [this] {
        timerReintento_.stop();
        Activar(true);
    });
    // The system's own connect time-out runs to minutes.
    timerConexion_.setSingleShot(true);
    // Running out of time is treated as a network error, so it takes the same way through AlError
    // to a retry.
    connect(&timerConexion_, &QTimer::timeout, this, [this] {
        if (socket_.state() != QAbstractSocket::ConnectedState)
            AlError(QAbstractSocket::SocketTimeoutError);
    });
    connect(&socket_, &QTcpSocket::connected, this, &TLiveResults::AlConectar);
    connect(&socket_, &QTcpSocket::readyRead, this, &TLiveResults::AlLeer);
    connect(&socket_, &QTcpSocket::errorOccurred, this, &TLiveResults::AlError);
    connect(&socket_, &QTcpSocket::disconnected, this, &TLiveResults::AlDesconectar);
}

TLiveResults::~TLiveResults()
{
    *vivo_ = false;
    // Aborting can emit the disconnected signal at once. The flag stops its handler from calling
    // the host or starting a retry while this object is being destroyed.
    cerrando_ = true;
    socket_.abort();
}

void TLiveResults::AsignarServidor(const QString &host) { servidor_ = host; }

void TLiveResults::AsignarPuerto(int puerto) { puerto_ = puerto; }

void TLiveResults::CargarConfiguracion(const QString &fichero, const QString &seccion)
{
    platform::IniFile ini(fichero);
    // The default is set before reading because the current value serves as the fallback. A file
    // without the key therefore gives the default, not the server of an earlier load; the port
    // works the same way.
    AsignarServidor(ServidorPorDefecto);
    AsignarServidor(ini.readString(seccion, QStringLiteral("liveserver"), servidor_));
    AsignarPuerto(PuertoPorDefecto);
    AsignarPuerto(ini.readInteger(seccion, QStringLiteral("liveport"), puerto_));
}

// Writes nothing while the host is starting up. An empty server name is replaced by the default in
// memory as well as in the file.
void TLiveResults::GuardarConfiguracion(const QString &fichero, const QString &seccion)
{
    if (host_.EnArranque())
        return;
    if (servidor_.isEmpty())
        AsignarServidor(ServidorPorDefecto);
    platform::IniFile ini(fichero);
    platform::IniFile::Batch batch(ini);
    ini.writeString(seccion, QStringLiteral("liveserver"), servidor_);
    ini.writeInteger(seccion, QStringLiteral("liveport"), puerto_);
}

void TLiveResults::Activar(bool activar)
{
    if (activar)
        Conectar();
    else
        Desconectar();
}

// Returns at once; the outcome arrives in FinLogonWeb. While a logon is under way further calls
// are ignored, and only FinLogonWeb clears the flag.
void TLiveResults::Conectar()
{
    if (logonEnCurso_)
        return;
    logonEnCurso_ = true;
    // The logon runs on a client of its own off the UI thread; its result becomes the program client's here.
    auto sesion = std::make_shared<manager::TLiveApi>();
    // The worker gets copies of the settings and the token, so it never touches the client that
    // this object goes on using.
    sesion->BaseUrl = api_->BaseUrl;
    sesion->ConnectTimeout = api_->ConnectTimeout;
    sesion->SilenceTimeout = api_->SilenceTimeout;
    sesion->Token = api_->Token;
    auto logon = LogonWeb;
    if (!logon) {
        // Copied into the lambda because the thread must not read the members, which may change or
        // be gone by the time it runs.
        const QString usuario = Usuario, password = Password, clave = ClavePrivada;
        logon = [usuario, password, clave](manager::TLiveApi &api) { api.Logon(usuario, password, clave); };
    }
    const std::shared_ptr<bool> vivo = vivo_;
    QPointer<TLiveResults> self(this);
    std::thread([sesion, logon, vivo, self] {
        QString error;
        try {
            logon(*sesion);
            // A logon can end without an exception and still not be logged on; that too has to
            // count as an error.
            if (!sesion->IsLoggedOn())
                error = platform::Tr("Login error");
        } catch (const std::exception &e) {
            error = platform::ExceptionText(e);
        }
        // The result is queued to the application's thread. If the application object is already
        // gone, it is dropped.
        if (QCoreApplication *app = QCoreApplication::instance())
            QMetaObject::invokeMethod(
                app,
                [sesion, error, vivo, self] {
                    // Tested on the application's thread and not on the worker, so the object
                    // cannot be destroyed between the test and the call. The shared flag outlives
                    // the object and is false once its destructor has begun.
                    if (*vivo && self)
                        self->FinLogonWeb(sesion, error);
                },
                Qt::QueuedConnection);
    }).detach();
}

void TLiveResults::FinLogonWeb(std::shared_ptr<manager::TLiveApi> sesion, const QString &error)
{
    logonEnCurso_ = false;
    // The session is taken over before the error is looked at, so after a failed logon too the
    // client holds what the attempt left. Such a failure is logged and starts no retry.
    api_->AdoptSession(*sesion);
    if (!error.isEmpty()) {
        host_.EscribirLog(platform::Translate("LIVE Logon error: ") + error, 4);
    } else {
        activo_ = true;
        // A socket still open from before is dropped first. Without the flag its disconnection
        // would be taken for a failure and start a retry beside the new connection.
        cerrando_ = true;
        socket_.abort();
        cerrando_ = false;
        socket_.connectToHost(servidor_, static_cast<quint16>(puerto_));
        timerConexion_.start(EsperaConexionMs);
    }
    emit LogonTerminado();
}

// Closes on purpose, so no handler reacts. It leaves seguir_ as it is, which lets the failure
// handlers call it and then still retry.
void TLiveResults::Desconectar()
{
    activo_ = false;
    timerConexion_.stop();
    cerrando_ = true;
    socket_.abort();
    cerrando_ = false;
    host_.IndicadorLive(false);
}

void TLiveResults::Detener()
{
    // Retries are forbidden and the waiting one is cancelled before closing; otherwise the timer
    // could connect again a second later.
    seguir_ = false;
    timerReintento_.stop();
    Activar(false);
}

void TLiveResults::AlConectar()
{
    timerConexion_.stop();
    // A message cut by the last disconnection is not continued here.
    esperandoLongitud_ = true;
    longitud_ = 0;
    host_.EscribirLog(platform::Translate("LIVE connected"), 5);
    // Must be true before the logon is sent, since EnviarLogon passes through PuedeEnviar like any
    // other message.
    activo_ = true;
    host_.IndicadorLive(true);
    EnviarLogon();
}

void TLiveResults::AlError(QAbstractSocket::SocketError error)
{
    if (cerrando_)
        return;
    host_.EscribirLog(platform::Translate("LIVE Results network error: %1").arg(int(error)), 4);
    // A connection that was up also reports its end as a disconnection, which runs the retry: one retry a failure.
    if (socket_.state() != QAbstractSocket::ConnectedState && error != QAbstractSocket::RemoteHostClosedError) {
        Desconectar();
        Reintentar();
    }
}

void TLiveResults::AlDesconectar()
{
    if (cerrando_)
        return;
    host_.LiveDesconectado();
    Activar(false);
    Reintentar();
}

// Retries happen only after the server has accepted a logon at least once since the last Detener.
// The count grows with each failure and returns to 0 at the next OK; past MaxReintentos no timer
// is started.
void TLiveResults::Reintentar()
{
    if (!seguir_)
        return;
    ++Reintentos;
    if (Reintentos <= MaxReintentos) {
        host_.EscribirLog(platform::Translate("LIVE connection retry %1 / %2").arg(Reintentos).arg(MaxReintentos), 4);
        timerReintento_.start();
    }
}

// TCP may deliver half a message or several at once. The loop takes complete messages until the
// bytes run out, and the length already read is kept in the members for the next call.
void TLiveResults::AlLeer()
{
    for (;;) {
        if (esperandoLongitud_) {
            if (socket_.bytesAvailable() < 2)
                return;
            const QByteArray l = socket_.read(2);
            // High byte first: 0x01 and 0x2C give 256 + 44 = 300. The casts to unsigned keep bytes
            // from 0x80 up from turning negative.
            longitud_ = (static_cast<quint8>(l[0]) << 8) | static_cast<quint8>(l[1]);
            esperandoLongitud_ = false;
        }
        if (socket_.bytesAvailable() < longitud_)
            return;
        const QByteArray mensaje = socket_.read(longitud_);
        // The state is reset before the message is processed, because handling it can send, and
        // even close the connection.
        esperandoLongitud_ = true;
        longitud_ = 0;
        Procesar(mensaje);
    }
}

void TLiveResults::Procesar(const QByteArray &mensaje)
{
    host_.EscribirLog(QString::fromLatin1(mensaje), 6);
    try {
        const nlohmann::json json = nlohmann::json::parse(mensaje.toStdString());
        const std::string cmd = json.at("cmd").get<std::string>();
        if (cmd == "logon") {
            const std::string result = json.at("result").get<std::string>();
            if (result == "OK") {
                // Only here do retries become allowed and the count start afresh; a socket that
                // connects but gets no OK changes neither.
                Reintentos = 0;
                seguir_ = true;
                host_.EscribirLog(platform::Translate("LIVE Logon OK. Session=%1").arg(json.at("session_id").get<qint64>()), 5);
                // A race already under way is sent in full, so that a server reached late, or
                // again after a failure, catches up.
                if (host_.TiempoCarreraMs() > 0) {
                    host_.EnviarInfoSesion();
                    host_.EnviarResultadosLive();
                    host_.ActualizarInfoLive();
                }
            } else {
                host_.EscribirLog(platform::Translate("Logon Error: ") + QString::fromLatin1(result.c_str()), 4);
            }
        } else if (cmd == "client_connected") {
            const int count = json.at("count").get<int>();
            // An error while showing the count is swallowed here; the outer handler would log it
            // as a logon error.
            try {
                host_.MostrarClientesLive(count);
            } catch (...) {
            }
        }
    } catch (const std::exception &e) {
        host_.EscribirLog(platform::Translate("Logon Error: ") + QString::fromLocal8Bit(e.what()), 4);
    }
}

// Both tests are needed, because activo_ is already set while the socket is still connecting. An
// inactive service refuses silently; an active one without a connection logs it.
bool TLiveResults::PuedeEnviar()
{
    if (!activo_)
        return false;
    if (socket_.state() == QAbstractSocket::ConnectedState)
        return true;
    host_.EscribirLog(platform::Translate("LIVE logon error. Server disconnected"), 4);
    return false;
}

QByteArray TLiveResults::Trama(const QString &texto)
{
    const QByteArray utf8 = texto.toUtf8();
    // The size is counted in UTF-8 bytes, not characters, and must fit the two length bytes, so
    // MaxMensaje may not exceed 65535. An empty result can only mean too long, as even an empty
    // text gives a frame of two bytes.
    if (utf8.size() > MaxMensaje)
        return {};
    QByteArray trama;
    trama.reserve(utf8.size() + 2);
    trama.append(static_cast<char>((utf8.size() >> 8) & 0xFF));
    trama.append(static_cast<char>(utf8.size() & 0xFF));
    trama.append(utf8);
    return trama;
}

void TLiveResults::EnviarMensaje(const QString &texto)
{
    const QByteArray trama = Trama(texto);
    if (trama.isEmpty()) {
        host_.EscribirLog(platform::Translate("LIVE message of %1 bytes not sent: too long").arg(texto.toUtf8().size()), 4);
        return;
    }
    const qint64 esperando = socket_.bytesToWrite();
    // The socket buffers whatever the server has not taken. The limit counts the new frame too, so
    // the buffer cannot grow without end behind a server that has stopped reading.
    if (esperando + trama.size() > MaxPendiente) {
        host_.EscribirLog(platform::Translate("LIVE server does not read (%1 bytes wait for it): connection closed")
                              .arg(esperando),
                          4);
        // The disconnection runs the retries, as any other.
        socket_.abort();
        return;
    }
    socket_.write(trama);
}

void TLiveResults::EnviarLogon()
{
    // The token is the one the web logon left in the client, which is why that logon has to come
    // before the socket.
    if (PuedeEnviar())
        EnviarMensaje(QStringLiteral(R"({"cmd": "logon", "user": ")") + Usr() + QStringLiteral(R"(", "token": ")") +
                      EscaparJSON(QString::fromLatin1(api_->Token)) + QStringLiteral(R"("})"));
}

void TLiveResults::EnviarInicio(const QString &descripcion, int tipoSalida, std::int64_t duracion, int unidades,
                                bool practica)
{
    // The texts are put together by hand, so free text such as the description has to be escaped:
    // a quote in it would otherwise end the JSON string. Numbers go in without quotes, and
    // practice as 1 or 0.
    if (PuedeEnviar())
        EnviarMensaje(QStringLiteral(R"({"cmd": "start", "user": ")") + Usr() +
                      QStringLiteral(R"(", "startInfo": {"description": ")") + EscaparJSON(descripcion) +
                      QStringLiteral(R"(", "start-type": )") + QString::number(tipoSalida) +
                      QStringLiteral(R"(, "duration": )") + QString::number(duracion) +
                      QStringLiteral(R"(, "duration-units": )") + QString::number(unidades) +
                      QStringLiteral(R"(, "practice": )") + QString::number(practica ? 1 : 0) + QStringLiteral("}}"));
}

void TLiveResults::EnviarReloj(std::int64_t reloj)
{
    if (PuedeEnviar())
        EnviarMensaje(QStringLiteral(R"({"cmd": "clock", "user": ")") + Usr() + QStringLiteral(R"(", "clock": )") +
                      QString::number(reloj) + QLatin1Char('}'));
}

void TLiveResults::EnviarPausa(std::int64_t reloj, bool pausa)
{
    if (PuedeEnviar())
        EnviarMensaje(QStringLiteral(R"({"cmd": "pause", "user": ")") + Usr() + QStringLiteral(R"(", "clock": )") +
                      QString::number(reloj) + QStringLiteral(R"(, "paused": )") + QString::number(pausa ? 1 : 0) +
                      QLatin1Char('}'));
}

void TLiveResults::EnviarResultados(std::int64_t reloj, bool enMarcha, const QString &resultados)
{
    // "finished" carries whether the race clock runs, as the service reads it.
    if (PuedeEnviar())
        EnviarMensaje(QStringLiteral(R"({"cmd": "results", "user": ")") + Usr() + QStringLiteral(R"(", "clock": )") +
                      QString::number(reloj) + QStringLiteral(R"(, "finished": )") + QString::number(enMarcha ? 1 : 0) +
                      QStringLiteral(R"(, "results": )") + resultados + QLatin1Char('}'));
}

void TLiveResults::EnviarFin()
{
    if (PuedeEnviar())
        EnviarMensaje(QStringLiteral(R"({"cmd": "stop", "user": ")") + Usr() + QStringLiteral(R"("})"));
}

}  // namespace timing

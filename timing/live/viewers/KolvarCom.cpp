/*
 * Accepts viewer connections over TCP, cuts what each one sends into messages for a derived class,
 * and writes outgoing messages in the framing that the connection uses. Each accepted socket gets
 * a TConexion held in conexiones_, and handlers and timers work with raw pointers to it. However a
 * connection ends, it passes through Desconectado, which marks it closed, raises the disconnect
 * event once and removes it in a later turn of the event loop. That delay keeps the pointers valid
 * while a handler is still running.
 */
#include "KolvarCom.h"

#include "Translate.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>

namespace timing {

namespace {

// Hex digits of the length in front of a binary payload.
constexpr int LongitudCabecera = 8;

// An IPv4 peer seen through an IPv6 socket arrives as a mapped address. Turning it back to plain
// IPv4 gives one host the same text on either kind of socket, which matters where addresses are
// compared as strings.
QString DireccionTexto(const QHostAddress &direccion)
{
    bool ipv4 = false;
    const quint32 v4 = direccion.toIPv4Address(&ipv4);
    return ipv4 ? QHostAddress(v4).toString() : direccion.toString();
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------------
// TKolvarComServer

TKolvarComServer::TKolvarComServer(QObject *parent) : QObject(parent) {}

TKolvarComServer::~TKolvarComServer()
{
    // No events while the owner is being destroyed.
    OnClientDisconnect = nullptr;
    OnSocketError = nullptr;
    OnSocketException = nullptr;
    CloseAll();
}

// Replaces the listening socket only: connections already accepted are children of this object and
// stay. The old socket is closed before the new one is tried, so after a failure nothing is
// listening and servidor_ is null.
QString TKolvarComServer::Listen(quint16 port, const QHostAddress &direccion)
{
    if (servidor_) {
        servidor_->close();
        delete servidor_;
        servidor_ = nullptr;
    }
    auto *servidor = new QTcpServer(this);
    if (!servidor->listen(direccion, port)) {
        const QString error = servidor->errorString();
        delete servidor;
        return error.isEmpty() ? QStringLiteral("cannot listen on port %1").arg(port) : error;
    }
    connect(servidor, &QTcpServer::newConnection, this, &TKolvarComServer::ClientConnect);
    servidor_ = servidor;
    return {};
}

bool TKolvarComServer::Escuchando() const { return servidor_ && servidor_->isListening(); }

// The port really bound, which is how a caller that asked for port 0 learns it.
quint16 TKolvarComServer::Puerto() const { return servidor_ ? servidor_->serverPort() : 0; }

// One above the highest id held, counting closed connections not yet removed: 1, 2 and 5 give 6,
// and an empty list gives 1. An id can come back once the highest connection has been removed.
int TKolvarComServer::NextConnectionId() const
{
    int mayor = 0;
    for (const auto &c : conexiones_)
        mayor = std::max(mayor, c->Id);
    return mayor + 1;
}

TConexion *TKolvarComServer::Buscar(int id) const
{
    for (const auto &c : conexiones_)
        if (c->Id == id && !c->Cerrada)
            return c.get();
    return nullptr;
}

void TKolvarComServer::ClientConnect()
{
    // One signal may stand for several waiting sockets, so the queue is emptied. servidor_ is
    // tested on each turn because a connect handler may have closed the server.
    while (QTcpSocket *socket = servidor_ ? servidor_->nextPendingConnection() : nullptr) {
        auto conexion = std::make_unique<TConexion>();
        TConexion *c = conexion.get();
        c->Id = NextConnectionId();
        c->socket_ = socket;
        socket->setParent(this);  // outlives a server socket closed before the connection goes
        c->RemoteAddress = DireccionTexto(socket->peerAddress());
        c->RemotePort = socket->peerPort();
        c->Inicio = QDateTime::currentDateTime();
        // Stored before any handler runs, so that Buscar and NextConnectionId already see it. The
        // vector may move its unique_ptrs, but c still points to the same object.
        conexiones_.push_back(std::move(conexion));
        connect(socket, &QTcpSocket::readyRead, this, [this, c] { SocketRead(c); });
        connect(socket, &QTcpSocket::disconnected, this, [this, c] { Desconectado(c); });
        connect(socket, &QTcpSocket::errorOccurred, this, [this, c](QAbstractSocket::SocketError error) {
            switch (error) {
            case QAbstractSocket::RemoteHostClosedError:
            case QAbstractSocket::NetworkError:
            case QAbstractSocket::SocketTimeoutError:
                // A dropped connection: the disconnect removes it.
                if (c->socket_->state() == QAbstractSocket::UnconnectedState)
                    Desconectado(c);
                return;
            default:
                if (OnSocketError && !c->Cerrada)
                    OnSocketError(*c, int(error), c->socket_->errorString());
            }
        });
        if (OnClientConnect)
            OnClientConnect(c->RemoteAddress, c->RemotePort, *c);
        // Bytes that came with the connection.
        if (!c->Cerrada && socket->bytesAvailable() > 0)
            SocketRead(c);
    }
}

void TKolvarComServer::SocketRead(TConexion *c)
{
    if (c->Cerrada || c->cerrando_)
        return;
    const QByteArray datos = c->socket_->readAll();
    // The callback's result turns false once a handler has closed the connection. An exception
    // from a handler is reported and costs that one message, not the connection.
    const QString fallo = c->Lector.Alimentar(datos, [this, c](const QByteArray &mensaje, bool linea) {
        try {
            if (linea)
                DoUtf8Message(*c, mensaje);
            else
                DoBinaryMessage(*c, mensaje);
        } catch (const std::exception &e) {
            Excepcion(QString::fromUtf8(e.what()));
        }
        return !c->Cerrada && !c->cerrando_;
    });
    if (!fallo.isEmpty()) {
        Excepcion(QStringLiteral("Invalid data from remote client %1 (%2). Client will be disconnected")
                      .arg(c->Par(), fallo));
        AbortConnection(c);
    }
}

// Reached from the socket's signals and also straight from the closing methods, often twice for
// one closing; Cerrada makes the later calls do nothing.
void TKolvarComServer::Desconectado(TConexion *c)
{
    if (c->Cerrada)
        return;
    c->Cerrada = true;
    CancelarTemporizador(c);
    if (OnClientDisconnect)
        OnClientDisconnect(*c);
    // Removed once the handler that closed it has returned.
    QMetaObject::invokeMethod(
        this,
        [this, c] {
            const auto it = std::find_if(conexiones_.begin(), conexiones_.end(),
                                         [c](const auto &p) { return p.get() == c; });
            if (it == conexiones_.end())
                return;
            std::unique_ptr<TConexion> quitada = std::move(*it);
            conexiones_.erase(it);
            // The socket's signals hold c, which is freed at the end of this call, so they are cut
            // before the socket's own delayed deletion.
            quitada->socket_->disconnect(this);
            quitada->socket_->deleteLater();
        },
        Qt::QueuedConnection);
}

void TKolvarComServer::Excepcion(const QString &texto)
{
    if (OnSocketException)
        OnSocketException(texto);
}

QByteArray TKolvarComServer::TramaBinaria(const QByteArray &payload)
{
    // A payload of 26 bytes gets the header 0000001A and leaves as 34 bytes.
    QByteArray trama = QByteArray::number(payload.size(), 16).toUpper().rightJustified(LongitudCabecera, '0');
    trama.append(payload);
    return trama;
}

QByteArray TKolvarComServer::MensajeLinea(const QString &texto)
{
    QByteArray bytes = texto.toUtf8();
    bytes.append('\0');
    bytes.append('\0');
    return bytes;
}

// In binary mode the result counts the header too, 8 more than the payload.
qint64 TKolvarComServer::TCPSend(TConexion *c, const QByteArray &payload)
{
    if (!c)
        return 0;
    return EscribirBytes(c, c->ModoLinea() ? payload : TramaBinaria(payload));
}

qint64 TKolvarComServer::EscribirBytes(TConexion *c, const QByteArray &bytes)
{
    if (!c)
        return 0;
    if (c->Cerrada || c->cerrando_) {
        Excepcion(QStringLiteral("TCPSend Error. Connection is nil in KolvarComServer.TCPSend"));
        return 0;
    }
    // The socket queues what the peer has not taken yet; messages leave whole and in order, up to a cap.
    const qint64 esperando = c->socket_->bytesToWrite();
    // The allowance lasts until the queue is seen empty. With a cap of 4 MiB, a 6 MiB message sent
    // to an idle client goes whole and raises the limit to 10 MiB, so small messages behind it are
    // still taken.
    if (esperando == 0)
        c->holgura_ = 0;
    if (bytes.size() > MaxPendienteCliente)
        c->holgura_ = std::max(c->holgura_, qint64(bytes.size()));
    if (esperando > 0 && esperando + bytes.size() > MaxPendienteCliente + c->holgura_) {
        if (OnAviso)
            OnAviso(platform::TranslatePlural("Remote client [%1] closed: it does not read (%2 byte waits for it)",
                                              "Remote client [%1] closed: it does not read (%2 bytes wait for it)",
                                              esperando)
                        .arg(c->Par())
                        .arg(esperando));
        AbortConnection(c);
        return 0;
    }
    return c->socket_->write(bytes) < 0 ? 0 : bytes.size();
}

qint64 TKolvarComServer::SendText(TConexion *c, const QString &texto)
{
    if (c && c->ModoLinea())
        return TCPSend(c, MensajeLinea(texto));
    // The size is doubled because utf16() points to 2-byte units; no terminator is sent, as the
    // frame header gives the length.
    return TCPSend(c, QByteArray(reinterpret_cast<const char *>(texto.utf16()), texto.size() * 2));
}

// Setting cerrando_ first stops further reads and writes while the queue drains. With nothing
// queued the socket may be unconnected at once, and Desconectado is then called here rather than
// left to the signal.
void TKolvarComServer::CloseConnection(TConexion *c)
{
    if (!c || c->Cerrada || c->cerrando_)
        return;
    c->cerrando_ = true;
    CancelarTemporizador(c);
    c->socket_->disconnectFromHost();
    if (c->socket_->state() == QAbstractSocket::UnconnectedState)
        Desconectado(c);
}

// Only Cerrada is tested, so this can also cut short a CloseConnection that is still draining.
void TKolvarComServer::AbortConnection(TConexion *c)
{
    if (!c || c->Cerrada)
        return;
    c->cerrando_ = true;
    c->socket_->abort();
    Desconectado(c);
}

void TKolvarComServer::CloseAll()
{
    // Aborting does not change conexiones_ during this loop, because Desconectado only queues the
    // removal.
    for (const auto &c : conexiones_)
        if (!c->Cerrada)
            AbortConnection(c.get());
    if (servidor_) {
        servidor_->close();
        delete servidor_;
        servidor_ = nullptr;
    }
}

// A connection has one timer, and a new call replaces the one pending. The timer is a child of the
// socket, so it cannot outlive it.
void TKolvarComServer::Temporizar(TConexion *c, int ms, std::function<void(TConexion &)> vencido)
{
    if (!c || c->Cerrada)
        return;
    CancelarTemporizador(c);
    auto *timer = new QTimer(c->socket_);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, [c, vencido = std::move(vencido)] {
        if (!c->Cerrada && !c->cerrando_)
            vencido(*c);
    });
    c->temporizador_ = timer;
    timer->start(ms);
}

// May be called from the timer's own timeout, when the handler closes the connection; hence
// deleteLater and not delete.
void TKolvarComServer::CancelarTemporizador(TConexion *c)
{
    if (c && c->temporizador_) {
        c->temporizador_->stop();
        c->temporizador_->deleteLater();
        c->temporizador_ = nullptr;
    }
}

}  // namespace timing

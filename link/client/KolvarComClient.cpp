/*
 * Turns the signals of one QTcpSocket into a queue of events and hands these to the owner's
 * callbacks. The socket slots only append to pendientes_ through Encolar; Entregar, run by a
 * queued call, empties the queue. A connection exists while actual_ is set, from SocketConectado
 * to the first of CaminoDesconexion and Disconnect, and each event keeps its own share of it.
 * Disconnect and the refusals of TCPSend call the owner directly, not through the queue. enCola_
 * must match the payload bytes in the queue, because it decides when reading pauses.
 */
#include "KolvarComClient.h"

#include <QElapsedTimer>
#include <QTcpSocket>

namespace manager {

namespace {

// Payloads read but not yet handed out: beyond this the socket is left unread until the owner catches up.
constexpr qint64 MaxEnCola = TKolvarComClient::MaxTrama;
// Bounds what Qt reads ahead. While the owner is behind, further bytes stay in the system's
// buffers and TCP slows the server down.
constexpr qint64 BufferLectura = 1 << 20;
// Handing out stops after this long and goes on at the next turn of the event loop, so that a server sending faster
// than the owner handles leaves clicks, menus and timers their turn.
constexpr qint64 TramoEntregaMs = 20;

}  // namespace

qint64 TConexion::PendienteEnvio() const { return socket_ ? socket_->bytesToWrite() : 0; }

TKolvarComClient::TKolvarComClient(QObject *parent) : QObject(parent) {}

// The flag goes first: an Entregar still running further up the stack holds its own pointer to it
// and returns without touching a member.
TKolvarComClient::~TKolvarComClient()
{
    *vivo_ = false;
    pendientes_.clear();
    SoltarSocket();
}

bool TKolvarComClient::Conectado() const
{
    // A failed attempt leaves socket_ set but unconnected, which counts as free, so Connect may be
    // called again.
    return socket_ && socket_->state() != QAbstractSocket::UnconnectedState;
}

QTcpSocket *TKolvarComClient::NuevoSocket()
{
    auto *s = new QTcpSocket(this);
    s->setReadBufferSize(BufferLectura);
    connect(s, &QTcpSocket::connected, this, &TKolvarComClient::SocketConectado);
    connect(s, &QTcpSocket::readyRead, this, &TKolvarComClient::SocketRead);
    connect(s, &QTcpSocket::errorOccurred, this,
            [this](QAbstractSocket::SocketError error) { SocketError(int(error)); });
    connect(s, &QTcpSocket::disconnected, this, &TKolvarComClient::CaminoDesconexion);
    return s;
}

void TKolvarComClient::Connect(const QString &host, quint16 port)
{
    if (Conectado())
        return;
    // Drops the socket a failed attempt left behind.
    SoltarSocket();
    socket_ = NuevoSocket();
    socket_->connectToHost(host, port);
}

// The member is cleared and the signals cut before abort, which could otherwise emit disconnected
// and re-enter CaminoDesconexion. This may run inside a signal of that very socket, hence
// deleteLater instead of delete.
void TKolvarComClient::SoltarSocket()
{
    if (!socket_)
        return;
    QTcpSocket *s = std::exchange(socket_, nullptr);
    s->disconnect(this);
    s->abort();
    s->deleteLater();
}

void TKolvarComClient::SocketConectado()
{
    // A fresh object with its own reader for each connection: half a frame left by the previous
    // one cannot mix with the new stream.
    auto c = std::make_shared<TConexion>();
    c->socket_ = socket_;
    c->lector_ = timing::LectorTramas(MaxTrama, false);
    actual_ = c;
    Encolar({Tipo::Conectado, c});
    if (socket_->bytesAvailable() > 0)
        SocketRead();
}

void TKolvarComClient::SocketRead()
{
    // The pause: with 64 MiB or more queued nothing is read here, and the end of Entregar calls
    // again once the queue is empty. The limit is checked before a read only, so one read may
    // overshoot it.
    if (!actual_ || !socket_ || enCola_ >= MaxEnCola)
        return;
    if (const QString fallo = Leer(); !fallo.isEmpty()) {
        // Queued behind the frames already read and before the Desconectado event, so the owner
        // gets data, reason and end in that order.
        Encolar({Tipo::Excepcion, actual_, {}, 0,
                 QStringLiteral("Invalid data from the timing server (%1). The connection is closed").arg(fallo)});
        CaminoDesconexion();
    }
}

QString TKolvarComClient::Leer()
{
    const std::shared_ptr<TConexion> c = actual_;
    const QByteArray datos = socket_->readAll();
    return c->lector_.Alimentar(datos, [this, &c](const QByteArray &payload, bool) {
        enCola_ += payload.size();
        Encolar({Tipo::Datos, c, payload});
        return true;
    });
}

void TKolvarComClient::SocketError(int codigo)
{
    const auto error = QAbstractSocket::SocketError(codigo);
    // The peer closing or resetting the connection is its end, not an error.
    if (error == QAbstractSocket::RemoteHostClosedError ||
        (actual_ && error == QAbstractSocket::NetworkError)) {
        // Releasing the socket cuts its signals, so a disconnected signal that would follow the
        // error adds no second event.
        CaminoDesconexion();
        return;
    }
    // Before SocketConectado actual_ is null, which is how the handler recognises a failed
    // attempt.
    Encolar({Tipo::Error, actual_, {}, codigo, socket_ ? socket_->errorString() : QString()});
}

void TKolvarComClient::CaminoDesconexion()
{
    // No connection was announced, or its end is already queued: there is no end to report.
    if (!actual_) {
        SoltarSocket();
        return;
    }
    // What arrived before the end is still handed out.
    if (socket_ && socket_->bytesAvailable() > 0)
        Leer();
    // Cleared at once, while its last frames may still be queued. Their handlers get a valid
    // connection marked Cerrando, but Conexion() is null and TCPSend returns 0.
    const std::shared_ptr<TConexion> c = std::exchange(actual_, nullptr);
    c->Cerrando = true;
    c->socket_ = nullptr;
    SoltarSocket();
    Encolar({Tipo::Desconectado, c});
}

void TKolvarComClient::Disconnect()
{
    if (!actual_)
        return;
    // All state is reset before OnDisconnect, so the handler may call Connect. When a handler run
    // by Entregar calls this, the delivery loop finds the queue empty and ends.
    const std::shared_ptr<TConexion> c = std::exchange(actual_, nullptr);
    c->Cerrando = true;
    c->socket_ = nullptr;
    pendientes_.clear();
    enCola_ = 0;
    SoltarSocket();
    if (OnDisconnect)
        OnDisconnect();
}

QByteArray TKolvarComClient::Trama(const QByteArray &payload)
{
    // A payload of 10 bytes starts with "0000000a". MaxTrama is 4000000 in hexadecimal, so the
    // length never outgrows the eight digits for what TCPSend accepts.
    return QByteArray::number(payload.size(), 16).rightJustified(8, '0') + payload;
}

qint64 TKolvarComClient::TCPSend(const QByteArray &payload)
{
    if (!actual_ || actual_->Cerrando || !socket_)
        return 0;
    if (payload.size() > MaxTrama) {
        Excepcion(QStringLiteral("TCPSend: a frame of %1 bytes is above the limit").arg(payload.size()));
        return 0;
    }
    const QByteArray trama = Trama(payload);
    // The 8 header bytes count too: with nothing waiting, the largest payload accepted is 16777216
    // - 8 = 16777208 bytes.
    if (socket_->bytesToWrite() + trama.size() > MaxEnvioPendiente) {
        Excepcion(QStringLiteral("TCPSend: the timing server is not taking what is sent (%1 bytes wait)")
                      .arg(socket_->bytesToWrite()));
        return 0;
    }
    // The socket keeps what the peer has not taken yet and goes on when it can: frames leave whole, in order.
    if (socket_->write(trama) != trama.size()) {
        Excepcion(QStringLiteral("TCPSend: ") + socket_->errorString());
        return 0;
    }
    // Without the 8 header bytes.
    return payload.size();
}

qint64 TKolvarComClient::SendText(const QString &texto)
{
    return TCPSend(QByteArray(reinterpret_cast<const char *>(texto.utf16()), texto.size() * 2));
}

void TKolvarComClient::DoData(TConexion &conexion, const QByteArray &datos)
{
    if (OnData)
        OnData(conexion, datos);
}

void TKolvarComClient::Excepcion(const QString &mensaje)
{
    if (OnSocketException)
        OnSocketException(mensaje);
}

void TKolvarComClient::Encolar(Evento evento)
{
    pendientes_.push_back(std::move(evento));
    // One call at most is pending. None is needed during a delivery, whose loop also takes the
    // events added meanwhile.
    if (!entregaPedida_ && !entregando_) {
        entregaPedida_ = true;
        QMetaObject::invokeMethod(this, &TKolvarComClient::Entregar, Qt::QueuedConnection);
    }
}

void TKolvarComClient::Entregar()
{
    entregaPedida_ = false;
    // No nesting: when a handler runs its own event loop, new events wait until it returns.
    if (entregando_)
        return;
    entregando_ = true;
    const std::shared_ptr<bool> vivo = vivo_;
    QElapsedTimer tramo;
    tramo.start();
    while (!pendientes_.empty()) {
        // Checked between events, so a long handler is not interrupted; it only moves the rest to
        // the next turn.
        if (tramo.elapsed() >= TramoEntregaMs) {
            entregando_ = false;
            entregaPedida_ = true;
            QMetaObject::invokeMethod(this, &TKolvarComClient::Entregar, Qt::QueuedConnection);
            return;
        }
        // Taken out of the queue before its handler runs, since that handler may call Disconnect,
        // which clears the queue.
        Evento e = std::move(pendientes_.front());
        pendientes_.pop_front();
        try {
            switch (e.tipo) {
            case Tipo::Conectado:
                if (OnConnect)
                    OnConnect(*e.conexion);
                break;
            case Tipo::Datos:
                // Subtracted before the handler: Disconnect sets the counter to 0, and a later
                // subtraction would make it negative.
                enCola_ -= e.datos.size();
                DoData(*e.conexion, e.datos);
                break;
            case Tipo::Error:
                if (OnSocketError)
                    OnSocketError(e.conexion.get(), e.codigo, e.texto);
                break;
            case Tipo::Excepcion:
                Excepcion(e.texto);
                break;
            case Tipo::Desconectado:
                if (OnDisconnect)
                    OnDisconnect();
                break;
            }
        } catch (const std::exception &ex) {
            // The handler may have destroyed the client before throwing; then there is no one left
            // to report to.
            if (!*vivo)
                return;
            Excepcion(QString::fromUtf8(ex.what()));
        } catch (...) {
            if (!*vivo)
                return;
            Excepcion(QStringLiteral("Unknown error while handling a message of the timing server"));
        }
        // Must precede any use of a member, the loop's own condition included.
        if (!*vivo)
            return;
    }
    // Cleared before SocketRead: otherwise Encolar would take the delivery for running and
    // schedule none, and the new frames would stay queued.
    entregando_ = false;
    // Reading paused while the queue was full goes on.
    if (actual_ && socket_ && socket_->bytesAvailable() > 0)
        SocketRead();
}

}  // namespace manager

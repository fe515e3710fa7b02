/*
 * Receives and sends UDP datagrams over one IPv4 socket that exists only while the server is open,
 * so the socket pointer doubles as the active state. OpenSocket binds it and wires its signals;
 * arriving data then runs through ReadPending to OnRead, while SendTo resolves the host and writes
 * on the same socket. Calls that fail throw TUDPSocketException, and errors signalled by the open
 * socket go to OnError.
 */
#include "UDPServer.h"

#include <QHostInfo>
#include <QNetworkDatagram>

namespace timing {

namespace {

// A literal address is parsed without a lookup. A name goes through a blocking lookup, and a null
// address comes back when it yields no IPv4 entry.
QHostAddress Resolve(const QString &host)
{
    QHostAddress address;
    if (address.setAddress(host))
        return address;
    for (const QHostAddress &candidate : QHostInfo::fromName(host).addresses())
        if (candidate.protocol() == QAbstractSocket::IPv4Protocol)
            return candidate;
    return {};
}

}  // namespace

TUDPServer::TUDPServer(QObject *parent) : QObject(parent) {}

TUDPServer::~TUDPServer()
{
    delete socket_;
}

void TUDPServer::SetActive(bool active)
{
    if (active != Active())
        active ? OpenSocket() : CloseSocket();
}

void TUDPServer::OpenSocket()
{
    if (socket_)
        return;
    // Kept in a local until bind succeeds, so a throw leaves the server closed.
    auto *socket = new QUdpSocket(this);
    if (!socket->bind(QHostAddress::AnyIPv4, Port, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint)) {
        const int code = int(socket->error());
        const QString reason = socket->errorString();
        delete socket;
        throw TUDPSocketException(code, QStringLiteral("Error in bind: ") + reason);
    }
    connect(socket, &QUdpSocket::readyRead, this, &TUDPServer::ReadPending);
    connect(socket, &QUdpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        if (OnError)
            OnError(*this, int(error));
    });
    connect(socket, &QUdpSocket::disconnected, this, [this] {
        if (OnClose)
            OnClose(*this);
    });
    socket_ = socket;
}

void TUDPServer::CloseSocket()
{
    if (!socket_)
        return;
    // The member is cleared first so that a CloseSocket called from OnRead ends ReadPending's
    // loop. The object is freed with deleteLater because one of its own signals may still be
    // running.
    QUdpSocket *socket = socket_;
    socket_ = nullptr;
    // Detached before close, so closing here does not call OnClose.
    socket->disconnect(this);
    socket->close();
    socket->deleteLater();
    // The permission ends with the socket: EnableBroadcast is needed again after reopening.
    broadcast_ = false;
}

void TUDPServer::EnableBroadcast()
{
    // Qt's UDP sockets may always send to the broadcast address; remembered for SendTo's checks.
    broadcast_ = true;
}

void TUDPServer::SendTo(const QString &host, quint16 port, const QByteArray &data)
{
    if (!socket_)
        throw TUDPSocketException(int(QAbstractSocket::SocketAccessError), QStringLiteral("Error in udpserver.SendTo"));
    const QHostAddress address = Resolve(host);
    if (address.isNull())
        throw TUDPSocketException(int(QAbstractSocket::HostNotFoundError),
                                  QStringLiteral("Error in udpserver.SendTo"));
    if (address == QHostAddress(QHostAddress::Broadcast) && !broadcast_)
        throw TUDPSocketException(int(QAbstractSocket::SocketAccessError), QStringLiteral("Error in udpserver.SendTo"));
    const qint64 sent = socket_->writeDatagram(data, address, port);
    if (sent < 0)
        throw TUDPSocketException(int(socket_->error()), QStringLiteral("Error in udpserver.SendTo"));
    if (sent < data.size())
        throw TUDPSocketException(CodigoEnvioIncompleto,
                                  QStringLiteral("Error in udpserver.SendTo; Cannot send all bytes"));
}

QString TUDPServer::DecodeAddress(const QHostAddress &address)
{
    bool ok = false;
    const quint32 v4 = address.toIPv4Address(&ok);
    return ok ? QHostAddress(v4).toString() : address.toString();
}

void TUDPServer::ReadPending()
{
    while (socket_ && socket_->hasPendingDatagrams()) {
        // A datagram longer than BufferSize is cut: with 8192, one of 9000 bytes arrives as its
        // first 8192.
        const QNetworkDatagram datagram = socket_->receiveDatagram(BufferSize);
        if (!datagram.isValid()) {
            if (OnError)
                OnError(*this, int(socket_->error()));
            return;
        }
        if (OnRead)
            OnRead(*this, datagram.data(), datagram.senderAddress(), quint16(datagram.senderPort()));
    }
}

}  // namespace timing

#include "moc_UDPServer.cpp"

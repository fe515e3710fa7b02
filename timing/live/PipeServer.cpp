#include "PipeServer.h"

#include "Paths.h"

#include <QLocalServer>
#include <QLocalSocket>

#include <sys/socket.h>
#include <unistd.h>

namespace timing {

namespace {

// Held while a program serves the name: a second program (multi-instance) must not take the socket over.
QString LockPath(const QString &name) { return platform::RuntimeFolder() + name + QStringLiteral("-pipe.lock"); }

}  // namespace

bool PeerIsSameUser(const QLocalSocket &socket)
{
    ucred cred{};
    socklen_t size = sizeof cred;
    const auto fd = int(socket.socketDescriptor());
    if (fd < 0 || getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0)
        return false;
    return cred.uid == getuid();
}

PipeServer::PipeServer(Events events, QObject *parent) : QObject(parent), events_(std::move(events)) {}

PipeServer::~PipeServer() { Close(); }

QString PipeServer::SocketPath(const QString &name) { return platform::RuntimeFolder() + name; }

bool PipeServer::Activate(const QString &name, QString *error)
{
    Close();
    auto lock = std::make_unique<QLockFile>(LockPath(name));
    lock->setStaleLockTime(0);  // only a dead holder frees the name, never its age
    if (!lock->tryLock(0)) {
        if (error)
            *error = QStringLiteral("another program serves the pipe");
        return false;
    }
    auto server = std::make_unique<QLocalServer>();
    server->setSocketOptions(QLocalServer::UserAccessOption);
    const QString path = SocketPath(name);
    QLocalServer::removeServer(path);  // left by a program that crashed; we hold the lock now
    if (!server->listen(path)) {
        if (error)
            *error = server->errorString();
        return false;
    }
    connect(server.get(), &QLocalServer::newConnection, this, &PipeServer::Accept);
    server_ = std::move(server);
    lock_ = std::move(lock);
    return true;
}

bool PipeServer::Active() const { return server_ && server_->isListening(); }

void PipeServer::Close()
{
    while (!clients_.empty()) {
        QLocalSocket *socket = clients_.begin()->second.socket;
        clients_.erase(clients_.begin());
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
    server_.reset();
    lock_.reset();
}

void PipeServer::Accept()
{
    while (QLocalSocket *socket = server_->nextPendingConnection()) {
        if (!PeerIsSameUser(*socket)) {
            socket->abort();
            socket->deleteLater();
            if (events_.error)
                events_.error(0, -2, QStringLiteral("connection of another user refused"));
            continue;
        }
        const PipeHandle handle = next_++;
        clients_[handle].socket = socket;
        connect(socket, &QLocalSocket::readyRead, this, [this, handle] { Read(handle); });
        connect(socket, &QLocalSocket::disconnected, this, [this, handle] { Drop(handle); });
        connect(socket, &QLocalSocket::errorOccurred, this, [this, handle, socket](QLocalSocket::LocalSocketError e) {
            // The peer closing its end is an ordinary disconnect.
            if (e != QLocalSocket::PeerClosedError && events_.error)
                events_.error(handle, int(e), socket->errorString());
        });
        if (events_.connected)
            events_.connected(handle);
        // Bytes that arrived with the connection.
        if (clients_.count(handle) && socket->bytesAvailable() > 0)
            Read(handle);
    }
}

void PipeServer::Read(PipeHandle handle)
{
    auto it = clients_.find(handle);
    if (it == clients_.end())
        return;
    QStringList messages;
    if (!it->second.reader.Append(it->second.socket->readAll(), messages)) {
        if (events_.error)
            events_.error(handle, -1, QStringLiteral("message longer than %1 bytes").arg(MaxPipeMessageBytes));
        Disconnect(handle);
        return;
    }
    for (const QString &m : messages) {
        // A handler may have ended this client meanwhile.
        if (!clients_.count(handle))
            return;
        if (events_.message)
            events_.message(handle, m);
    }
}

void PipeServer::Drop(PipeHandle handle)
{
    auto it = clients_.find(handle);
    if (it == clients_.end())
        return;
    QLocalSocket *socket = it->second.socket;
    clients_.erase(it);
    socket->disconnect(this);
    socket->deleteLater();
    if (events_.disconnected)
        events_.disconnected(handle);
}

bool PipeServer::Send(PipeHandle handle, const QString &text)
{
    auto it = clients_.find(handle);
    if (it == clients_.end())
        return false;
    const std::optional<QByteArray> frame = EncodePipeMessage(text);
    if (!frame)
        return false;
    return it->second.socket->write(*frame) == frame->size();
}

bool PipeServer::IsConnected(PipeHandle handle) const { return clients_.count(handle) != 0; }

void PipeServer::Disconnect(PipeHandle handle)
{
    auto it = clients_.find(handle);
    if (it == clients_.end())
        return;
    QLocalSocket *socket = it->second.socket;
    socket->abort();
    // abort() may or may not signal the disconnect, depending on the state; make sure the client is gone.
    Drop(handle);
}

}  // namespace timing

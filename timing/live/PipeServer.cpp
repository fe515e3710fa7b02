#include "PipeServer.h"

#include "Paths.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>

#include <vector>

namespace timing {

namespace {

// Held while a program serves the name: a second program (multi-instance) must not take the socket over.
QString LockPath(const QString &name) { return platform::RuntimeFolder() + name + QStringLiteral("-pipe.lock"); }

}  // namespace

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
    waiting_.clear();
    waitingBytes_ = 0;
    server_.reset();
    lock_.reset();
}

void PipeServer::Accept()
{
    while (QLocalSocket *socket = server_->nextPendingConnection()) {
        const bool sameUser = PeerIsSameUser(*socket);
        if (!sameUser || clients_.size() >= std::size_t(MaxClients)) {
            socket->abort();
            socket->deleteLater();
            Queue({Kind::Error, 0, sameUser ? QStringLiteral("connection refused: %1 clients already").arg(MaxClients)
                                            : QStringLiteral("connection of another user refused"),
                   sameUser ? TooManyClients : OtherUser});
            continue;
        }
        const PipeHandle handle = next_++;
        clients_[handle].socket = socket;
        // Bounds what the socket keeps while the handlers are behind (see MaxWaitingBytes).
        socket->setReadBufferSize(MaxPipeMessageBytes + 4);
        connect(socket, &QLocalSocket::readyRead, this, [this, handle] { Read(handle); });
        connect(socket, &QLocalSocket::disconnected, this, [this, handle] { Drop(handle); });
        connect(socket, &QLocalSocket::errorOccurred, this, [this, handle, socket](QLocalSocket::LocalSocketError e) {
            // The peer closing its end is an ordinary disconnect.
            if (e != QLocalSocket::PeerClosedError)
                Queue({Kind::Error, handle, socket->errorString(), int(e)});
        });
        Queue({Kind::Connected, handle, {}});
        // Bytes that arrived with the connection.
        if (socket->bytesAvailable() > 0)
            Read(handle);
    }
}

void PipeServer::Read(PipeHandle handle, bool evenWhenBehind)
{
    auto it = clients_.find(handle);
    if (it == clients_.end() || (waitingBytes_ >= MaxWaitingBytes && !evenWhenBehind))
        return;
    QStringList messages;
    if (!it->second.reader.Append(it->second.socket->readAll(), messages)) {
        Queue({Kind::Error, handle, QStringLiteral("message longer than %1 bytes").arg(MaxPipeMessageBytes),
               BrokenFrame});
        Disconnect(handle);
        return;
    }
    for (QString &m : messages)
        Queue({Kind::Message, handle, std::move(m)});
}

void PipeServer::ReadWaitingClients()
{
    // A copy of the handles: reading may drop a client.
    std::vector<PipeHandle> handles;
    for (const auto &[handle, client] : clients_)
        if (client.socket->bytesAvailable() > 0)
            handles.push_back(handle);
    for (PipeHandle handle : handles)
        Read(handle);
}

void PipeServer::Drop(PipeHandle handle)
{
    auto it = clients_.find(handle);
    if (it == clients_.end())
        return;
    // What the client sent before it went is still delivered.
    if (it->second.socket->bytesAvailable() > 0) {
        Read(handle, true);
        it = clients_.find(handle);
        if (it == clients_.end())
            return;
    }
    if (const qsizetype half = it->second.reader.Pending(); half > 0)
        Queue({Kind::Error, handle, QStringLiteral("client left in the middle of a message: %1 bytes dropped").arg(half),
               HalfMessage});
    QLocalSocket *socket = it->second.socket;
    clients_.erase(it);
    // Never touched again: no handler holds it, and it goes once its own signal has returned.
    socket->disconnect(this);
    socket->deleteLater();
    Queue({Kind::Disconnected, handle, {}});
}

void PipeServer::Queue(Event event)
{
    waitingBytes_ += event.text.size() * 2;
    waiting_.push_back(std::move(event));
    if (!deliveryPosted_) {
        deliveryPosted_ = true;
        QMetaObject::invokeMethod(this, &PipeServer::Deliver, Qt::QueuedConnection);
    }
}

void PipeServer::Deliver()
{
    deliveryPosted_ = false;
    // A handler that opened a modal box is still running further up: it delivers what waits when it returns.
    if (delivering_)
        return;
    delivering_ = true;
    QPointer<PipeServer> self(this);
    while (!waiting_.empty()) {
        const Event event = std::move(waiting_.front());
        waiting_.pop_front();
        waitingBytes_ -= event.text.size() * 2;
        switch (event.kind) {
        case Kind::Connected:
            if (events_.connected)
                events_.connected(event.handle);
            break;
        case Kind::Disconnected:
            if (events_.disconnected)
                events_.disconnected(event.handle);
            break;
        case Kind::Message:
            if (events_.message)
                events_.message(event.handle, event.text);
            break;
        case Kind::Error:
            if (events_.error)
                events_.error(event.handle, event.code, event.text);
            break;
        }
        if (!self)
            return;
        if (waitingBytes_ < MaxWaitingBytes)
            ReadWaitingClients();
    }
    delivering_ = false;
}

bool PipeServer::Send(PipeHandle handle, const QString &text)
{
    auto it = clients_.find(handle);
    if (it == clients_.end())
        return false;
    const std::optional<QByteArray> frame = EncodePipeMessage(text);
    if (!frame)
        return false;
    const qint64 unsent = it->second.socket->bytesToWrite();
    if (unsent > 0 && unsent + frame->size() > MaxUnsentBytes) {
        Queue({Kind::Error, handle,
               QStringLiteral("client does not read (%1 bytes wait for it): disconnected").arg(unsent), NotReading});
        Disconnect(handle);
        return false;
    }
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

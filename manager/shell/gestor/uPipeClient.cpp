#include "uPipeClient.h"

#include "Paths.h"
#include "Prompt.h"
#include "uLogFile.h"

#include <QApplication>
#include <QLocalSocket>
#include <QTimer>

namespace manager {

TPipeClient::TPipeClient(Events events, const QString &pipeName, QObject *parent)
    : QObject(parent), events_(std::move(events)), pipeName_(pipeName)
{
}

TPipeClient::~TPipeClient() { Drop(); }

QString TPipeClient::SocketPath() const { return platform::RuntimeFolder() + pipeName_; }

bool TPipeClient::Connected() const { return socket_ && socket_->state() == QLocalSocket::ConnectedState; }

bool TPipeClient::Connect(int timeoutMs)
{
    if (Connected())
        return true;
    Drop();
    auto *socket = new QLocalSocket(this);
    socket->connectToServer(SocketPath());
    if (!socket->waitForConnected(timeoutMs)) {
        delete socket;
        return false;
    }
    if (!timing::PeerIsSameUser(*socket)) {
        socket->abort();
        delete socket;
        return false;
    }
    socket_ = socket;
    ++connection_;
    reader_ = {};
    connect(socket_, &QLocalSocket::readyRead, this, &TPipeClient::Read);
    connect(socket_, &QLocalSocket::disconnected, this, [this] {
        // What came whole before the end is still handled; a message cut by it is said to be lost.
        if (socket_ && socket_->bytesAvailable() > 0)
            Read();
        if (reader_.Pending() > 0)
            LogError(QStringLiteral("Kolvar pipe closed in the middle of a message: %1 bytes lost").arg(reader_.Pending()));
        Queue({Kind::Disconnected, {}});
    });
    connect(socket_, &QLocalSocket::errorOccurred, this, [this](QLocalSocket::LocalSocketError e) {
        // The peer closing is reported as a disconnection, not an error.
        if (e != QLocalSocket::PeerClosedError)
            Queue({Kind::Error, {}, int(e)});
    });
    // Bytes that arrived with the connection.
    if (socket_->bytesAvailable() > 0)
        QTimer::singleShot(0, this, &TPipeClient::Read);
    return true;
}

void TPipeClient::Drop()
{
    waiting_.clear();
    if (!socket_)
        return;
    QLocalSocket *socket = socket_;
    socket_ = nullptr;
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

void TPipeClient::Disconnect() { Drop(); }

bool TPipeClient::Send(const QString &text)
{
    if (!Connected())
        return false;
    const auto frame = timing::EncodePipeMessage(text);
    if (!frame)
        return false;
    socket_->write(*frame);
    socket_->flush();
    return true;
}

void TPipeClient::Read()
{
    if (!socket_)
        return;
    QStringList messages;
    if (!reader_.Append(socket_->readAll(), messages)) {
        Queue({Kind::Error, {}, -1});
        return;
    }
    for (const QString &m : messages)
        Queue({Kind::Message, m});
}

void TPipeClient::Queue(Event event)
{
    waiting_.push_back(std::move(event));
    if (!deliveryPosted_ && !delivering_) {
        deliveryPosted_ = true;
        QTimer::singleShot(0, this, &TPipeClient::Deliver);
    }
}

void TPipeClient::Deliver()
{
    deliveryPosted_ = false;
    if (delivering_)
        return;
    // A box or modal dialog open (whoever opened it) runs its own event loop: a message handled there could
    // change what the box's answer acts on (an update rebuilds the race tree). Messages wait until it closed.
    if (platform::PromptsOpen() > 0 || QApplication::activeModalWidget()) {
        deliveryPosted_ = true;
        QTimer::singleShot(RetryWhileBoxOpenMs, this, &TPipeClient::Deliver);
        return;
    }
    delivering_ = true;
    while (!waiting_.empty()) {
        Event e = std::move(waiting_.front());
        waiting_.pop_front();
        switch (e.kind) {
        case Kind::Message:
            if (events_.message)
                events_.message(e.text);
            break;
        case Kind::Disconnected:
            waiting_.clear();
            Drop();
            if (events_.disconnected)
                events_.disconnected();
            break;
        case Kind::Error:
            if (events_.error)
                events_.error(e.code);
            break;
        }
    }
    delivering_ = false;
}

}  // namespace manager

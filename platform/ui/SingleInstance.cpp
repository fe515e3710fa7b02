/*
 * Holds a lock file while this copy is the owner and serves a socket through which later copies
 * ask for activation. Both acquire() and acquireWhenFree() go through take(), which sets owner_
 * and opens the server. Only a failed acquire() contacts the holder; acquireWhenFree() retries on
 * a timer, which needs a running event loop.
 */
#include "SingleInstance.h"

#include "Paths.h"

#include <QLocalSocket>

#include <csignal>

namespace platform {

namespace {
const char kActivate[] = "activate\n";
}

QString SingleInstance::LockPath(const QString &name) { return RuntimeFolder() + name + QStringLiteral(".lock"); }

QString SingleInstance::SocketPath(const QString &name)
{
    return RuntimeFolder() + name + QStringLiteral("-instance");
}

SingleInstance::SingleInstance(const QString &name, QObject *parent)
    : QObject(parent), name_(name), lock_(LockPath(name))
{
    // Only a dead holder makes the lock stale, never its age.
    lock_.setStaleLockTime(0);
}

SingleInstance::~SingleInstance()
{
    // Closing removes the socket file, so it comes before the unlock: otherwise it could delete
    // the socket of a copy that took the lock in between.
    if (server_)
        server_->close();
    if (owner_)
        lock_.unlock();
}

bool SingleInstance::acquire()
{
    if (take())
        return true;
    notifyRunning();
    return false;
}

void SingleInstance::acquireWhenFree(int intervalMs)
{
    if (take() || retry_)
        return;
    retry_ = std::make_unique<QTimer>();
    connect(retry_.get(), &QTimer::timeout, this, [this] {
        if (take())
            retry_->stop();
    });
    retry_->start(intervalMs);
}

bool SingleInstance::take()
{
    if (owner_)
        return true;
    if (!lock_.tryLock(0))
        return false;
    owner_ = true;
    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    const QString path = SocketPath(name_);
    QLocalServer::removeServer(path);  // a socket left by a copy that crashed; we hold the lock now
    // Ownership stands even when listening fails; this copy then just gets no activation requests.
    if (server_->listen(path)) {
        connect(server_.get(), &QLocalServer::newConnection, this, [this] {
            while (QLocalSocket *s = server_->nextPendingConnection()) {
                connect(s, &QLocalSocket::readyRead, this, [this, s] {
                    if (s->readAll().startsWith(kActivate))
                        Q_EMIT activationRequested();
                    s->disconnectFromServer();
                });
                connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
    return true;
}

void SingleInstance::notifyRunning()
{
    QLocalSocket socket;
    socket.connectToServer(SocketPath(name_));
    if (!socket.waitForConnected(1000))
        return;
    socket.write(kActivate);
    // No event loop runs for this local socket, so the write is waited for before the socket goes.
    socket.waitForBytesWritten(1000);
    socket.disconnectFromServer();
}

bool SingleInstance::IsRunning(const QString &name)
{
    QLockFile lock(LockPath(name));
    qint64 pid = 0;
    QString host, app;
    if (!lock.getLockInfo(&pid, &host, &app) || pid <= 0)
        return false;
    // Signal 0 sends nothing and only tests that the process exists; EPERM means it exists but may
    // not be signalled.
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

}  // namespace platform

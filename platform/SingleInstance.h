#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <memory>

namespace platform {

// One running copy per user: a lock file "<name>.lock" and a local socket "<name>-instance" in the runtime folder.
// A second copy asks the first to come to the front through the socket, then ends.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(const QString &name, QObject *parent = nullptr);
    ~SingleInstance() override;

    // True when this copy took the lock (and now serves the socket). False when another copy holds it; that copy
    // has been asked to come to the front.
    bool acquire();
    bool isOwner() const { return owner_; }

    // True while a live process holds the lock of that name; the lock is never taken.
    static bool IsRunning(const QString &name);
    static QString LockPath(const QString &name);
    static QString SocketPath(const QString &name);

Q_SIGNALS:
    // Another copy was started and asks this one to come to the front.
    void activationRequested();

private:
    void notifyRunning();

    QString name_;
    QLockFile lock_;
    std::unique_ptr<QLocalServer> server_;
    bool owner_ = false;
};

}  // namespace platform

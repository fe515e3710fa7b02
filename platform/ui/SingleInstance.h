#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QTimer>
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
    // Takes the lock as soon as it is free, asking the holder nothing: now, or by retrying every `intervalMs`
    // while this object lives. For a copy forced to start beside another one, or just after it (a restart).
    void acquireWhenFree(int intervalMs = 500);
    bool isOwner() const { return owner_; }

    // True while a live process holds the lock of that name; the lock is never taken.
    static bool IsRunning(const QString &name);
    static QString LockPath(const QString &name);
    static QString SocketPath(const QString &name);

Q_SIGNALS:
    // Another copy was started and asks this one to come to the front.
    void activationRequested();

private:
    bool take();
    void notifyRunning();

    QString name_;
    QLockFile lock_;
    std::unique_ptr<QLocalServer> server_;
    std::unique_ptr<QTimer> retry_;
    bool owner_ = false;
};

}  // namespace platform

/*
 * Plays the far end of the manager's pipe, so a test decides when that program appears, talks and
 * vanishes. Start takes the lock before it listens; a client's bytes then pass through the frame
 * reader into the received list. Sending needs a connected client, so tests wait for one first.
 */
#pragma once

// A scripted timing program for the manager's pipe tests: the lock file that says it runs and the pipe server,
// each in the test's own runtime folder.

#include "EventLoopWait.h"
#include "KolvarTest.h"
#include "PipeFrame.h"
#include "RuntimeFolder.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>

#include <functional>
#include <memory>

namespace pipetest {

using testsupport::Settle;
using testsupport::WaitUntil;

// The timing program's side: holds "kolvar.lock" while it runs and serves "KOLVAR".
class ScriptedKolvar {
public:
    explicit ScriptedKolvar(const testsupport::RuntimeFolder &runtime) : runtime_(runtime) {}

    void Start(bool serve = true)
    {
        lock_ = std::make_unique<QLockFile>(runtime_.path() + QStringLiteral("/kolvar.lock"));
        lock_->tryLock(0);
        // Lock without pipe: the program counts as running but cannot be reached.
        if (!serve)
            return;
        server_ = std::make_unique<QLocalServer>();
        server_->setSocketOptions(QLocalServer::UserAccessOption);
        // A socket file left behind by a crashed run would make listen fail on Unix.
        QLocalServer::removeServer(runtime_.path() + QStringLiteral("/KOLVAR"));
        server_->listen(runtime_.path() + QStringLiteral("/KOLVAR"));
        QObject::connect(server_.get(), &QLocalServer::newConnection, [this] {
            while (QLocalSocket *s = server_->nextPendingConnection()) {
                client_ = s;
                ++connections;
                QObject::connect(s, &QLocalSocket::readyRead, [this, s] {
                    // Only the newest connection feeds the shared reader, so a replaced one cannot
                    // mix its bytes in.
                    if (s == client_)
                        reader_.Append(s->readAll(), received);
                });
            }
        });
    }
    void Stop()
    {
        if (client_)
            client_->abort();
        // Cleared before the server goes, because the server owns its sockets and deletes them.
        client_ = nullptr;
        server_.reset();
        lock_.reset();
    }
    bool HasClient() const { return client_ && client_->state() == QLocalSocket::ConnectedState; }
    void Send(const QString &text) { SendRaw(*timing::EncodePipeMessage(text)); }
    void SendRaw(const QByteArray &bytes)
    {
        client_->write(bytes);
        client_->flush();
    }
    // Server and lock stay, so the manager can reconnect, taking connections from 1 to 2.
    void DropClient()
    {
        client_->disconnectFromServer();
        client_ = nullptr;
    }

    int connections = 0;
    QStringList received;

private:
    const testsupport::RuntimeFolder &runtime_;
    std::unique_ptr<QLockFile> lock_;
    std::unique_ptr<QLocalServer> server_;
    QLocalSocket *client_ = nullptr;
    timing::PipeMessageReader reader_;
};

}  // namespace pipetest

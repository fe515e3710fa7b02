#pragma once

// The server end of the pipe to the manager: a local socket in the user's runtime folder that only processes of
// the same user may use. Several clients may be connected; each is known by a handle (never 0). Events are
// delivered on the thread that owns the server (the UI thread).

#include "PipeFrame.h"

#include <QLockFile>
#include <QObject>

#include <functional>
#include <map>
#include <memory>

class QLocalServer;
class QLocalSocket;

namespace timing {

using PipeHandle = quintptr;

class PipeServer : public QObject {
    Q_OBJECT
public:
    struct Events {
        std::function<void(PipeHandle)> connected;
        std::function<void(PipeHandle)> disconnected;
        std::function<void(PipeHandle, const QString &)> message;
        // Error code of the socket (or -1 for a broken frame, -2 for a peer of another user) and its text.
        std::function<void(PipeHandle, int, const QString &)> error;
    };

    explicit PipeServer(Events events, QObject *parent = nullptr);
    ~PipeServer() override;

    // The socket path of a pipe name.
    static QString SocketPath(const QString &name);

    // Starts serving the name. False when another program serves it already (it keeps it) or the socket cannot
    // be created; `error` then says why.
    bool Activate(const QString &name, QString *error = nullptr);
    bool Active() const;
    void Close();

    // Queues the frame of the text to the client. False when the handle is not connected or the text is too
    // long for one message; nothing is sent then.
    bool Send(PipeHandle handle, const QString &text);
    bool IsConnected(PipeHandle handle) const;
    // Ends a client's connection (its disconnect event follows).
    void Disconnect(PipeHandle handle);

private:
    struct Client {
        QLocalSocket *socket = nullptr;
        PipeMessageReader reader;
    };

    void Accept();
    void Read(PipeHandle handle);
    void Drop(PipeHandle handle);

    Events events_;
    std::unique_ptr<QLocalServer> server_;
    std::unique_ptr<QLockFile> lock_;
    std::map<PipeHandle, Client> clients_;
    PipeHandle next_ = 1;
};

// True when the peer of a connected local socket runs as this process's user.
bool PeerIsSameUser(const QLocalSocket &socket);

}  // namespace timing

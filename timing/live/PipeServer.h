#pragma once

// The server end of the pipe to the manager: a local socket in the user's runtime folder that only processes of
// the same user may use. Several clients may be connected (at most MaxClients); each is known by a handle (never
// 0). Events are delivered on the thread that owns the server (the UI thread), in the order they happened, from
// the event loop and never from inside a socket's own signal: a handler may open a modal box, during which a
// client may go away (its socket is deleted then) and more messages may arrive; those wait and are delivered,
// in order, once the handler has returned.

#include "PipeFrame.h"

#include <QLockFile>
#include <QObject>

#include <deque>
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
        // Error code of the socket, or one of the codes below, and its text.
        std::function<void(PipeHandle, int, const QString &)> error;
    };

    // Error codes of the pipe's own (the socket's are 0 and up).
    enum ErrorCode {
        BrokenFrame = -1,       // a frame announced more than MaxPipeMessageBytes; the client is disconnected
        OtherUser = -2,         // a peer of another user; refused
        TooManyClients = -3,    // refused
        HalfMessage = -4,       // the client left in the middle of a message; its bytes are dropped
        NotReading = -5,        // MaxUnsentBytes wait for the client; it is disconnected
    };

    // Clients served at once; a further connection is refused with an error event.
    static constexpr int MaxClients = 16;
    // Message text waiting to be delivered, in bytes, above which no more is read from the sockets until the
    // handlers catch up (the peers then wait in their writes).
    static constexpr qsizetype MaxWaitingBytes = 4 * MaxPipeMessageBytes;
    // Bytes that may wait to be sent to a client that does not read; beyond them it is disconnected rather than
    // let the program's memory grow.
    static constexpr qint64 MaxUnsentBytes = 1 << 20;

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
    // long for one message; nothing is sent then. Also false when the client does not read (see MaxUnsentBytes):
    // it is disconnected then, with an error event.
    bool Send(PipeHandle handle, const QString &text);
    bool IsConnected(PipeHandle handle) const;
    // Ends a client's connection (its disconnect event follows).
    void Disconnect(PipeHandle handle);

    // Events waiting to be delivered.
    std::size_t Waiting() const { return waiting_.size(); }

private:
    struct Client {
        QLocalSocket *socket = nullptr;
        PipeMessageReader reader;
    };
    enum class Kind { Connected, Disconnected, Message, Error };
    struct Event {
        Kind kind;
        PipeHandle handle;
        QString text;
        int code = 0;
    };

    void Accept();
    void Read(PipeHandle handle, bool evenWhenBehind = false);
    void ReadWaitingClients();
    void Drop(PipeHandle handle);
    void Queue(Event event);
    void Deliver();

    Events events_;
    std::unique_ptr<QLocalServer> server_;
    std::unique_ptr<QLockFile> lock_;
    std::map<PipeHandle, Client> clients_;
    PipeHandle next_ = 1;
    std::deque<Event> waiting_;
    qsizetype waitingBytes_ = 0;
    bool delivering_ = false;
    bool deliveryPosted_ = false;
};

}  // namespace timing

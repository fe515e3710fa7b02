#pragma once

#include "PipeFrame.h"

#include <QObject>
#include <QStringList>

#include <deque>
#include <functional>

class QLocalSocket;

namespace manager {

// The client end of the pipe "KOLVAR" to the timing program: a local socket in the user's runtime folder, with
// the pipe's framing. Its events are delivered on the UI thread from the event loop, one at a time and in order,
// never while a box or modal dialog is open: a handler may open one, and so may the user, during which further
// messages wait.
class TPipeClient : public QObject {
    Q_OBJECT
public:
    struct Events {
        std::function<void(const QString &)> message;
        std::function<void()> disconnected;
        std::function<void(int)> error;  // the socket's error code; -1 a broken frame, -2 a peer of another user
    };

    explicit TPipeClient(Events events, const QString &pipeName = QStringLiteral("KOLVAR"), QObject *parent = nullptr);
    ~TPipeClient() override;

    // Connects, waiting at most `timeoutMs`; true at once when connected already.
    bool Connect(int timeoutMs);
    bool Connected() const;
    // Ends the connection without a disconnect event; messages not yet delivered are dropped.
    void Disconnect();
    // One message; false when not connected or too long.
    bool Send(const QString &text);

    QString SocketPath() const;
    // Tells connections apart: a new number for every connection made, 0 while not connected.
    quint64 Connection() const { return socket_ ? connection_ : 0; }

private:
    enum class Kind { Message, Disconnected, Error };
    struct Event {
        Kind kind;
        QString text;
        int code = 0;
    };
    static constexpr int RetryWhileBoxOpenMs = 50;

    void Read();
    void Queue(Event event);
    void Deliver();
    void Drop();

    Events events_;
    QString pipeName_;
    QLocalSocket *socket_ = nullptr;
    quint64 connection_ = 0;
    timing::PipeMessageReader reader_;
    std::deque<Event> waiting_;
    bool delivering_ = false;
    bool deliveryPosted_ = false;
};

}  // namespace manager

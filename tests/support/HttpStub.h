#pragma once

#include <QCoreApplication>
#include <QHostAddress>
#include <QMap>
#include <QSslConfiguration>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <sys/socket.h>
#include <future>
#include <memory>

namespace testsupport {

// A loopback HTTP server for download tests: serves canned answers by path, records every request and can
// stay silent or trickle its answer to let a client time out; with a TLS configuration it serves https. It runs on the test's thread: call blocking clients through
// RunWhilePumping so that it gets to answer.
class HttpStub {
public:
    struct Response {
        int status = 200;
        QByteArray body;
        bool silent = false;
        QByteArray headers;  // more header lines, each ending in CR LF
        int trickleEveryMs = 0;  // > 0: a body without length that never ends, one byte at this pace
        int closeAfterMs = 0;    // > 0: a silent or trickling answer drops the connection after this time
        int paceBytes = 0;       // > 0: the body, with its length, goes this many bytes at a time (a slow line)
        int paceEveryMs = 0;     //      one piece at this pace
    };

    explicit HttpStub(const QSslConfiguration *tls = nullptr)
    {
        if (tls) {
            auto server = std::make_unique<QSslServer>();
            server->setSslConfiguration(*tls);
            server_ = std::move(server);
        } else {
            server_ = std::make_unique<QTcpServer>();
        }
        server_->listen(QHostAddress::LocalHost, 0);
        QObject::connect(server_.get(), &QTcpServer::pendingConnectionAvailable, [this] {
            while (QTcpSocket *socket = server_->nextPendingConnection())
                Accept(socket);
        });
    }

    QString Url(const QString &path) const
    {
        const bool tls = dynamic_cast<QSslServer *>(server_.get()) != nullptr;
        return QStringLiteral("%1://127.0.0.1:%2%3")
            .arg(QLatin1String(tls ? "https" : "http"))
            .arg(server_->serverPort())
            .arg(path);
    }
    void Serve(const QString &path, Response response) { responses_[path] = std::move(response); }
    // Requests that come later are read `bytes` at a time every `everyMs` (a slow line upwards); 0: at once.
    void ReadSlowly(int bytes, int everyMs)
    {
        readBytes_ = bytes;
        readEveryMs_ = everyMs;
        // A connection takes its buffers from the listening socket when the client connects, before it is
        // accepted: what the client sends meanwhile would be taken (and acknowledged) at once, however slowly it is
        // read later. Small from the start, the reading paces the line.
        if (bytes > 0) {
            const int size = bytes;
            ::setsockopt(int(server_->socketDescriptor()), SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
        }
    }
    const QList<QByteArray> &Requests() const { return requests_; }

private:
    void Accept(QTcpSocket *socket)
    {
        auto head = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        const auto take = [this, socket, head] {
            const qsizetype end = head->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            // A request with a body is recorded whole, head and body.
            qsizetype length = 0;
            for (const QByteArray &line : head->left(end).split('\n'))
                if (line.toLower().startsWith("content-length:"))
                    length = line.mid(15).trimmed().toLongLong();
            if (head->size() < end + 4 + length)
                return;
            requests_.append(*head);
            const QList<QByteArray> first = head->left(head->indexOf("\r\n")).split(' ');
            const QString path = first.size() > 1 ? QString::fromLatin1(first[1]) : QString();
            head->clear();
            const Response r = responses_.value(path, Response{404, "no such page", false});
            if (r.closeAfterMs > 0 && (r.silent || r.trickleEveryMs > 0))
                QTimer::singleShot(r.closeAfterMs, socket, [socket] { socket->abort(); });
            if (r.trickleEveryMs > 0) {
                socket->write("HTTP/1.1 " + QByteArray::number(r.status) + " Stub\r\nConnection: close\r\n\r\n");
                auto *pace = new QTimer(socket);
                QObject::connect(pace, &QTimer::timeout, socket, [socket] { socket->write("a"); });
                pace->start(r.trickleEveryMs);
                return;
            }
            if (r.silent)
                return;
            const QByteArray answer = "HTTP/1.1 " + QByteArray::number(r.status) + " Stub\r\nContent-Length: " +
                                      QByteArray::number(r.body.size()) + "\r\nConnection: close\r\n" + r.headers +
                                      "\r\n" + r.body;
            if (r.paceBytes > 0) {
                auto sent = std::make_shared<qsizetype>(0);
                auto *pace = new QTimer(socket);
                QObject::connect(pace, &QTimer::timeout, socket, [socket, answer, sent, pace, step = r.paceBytes] {
                    socket->write(answer.mid(*sent, step));
                    *sent += step;
                    if (*sent >= answer.size()) {
                        pace->stop();
                        socket->disconnectFromHost();
                    }
                });
                pace->start(std::max(1, r.paceEveryMs));
                return;
            }
            socket->write(answer);
            socket->disconnectFromHost();
        };
        if (readBytes_ > 0) {
            // The system's buffers kept small too, so that the sender meets the slow reading at once.
            socket->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, readBytes_);
            socket->setReadBufferSize(readBytes_);
            auto *pace = new QTimer(socket);
            QObject::connect(pace, &QTimer::timeout, socket, [socket, head, take, step = readBytes_] {
                const QByteArray piece = socket->read(step);
                if (piece.isEmpty())
                    return;
                head->append(piece);
                take();
            });
            pace->start(std::max(1, readEveryMs_));
            return;
        }
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, head, take] {
            head->append(socket->readAll());
            take();
        });
    }

    std::unique_ptr<QTcpServer> server_;
    QMap<QString, Response> responses_;
    QList<QByteArray> requests_;
    int readBytes_ = 0;
    int readEveryMs_ = 0;
};

// Runs a blocking call on another thread while this thread's events (a loopback stub) go on; returns its result
// or rethrows its exception.
template <class F>
auto RunWhilePumping(F f)
{
    auto future = std::async(std::launch::async, std::move(f));
    while (future.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return future.get();
}

}  // namespace testsupport

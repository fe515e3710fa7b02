#pragma once

// A scripted viewer server on loopback for the client tests: it accepts one connection, sends what the test says
// (whole, byte by byte, or followed by a reset) and keeps what the client sent.

#include "EventLoopWait.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <sys/socket.h>

namespace kolvartest {

using testsupport::Settle;
using testsupport::WaitUntil;

// The bytes of a frame: 8 hex digits of the payload's length, then the payload.
inline QByteArray Frame(const QByteArray &payload)
{
    return QByteArray::number(payload.size(), 16).rightJustified(8, '0') + payload;
}

inline QByteArray Utf16(const QString &text)
{
    return QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
}

class ScriptedServer : public QObject {
public:
    ScriptedServer()
    {
        server_.listen(QHostAddress::LocalHost, 0);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = server_.nextPendingConnection()) {
                socket = s;
                connect(s, &QTcpSocket::readyRead, this, [this] {
                    if (reading)
                        received += socket->readAll();
                });
            }
        });
    }
    quint16 Port() const { return server_.serverPort(); }
    bool Accepted() const { return socket && socket->state() == QAbstractSocket::ConnectedState; }

    void Send(const QByteArray &bytes)
    {
        socket->write(bytes);
        socket->flush();
    }
    // One write per byte, each left to travel on its own.
    void SendByteByByte(const QByteArray &bytes)
    {
        for (char c : bytes) {
            Send(QByteArray(1, c));
            socket->waitForBytesWritten(100);
            Settle(2);
        }
    }
    // Stops taking bytes: what the client sends stays in its queue once the system's buffers are full.
    void PauseReading()
    {
        reading = false;
        socket->setReadBufferSize(4096);
    }
    void ResumeReading()
    {
        reading = true;
        socket->setReadBufferSize(0);
        received += socket->readAll();
    }
    // Closes with a reset instead of the orderly end.
    void Reset()
    {
        const linger l{1, 0};
        ::setsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &l, sizeof l);
        socket->abort();
    }
    void Close() { socket->disconnectFromHost(); }

    QTcpSocket *socket = nullptr;
    QByteArray received;
    bool reading = true;

private:
    QTcpServer server_;
};

}  // namespace kolvartest

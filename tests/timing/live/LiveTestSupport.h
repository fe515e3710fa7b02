#pragma once

// Helpers of the race-window service tests: waiting on the event loop, a runtime folder of the test's own and a
// manager-side pipe client speaking the framing through a real local socket.

#include "EventLoopWait.h"
#include "KolvarTest.h"
#include "PipeFrame.h"
#include "PipeServer.h"
#include "RuntimeFolder.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLocalSocket>
#include <QTemporaryDir>

#include <functional>

namespace livetest {

using testsupport::Settle;
using testsupport::WaitUntil;
using testsupport::RuntimeFolder;

// The manager's end of the pipe.
class PipeClient {
public:
    bool Connect(const QString &name)
    {
        socket_.connectToServer(timing::PipeServer::SocketPath(name));
        return socket_.waitForConnected(2000);
    }
    void Send(const QString &text) { SendRaw(*timing::EncodePipeMessage(text)); }
    void SendRaw(const QByteArray &bytes)
    {
        socket_.write(bytes);
        socket_.flush();
    }
    // Every message received so far.
    QStringList Received()
    {
        if (socket_.bytesAvailable() > 0)
            reader_.Append(socket_.readAll(), received_);
        return received_;
    }
    // Waits for the n-th message (counted from 1) to arrive.
    bool WaitFor(int count, int timeoutMs = 3000)
    {
        return WaitUntil([&] { return Received().size() >= count; }, timeoutMs);
    }
    void Close()
    {
        socket_.disconnectFromServer();
        if (socket_.state() != QLocalSocket::UnconnectedState)
            socket_.waitForDisconnected(1000);
    }
    bool Connected() const { return socket_.state() == QLocalSocket::ConnectedState; }

private:
    QLocalSocket socket_;
    timing::PipeMessageReader reader_;
    QStringList received_;
};

}  // namespace livetest

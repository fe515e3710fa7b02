#pragma once

// A viewer on loopback for the viewer-service tests: it connects, sends raw bytes and reads what the server sends
// back, cut into binary frames (payload as UTF-16 text) or line messages (UTF-8 text ended by two zero bytes).

#include "EventLoopWait.h"
#include "KolvarTest.h"

#include <QTcpSocket>

#include <functional>

namespace viewertest {

using testsupport::Settle;
using testsupport::WaitUntil;

// The UTF-16LE bytes of a text.
inline QByteArray Utf16(const QString &text)
{
    return QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
}

// A binary frame of a text payload.
inline QByteArray Frame(const QString &payload)
{
    const QByteArray bytes = Utf16(payload);
    return QByteArray::number(bytes.size(), 16).toUpper().rightJustified(8, '0') + bytes;
}

class Viewer {
public:
    explicit Viewer(bool lines = false) : lines_(lines) {}

    bool Connect(quint16 port)
    {
        socket_.connectToHost(QStringLiteral("127.0.0.1"), port);
        if (!socket_.waitForConnected(2000))
            return false;
        if (lines_)
            Send("FFFFFFFF");
        return true;
    }
    void Send(const QByteArray &bytes)
    {
        socket_.write(bytes);
        socket_.flush();
    }
    void SendLine(const QString &line) { Send(line.toUtf8() + "\r\n"); }
    void BinaryLogon(const QString &user, const QString &password)
    {
        auto field = [](const QString &t) -> QString { return QStringLiteral("%1").arg(t.size(), 4, 16, QLatin1Char('0')) + t; };
        Send(Frame(QStringLiteral("0005") + field(user) + field(password)));
    }

    // Every byte received so far.
    QByteArray Raw()
    {
        Pump();
        return raw_;
    }
    // Every whole message received so far.
    QStringList Messages()
    {
        Pump();
        QStringList messages;
        qsizetype i = 0;
        while (i < raw_.size()) {
            if (lines_) {
                const qsizetype end = raw_.indexOf(QByteArray("\0\0", 2), i);
                if (end < 0)
                    break;
                messages << QString::fromUtf8(raw_.mid(i, end - i));
                i = end + 2;
            } else {
                if (raw_.size() - i < 8)
                    break;
                bool ok = false;
                const qsizetype length = raw_.mid(i, 8).toLongLong(&ok, 16);
                if (!ok || raw_.size() - i - 8 < length)
                    break;
                const QByteArray payload = raw_.mid(i + 8, length);
                messages << QString::fromUtf16(reinterpret_cast<const char16_t *>(payload.constData()),
                                               payload.size() / 2);
                i += 8 + length;
            }
        }
        return messages;
    }
    // The codes of the messages received, in order.
    QStringList Codes()
    {
        QStringList codes;
        for (const QString &m : Messages())
            codes << m.left(4);
        return codes;
    }
    bool WaitForMessages(int count, int timeoutMs = 3000)
    {
        return WaitUntil([&] { return Messages().size() >= count; }, timeoutMs);
    }
    bool WaitForClose(int timeoutMs = 3000)
    {
        return WaitUntil([&] { return socket_.state() == QAbstractSocket::UnconnectedState; }, timeoutMs);
    }
    bool Connected() const { return socket_.state() == QAbstractSocket::ConnectedState; }
    void Close() { socket_.abort(); }

private:
    void Pump()
    {
        if (socket_.bytesAvailable() > 0)
            raw_ += socket_.readAll();
    }

    bool lines_;
    QTcpSocket socket_;
    QByteArray raw_;
};

}  // namespace viewertest

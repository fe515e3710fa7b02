#pragma once

// The suite's own network lap counter on loopback, as the timing program meets it: a TCP server whose clock starts
// with "%I&" and stops with "%F&"; while it runs, each transponder passes every `intervalMs`, stamped on its clock.

#include <QByteArray>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace testsupport {

class LapCounterUnit : public QObject {
public:
    // Transponder codes as numbers (a passing names them in hexadecimal).
    explicit LapCounterUnit(QList<int> transponders = {26, 27}, int intervalMs = 150)
        : transponders_(std::move(transponders))
    {
        server_.listen(QHostAddress::LocalHost, 0);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = server_.nextPendingConnection()) {
                socket_ = s;
                connect(s, &QTcpSocket::readyRead, this, [this, s] { Read(s->readAll()); });
            }
        });
        passes_.setInterval(intervalMs);
        connect(&passes_, &QTimer::timeout, this, &LapCounterUnit::Pass);
        since_.start();
    }
    quint16 Port() const { return server_.serverPort(); }
    // Each car after the first takes `ms` longer per lap than the one before it, so that no two cars tie.
    void SetLapDrift(int ms) { drift_ = ms; }
    bool Connected() const { return socket_ && socket_->state() == QAbstractSocket::ConnectedState; }
    bool Running() const { return passes_.isActive(); }

    QByteArray received;
    int starts = 0;
    int passings = 0;
    // When each round of passings (one per transponder) left, in ms of Now().
    QList<qint64> rounds;
    qint64 Now() const { return since_.elapsed(); }

private:
    void Read(const QByteArray &bytes)
    {
        received += bytes;
        if (bytes.contains("%I&")) {
            ++starts;
            clock_.start();
            passes_.start();
        }
        if (bytes.contains("%F&"))
            passes_.stop();
    }
    void Pass()
    {
        if (!Connected())
            return;
        const qint64 ms = clock_.elapsed();
        QByteArray line;
        // Cars a little apart, so that each passing has a time of its own.
        for (qsizetype i = 0; i < transponders_.size(); ++i)
            line += "%L" + QByteArray::number(transponders_[i], 16).toUpper() + "," +
                    Hex(ms + 30 * i + drift_ * i * rounds.size()) + "&";
        socket_->write(line);
        socket_->flush();
        passings += int(transponders_.size());
        rounds << Now();
    }
    static QByteArray Hex(qint64 ms) { return QByteArray::number(ms, 16).toUpper().rightJustified(8, '0'); }

    QList<int> transponders_;
    QTcpServer server_;
    QTcpSocket *socket_ = nullptr;
    QElapsedTimer clock_;
    QElapsedTimer since_;
    QTimer passes_;
    int drift_ = 0;
};

}  // namespace testsupport

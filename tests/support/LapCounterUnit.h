#pragma once

// The suite's own network lap counter on loopback, as the timing program meets it: a TCP server whose clock starts
// with "%I&" and stops with "%F&"; while it runs, each transponder passes every `intervalMs`, stamped on its clock.
// Cars given with their own lap times (SetCars) pass instead at the moments those times make, from each start.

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
    // A car on track: its transponder passes first `firstMs` after each start of the clock, then every `lapMs`.
    struct Car {
        int transponder = 0;
        int lapMs = 0;
        int firstMs = 0;
    };
    // From now on only these cars pass, each stamped at the exact moment of its own laps and `passes` times after
    // each start, after which it leaves the track: no car of an ended session passes during the next one.
    void SetCars(QList<Car> cars, int passes)
    {
        cars_ = std::move(cars);
        passesPerStart_ = passes;
        laps_ = QList<int>(cars_.size(), 0);
        passes_.setInterval(5);
    }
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
        // The orders in the order sent: a stop and the next start may come in one read.
        for (qsizetype i = bytes.indexOf('%'); i >= 0; i = bytes.indexOf('%', i + 1)) {
            if (bytes.mid(i, 3) == "%I&") {
                ++starts;
                clock_.start();
                laps_.fill(0);
                passes_.start();
            } else if (bytes.mid(i, 3) == "%F&") {
                passes_.stop();
            }
        }
    }
    void Pass()
    {
        if (!Connected())
            return;
        if (!cars_.isEmpty()) {
            // Orders that came while this process was busy go first: no passing of a session that has ended.
            socket_->waitForReadyRead(0);
            if (passes_.isActive() && Connected())
                PassCars(clock_.elapsed());
            return;
        }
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
    void PassCars(qint64 ms)
    {
        QByteArray line;
        for (qsizetype i = 0; i < cars_.size(); ++i) {
            const qint64 due = cars_[i].firstMs + qint64(laps_[i]) * cars_[i].lapMs;
            if (due > ms || laps_[i] >= passesPerStart_)
                continue;
            line += "%L" + QByteArray::number(cars_[i].transponder, 16).toUpper() + "," + Hex(due) + "&";
            ++laps_[i];
            ++passings;
        }
        if (line.isEmpty())
            return;
        socket_->write(line);
        socket_->flush();
    }
    static QByteArray Hex(qint64 ms) { return QByteArray::number(ms, 16).toUpper().rightJustified(8, '0'); }

    QList<int> transponders_;
    QList<Car> cars_;
    QList<int> laps_;  // passings of each car since the clock's start
    int passesPerStart_ = 0;
    QTcpServer server_;
    QTcpSocket *socket_ = nullptr;
    QElapsedTimer clock_;
    QElapsedTimer since_;
    QTimer passes_;
    int drift_ = 0;
};

}  // namespace testsupport

// The timing program as its own process while another program holds the database's write lock: the window keeps
// answering, every counted lap is stored once the lock frees, and a kill -9 during the lock loses none of them.

#include "DatabaseLocks.h"
#include "LapCounterUnit.h"
#include "LiveTestSupport.h"
#include "ProgramFolder.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <csignal>
#include <iostream>
#include <unistd.h>

using livetest::PipeClient;
using livetest::WaitUntil;
using testsupport::ForeignRead;

namespace {

constexpr int Cars = 20;

QList<int> Transponders()
{
    QList<int> t;
    for (int n = 1; n <= Cars; ++n)
        t << 100 + n;
    return t;
}

class BusyDatabase : public ::testing::Test {
protected:
    void SetUp() override
    {
        binary = folder.Install(KOLVAR_PATH, process, runtime.path());
        ASSERT_FALSE(binary.isEmpty());
        folder.dir.write(QStringLiteral("kolvar.ini"),
                         livetest::ProgramFolder::SettingsText("[KOLVAR_LAN]\r\nActivar=1\r\nServidor=127.0.0.1\r\n"
                                                               "Puerto=" +
                                                               QByteArray::number(unit.Port()) + "\r\n"));
    }
    void TearDown() override
    {
        client.Close();
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }

    // Starts the program and connects the manager's end of the pipe.
    bool StartProgram()
    {
        client.Close();
        process.start(binary, {});
        return process.waitForStarted(5000) &&
               WaitUntil([&] { return client.Connect(QStringLiteral("KOLVAR")); }, 30000) &&
               WaitUntil([&] { return unit.Connected(); }, 10000);
    }
    QString Database() const { return folder.dir.file(QStringLiteral("Datos/kolvar.db")); }

    // Run 57 of meeting 3 with one registered driver per transponder.
    QString Heat()
    {
        QStringList drivers, entries;
        QByteArray cars;
        for (int n = 1; n <= Cars; ++n) {
            drivers << QStringLiteral("(%1, 'Driver %1')").arg(n);
            entries << QStringLiteral("(%1, 3, %2, '%3')").arg(200 + n).arg(n).arg(100 + n);
            cars += "car: " + QByteArray::number(n) + ' ' + QByteArray::number(200 + n) + ' ' +
                    QByteArray::number(100 + n) + " 0 Driver" + QByteArray::number(n) + "\r\n";
        }
        EXPECT_EQ(ForeignRead(Database(), QStringLiteral("INSERT INTO PILOTO (piloto_id, nombre) VALUES %1; INSERT "
                                                         "INTO INSCRIPCION_PRUEBA (inscripcion_id, prueba_id, "
                                                         "piloto_id, transponder) VALUES %2;")
                                              .arg(drivers.join(QLatin1Char(',')), entries.join(QLatin1Char(',')))),
                  QString());
        return folder.dir.write(QStringLiteral("meeting/heat.rcf"),
                                "description: Endurance\r\nmanager: KOLGEST\r\nrun: 57\r\nrace: 3\r\nheat: 1\r\n"
                                "final: 0\r\nleg: 1\r\nduration: 300\r\nmin_lap_time: 0.1\r\ntraining_duration: 1\r\n"
                                "auto_start: 1\r\ncars: " +
                                    QByteArray::number(Cars) + "\r\n" + cars);
    }

    // A refused order's answer, timed: the window takes the pipe's messages on its own thread.
    qint64 Refusal(const QString &heat)
    {
        const int before = int(client.Received().size());
        QElapsedTimer t;
        t.start();
        client.Send(QStringLiteral("race:") + heat);
        if (!client.WaitFor(before + 1, 30000))
            return -1;
        EXPECT_TRUE(client.Received().last().startsWith(QStringLiteral("Error:"))) << client.Received().last();
        return t.elapsed();
    }

    // The run's laps as stored, per driver: how many, and the highest lap number.
    QList<QPair<int, int>> Stored() const
    {
        const QStringList rows = ForeignRead(Database(), QStringLiteral("SELECT piloto_id, count(*), max(vuelta) FROM "
                                                                        "VUELTA WHERE carrera_id=57 GROUP BY piloto_id"))
                                     .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QList<QPair<int, int>> laps(Cars + 1, {0, 0});
        for (const QString &row : rows) {
            const QStringList f = row.split(QLatin1Char('|'));
            if (f.size() == 3 && f[0].toInt() >= 1 && f[0].toInt() <= Cars)
                laps[f[0].toInt()] = {f[1].toInt(), f[2].toInt()};
        }
        return laps;
    }
    // Every car has each lap from 1 on, once, and at least those its passings up to `hasta` (ms of the lap
    // counter's clock) made: the first passing starts the race, each further one ends a lap.
    void ExpectLapsUpTo(qint64 hasta, const char *step)
    {
        SCOPED_TRACE(step);
        int rounds = 0;
        for (qint64 t : unit.rounds)
            rounds += t > raceStart && t <= hasta ? 1 : 0;
        ASSERT_GE(rounds, 4);
        const QList<QPair<int, int>> laps = Stored();
        for (int n = 1; n <= Cars; ++n) {
            EXPECT_EQ(laps[n].first, laps[n].second) << "car " << n << ": no lap twice, none missing";
            EXPECT_GE(laps[n].second, rounds - 1) << "car " << n;
        }
    }

    livetest::RuntimeFolder runtime;
    livetest::ProgramFolder folder;
    testsupport::LapCounterUnit unit{Transponders(), 1000};
    QString binary;
    QProcess process;
    PipeClient client;
    qint64 raceStart = 0;  // when the lap counter started for the race, after the practice
};

}  // namespace

TEST_F(BusyDatabase, LapsWaitForAnotherProgramsLockWithoutStoppingTheWindowAndSurviveAKill)
{
    ASSERT_TRUE(StartProgram());
    const QString heat = Heat();
    // A practice of 1 s, then the race.
    client.Send(QStringLiteral("autorace:") + heat);
    ASSERT_TRUE(WaitUntil([&] { return unit.starts == 2; }, 30000)) << unit.received.constData();
    raceStart = unit.Now();
    ASSERT_TRUE(WaitUntil([&] { return unit.Now() > raceStart + 3000; }, 10000));

    // The window's answer while it counts laps, without a lock.
    qint64 unlocked = 0;
    for (int i = 0; i < 2; ++i) {
        livetest::Settle(500);
        unlocked = std::max(unlocked, Refusal(heat));
    }

    // Another program takes the write lock for 4 s: the window answers the pipe at once all along.
    testsupport::LockHolder holder;
    ASSERT_TRUE(holder.Hold(Database(), QStringLiteral("GLOBAL_SETTINGS")));
    qint64 slowest = 0;
    for (int i = 0; i < 4; ++i) {
        livetest::Settle(1000);
        const qint64 answer = Refusal(heat);
        EXPECT_GE(answer, 0) << "the order got no answer";
        slowest = std::max(slowest, answer);
    }
    const qint64 locked = unit.Now();
    holder.Release();
    std::cout << "slowest pipe answer: " << unlocked << " ms without a lock, " << slowest << " ms during the lock"
              << std::endl;
    // Far below the 5 s the database waits for a lock: the window never waited for it (a loaded machine slows
    // every answer alike).
    EXPECT_LT(slowest, std::max<qint64>(2500, 3 * unlocked));
    ASSERT_TRUE(WaitUntil([&] { return unit.Now() > locked + 1500; }, 5000));
    ExpectLapsUpTo(locked, "after the lock");

    // Locked again, and the program killed during the lock: the next start stores what it had counted.
    ASSERT_TRUE(holder.Hold(Database(), QStringLiteral("GLOBAL_SETTINGS")));
    livetest::Settle(3000);
    ::kill(pid_t(process.processId()), SIGKILL);
    const qint64 killed = unit.Now();
    ASSERT_TRUE(process.waitForFinished(5000));
    holder.Release();
    EXPECT_TRUE(QFile::exists(Database() + QStringLiteral(".pending")));
    ASSERT_TRUE(StartProgram());
    // Its room stays taken, zeroed: no record is left in it.
    ASSERT_TRUE(WaitUntil(
        [&] {
            QFile journal(Database() + QStringLiteral(".pending"));
            return journal.open(QIODevice::ReadOnly) && journal.readAll().count('\0') == journal.size();
        },
        10000));
    ExpectLapsUpTo(killed - 1000, "after the kill");
}

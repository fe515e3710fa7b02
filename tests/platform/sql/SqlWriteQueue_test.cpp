#include "SqlWriteQueue.h"
#include "SqlDatabase.h"
#include "SqlQuery.h"
#include "SqlWriteJournal.h"

#include "DatabaseLocks.h"
#include "EventLoopWait.h"
#include "FileFaults.h"
#include "KolvarTest.h"
#include "TempDir.h"
#include "Translate.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <sqlite3.h>

#include <atomic>

#include <iostream>

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace platform;
using testsupport::ForeignRead;
using testsupport::LockHolder;

namespace {

// A database of laps keyed like the program's, its connection, and the queue in front of it.
class WriteQueue : public ::testing::Test {
protected:
    void SetUp() override
    {
        SqlConnectionSettings s;
        s.databaseName = Path();
        s.mustExist = false;
        s.busyTimeoutMs = 300;
        connection = std::make_unique<SqlConnection>(s, QStringLiteral("queue"));
        connection->Open();
        SqlExec(connection->Database(),
                QStringLiteral("CREATE TABLE lap (car INTEGER, n INTEGER, ms INTEGER, PRIMARY KEY (car, n))"));
        queue = NewQueue();
        queue->OpenJournal();
    }
    QString Path() const { return dir.file(QStringLiteral("laps.db")); }
    QString Journal() const { return Path() + QStringLiteral(".pending"); }
    // The journal's bytes up to the last one that is not zero: what follows is room taken ahead.
    QByteArray JournalRecords() const
    {
        QFile f(Journal());
        const QByteArray bytes = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        const char *data = bytes.constData();
        qsizetype n = bytes.size();
        while (n > 0 && data[n - 1] == '\0')
            --n;
        return bytes.left(n);
    }

    std::unique_ptr<SqlWriteQueue> NewQueue()
    {
        auto q = std::make_unique<SqlWriteQueue>([this] { return connection->Database(); }, Journal());
        q->log = [this](const QString &text, int level) { logged << QStringLiteral("%1 %2").arg(level).arg(text); };
        return q;
    }
    static void Lap(SqlWriteQueue &q, int car, int n)
    {
        q.Write(QStringLiteral("INSERT INTO lap (car, n, ms) VALUES (:car, :n, :ms)"),
                {{QStringLiteral(":car"), car}, {QStringLiteral(":n"), n}, {QStringLiteral(":ms"), 1000 * n + car}});
    }
    // The laps as another program reads them, in the order they were stored.
    QString Stored() const
    {
        return ForeignRead(Path(), QStringLiteral("SELECT group_concat(car || '.' || n, ' ') FROM (SELECT car, n FROM "
                                                  "lap ORDER BY rowid)"));
    }

    testsupport::TempDir dir;
    std::unique_ptr<SqlConnection> connection;
    std::unique_ptr<SqlWriteQueue> queue;
    QStringList logged;
};

}  // namespace

TEST_F(WriteQueue, WithoutAnotherProgramEachWriteIsStoredAtOnce)
{
    Lap(*queue, 1, 1);
    Lap(*queue, 2, 1);
    EXPECT_EQ(queue->Pending(), 0);
    EXPECT_FALSE(queue->Busy());
    EXPECT_EQ(Stored(), QStringLiteral("1.1 2.1"));
    EXPECT_TRUE(JournalRecords().isEmpty());
}

// The queue never waits for a lock, but the connection keeps its own time-out for everything else, also one
// reopened with another.
TEST_F(WriteQueue, TheConnectionKeepsItsOwnBusyTimeOut)
{
    Lap(*queue, 1, 1);
    EXPECT_EQ(SqlInteger(connection->Database(), QStringLiteral("PRAGMA busy_timeout")), 300);
    connection.reset();
    SqlConnectionSettings s;
    s.databaseName = Path();
    s.busyTimeoutMs = 700;
    connection = std::make_unique<SqlConnection>(s, QStringLiteral("queue"));
    connection->Open();
    Lap(*queue, 1, 2);
    EXPECT_EQ(SqlInteger(connection->Database(), QStringLiteral("PRAGMA busy_timeout")), 700);
    EXPECT_EQ(Stored(), QStringLiteral("1.1 1.2"));
}

TEST_F(WriteQueue, WritesMeetingAnotherProgramsLockWaitInOrderAndAreStoredWhenItFrees)
{
    QList<QList<QVariant>> state;
    QObject::connect(queue.get(), &SqlWriteQueue::stateChanged,
                     [&](int pending, bool busy) { state.append({pending, busy}); });
    LockHolder holder;
    ASSERT_TRUE(holder.Hold(Path(), QStringLiteral("lap")));
    // Each write comes back at once, far below the connection's busy time-out of 300 ms a write.
    for (int n = 1; n <= 40; ++n)
        for (int car = 1; car <= 3; ++car)
            Lap(*queue, car, n);
    EXPECT_EQ(queue->Pending(), 120);
    EXPECT_TRUE(queue->Busy());
    ASSERT_FALSE(state.isEmpty());
    EXPECT_EQ(state.last(), (QList<QVariant>{120, true}));
    EXPECT_FALSE(JournalRecords().isEmpty()) << "the waiting laps are in the journal";
    EXPECT_TRUE(logged.filter(QStringLiteral("Database busy")).size() == 1) << logged.join(QLatin1Char('\n'));

    holder.Release();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return queue->Pending() == 0; }, 5000));
    EXPECT_FALSE(queue->Busy());
    EXPECT_EQ(state.last(), (QList<QVariant>{0, false}));
    QStringList order;
    for (int n = 1; n <= 40; ++n)
        for (int car = 1; car <= 3; ++car)
            order << QStringLiteral("%1.%2").arg(car).arg(n);
    EXPECT_EQ(Stored(), order.join(QLatin1Char(' ')));
    EXPECT_TRUE(JournalRecords().isEmpty());
    EXPECT_TRUE(logged.contains(QStringLiteral("5 Database free again: 120 waiting writes stored")));
}

TEST_F(WriteQueue, FlushWaitsForTheLockAndKeepsEverythingWhenItDoesNotFree)
{
    LockHolder holder;
    ASSERT_TRUE(holder.Hold(Path(), QStringLiteral("lap")));
    Lap(*queue, 1, 1);
    EXPECT_FALSE(queue->Flush()) << "the lock outlived the busy time-out";
    EXPECT_EQ(queue->Pending(), 1);
    holder.Release();
    EXPECT_TRUE(queue->Flush());
    EXPECT_EQ(Stored(), QStringLiteral("1.1"));
}

TEST_F(WriteQueue, AWriteThatCanNeverBeStoredIsDroppedAndTheOthersAreKept)
{
    Lap(*queue, 1, 1);
    LockHolder holder;
    ASSERT_TRUE(holder.Hold(Path(), QStringLiteral("lap")));
    Lap(*queue, 1, 2);
    Lap(*queue, 1, 1);  // the key of a stored lap
    queue->Write({{QStringLiteral("INSERT INTO lap (car, n) VALUES (2, 1)"), {}},
                  {QStringLiteral("INSERT INTO nowhere VALUES (1)"), {}}});  // a group is stored whole or not at all
    Lap(*queue, 1, 3);
    holder.Release();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return queue->Pending() == 0; }, 5000));
    EXPECT_EQ(Stored(), QStringLiteral("1.1 1.2 1.3"));
    EXPECT_EQ(logged.filter(QStringLiteral("4 Database write dropped: ")).size(), 2) << logged.join(QLatin1Char('\n'));
}

// What the queue logs reads in the chosen language; the errors it quotes stay as the database gave them.
TEST_F(WriteQueue, LogLinesFollowTheChosenLanguage)
{
    struct Case {
        const char *language;
        QStringList lines;
    };
    const Case cases[] = {
        {"en_US",
         {"4 Database busy: another program holds its write lock.", "4 Database write dropped: ",
          "5 Database free again: 1 waiting writes stored"}},
        {"es",
         {"4 Base de datos ocupada", QStringLiteral("4 Escritura en la base de datos descartada: "),
          "5 Base de datos libre de nuevo: 1 escrituras pendientes guardadas"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.language);
        ASSERT_TRUE(SetLanguage(QString::fromLatin1(c.language)));
        logged.clear();
        LockHolder holder;
        ASSERT_TRUE(holder.Hold(Path(), QStringLiteral("lap")));
        Lap(*queue, 7, 1);
        queue->Write(QStringLiteral("INSERT INTO nowhere VALUES (1)"), {});
        holder.Release();
        ASSERT_TRUE(testsupport::WaitUntil([&] { return queue->Pending() == 0; }, 5000));
        for (const QString &line : c.lines)
            EXPECT_TRUE(std::any_of(logged.cbegin(), logged.cend(), [&](const QString &l) { return l.startsWith(line); }))
                << line.toStdString() << "\n" << logged.join(QLatin1Char('\n')).toStdString();
        SqlExec(connection->Database(), QStringLiteral("DELETE FROM lap"));
    }
    SetLanguage(QStringLiteral("es"));
}

namespace {

// The thread a statement runs on, as SQLite function caller_thread(): a number of each thread's own.
void CallerThread(sqlite3_context *context, int, sqlite3_value **)
{
    static std::atomic<int> threads{0};
    thread_local const int id = ++threads;
    sqlite3_result_int(context, id);
}

int RegisterCallerThread(sqlite3 *db, char **, const void *)
{
    return sqlite3_create_function(db, "caller_thread", 0, SQLITE_UTF8, nullptr, CallerThread, nullptr, nullptr);
}

// The same queue storing on a thread of its own, the fixture's connection reading after it.
class WriteQueueThread : public WriteQueue {
protected:
    void SetUp() override
    {
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(RegisterCallerThread));
        WriteQueue::SetUp();
        queue = NewQueue();
        queue->StartWriter(connection->Settings());
        queue->Precede(connection->Database());
        queue->OpenJournal();
    }
    void TearDown() override
    {
        queue.reset();
        sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(RegisterCallerThread));
    }
    int Thread() { return int(SqlInteger(connection->Database(), QStringLiteral("SELECT caller_thread()"))); }
};

}  // namespace

TEST_F(WriteQueueThread, TheWritesAreCommittedOnTheirOwnThreadAndReadAtOnceAfterThem)
{
    const int here = Thread();
    for (int n = 1; n <= 30; ++n) {
        queue->Write(QStringLiteral("INSERT INTO lap (car, n, ms) VALUES (1, :n, caller_thread())"),
                     {{QStringLiteral(":n"), n}});
        // The connection of this thread reads each lap right after handing it over.
        ASSERT_EQ(SqlInteger(connection->Database(), QStringLiteral("SELECT count(*) FROM lap")), n);
    }
    EXPECT_EQ(Thread(), here);
    EXPECT_EQ(SqlInteger(connection->Database(), QStringLiteral("SELECT count(DISTINCT ms) FROM lap")), 1);
    EXPECT_NE(SqlInteger(connection->Database(), QStringLiteral("SELECT min(ms) FROM lap")), here)
        << "committed on the caller's thread";
    EXPECT_EQ(queue->Pending(), 0);
    EXPECT_TRUE(JournalRecords().isEmpty());
}

// A write's `stored` runs from the caller's event loop once the write is stored, also when it waited for a lock.
TEST_F(WriteQueueThread, StoredRunsOnceTheWriteIsStoredAndNotBefore)
{
    QStringList seen;
    const auto stored = [&](const QString &what) {
        return [&seen, what, here = QThread::currentThread(), this] {
            EXPECT_EQ(QThread::currentThread(), here);
            seen << what + QLatin1Char('=') + Stored();
        };
    };
    queue->Write({{QStringLiteral("INSERT INTO lap (car, n) VALUES (1, 1)"), {}}}, stored(QStringLiteral("a")));
    EXPECT_TRUE(seen.isEmpty()) << "never inside Write";
    ASSERT_TRUE(testsupport::WaitUntil([&] { return seen.size() == 1; }, 5000));
    LockHolder holder;
    ASSERT_TRUE(holder.Hold(Path(), QStringLiteral("lap")));
    queue->Write({{QStringLiteral("INSERT INTO lap (car, n) VALUES (1, 2)"), {}}}, stored(QStringLiteral("b")));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return queue->Busy(); }, 5000));
    testsupport::Settle(2 * SqlWriteQueue::RetryIntervalMs);
    EXPECT_EQ(seen.size(), 1) << "not while the lock holds it";
    holder.Release();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return seen.size() == 2; }, 5000));
    EXPECT_EQ(seen, (QStringList{"a=1.1", "b=1.1 1.2"}));
}

TEST_F(WriteQueueThread, FlushAndTheEndStoreEverythingHandedOver)
{
    for (int n = 1; n <= 100; ++n)
        Lap(*queue, 2, n);
    EXPECT_TRUE(queue->Flush());
    EXPECT_EQ(queue->Pending(), 0);
    EXPECT_EQ(ForeignRead(Path(), QStringLiteral("SELECT count(*) FROM lap")), QStringLiteral("100"));
    // Handed over and the queue gone at once, as a program that closes: nothing is left behind.
    for (int n = 101; n <= 300; ++n)
        Lap(*queue, 2, n);
    queue.reset();
    EXPECT_EQ(ForeignRead(Path(), QStringLiteral("SELECT count(*) FROM lap")), QStringLiteral("300"));
    EXPECT_TRUE(JournalRecords().isEmpty());
}

// Errors and notices reach the caller's thread in its language, in order, as without a thread.
TEST_F(WriteQueueThread, ADroppedWriteAndABusyDatabaseAreToldOnTheCallersThread)
{
    const QThread *here = QThread::currentThread();
    QList<const QThread *> threads;
    queue->log = [&](const QString &text, int level) {
        threads << QThread::currentThread();
        logged << QStringLiteral("%1 %2").arg(level).arg(text);
    };
    QList<QList<QVariant>> state;
    QObject::connect(queue.get(), &SqlWriteQueue::stateChanged,
                     [&](int pending, bool busy) { state.append({pending, busy}); });
    LockHolder holder;
    ASSERT_TRUE(holder.Hold(Path(), QStringLiteral("lap")));
    Lap(*queue, 3, 1);
    queue->Write(QStringLiteral("INSERT INTO nowhere VALUES (1)"), {});
    // Tried, and waiting.
    ASSERT_TRUE(testsupport::WaitUntil(
        [&] { return !state.isEmpty() && state.last() == QList<QVariant>{2, true} && queue->Pending() == 2; }, 5000))
        << queue->Pending();
    EXPECT_TRUE(queue->Busy());
    holder.Release();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return queue->Pending() == 0 && !state.isEmpty() && !state.last()[1].toBool(); }, 5000));
    EXPECT_EQ(Stored(), QStringLiteral("3.1"));
    const QStringList expected{"4 Database busy", "4 Database write dropped: ", "5 Database free again: 1 waiting writes stored"};
    ASSERT_EQ(logged.size(), expected.size()) << logged.join(QLatin1Char('\n'));
    for (qsizetype i = 0; i < expected.size(); ++i)
        EXPECT_TRUE(logged[i].startsWith(expected[i])) << logged[i];
    EXPECT_EQ(threads, QList<const QThread *>(expected.size(), here));
}

TEST_F(WriteQueue, TheJournalOfALostRunIsStoredByTheNextOnceAndInOrder)
{
    {
        LockHolder holder;
        ASSERT_TRUE(holder.Hold(Path(), QStringLiteral("lap")));
        for (int n = 1; n <= 5; ++n)
            Lap(*queue, 7, n);
        ASSERT_EQ(queue->Pending(), 5);
        // The run ends without storing them, as a killed program would.
        queue.reset();
    }
    // Lap 1 reached the database before the end; a torn record closes the journal.
    SqlExec(connection->Database(), QStringLiteral("INSERT INTO lap (car, n, ms) VALUES (7, 1, 7001)"));
    const qsizetype end = JournalRecords().size();
    QFile journal(Journal());
    ASSERT_TRUE(journal.open(QIODevice::ReadWrite));
    ASSERT_TRUE(journal.seek(end));
    journal.write(QByteArray::fromHex("4b515731000000100102"));
    journal.close();

    queue = NewQueue();
    EXPECT_TRUE(queue->OpenJournal());
    EXPECT_EQ(queue->Pending(), 0);
    EXPECT_EQ(Stored(), QStringLiteral("7.1 7.2 7.3 7.4 7.5"));
    EXPECT_TRUE(JournalRecords().isEmpty());
    EXPECT_TRUE(logged.contains(QStringLiteral("4 5 database writes left waiting by the last run recovered from ") +
                                Journal()))
        << logged.join(QLatin1Char('\n'));
}

TEST_F(WriteQueue, ASecondProgramOnTheSameDatabaseJournalsApart)
{
    std::unique_ptr<SqlWriteQueue> second = NewQueue();
    EXPECT_FALSE(second->OpenJournal());
    EXPECT_EQ(queue->JournalPath(), Journal());
    EXPECT_EQ(second->JournalPath(), Journal() + QStringLiteral("-2"));
}

namespace {

// Passings have no key of their own: a write stored twice shows as a row too many.
class WriteQueueReplay : public WriteQueue {
protected:
    void SetUp() override
    {
        WriteQueue::SetUp();
        SqlExec(connection->Database(), QStringLiteral("CREATE TABLE passing (car INTEGER)"));
    }
    static void Pass(SqlWriteQueue &q, int car)
    {
        q.Write(QStringLiteral("INSERT INTO passing (car) VALUES (:car)"), {{QStringLiteral(":car"), car}});
    }
    QString Passings() const
    {
        return ForeignRead(Path(), QStringLiteral("SELECT group_concat(car, ' ') FROM (SELECT car FROM passing ORDER "
                                                  "BY rowid)"));
    }
    QByteArray JournalBytes() const
    {
        QFile f(Journal());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The program is stopped after storing what waited and before clearing its journal: the journal holds `left`.
    void StopBeforeTheJournalIsCleared(const QByteArray &left)
    {
        queue.reset();
        QFile f(Journal());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(left);
    }
};

}  // namespace

TEST_F(WriteQueueReplay, AJournalLeftAfterItsWritesWereStoredIsNotStoredAgain)
{
    LockHolder holder;
    ASSERT_TRUE(holder.Hold(Path(), QStringLiteral("lap")));
    for (int car = 1; car <= 3; ++car)
        Pass(*queue, car);
    const QByteArray left = JournalBytes();
    ASSERT_FALSE(left.isEmpty());
    holder.Release();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return queue->Pending() == 0; }, 5000));
    StopBeforeTheJournalIsCleared(left);

    queue = NewQueue();
    EXPECT_TRUE(queue->OpenJournal());
    EXPECT_EQ(queue->Pending(), 0);
    EXPECT_EQ(Passings(), QStringLiteral("1 2 3"));
    EXPECT_TRUE(JournalRecords().isEmpty());
    EXPECT_TRUE(logged.contains(QStringLiteral("4 3 database writes of the journal were stored already: not stored again")))
        << logged.join(QLatin1Char('\n'));
    Pass(*queue, 4);
    EXPECT_EQ(Passings(), QStringLiteral("1 2 3 4"));
}

TEST_F(WriteQueueReplay, WritesRecoveredFromALostRunAreStoredOnceWhicheverRunStopsNext)
{
    LockHolder holder;
    ASSERT_TRUE(holder.Hold(Path(), QStringLiteral("lap")));
    // The first run is killed with two passings waiting.
    Pass(*queue, 1);
    Pass(*queue, 2);
    queue.reset();
    // The second recovers them behind the same lock, counts one of its own, stores all three when the lock frees
    // and is killed before it clears its journal.
    queue = NewQueue();
    EXPECT_TRUE(queue->OpenJournal());
    Pass(*queue, 3);
    ASSERT_EQ(queue->Pending(), 3);
    const QByteArray left = JournalBytes();
    holder.Release();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return queue->Pending() == 0; }, 5000));
    EXPECT_EQ(Passings(), QStringLiteral("1 2 3"));
    StopBeforeTheJournalIsCleared(left);

    // The third finds the journal of both runs while another program holds the lock: nothing of it waits.
    ASSERT_TRUE(holder.Hold(Path(), QStringLiteral("lap")));
    queue = NewQueue();
    EXPECT_TRUE(queue->OpenJournal());
    EXPECT_TRUE(testsupport::WaitUntil([&] { return queue->Pending() == 0 && JournalRecords().isEmpty(); }, 5000));
    holder.Release();
    Pass(*queue, 4);
    EXPECT_EQ(Passings(), QStringLiteral("1 2 3 4"));
}

TEST_F(WriteQueueReplay, AJournalOfAnOlderProgramWithoutKeysIsStillStored)
{
    queue.reset();
    // Two records as an older program wrote them: a group of one statement each, with no key.
    QFile journal(Journal());
    ASSERT_TRUE(journal.open(QIODevice::WriteOnly | QIODevice::Truncate));
    for (int car : {5, 6}) {
        QByteArray payload;
        QDataStream p(&payload, QIODevice::WriteOnly);
        p.setVersion(QDataStream::Qt_6_0);
        p << quint32(1) << QStringLiteral("INSERT INTO passing (car) VALUES (:car)") << quint32(1)
          << QStringLiteral(":car") << QVariant(car);
        QDataStream out(&journal);
        out.setVersion(QDataStream::Qt_6_0);
        out << quint32(0x4B515731) << quint32(payload.size());
        out.writeRawData(payload.constData(), int(payload.size()));
        out << quint16(qChecksum(payload));
    }
    journal.close();
    queue = NewQueue();
    EXPECT_TRUE(queue->OpenJournal());
    EXPECT_EQ(Passings(), QStringLiteral("5 6"));
}

namespace {

// The journal's bytes up to the last one that is not zero.
QByteArray Written(const QByteArray &bytes)
{
    qsizetype n = bytes.size();
    while (n > 0 && bytes[n - 1] == '\0')
        --n;
    return bytes.left(n);
}

}  // namespace

// One damaged record of a killed run's journal loses its own writes, and only them: the others are stored, the
// operator is told how many were lost, and the journal is kept aside as it was found, once.
TEST_F(WriteQueueReplay, ADamagedRecordLosesOnlyItsOwnWritesAndTheOperatorIsTold)
{
    struct Case {
        const char *what;
        int record;  // of the five
        int byte;    // of that record, changed
    };
    const Case cases[] = {{"a byte of the first record", 0, 20},
                          {"a byte of a middle record", 2, 20},
                          {"the size of the first record", 0, 5},
                          {"the size of a middle record", 2, 7},
                          {"the mark of the last record", 4, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SqlExec(connection->Database(), QStringLiteral("DELETE FROM passing"));
        logged.clear();
        LockHolder holder;
        ASSERT_TRUE(holder.Hold(Path(), QStringLiteral("lap")));
        for (int car = 1; car <= 5; ++car)
            Pass(*queue, car);
        queue.reset();
        QByteArray bytes = JournalBytes();
        const SqlJournalScan written = ReadSqlJournal(bytes);
        ASSERT_EQ(written.found.size(), 5u);
        const qsizetype at = qsizetype(written.found[std::size_t(c.record)].at) + c.byte;
        bytes[at] = char(bytes[at] ^ 0x5a);
        StopBeforeTheJournalIsCleared(bytes);

        // Started again while the lock still holds: the readable writes wait, the damage is told and kept aside.
        queue = NewQueue();
        EXPECT_TRUE(queue->OpenJournal());
        EXPECT_EQ(queue->Pending(), 4);
        EXPECT_EQ(queue->Recovered().recovered, 4);
        EXPECT_EQ(queue->Recovered().unreadable, 1);
        EXPECT_EQ(queue->Recovered().damaged, QStringList{Journal()});
        ASSERT_EQ(queue->Recovered().copies.size(), 1);
        const QString copy = queue->Recovered().copies[0];
        QFile kept(copy);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), Written(bytes)) << "the journal as it was found, without its room";
        EXPECT_TRUE(logged.contains(QStringLiteral("4 1 database writes of %1 could not be read and are lost: the "
                                                   "journal is damaged. It is kept as it was in %2")
                                        .arg(Journal(), copy)))
            << logged.join(QLatin1Char('\n'));

        // Killed again before the lock frees: the next run stores the four, and the damage is not told twice.
        queue.reset();
        holder.Release();
        queue = NewQueue();
        EXPECT_TRUE(queue->OpenJournal());
        ASSERT_TRUE(testsupport::WaitUntil([&] { return queue->Pending() == 0; }, 5000));
        QStringList cars;
        for (int car = 1; car <= 5; ++car)
            if (car != c.record + 1)
                cars << QString::number(car);
        EXPECT_EQ(Passings(), cars.join(QLatin1Char(' ')));
        EXPECT_EQ(queue->Recovered().unreadable, 0);
        EXPECT_TRUE(queue->Recovered().copies.isEmpty());
        EXPECT_TRUE(JournalRecords().isEmpty());
        QFile::remove(copy);
    }
}

// Copies of the program on one database journal apart. The journal of a copy that is gone is stored by the next
// run whatever its number, once, also when that run is stopped before it removes the journal.
TEST_F(WriteQueueReplay, TheJournalOfACopyThatIsGoneIsStoredByTheNextRun)
{
    LockHolder holder;
    ASSERT_TRUE(holder.Hold(Path(), QStringLiteral("lap")));
    std::unique_ptr<SqlWriteQueue> second = NewQueue();
    second->OpenJournal();
    ASSERT_EQ(second->JournalPath(), Journal() + QStringLiteral("-2"));
    for (int car = 21; car <= 23; ++car)
        Pass(*second, car);
    Pass(*queue, 1);
    // Both copies are killed, the second first; a single copy starts later.
    second.reset();
    queue.reset();
    const QByteArray left = [&] {
        QFile f(Journal() + QStringLiteral("-2"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    ASSERT_FALSE(Written(left).isEmpty());
    queue = NewQueue();
    EXPECT_TRUE(queue->OpenJournal());
    EXPECT_EQ(queue->JournalPath(), Journal());
    EXPECT_EQ(queue->Pending(), 4);
    EXPECT_EQ(queue->Recovered().recovered, 4);
    holder.Release();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return queue->Pending() == 0; }, 5000));
    EXPECT_EQ(Passings(), QStringLiteral("1 21 22 23"));
    EXPECT_FALSE(QFileInfo::exists(Journal() + QStringLiteral("-2"))) << "removed once its writes are stored";
    EXPECT_TRUE(logged.contains(QStringLiteral("4 3 database writes left waiting by the last run recovered from ") +
                                Journal() + QStringLiteral("-2")))
        << logged.join(QLatin1Char('\n'));

    // Stopped after storing them and before removing that journal: the next run does not store them again.
    queue.reset();
    {
        QFile f(Journal() + QStringLiteral("-2"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(left);
    }
    queue = NewQueue();
    EXPECT_TRUE(queue->OpenJournal());
    ASSERT_TRUE(testsupport::WaitUntil([&] { return queue->Pending() == 0; }, 5000));
    EXPECT_EQ(Passings(), QStringLiteral("1 21 22 23"));
    EXPECT_FALSE(QFileInfo::exists(Journal() + QStringLiteral("-2")));
}

// The journal of a copy that still runs is its own: another copy neither stores nor removes it.
TEST_F(WriteQueueReplay, ALiveCopysJournalIsLeftAlone)
{
    LockHolder holder;
    ASSERT_TRUE(holder.Hold(Path(), QStringLiteral("lap")));
    std::unique_ptr<SqlWriteQueue> second = NewQueue();
    second->OpenJournal();
    Pass(*second, 21);
    Pass(*second, 22);
    const QByteArray journal = [&] {
        QFile f(second->JournalPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    // The first copy is killed and started again while the second runs on.
    queue.reset();
    queue = NewQueue();
    EXPECT_FALSE(queue->OpenJournal());
    EXPECT_EQ(queue->Pending(), 0);
    EXPECT_EQ(queue->Recovered().recovered, 0);
    QFile f(second->JournalPath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), journal);
    holder.Release();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return second->Pending() == 0; }, 5000));
    Pass(*queue, 1);
    EXPECT_EQ(Passings(), QStringLiteral("21 22 1")) << "each stored once, by its own copy";
}

namespace {

// A program that counts laps on a full disk and is killed: its writes wait, its journal has no room to grow (a file
// size limit of its own), and recovery by the next run stores every lap.
class WriteQueueFullDisk : public WriteQueue {
protected:
    static constexpr int Laps = 550;

    void SetUp() override
    {
        WriteQueue::SetUp();
        // A lap fills a page of its own: a database that may not grow refuses the second.
        SqlExec(connection->Database(),
                QStringLiteral("CREATE TABLE vuelta (car INTEGER, n INTEGER, pad BLOB, PRIMARY KEY (car, n))"));
        queue.reset();
        // The child opens the database itself: a connection is not carried across a fork.
        connection.reset();
    }

    // The child: laps counted until the parent kills it, stored on the calling thread or on a thread of the
    // queue's own. Sends how many wait once every lap was tried, then sleeps.
    [[noreturn]] void Writer(int report, bool databaseFull, bool writerThread)
    {
        SqlConnectionSettings s;
        s.databaseName = Path();
        s.busyTimeoutMs = 50;
        SqlConnection c(s, QStringLiteral("writer"));
        c.Open();
        const QString limit = QStringLiteral("PRAGMA max_page_count = %1")
                                  .arg(SqlInteger(c.Database(), QStringLiteral("PRAGMA page_count")));
        if (databaseFull && !writerThread)
            SqlInteger(c.Database(), limit);
        SqlWriteQueue q([&c] { return c.Database(); }, Journal());
        if (writerThread)
            q.StartWriter(s);
        q.OpenJournal();
        if (databaseFull && writerThread) {
            q.Write(limit, {});  // on the queue's own connection, stored before the laps
            q.Flush();
        }
        // From here on no file grows beyond what the journal holds now.
        testsupport::FileSizeLimit full(rlim_t(QFileInfo(Journal()).size()));
        for (int n = 1; n <= Laps; ++n)
            q.Write(QStringLiteral("INSERT INTO vuelta (car, n, pad) VALUES (:car, :n, zeroblob(3000))"),
                    {{QStringLiteral(":car"), 7}, {QStringLiteral(":n"), n}});
        if (writerThread)
            q.Flush();  // back once the thread tried them all
        const int pending = q.Pending();
        (void)!::write(report, &pending, sizeof pending);
        for (;;)
            ::pause();
    }

    // Laps stored, in order, as another program reads them.
    QString StoredLaps() const
    {
        return ForeignRead(Path(), QStringLiteral("SELECT group_concat(n, ' ') FROM (SELECT n FROM vuelta ORDER BY rowid)"));
    }
};

}  // namespace

TEST_F(WriteQueueFullDisk, LapsWaitingWhenTheWriterIsKilledAreAllStoredByTheNextRun)
{
    struct Case {
        const char *what;
        bool databaseFull;  // else another program holds the lock
        bool writerThread;
    };
    const Case cases[] = {{"the database refuses to grow", true, false},
                          {"another program holds the lock", false, false},
                          {"the database refuses to grow, writes on their thread", true, true},
                          {"another program holds the lock, writes on their thread", false, true}};
    QStringList all;
    for (int n = 1; n <= Laps; ++n)
        all << QString::number(n);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Without free pages: a database that may not grow has no room for a lap.
        ASSERT_EQ(ForeignRead(Path(), QStringLiteral("DELETE FROM vuelta; VACUUM")), QString());
        LockHolder holder;
        if (!c.databaseFull) {
            ASSERT_TRUE(holder.Hold(Path(), QStringLiteral("vuelta")));
        }
        int report[2];
        ASSERT_EQ(::pipe(report), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(report[0]);
            Writer(report[1], c.databaseFull, c.writerThread);
        }
        ::close(report[1]);
        int pending = -1;
        pollfd ready{report[0], POLLIN, 0};
        const bool reported = ::poll(&ready, 1, 60000) == 1 && ::read(report[0], &pending, sizeof pending) == sizeof pending;
        ::close(report[0]);
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(reported) << "the writer did not finish its laps";
        EXPECT_GE(pending, Laps - 1) << "the laps wait";
        holder.Release();

        // The next run, on a disk with room again.
        SqlConnectionSettings s;
        s.databaseName = Path();
        connection = std::make_unique<SqlConnection>(s, QStringLiteral("queue"));
        connection->Open();
        queue = NewQueue();
        queue->OpenJournal();
        ASSERT_TRUE(testsupport::WaitUntil([&] { return queue->Pending() == 0; }, 10000));
        const QString stored = StoredLaps();
        std::cout << c.what << ": laps lost " << Laps - int(stored.split(QLatin1Char(' '), Qt::SkipEmptyParts).size())
                  << " of " << Laps << std::endl;
        EXPECT_EQ(stored, all.join(QLatin1Char(' ')));
        EXPECT_TRUE(JournalRecords().isEmpty());
        queue.reset();
        connection.reset();
    }
}

// The room is there before a write needs it: the journal is never closer to its end than the margin, while the
// disk has room, and the room is used again once the writes are stored.
TEST_F(WriteQueue, TheJournalTakesItsRoomAheadOfUseAndUsesItAgain)
{
    EXPECT_GE(QFileInfo(Journal()).size(), SqlWriteQueue::JournalMargin) << "taken when the journal opens";
    LockHolder holder;
    ASSERT_TRUE(holder.Hold(Path(), QStringLiteral("lap")));
    // Laps of 100 KB records, as far as the first room taken and beyond.
    const QString padding(50000, QLatin1Char('x'));
    int n = 0;
    while (JournalRecords().size() < SqlWriteQueue::JournalReserve + SqlWriteQueue::JournalMargin) {
        ++n;
        queue->Write(QStringLiteral("INSERT INTO lap (car, n, ms) VALUES (1, :n, 0) -- ") + padding,
                     {{QStringLiteral(":n"), n}});
        ASSERT_GE(QFileInfo(Journal()).size() - JournalRecords().size(), SqlWriteQueue::JournalMargin) << "lap " << n;
    }
    const qint64 room = QFileInfo(Journal()).size();
    holder.Release();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return queue->Pending() == 0; }, 10000));
    EXPECT_EQ(ForeignRead(Path(), QStringLiteral("SELECT count(*) FROM lap")), QString::number(n));
    EXPECT_TRUE(JournalRecords().isEmpty());
    EXPECT_EQ(QFileInfo(Journal()).size(), room) << "the room is kept";

    // The next waiting write goes to the start of the room.
    ASSERT_TRUE(holder.Hold(Path(), QStringLiteral("lap")));
    Lap(*queue, 2, 1);
    EXPECT_GT(JournalRecords().size(), 0);
    EXPECT_LT(JournalRecords().size(), 1000);
    EXPECT_EQ(QFileInfo(Journal()).size(), room);
}

namespace {

bool WriteProcFile(const char *path, const std::string &text)
{
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    ::close(fd);
    return written;
}

// A file system of `bytes` on `folder`, seen by this process and its children alone: a mount namespace of its own
// (and a user namespace, when not root). The calling process must have a single thread. False when not allowed.
bool MountSmallDisk(const QString &folder, qint64 bytes)
{
    const uid_t uid = ::getuid();
    const gid_t gid = ::getgid();
    if (uid == 0) {
        if (::unshare(CLONE_NEWNS) != 0)
            return false;
    } else if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0 || !WriteProcFile("/proc/self/setgroups", "deny") ||
               !WriteProcFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
               !WriteProcFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1")) {
        return false;
    }
    const QByteArray options = "size=" + QByteArray::number(bytes);
    return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, options.constData()) == 0;
}

// The timing program on a data disk barely larger than its database: a file system of 8 MB of its own, in a child
// process, that the database, its write-ahead log and the journal's room share.
class WriteQueueSmallDisk : public ::testing::Test {
protected:
    static constexpr int Laps = 3000;

    struct Outcome {
        bool mounted = false;
        bool toldFull = false;    // the queue told of a full disk
        bool toldLocked = false;  // it blamed another program's lock
        int stored = -1;
        int pending = -1;
    };

    QString Disk() const { return dir.file(QStringLiteral("disk")); }
    QString Database() const { return Disk() + QStringLiteral("/kolvar.db"); }

    // Runs `race` in a child on the small disk and gives back what it found.
    Outcome OnSmallDisk(const std::function<Outcome()> &race)
    {
        QDir().mkpath(Disk());
        int report[2];
        if (::pipe(report) != 0)
            return {};
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(report[0]);
            Outcome outcome;
            if (MountSmallDisk(Disk(), 8 << 20))
                outcome = race();
            (void)!::write(report[1], &outcome, sizeof outcome);
            ::_exit(0);
        }
        ::close(report[1]);
        Outcome outcome;
        pollfd ready{report[0], POLLIN, 0};
        if (::poll(&ready, 1, 120000) != 1 || ::read(report[0], &outcome, sizeof outcome) != sizeof outcome)
            outcome = {true, false, false, -1, -1};
        ::close(report[0]);
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        return outcome;
    }

    static SqlConnectionSettings Settings(const QString &database)
    {
        SqlConnectionSettings s;
        s.databaseName = database;
        s.mustExist = false;
        s.busyTimeoutMs = 50;
        return s;
    }
    static void CreateLaps(const QSqlDatabase &db)
    {
        SqlExec(db, QStringLiteral("CREATE TABLE vuelta (carrera INTEGER, piloto INTEGER, vuelta INTEGER, total INTEGER, "
                                   "tiempo INTEGER, posicion INTEGER, PRIMARY KEY (carrera, piloto, vuelta))"));
    }
    // A lap as the race stores it, one commit each while nothing waits.
    static void Lap(SqlWriteQueue &q, int n)
    {
        q.Write(QStringLiteral("INSERT INTO vuelta (carrera, piloto, vuelta, total, tiempo, posicion) VALUES (41, "
                               ":piloto, :vuelta, :total, 12345, 1)"),
                {{QStringLiteral(":piloto"), n % 12}, {QStringLiteral(":vuelta"), n}, {QStringLiteral(":total"), 12345 * n}});
    }
    // Waits for the queue to store what waits, and says what it found.
    static Outcome Settle(SqlWriteQueue &q, const QSqlDatabase &db)
    {
        testsupport::WaitUntil([&] { return q.Pending() == 0; }, 20000);
        Outcome o;
        o.mounted = true;
        o.pending = q.Pending();
        o.stored = int(SqlInteger(db, QStringLiteral("SELECT count(*) FROM vuelta")));
        return o;
    }

    testsupport::TempDir dir;
};

}  // namespace

// Laps fill the disk once (the write-ahead log grows to its checkpoint beside the journal's room); the journal gives
// the room it took ahead back to the database, and every lap is stored before the race ends. The full disk is told
// as a full disk, never as another program's lock.
TEST_F(WriteQueueSmallDisk, WritesResumeOnceTheDatabaseHasTheRoomTheJournalHeld)
{
    const Outcome o = OnSmallDisk([this] {
        SqlConnection c(Settings(Database()), QStringLiteral("race"));
        c.Open();
        CreateLaps(c.Database());
        SqlWriteQueue q([&c] { return c.Database(); }, Database() + QStringLiteral(".pending"));
        Outcome told;
        q.log = [&](const QString &text, int) {
            told.toldFull = told.toldFull || text.startsWith(QStringLiteral("Disk full in "));
            told.toldLocked = told.toldLocked || text.contains(QStringLiteral("lock"));
        };
        q.OpenJournal();
        for (int n = 1; n <= Laps; ++n)
            Lap(q, n);
        Outcome o = Settle(q, c.Database());
        o.toldFull = told.toldFull;
        o.toldLocked = told.toldLocked;
        return o;
    });
    if (!o.mounted)
        GTEST_SKIP() << "no file system of its own can be mounted here";
    std::cout << "laps stored " << o.stored << " of " << Laps << std::endl;
    EXPECT_EQ(o.stored, Laps);
    EXPECT_EQ(o.pending, 0);
    EXPECT_TRUE(o.toldFull);
    EXPECT_FALSE(o.toldLocked);
}

// A run killed with laps waiting on a full disk leaves them in its journal, which holds room ahead: the next run on
// the same disk gives that room to the database and stores them all.
TEST_F(WriteQueueSmallDisk, TheNextRunOnTheSameFullDiskStoresWhatWaits)
{
    const Outcome o = OnSmallDisk([this] {
        // The run that is killed: a grandchild, so that the disk outlives it.
        int report[2];
        if (::pipe(report) != 0)
            return Outcome{};
        const pid_t run = ::fork();
        if (run == 0) {
            ::close(report[0]);
            SqlConnection c(Settings(Database()), QStringLiteral("killed"));
            c.Open();
            CreateLaps(c.Database());
            // The database may not grow: the laps wait in the journal, with its room.
            SqlInteger(c.Database(), QStringLiteral("PRAGMA max_page_count = %1")
                                         .arg(SqlInteger(c.Database(), QStringLiteral("PRAGMA page_count"))));
            SqlWriteQueue q([&c] { return c.Database(); }, Database() + QStringLiteral(".pending"));
            q.OpenJournal();
            for (int n = 1; n <= Laps; ++n)
                Lap(q, n);
            // Another file takes what the disk has left.
            QFile filler(Disk() + QStringLiteral("/video.mp4"));
            filler.open(QIODevice::WriteOnly);
            const QByteArray block(64 << 10, 'v');
            while (filler.write(block) == block.size() && filler.flush()) {
            }
            const int pending = q.Pending();
            (void)!::write(report[1], &pending, sizeof pending);
            for (;;)
                ::pause();
        }
        ::close(report[1]);
        int pending = -1;
        const bool reported = ::read(report[0], &pending, sizeof pending) == sizeof pending;
        ::close(report[0]);
        ::kill(run, SIGKILL);
        ::waitpid(run, nullptr, 0);
        if (!reported || pending <= 0)
            return Outcome{true, false, false, -1, pending};
        SqlConnection c(Settings(Database()), QStringLiteral("next"));
        c.Open();
        SqlWriteQueue q([&c] { return c.Database(); }, Database() + QStringLiteral(".pending"));
        q.OpenJournal();
        return Settle(q, c.Database());
    });
    if (!o.mounted)
        GTEST_SKIP() << "no file system of its own can be mounted here";
    EXPECT_EQ(o.stored, Laps);
    EXPECT_EQ(o.pending, 0);
}

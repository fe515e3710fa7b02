#pragma once

// Writes that must neither be lost nor wait for another program's lock. While another program holds the
// database's write lock, each statement waits here, in order, and in a journal file beside the database that no
// other program locks; a timer retries without ever waiting for the lock, so the UI thread never stalls. Statements
// a previous run left in its journal (a crash, a kill) are stored first when the queue opens again. Each journaled
// write carries its run's mark and a number; the same transaction that stores it records them in a small table, so
// that a journal left behind after its writes were stored (a kill before it was cleared) is never stored twice.
// The journal's room is taken ahead of use (kept JournalMargin bytes beyond its last record, grown by
// JournalReserve, never more than half of what the disk has free), so that writes waiting on a full disk still
// reach it; the room it no longer needs is zeroed and used again. When the database meets a full disk, the room
// held ahead goes back to it. Its reader steps over bytes that are not a whole record to the next one: the writes
// of a damaged record are lost and counted, the others stored; the damaged journal is kept aside as it was found.
// The journals of copies that are gone (their lock free) are stored too; a live copy's journal is left alone.
// With StartWriter the stores run on a thread of their own, with a connection of their own: the caller's thread
// hands each write over and goes on, without waiting for the commit or its sync.

#include "SqlDatabase.h"
#include "SqlQuery.h"
#include "SqlWriteJournal.h"

#include <QFile>
#include <QHash>
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

struct sqlite3;

namespace platform {

class SqlWriteQueue : public QObject {
    Q_OBJECT
public:
    static constexpr int RetryIntervalMs = 200;
    // The table that records, per journal and run, the last journaled write stored.
    static constexpr const char *MarksTable = "ESCRITURAS_GUARDADAS";
    static constexpr qint64 JournalReserve = 4 << 20;
    static constexpr qint64 JournalMargin = 2 << 20;

    // `database` gives the connection of the calling thread (it may be reopened meanwhile). `journalPath`: the
    // journal file; a second program instance on the same database journals to "<path>-2" and so on.
    SqlWriteQueue(std::function<QSqlDatabase()> database, QString journalPath, QObject *parent = nullptr);
    ~SqlWriteQueue() override;

    // From now on the writes are stored on a thread of their own, on a connection of its own opened from
    // `settings`; called again, that connection is opened anew from them. Call it before OpenJournal.
    void StartWriter(const SqlConnectionSettings &settings);
    // Every statement `reader` (a SQLite connection of this thread) runs from now on first waits until the writes
    // handed over before it were tried, so that it reads what they stored and never writes ahead of them.
    void Precede(const QSqlDatabase &reader);

    // Takes the journal and queues what it and the journals of copies that are gone hold; true when something was
    // recovered. A journal is locked while its file is open (the lock goes with the process), so that taking one
    // needs no room on a full disk.
    bool OpenJournal();
    // What OpenJournal found that earlier runs left.
    struct Recovery {
        int recovered = 0;     // writes read back: stored, or found stored already
        int unreadable = 0;    // writes whose records could not be read: lost
        QStringList damaged;   // the journals that held them
        QStringList copies;    // those journals as they were found, kept aside (one each that could be kept)
    };
    const Recovery &Recovered() const { return recovery_; }
    QString JournalPath() const { return journal_.fileName(); }

    // Stores the statements, together and after those waiting. Never waits for another program's lock. A group
    // that fails for any other reason is dropped with a log line (it could never be stored). `stored` runs from
    // this thread's event loop once the group is stored (or dropped), never before its commit was synced.
    void Write(std::vector<SqlStatement> group, std::function<void()> stored = {});
    void Write(const QString &sql, const SqlBindings &values) { Write(std::vector<SqlStatement>{{sql, values}}); }
    // Stores what waits, waiting for the lock up to the connection's busy time-out; true when nothing waits.
    // Writes that do not go through the queue but touch what it holds call this first.
    bool Flush();

    // Writes handed over and not known to be stored yet.
    int Pending() const;
    // The last attempt met another program's lock or a full disk: the writes wait.
    bool Busy() const;
    // The folder whose disk was found full by the last attempt (the database's, or the journal's); empty when not.
    QString FullFolder() const;

    std::function<void(const QString &text, int level)> log;

    // A group of statements with the key its journal record carries (no mark in a journal of an older program).
    struct Entry : SqlJournalRecord {
        bool journaled = false;
    };

signals:
    // The count of waiting statements or the busy state changed.
    void stateChanged(int pending, bool busy);

private:
    enum class Result { Stored, Busy, Full, Failed };
    struct Writer;
    void StopWriter();
    // Write for groups handed over together: one attempt stores them all.
    void WriteGroups(std::vector<std::vector<SqlStatement>> groups);
    // The writes handed over up to `handed` are stored or dropped: their `stored` run.
    void Settled(std::int64_t handed);
    void RunStored(std::int64_t handed);
    // Waits until the writer has tried every write handed over so far.
    void WaitTried() const;
    bool Drain(bool wait);
    // One attempt to store what waits.
    Result Store(bool wait);
    Result Run(const QSqlDatabase &db, const std::vector<SqlStatement> &group, QString &error);
    Result Marks(const QSqlDatabase &db, bool record, QHash<QString, qint64> &marks, QString &error);
    // The busy time-out the connection keeps for everything but the queue.
    int ConnectionTimeout(const QSqlDatabase &db, sqlite3 *handle);
    void Journal(Entry &entry);
    // Room for `bytes` more beyond the last record and the margin after them; false when it could not be taken.
    bool Reserve(qint64 bytes);
    // The room held ahead goes back to a full disk that the database in `databaseFolder` shares; true when some did.
    bool GiveBackRoom(const QString &databaseFolder);
    // The entries of a journal's bytes; the damage found is counted, logged and the bytes kept aside.
    std::deque<Entry> Recover(const QString &path, const QByteArray &bytes, SqlJournalScan &scan);
    // The journals of copies that are gone: their writes are queued and the journals kept until they are stored.
    std::deque<Entry> AdoptJournals(const QString &base);
    void ReleaseAdopted();
    bool WriteAt(qint64 offset, const char *data, qint64 size);
    void ClearJournal();
    void SetState(bool busy, const QString &full = {});
    void Log(const QString &text, int level) const;

    std::function<QSqlDatabase()> database_;
    std::deque<Entry> queue_;
    QString mark_;
    qint64 seq_ = 0;
    QFile journal_;
    bool journalUsed_ = false;  // the journal may hold records: it is cleared when its writes are settled
    qint64 journalEnd_ = 0;     // where the next record goes
    qint64 journalDirty_ = 0;   // bytes from the start that may not be zero
    qint64 reserved_ = 0;       // the journal file's size
    QString journalFull_;       // the journal's folder, while its disk refuses it room
    bool journalRefused_ = false;  // the last record could not be written
    int reserveError_ = 0;         // why room could not be taken the last time; 0 when it was
    // Journals of copies that are gone, open and locked while their writes wait here.
    std::vector<std::unique_ptr<QFile>> adopted_;
    Recovery recovery_;
    QTimer retry_;
    struct {
        sqlite3 *handle = nullptr;
        QString options;
        int ms = 0;
    } timeout_;
    bool busy_ = false;
    QString full_;
    int reported_ = -1;  // pending count last signalled
    std::int64_t handed_ = 0;  // writes handed over so far
    std::deque<std::pair<std::int64_t, std::function<void()>>> stored_;
    QObject notices_;  // the `stored` calls are posted to it: they go with the queue
    std::unique_ptr<Writer> writer_;
    struct {
        QString name;
        sqlite3 *handle = nullptr;
    } reader_;
};

}  // namespace platform

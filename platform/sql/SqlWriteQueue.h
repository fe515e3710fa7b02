#pragma once

// Writes that must neither be lost nor wait for another program's lock. While another program holds the
// database's write lock, each statement waits here, in order, and in a journal file beside the database that no
// other program locks; a timer retries without ever waiting for the lock, so the UI thread never stalls. Statements
// a previous run left in its journal (a crash, a kill) are stored first when the queue opens again. Each journaled
// write carries its run's mark and a number; the same transaction that stores it records them in a small table, so
// that a journal left behind after its writes were stored (a kill before it was cleared) is never stored twice.

#include "SqlQuery.h"

#include <QFile>
#include <QHash>
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QTimer>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

class QLockFile;
struct sqlite3;

namespace platform {

class SqlWriteQueue : public QObject {
    Q_OBJECT
public:
    static constexpr int RetryIntervalMs = 200;
    // The table that records, per journal and run, the last journaled write stored.
    static constexpr const char *MarksTable = "ESCRITURAS_GUARDADAS";

    // `database` gives the connection of the calling thread (it may be reopened meanwhile). `journalPath`: the
    // journal file; a second program instance on the same database journals to "<path>-2" and so on.
    SqlWriteQueue(std::function<QSqlDatabase()> database, QString journalPath, QObject *parent = nullptr);
    ~SqlWriteQueue() override;

    // Takes the journal and queues what it holds; true when something was recovered.
    bool OpenJournal();
    QString JournalPath() const { return journal_.fileName(); }

    // Stores the statements, together and after those waiting. Never waits for another program's lock. A group
    // that fails for any other reason is dropped with a log line (it could never be stored).
    void Write(std::vector<SqlStatement> group);
    void Write(const QString &sql, const SqlBindings &values) { Write(std::vector<SqlStatement>{{sql, values}}); }
    // Stores what waits, waiting for the lock up to the connection's busy time-out; true when nothing waits.
    // Writes that do not go through the queue but touch what it holds call this first.
    bool Flush();

    int Pending() const;
    // The last attempt met another program's lock.
    bool Busy() const { return busy_; }

    std::function<void(const QString &text, int level)> log;

    // A group of statements with the key its journal record carries.
    struct Entry {
        std::vector<SqlStatement> group;
        QString mark;  // the run that journaled it; empty in a journal of an older program
        qint64 seq = 0;
        bool journaled = false;
    };

signals:
    // The count of waiting statements or the busy state changed.
    void stateChanged(int pending, bool busy);

private:
    enum class Result { Stored, Busy, Failed };
    bool Drain(bool wait);
    Result Run(const QSqlDatabase &db, const std::vector<SqlStatement> &group, QString &error);
    Result Marks(const QSqlDatabase &db, bool record, QHash<QString, qint64> &marks, QString &error);
    // The busy time-out the connection keeps for everything but the queue.
    int ConnectionTimeout(const QSqlDatabase &db, sqlite3 *handle);
    void Journal(Entry &entry);
    void ClearJournal();
    void SetState(bool busy);
    void Log(const QString &text, int level) const;

    std::function<QSqlDatabase()> database_;
    std::deque<Entry> queue_;
    QString mark_;
    qint64 seq_ = 0;
    QFile journal_;
    bool journalUsed_ = false;  // the journal may hold records: it is cleared when its writes are settled
    std::unique_ptr<QLockFile> journalLock_;
    QTimer retry_;
    struct {
        sqlite3 *handle = nullptr;
        QString options;
        int ms = 0;
    } timeout_;
    bool busy_ = false;
    int reported_ = -1;  // pending count last signalled
};

}  // namespace platform

#include "SqlWriteQueue.h"

#include "SqlDatabase.h"
#include "Translate.h"

#include <QDataStream>
#include <QFileInfo>
#include <QLockFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <sqlite3.h>

#include <algorithm>
#include <optional>

namespace platform {

namespace {

constexpr quint32 RecordMagic = 0x4B515732;         // "KQW2": a record with its key
constexpr quint32 UnkeyedRecordMagic = 0x4B515731;  // "KQW1"
constexpr int MaxJournals = 9;
// A record larger than this is not one of ours: the journal is read no further.
constexpr quint32 MaxRecord = 64u << 20;

bool LockError(const QSqlDatabase &db, const QSqlError &error)
{
    if (!IsSqlite(db))
        return false;
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    return ok && ((code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED);
}

// The busy time-out of a SQLite connection, read straight from the library: through a query object it costs more
// than the write it comes with.
int SqliteBusyTimeout(sqlite3 *handle, int otherwise)
{
    sqlite3_stmt *st = nullptr;
    int ms = otherwise;
    if (sqlite3_prepare_v2(handle, "PRAGMA busy_timeout", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        ms = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    return ms;
}

// The busy time-out of a SQLite connection set to `ms` while the object lives.
class BusyTimeout {
public:
    BusyTimeout(sqlite3 *handle, int old, int ms) : handle_(handle), old_(old)
    {
        if (handle_)
            sqlite3_busy_timeout(handle_, ms);
    }
    ~BusyTimeout()
    {
        if (handle_)
            sqlite3_busy_timeout(handle_, old_);
    }
    BusyTimeout(const BusyTimeout &) = delete;
    BusyTimeout &operator=(const BusyTimeout &) = delete;

private:
    sqlite3 *handle_ = nullptr;
    int old_ = 0;
};

using Entry = SqlWriteQueue::Entry;

QByteArray Record(const Entry &entry)
{
    QByteArray payload;
    {
        QDataStream out(&payload, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_6_0);
        out << entry.mark << entry.seq << quint32(entry.group.size());
        for (const SqlStatement &s : entry.group) {
            out << s.sql << quint32(s.values.size());
            for (const auto &[name, value] : s.values)
                out << name << value;
        }
    }
    QByteArray record;
    QDataStream out(&record, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out << RecordMagic << quint32(payload.size());
    out.writeRawData(payload.constData(), int(payload.size()));
    out << quint16(qChecksum(payload));
    return record;
}

// The groups of a journal, up to the first record that is torn or not ours. Records of an older program carry no
// key.
std::deque<Entry> ReadJournal(const QByteArray &bytes)
{
    std::deque<Entry> entries;
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_6_0);
    while (!in.atEnd()) {
        quint32 magic = 0, size = 0;
        in >> magic >> size;
        if (in.status() != QDataStream::Ok || (magic != RecordMagic && magic != UnkeyedRecordMagic) ||
            size > MaxRecord)
            break;
        QByteArray payload(qsizetype(size), Qt::Uninitialized);
        if (in.readRawData(payload.data(), int(size)) != int(size))
            break;
        quint16 sum = 0;
        in >> sum;
        if (in.status() != QDataStream::Ok || sum != qChecksum(payload))
            break;
        QDataStream p(payload);
        p.setVersion(QDataStream::Qt_6_0);
        Entry entry;
        entry.journaled = true;
        if (magic == RecordMagic)
            p >> entry.mark >> entry.seq;
        quint32 count = 0;
        p >> count;
        for (quint32 i = 0; i < count && p.status() == QDataStream::Ok; ++i) {
            SqlStatement s;
            quint32 values = 0;
            p >> s.sql >> values;
            for (quint32 v = 0; v < values && p.status() == QDataStream::Ok; ++v) {
                QString name;
                QVariant value;
                p >> name >> value;
                s.values.append({name, value});
            }
            entry.group.push_back(std::move(s));
        }
        if (p.status() != QDataStream::Ok)
            break;
        entries.push_back(std::move(entry));
    }
    return entries;
}

}  // namespace

SqlWriteQueue::SqlWriteQueue(std::function<QSqlDatabase()> database, QString journalPath, QObject *parent)
    : QObject(parent), database_(std::move(database)), mark_(QUuid::createUuid().toString(QUuid::WithoutBraces)),
      journal_(std::move(journalPath))
{
    retry_.setInterval(RetryIntervalMs);
    connect(&retry_, &QTimer::timeout, this, [this] { Drain(false); });
}

SqlWriteQueue::~SqlWriteQueue() = default;

bool SqlWriteQueue::OpenJournal()
{
    const QString base = journal_.fileName();
    for (int i = 1; i <= MaxJournals && !journalLock_; ++i) {
        const QString path = i == 1 ? base : QStringLiteral("%1-%2").arg(base).arg(i);
        auto lock = std::make_unique<QLockFile>(path + QStringLiteral(".lock"));
        // A lock left by a program that died is taken over at once: it names a process that is gone.
        lock->setStaleLockTime(0);
        if (!lock->tryLock(0))
            continue;
        journalLock_ = std::move(lock);
        journal_.setFileName(path);
    }
    if (!journalLock_) {
        Log(Translate("No journal for waiting database writes beside %1: they are kept in memory only").arg(base), 4);
        return false;
    }
    if (!journal_.open(QIODevice::ReadWrite | QIODevice::Append)) {
        Log(Translate("Cannot open %1: %2. Waiting database writes are kept in memory only")
                .arg(journal_.fileName(), journal_.errorString()),
            4);
        return false;
    }
    journalUsed_ = true;
    journal_.seek(0);
    std::deque<Entry> recovered = ReadJournal(journal_.readAll());
    if (recovered.empty()) {
        ClearJournal();
        return false;
    }
    // What a previous run could not store goes first; the journal keeps it until it is stored.
    const qsizetype count = qsizetype(recovered.size());
    for (auto &entry : queue_)
        recovered.push_back(std::move(entry));
    queue_ = std::move(recovered);
    ClearJournal();
    // Rewritten with the keys they came with: whether one was stored already is known by its key.
    for (auto &entry : queue_)
        Journal(entry);
    Log(Translate("%1 database writes left waiting by the last run recovered from %2")
            .arg(count)
            .arg(journal_.fileName()),
        4);
    if (!Drain(false))
        retry_.start();
    return true;
}

void SqlWriteQueue::Write(std::vector<SqlStatement> group)
{
    if (group.empty())
        return;
    const bool waiting = !queue_.empty();
    queue_.push_back(Entry{std::move(group), mark_, ++seq_, false});
    if (waiting)
        Journal(queue_.back());
    if (Drain(false))
        return;
    if (!waiting)
        Journal(queue_.back());
    if (!retry_.isActive())
        retry_.start();
}

bool SqlWriteQueue::Flush() { return Drain(true); }

int SqlWriteQueue::ConnectionTimeout(const QSqlDatabase &db, sqlite3 *handle)
{
    // The time-out is set when the connection opens, from its options: the same handle with the same options has
    // the one read last.
    const QString options = db.connectOptions();
    if (handle != timeout_.handle || options != timeout_.options)
        timeout_ = {handle, options, SqliteBusyTimeout(handle, 0)};
    return timeout_.ms;
}

int SqlWriteQueue::Pending() const { return int(queue_.size()); }

SqlWriteQueue::Result SqlWriteQueue::Run(const QSqlDatabase &db, const std::vector<SqlStatement> &group, QString &error)
{
    for (const SqlStatement &s : group) {
        QSqlQuery q(db);
        bool ok = q.prepare(s.sql);
        if (ok) {
            for (const auto &[name, value] : s.values)
                q.bindValue(name, value);
            ok = q.exec();
        }
        if (!ok) {
            if (LockError(db, q.lastError()))
                return Result::Busy;
            error = q.lastError().text() + QStringLiteral(". SQL: ") + s.sql;
            return Result::Failed;
        }
    }
    return Result::Stored;
}

SqlWriteQueue::Result SqlWriteQueue::Marks(const QSqlDatabase &db, bool record, QHash<QString, qint64> &marks,
                                            QString &error)
{
    const QString table = QLatin1String(MarksTable);
    const QString journal = QFileInfo(journal_.fileName()).fileName();
    std::vector<SqlStatement> statements;
    if (record) {
        // Only the runs whose records the journal holds until it is cleared matter from now on.
        statements.push_back({QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE DIARIO = :diario"),
                              {{QStringLiteral(":diario"), journal}}});
        for (auto it = marks.cbegin(); it != marks.cend(); ++it)
            statements.push_back(
                {QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (MARCA, DIARIO, ULTIMA) VALUES (:marca, :diario, :ultima)"),
                 {{QStringLiteral(":marca"), it.key()},
                  {QStringLiteral(":diario"), journal},
                  {QStringLiteral(":ultima"), it.value()}}});
        return Run(db, statements, error);
    }
    QSqlQuery q(db);
    bool ok = q.prepare(QStringLiteral("SELECT MARCA, ULTIMA FROM ") + table + QStringLiteral(" WHERE DIARIO = :diario"));
    if (ok) {
        q.bindValue(QStringLiteral(":diario"), journal);
        ok = q.exec();
    }
    if (!ok) {
        error = q.lastError().text();
        return LockError(db, q.lastError()) ? Result::Busy : Result::Failed;
    }
    while (q.next())
        marks.insert(q.value(0).toString(), q.value(1).toLongLong());
    return Result::Stored;
}

bool SqlWriteQueue::Drain(bool wait)
{
    if (queue_.empty()) {
        // What the journal still holds was stored, dropped or found stored already.
        ClearJournal();
        retry_.stop();
        SetState(false);
        return true;
    }
    const QSqlDatabase db = database_ ? database_() : QSqlDatabase();
    if (!db.isOpen())
        return false;
    std::optional<BusyTimeout> noWait;
    if (!wait)
        if (sqlite3 *handle = SqliteHandle(db))
            noWait.emplace(handle, ConnectionTimeout(db, handle), 0);
    QString error;
    // Journaled writes are stored with their keys, so that their journal, should it outlive them, is not stored
    // again. The table is made before the transaction: some servers commit on a change of schema.
    bool keyed = std::any_of(queue_.cbegin(), queue_.cend(), [](const Entry &e) { return e.journaled && !e.mark.isEmpty(); });
    if (keyed) {
        const std::vector<SqlStatement> table{
            {QStringLiteral("CREATE TABLE IF NOT EXISTS ") + QLatin1String(MarksTable) +
                 QStringLiteral(" (MARCA VARCHAR(40) NOT NULL PRIMARY KEY, DIARIO VARCHAR(255) NOT NULL, ULTIMA BIGINT NOT NULL)"),
             {}}};
        switch (Run(db, table, error)) {
        case Result::Stored:
            break;
        case Result::Busy:
            SetState(true);
            return false;
        case Result::Failed:
            Log(Translate("Database writes are stored without their keys: ") + error, 4);
            keyed = false;
            break;
        }
    }
    QSqlDatabase connection = db;
    // Inside a transaction of the caller the statements join it.
    const bool own = connection.transaction();
    const auto busy = [&] {
        if (own)
            connection.rollback();
        SetState(true);
        return false;
    };
    // Reads or records the keys; false when another program's lock stopped it.
    const auto marks = [&](bool record, QHash<QString, qint64> &values) {
        const Result result = Marks(db, record, values, error);
        if (result == Result::Failed) {
            Log(Translate("Database writes are stored without their keys: ") + error, 4);
            keyed = false;
        }
        return result != Result::Busy;
    };
    QHash<QString, qint64> recorded;
    if (keyed && !marks(false, recorded))
        return busy();
    // The keys recorded with this transaction: those of every journaled write it settles (stored, dropped or
    // skipped), the only ones the journal holds until it is cleared.
    QHash<QString, qint64> settled;
    for (const Entry &e : queue_)
        if (e.journaled && !e.mark.isEmpty())
            settled[e.mark] = std::max({settled.value(e.mark), recorded.value(e.mark), e.seq});
    int skipped = 0;
    for (std::size_t i = 0; i < queue_.size();) {
        const Entry &entry = queue_[i];
        if (keyed && entry.journaled && !entry.mark.isEmpty() && recorded.contains(entry.mark) &&
            entry.seq <= recorded.value(entry.mark)) {
            // Stored by an earlier run that was stopped before it cleared the journal.
            queue_.erase(queue_.begin() + std::ptrdiff_t(i));
            ++skipped;
            continue;
        }
        switch (Run(db, entry.group, error)) {
        case Result::Stored:
            ++i;
            continue;
        case Result::Busy:
            return busy();
        case Result::Failed:
            // Dropped: it could never be stored. The others run again without it.
            Log(Translate("Database write dropped: ") + error, 4);
            queue_.erase(queue_.begin() + std::ptrdiff_t(i));
            if (own) {
                connection.rollback();
                connection.transaction();
                i = 0;
            }
            continue;
        }
    }
    if (keyed && !marks(true, settled))
        return busy();
    if (own && !connection.commit()) {
        const QSqlError fallo = connection.lastError();
        connection.rollback();
        if (!LockError(db, fallo))
            Log(Translate("Database writes not committed: ") + fallo.text(), 4);
        SetState(true);
        return false;
    }
    if (skipped > 0)
        Log(Translate("%1 database writes of the journal were stored already: not stored again").arg(skipped), 4);
    const int stored = int(queue_.size());
    queue_.clear();
    ClearJournal();
    retry_.stop();
    if (busy_)
        Log(Translate("Database free again: %1 waiting writes stored").arg(stored), 5);
    SetState(false);
    return true;
}

void SqlWriteQueue::Journal(Entry &entry)
{
    if (!journal_.isOpen())
        return;
    const QByteArray record = Record(entry);
    journalUsed_ = true;
    // One write of the whole record, handed to the system at once: a kill never leaves half of one behind that
    // the reader would take for whole (and a torn tail is ignored by its checksum).
    if (journal_.write(record) == record.size() && journal_.flush())
        entry.journaled = true;
    else
        Log(Translate("Cannot write %1: %2").arg(journal_.fileName(), journal_.errorString()), 4);
}

void SqlWriteQueue::ClearJournal()
{
    if (journal_.isOpen() && journalUsed_ && journal_.resize(0))
        journalUsed_ = false;
}

void SqlWriteQueue::SetState(bool busy)
{
    if (busy && !busy_)
        Log(Translate("Database busy: another program holds its write lock. Writes wait in order and are "
                                "stored when it frees"),
            4);
    const bool changed = busy != busy_ || Pending() != reported_;
    busy_ = busy;
    if (!changed)
        return;
    reported_ = Pending();
    emit stateChanged(reported_, busy_);
}

void SqlWriteQueue::Log(const QString &text, int level) const
{
    if (log)
        log(text, level);
}

}  // namespace platform

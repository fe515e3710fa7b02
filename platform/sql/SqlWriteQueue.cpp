#include "SqlWriteQueue.h"

#include "SqlDatabase.h"
#include "Translate.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QMutex>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QUuid>
#include <QWaitCondition>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <exception>
#include <optional>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr int MaxJournals = 9;

int SqliteCode(const QSqlDatabase &db, const QSqlError &error)
{
    if (!IsSqlite(db))
        return -1;
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    if (ok)
        return code & 0xff;
    // A failed commit comes without its code: the connection's last error is the commit's.
    sqlite3 *handle = SqliteHandle(db);
    return handle && error.isValid() ? sqlite3_errcode(handle) & 0xff : -1;
}

bool LockError(const QSqlDatabase &db, const QSqlError &error)
{
    const int code = SqliteCode(db, error);
    return code == SQLITE_BUSY || code == SQLITE_LOCKED;
}

bool FullError(const QSqlDatabase &db, const QSqlError &error) { return SqliteCode(db, error) == SQLITE_FULL; }

// The error of a write refused for want of room (a file size limit counts as one).
bool NoRoom(int error) { return error == ENOSPC || error == EDQUOT || error == EFBIG; }

QString FolderOf(const QString &file) { return QFileInfo(file).absolutePath(); }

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

// Bytes from the start up to the last one that is not zero.
qint64 Written(const QByteArray &bytes)
{
    const char *data = bytes.constData();
    qsizetype n = bytes.size();
    while (n > 0 && data[n - 1] == '\0')
        --n;
    return n;
}

// The journal of the `i`th copy of the program on a database.
QString JournalOf(const QString &base, int i) { return i == 1 ? base : QStringLiteral("%1-%2").arg(base).arg(i); }

enum class Taken { Yes, ByAnother, Failed };

// Opens a journal and takes its lock, which the kernel lets go of when the file is closed or its process ends.
Taken TakeJournal(QFile &file, QIODevice::OpenMode mode)
{
    for (;;) {
        if (!file.open(mode))
            return Taken::Failed;
        if (::flock(file.handle(), LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            file.close();
            errno = error;
            return error == EWOULDBLOCK ? Taken::ByAnother : Taken::Failed;
        }
        // The copy that held it may have removed it meanwhile: the name is then another file's, or nobody's.
        struct stat opened {};
        struct stat named {};
        if (::fstat(file.handle(), &opened) == 0 && ::stat(QFile::encodeName(file.fileName()).constData(), &named) == 0 &&
            opened.st_dev == named.st_dev && opened.st_ino == named.st_ino)
            return Taken::Yes;
        file.close();
        if (mode & QIODevice::ExistingOnly && !QFileInfo::exists(file.fileName()))
            return Taken::ByAnother;
    }
}

// Bytes the disk of an open file has free for this user; -1 when unknown.
qint64 FreeRoom(int fd)
{
    struct statvfs st {};
    return ::fstatvfs(fd, &st) == 0 ? qint64(st.f_bavail) * qint64(st.f_frsize) : -1;
}

// A copy of a damaged journal beside it, as it was found (without the zeros of its room); its path, or empty with
// `error` when it could not be kept.
QString KeepAside(const QString &journal, QByteArrayView bytes, QString &error)
{
    const QString stem =
        journal + QStringLiteral(".damaged-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    QString path = stem;
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = stem + QStringLiteral("-%1").arg(n);
    QFile copy(path);
    if (copy.open(QIODevice::WriteOnly | QIODevice::NewOnly) && copy.write(bytes.data(), bytes.size()) == bytes.size() &&
        copy.flush() && ::fdatasync(copy.handle()) == 0)
        return path;
    error = copy.errorString();
    if (error.isEmpty() || copy.error() == QFileDevice::NoError)
        error = QString::fromLocal8Bit(std::strerror(errno));
    copy.close();
    QFile::remove(path);
    return {};
}

}  // namespace

// The thread that stores, with its connection and the queue that runs there. The owner's thread hands the writes
// over and reads the state this thread leaves for it.
struct SqlWriteQueue::Writer {
    QThread thread;
    std::unique_ptr<QObject> context;  // lives on `thread`: the work is posted to it
    // Used on `thread` only.
    std::unique_ptr<SqlConnection> connection;
    std::unique_ptr<SqlWriteQueue> queue;
    std::int64_t settled = 0;  // writes tried when its queue was last found empty
    // Written on `thread`, read on the owner's.
    std::atomic<std::int64_t> tried{0};
    std::atomic<int> waiting{0};
    std::atomic<bool> busy{false};
    QMutex mutex;
    QWaitCondition triedMore;
    QString full;
    // Handed over by the owner, not taken yet: what gathers while a commit syncs goes in the next one.
    QMutex handedMutex;
    std::vector<std::vector<SqlStatement>> handed;

    // Takes what was handed over into its queue (on the thread).
    void Take(SqlWriteQueue &owner)
    {
        std::vector<std::vector<SqlStatement>> groups;
        {
            QMutexLocker lock(&handedMutex);
            groups.swap(handed);
        }
        if (groups.empty())
            return;
        const int count = int(groups.size());
        queue->WriteGroups(std::move(groups));
        Report(owner, count);
    }

    // Runs `work` on the thread; with `wait`, returns once it ran.
    void Post(std::function<void()> work, bool wait)
    {
        QMetaObject::invokeMethod(context.get(), std::move(work),
                                  wait ? Qt::BlockingQueuedConnection : Qt::QueuedConnection);
    }

    // Leaves the queue's state for the owner, `count` writes more tried. The count of waiting writes goes first:
    // the owner, reading the tried ones first, never takes a write for stored before it is.
    void Report(SqlWriteQueue &owner, int count)
    {
        waiting.store(queue->Pending());
        busy.store(queue->Busy());
        {
            QMutexLocker lock(&mutex);
            full = queue->FullFolder();
            if (count > 0) {
                tried.fetch_add(count);
                triedMore.wakeAll();
            }
        }
        if (queue->Pending() == 0 && settled != tried.load()) {
            settled = tried.load();
            owner.Settled(settled);
        }
    }
};

SqlWriteQueue::SqlWriteQueue(std::function<QSqlDatabase()> database, QString journalPath, QObject *parent)
    : QObject(parent), database_(std::move(database)), mark_(QUuid::createUuid().toString(QUuid::WithoutBraces)),
      journal_(std::move(journalPath))
{
    retry_.setInterval(RetryIntervalMs);
    connect(&retry_, &QTimer::timeout, this, [this] { Drain(false); });
}

SqlWriteQueue::~SqlWriteQueue()
{
    if (writer_)
        StopWriter();
}

void SqlWriteQueue::StartWriter(const SqlConnectionSettings &settings)
{
    if (!writer_) {
        writer_ = std::make_unique<Writer>();
        Writer *w = writer_.get();
        w->tried = handed_;
        w->settled = handed_;
        w->context = std::make_unique<QObject>();
        w->context->moveToThread(&w->thread);
        w->thread.setObjectName(QStringLiteral("database writes"));
        w->thread.start();
        w->Post(
            [this, w, path = journal_.fileName()] {
                w->queue = std::make_unique<SqlWriteQueue>(
                    [w] { return w->connection ? w->connection->Database() : QSqlDatabase(); }, path);
                w->queue->log = [this](const QString &text, int level) {
                    QMetaObject::invokeMethod(this, [this, text, level] { Log(text, level); }, Qt::QueuedConnection);
                };
                connect(w->queue.get(), &SqlWriteQueue::stateChanged, w->context.get(), [this, w](int pending, bool busy) {
                    w->Report(*this, 0);
                    QMetaObject::invokeMethod(
                        this,
                        [this, pending, busy] {
                            if (writer_)
                                emit stateChanged(pending, busy);
                        },
                        Qt::QueuedConnection);
                });
            },
            true);
    }
    Writer *w = writer_.get();
    std::exception_ptr failed;
    w->Post(
        [w, &settings, &failed] {
            w->connection.reset();
            auto connection = std::make_unique<SqlConnection>(settings, QStringLiteral("writes"));
            try {
                connection->Open();
                w->connection = std::move(connection);
            } catch (...) {
                failed = std::current_exception();
            }
        },
        true);
    // What waited here before goes over, in order.
    std::deque<Entry> left = std::exchange(queue_, {});
    for (Entry &entry : left)
        Write(std::move(entry.group));
    if (failed)
        std::rethrow_exception(failed);
}

void SqlWriteQueue::StopWriter()
{
    Writer *w = writer_.get();
    w->Post(
        [this, w] {
            // What was handed over last is tried before the end: stored, or kept in the journal.
            w->Take(*this);
            w->queue.reset();
            w->connection.reset();
        },
        true);
    w->thread.quit();
    w->thread.wait();
    w->context.reset();
    writer_.reset();
    // Its last log lines; the state of a queue that goes is no one's concern.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    if (reader_.handle && QSqlDatabase::contains(reader_.name) &&
        SqliteHandle(QSqlDatabase::database(reader_.name, false)) == reader_.handle)
        sqlite3_trace_v2(reader_.handle, 0, nullptr, nullptr);
    reader_ = {};
}

void SqlWriteQueue::Precede(const QSqlDatabase &reader)
{
    sqlite3 *handle = SqliteHandle(reader);
    if (!handle)
        return;
    reader_ = {reader.connectionName(), handle};
    sqlite3_trace_v2(
        handle, SQLITE_TRACE_STMT,
        [](unsigned, void *queue, void *, void *) {
            static_cast<const SqlWriteQueue *>(queue)->WaitTried();
            return 0;
        },
        this);
}

void SqlWriteQueue::WaitTried() const
{
    if (!writer_ || writer_->tried.load() >= handed_)
        return;
    QMutexLocker lock(&writer_->mutex);
    while (writer_->tried.load() < handed_)
        writer_->triedMore.wait(&writer_->mutex);
}

void SqlWriteQueue::Settled(std::int64_t handed)
{
    if (QThread::currentThread() == notices_.thread() && stored_.empty())
        return;
    QMetaObject::invokeMethod(&notices_, [this, handed] { RunStored(handed); }, Qt::QueuedConnection);
}

void SqlWriteQueue::RunStored(std::int64_t handed)
{
    while (!stored_.empty() && stored_.front().first <= handed) {
        const std::function<void()> stored = std::move(stored_.front().second);
        stored_.pop_front();
        stored();
    }
}

bool SqlWriteQueue::OpenJournal()
{
    if (Writer *w = writer_.get()) {
        bool recovered = false;
        QString path;
        Recovery recovery;
        w->Post(
            [this, w, &recovered, &path, &recovery] {
                recovered = w->queue->OpenJournal();
                path = w->queue->JournalPath();
                recovery = w->queue->Recovered();
                w->Report(*this, 0);
            },
            true);
        journal_.setFileName(path);
        recovery_ = std::move(recovery);
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
        return recovered;
    }
    const QString base = journal_.fileName();
    Taken taken = Taken::ByAnother;
    for (int i = 1; i <= MaxJournals && taken == Taken::ByAnother; ++i) {
        journal_.setFileName(JournalOf(base, i));
        taken = TakeJournal(journal_, QIODevice::ReadWrite | QIODevice::Unbuffered);
    }
    if (taken == Taken::ByAnother) {
        journal_.setFileName(base);
        Log(Translate("No journal for waiting database writes beside %1: they are kept in memory only").arg(base), 4);
        return false;
    }
    if (taken == Taken::Failed) {
        Log(Translate("Cannot open %1: %2. Waiting database writes are kept in memory only")
                .arg(journal_.fileName(), journal_.errorString()),
            4);
        return false;
    }
    const QByteArray bytes = journal_.readAll();
    reserved_ = bytes.size();
    journalDirty_ = Written(bytes);
    journalUsed_ = journalDirty_ > 0;
    SqlJournalScan scan;
    std::deque<Entry> recovered = Recover(journal_.fileName(), bytes, scan);
    if (recovered.empty()) {
        ClearJournal();
    } else {
        // The recovered records stay where they are, keyed as they came: whether one was stored already is known
        // by its key. The damage between them (a copy of it kept aside by now, when one could be made) and what
        // follows the last whole one are zeroed before anything is written after it: nothing is counted twice.
        bool zeroed = true;
        for (const auto &[from, to] : scan.damaged)
            if (to <= scan.end)
                zeroed = WriteAt(from, QByteArray(qsizetype(to - from), '\0').constData(), to - from) && zeroed;
        if (journalDirty_ > scan.end) {
            const QByteArray zeros(qsizetype(journalDirty_ - scan.end), '\0');
            if (WriteAt(scan.end, zeros.constData(), zeros.size()))
                journalDirty_ = scan.end;
        }
        if (zeroed && !scan.damaged.empty())
            ::fdatasync(journal_.handle());
        journalEnd_ = scan.end;
    }
    Reserve(0);
    for (Entry &entry : AdoptJournals(base))
        recovered.push_back(std::move(entry));
    recovery_.recovered = int(recovered.size());
    if (recovered.empty())
        return false;
    // What a previous run could not store goes first; the journals keep it until it is stored.
    for (auto &entry : queue_) {
        Journal(entry);
        recovered.push_back(std::move(entry));
    }
    queue_ = std::move(recovered);
    if (!Drain(false))
        retry_.start();
    return true;
}

std::deque<SqlWriteQueue::Entry> SqlWriteQueue::Recover(const QString &path, const QByteArray &bytes,
                                                        SqlJournalScan &scan)
{
    scan = ReadSqlJournal(bytes);
    std::deque<Entry> entries;
    for (SqlJournalScan::Found &found : scan.found) {
        Entry entry;
        static_cast<SqlJournalRecord &>(entry) = std::move(found.record);
        entry.journaled = true;
        entries.push_back(std::move(entry));
    }
    if (!entries.empty())
        Log(Translate("%1 database writes left waiting by the last run recovered from %2").arg(entries.size()).arg(path),
            4);
    if (scan.unreadable == 0)
        return entries;
    recovery_.unreadable += scan.unreadable;
    recovery_.damaged << path;
    QString error;
    const QString copy = KeepAside(path, QByteArrayView(bytes).first(Written(bytes)), error);
    if (!copy.isEmpty()) {
        recovery_.copies << copy;
        Log(Translate("%1 database writes of %2 could not be read and are lost: the journal is damaged. It is kept as "
                      "it was in %3")
                .arg(scan.unreadable)
                .arg(path, copy),
            4);
    } else {
        Log(Translate("%1 database writes of %2 could not be read and are lost: the journal is damaged. No copy of it "
                      "could be kept: %3")
                .arg(scan.unreadable)
                .arg(path, error),
            4);
    }
    return entries;
}

std::deque<SqlWriteQueue::Entry> SqlWriteQueue::AdoptJournals(const QString &base)
{
    std::deque<Entry> entries;
    for (int i = 1; i <= MaxJournals; ++i) {
        const QString path = JournalOf(base, i);
        if (path == journal_.fileName() || !QFileInfo::exists(path))
            continue;
        auto file = std::make_unique<QFile>(path);
        // A live copy's journal is its own.
        switch (TakeJournal(*file, QIODevice::ReadOnly | QIODevice::ExistingOnly)) {
        case Taken::Yes:
            break;
        case Taken::ByAnother:
            continue;
        case Taken::Failed:
            Log(Translate("Cannot open %1: %2").arg(path, file->errorString()), 4);
            continue;
        }
        const QByteArray bytes = file->readAll();
        SqlJournalScan scan;
        std::deque<Entry> found = Recover(path, bytes, scan);
        if (found.empty()) {
            // Nothing of it waits: the room it held goes back to the disk.
            QFile::remove(path);
            continue;
        }
        for (Entry &entry : found)
            entries.push_back(std::move(entry));
        adopted_.push_back(std::move(file));
    }
    return entries;
}

void SqlWriteQueue::ReleaseAdopted()
{
    // Removed while still locked: no copy takes it up in between.
    for (const std::unique_ptr<QFile> &file : adopted_)
        if (!QFile::remove(file->fileName()))
            Log(Translate("Cannot remove %1").arg(file->fileName()), 4);
    adopted_.clear();
}

void SqlWriteQueue::Write(std::vector<SqlStatement> group, std::function<void()> stored)
{
    if (group.empty())
        return;
    const std::int64_t handed = ++handed_;
    if (stored)
        stored_.emplace_back(handed, std::move(stored));
    if (Writer *w = writer_.get()) {
        bool wake = false;
        {
            QMutexLocker lock(&w->handedMutex);
            wake = w->handed.empty();
            w->handed.push_back(std::move(group));
        }
        if (wake)
            w->Post([this, w] { w->Take(*this); }, false);
        return;
    }
    std::vector<std::vector<SqlStatement>> groups;
    groups.push_back(std::move(group));
    WriteGroups(std::move(groups));
}

void SqlWriteQueue::WriteGroups(std::vector<std::vector<SqlStatement>> groups)
{
    const bool waiting = !queue_.empty();
    const qint64 first = seq_ + 1;
    for (auto &group : groups)
        if (!group.empty())
            queue_.push_back(Entry{{std::move(group), mark_, ++seq_}, false});
    // Those of this call that are not in the journal yet, in order: they are the last ones.
    const auto journal = [this, first] {
        std::size_t i = queue_.size();
        while (i > 0 && queue_[i - 1].mark == mark_ && queue_[i - 1].seq >= first)
            --i;
        for (; i < queue_.size(); ++i)
            if (!queue_[i].journaled)
                Journal(queue_[i]);
    };
    if (waiting)
        journal();
    if (Drain(false))
        return;
    if (!waiting)
        journal();
    if (!retry_.isActive())
        retry_.start();
}

bool SqlWriteQueue::Flush()
{
    Writer *w = writer_.get();
    if (!w)
        return Drain(true);
    bool stored = false;
    w->Post(
        [this, w, &stored] {
            w->Take(*this);
            stored = w->queue->Flush();
            w->Report(*this, 0);
        },
        true);
    // Its state and log lines before the caller goes on, as without a thread.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    return stored;
}

int SqlWriteQueue::ConnectionTimeout(const QSqlDatabase &db, sqlite3 *handle)
{
    // The time-out is set when the connection opens, from its options: the same handle with the same options has
    // the one read last.
    const QString options = db.connectOptions();
    if (handle != timeout_.handle || options != timeout_.options)
        timeout_ = {handle, options, SqliteBusyTimeout(handle, 0)};
    return timeout_.ms;
}

int SqlWriteQueue::Pending() const
{
    if (const Writer *w = writer_.get()) {
        const std::int64_t tried = w->tried.load();
        return int(handed_ - tried) + w->waiting.load();
    }
    return int(queue_.size());
}

bool SqlWriteQueue::Busy() const { return writer_ ? writer_->busy.load() : busy_; }

QString SqlWriteQueue::FullFolder() const
{
    if (!writer_)
        return full_;
    QMutexLocker lock(&writer_->mutex);
    return writer_->full;
}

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
            // A full disk frees again: the write waits.
            if (FullError(db, q.lastError()))
                return Result::Full;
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
        // Only the runs whose records the journal holds until it is cleared matter from now on. A run whose journal
        // another copy left is recorded here from now on.
        statements.push_back({QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE DIARIO = :diario"),
                              {{QStringLiteral(":diario"), journal}}});
        for (auto it = marks.cbegin(); it != marks.cend(); ++it) {
            statements.push_back({QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE MARCA = :marca"),
                                  {{QStringLiteral(":marca"), it.key()}}});
            statements.push_back(
                {QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (MARCA, DIARIO, ULTIMA) VALUES (:marca, :diario, :ultima)"),
                 {{QStringLiteral(":marca"), it.key()},
                  {QStringLiteral(":diario"), journal},
                  {QStringLiteral(":ultima"), it.value()}}});
        }
        return Run(db, statements, error);
    }
    // Whichever journal recorded them: a run's mark is its own.
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT MARCA, ULTIMA FROM ") + table)) {
        error = q.lastError().text();
        return LockError(db, q.lastError()) ? Result::Busy : FullError(db, q.lastError()) ? Result::Full : Result::Failed;
    }
    while (q.next())
        marks.insert(q.value(0).toString(), q.value(1).toLongLong());
    return Result::Stored;
}

bool SqlWriteQueue::Drain(bool wait)
{
    Result result = Store(wait);
    // The room the journal holds ahead is what the database lacks on a small disk.
    if (result == Result::Full && GiveBackRoom(full_))
        result = Store(wait);
    return result == Result::Stored;
}

SqlWriteQueue::Result SqlWriteQueue::Store(bool wait)
{
    if (queue_.empty()) {
        // What the journal still holds was stored, dropped or found stored already.
        ClearJournal();
        ReleaseAdopted();
        retry_.stop();
        SetState(false);
        Settled(handed_);
        return Result::Stored;
    }
    const QSqlDatabase db = database_ ? database_() : QSqlDatabase();
    if (!db.isOpen())
        return Result::Failed;
    std::optional<BusyTimeout> noWait;
    if (!wait)
        if (sqlite3 *handle = SqliteHandle(db))
            noWait.emplace(handle, ConnectionTimeout(db, handle), 0);
    QString error;
    const QString folder = FolderOf(SqliteFilePath(db));
    // Journaled writes are stored with their keys, so that their journal, should it outlive them, is not stored
    // again. The table is made before the transaction: some servers commit on a change of schema.
    bool keyed = std::any_of(queue_.cbegin(), queue_.cend(), [](const Entry &e) { return e.journaled && !e.mark.isEmpty(); });
    if (keyed) {
        const std::vector<SqlStatement> table{
            {QStringLiteral("CREATE TABLE IF NOT EXISTS ") + QLatin1String(MarksTable) +
                 QStringLiteral(" (MARCA VARCHAR(40) NOT NULL PRIMARY KEY, DIARIO VARCHAR(255) NOT NULL, ULTIMA BIGINT NOT NULL)"),
             {}}};
        switch (const Result result = Run(db, table, error)) {
        case Result::Stored:
            break;
        case Result::Busy:
        case Result::Full:
            SetState(true, result == Result::Full ? folder : QString());
            return result;
        case Result::Failed:
            Log(Translate("Database writes are stored without their keys: ") + error, 4);
            keyed = false;
            break;
        }
    }
    QSqlDatabase connection = db;
    // Inside a transaction of the caller the statements join it.
    const bool own = connection.transaction();
    Result stopped = Result::Busy;
    const auto busy = [&] {
        if (own)
            connection.rollback();
        SetState(true, stopped == Result::Full ? folder : QString());
        return stopped;
    };
    // Reads or records the keys; false when another program's lock or a full disk stopped it.
    const auto marks = [&](bool record, QHash<QString, qint64> &values) {
        const Result result = Marks(db, record, values, error);
        if (result == Result::Failed) {
            Log(Translate("Database writes are stored without their keys: ") + error, 4);
            keyed = false;
        }
        stopped = result;
        return result != Result::Busy && result != Result::Full;
    };
    QHash<QString, qint64> recorded;
    if (keyed && !marks(false, recorded))
        return busy();
    // The keys recorded with this transaction: those of every journaled write it settles (stored, dropped or
    // skipped), the only ones the journals hold until they are cleared.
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
        switch (stopped = Run(db, entry.group, error)) {
        case Result::Stored:
            ++i;
            continue;
        case Result::Busy:
        case Result::Full:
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
        const bool full = FullError(db, fallo);
        const bool locked = LockError(db, fallo);
        connection.rollback();
        if (!locked && !full)
            Log(Translate("Database writes not committed: ") + fallo.text(), 4);
        SetState(true, full ? folder : QString());
        return full ? Result::Full : Result::Busy;
    }
    if (skipped > 0)
        Log(Translate("%1 database writes of the journal were stored already: not stored again").arg(skipped), 4);
    const int stored = int(queue_.size());
    queue_.clear();
    ClearJournal();
    ReleaseAdopted();
    retry_.stop();
    if (busy_)
        Log(Translate("Database free again: %1 waiting writes stored").arg(stored), 5);
    SetState(false);
    Settled(handed_);
    return Result::Stored;
}

void SqlWriteQueue::Journal(Entry &entry)
{
    if (!journal_.isOpen())
        return;
    const QByteArray record = SqlJournalRecordBytes(entry);
    journalUsed_ = true;
    // Into room taken beforehand when the disk has no more. One write of the whole record: a kill never leaves
    // half of one behind that the reader would take for whole (a torn one fails its checksum).
    Reserve(record.size());
    const qint64 at = journalEnd_;
    journalDirty_ = std::max(journalDirty_, at + record.size());
    if (WriteAt(at, record.constData(), record.size()) && ::fdatasync(journal_.handle()) == 0) {
        journalEnd_ = at + record.size();
        reserved_ = std::max(reserved_, journalEnd_);
        entry.journaled = true;
        journalRefused_ = false;
        return;
    }
    const int error = errno;
    if (NoRoom(error)) {
        journalFull_ = FolderOf(journal_.fileName());
        SetState(busy_, full_);
    }
    // Said once while the journal refuses its records.
    if (!journalRefused_)
        Log(Translate("Cannot write %1: %2").arg(journal_.fileName(), QString::fromLocal8Bit(std::strerror(error))), 4);
    journalRefused_ = true;
}

bool SqlWriteQueue::Reserve(qint64 bytes)
{
    const qint64 end = journalEnd_ + bytes;
    const qint64 needed = end + JournalMargin;
    if (!journal_.isOpen() || needed <= reserved_)
        return true;
    qint64 size = std::max(needed, reserved_ + JournalReserve);
    // Room ahead of use takes at most half of what the disk has free besides what it holds already: on a small
    // disk the database needs the rest to grow.
    if (const qint64 free = FreeRoom(journal_.handle()); free >= 0)
        size = std::max(end, std::min(size, end + (free + std::max<qint64>(reserved_ - end, 0)) / 2));
    if (size <= reserved_)
        return true;
    const int error = ::posix_fallocate(journal_.handle(), reserved_, size - reserved_);
    if (error == 0) {
        // Taken for good, also across a power cut.
        ::fsync(journal_.handle());
        reserved_ = size;
        reserveError_ = 0;
        journalFull_.clear();
        return true;
    }
    // The room it had is kept; a full disk may free later.
    reserved_ = std::max(reserved_, journal_.size());
    if (error != reserveError_)
        Log(Translate("No room for waiting database writes in %1: %2")
                .arg(FolderOf(journal_.fileName()), QString::fromLocal8Bit(std::strerror(error))),
            4);
    reserveError_ = error;
    if (NoRoom(error))
        journalFull_ = FolderOf(journal_.fileName());
    return false;
}

bool SqlWriteQueue::GiveBackRoom(const QString &databaseFolder)
{
    const qint64 keep = std::max(journalDirty_, journalEnd_);
    if (!journal_.isOpen() || reserved_ <= keep)
        return false;
    struct stat journal {};
    struct stat database {};
    if (::fstat(journal_.handle(), &journal) != 0 ||
        ::stat(QFile::encodeName(databaseFolder).constData(), &database) != 0 || journal.st_dev != database.st_dev)
        return false;
    // A database refused room on a disk that has plenty (a page limit) would gain nothing.
    const qint64 free = FreeRoom(journal_.handle());
    if (free < 0 || free >= reserved_ - keep)
        return false;
    if (::ftruncate(journal_.handle(), off_t(keep)) != 0)
        return false;
    reserved_ = keep;
    return true;
}

bool SqlWriteQueue::WriteAt(qint64 offset, const char *data, qint64 size)
{
    while (size > 0) {
        const ssize_t n = ::pwrite(journal_.handle(), data, std::size_t(size), off_t(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = ENOSPC;
            return false;
        }
        data += n;
        offset += n;
        size -= n;
    }
    return true;
}

void SqlWriteQueue::ClearJournal()
{
    if (!journal_.isOpen() || !journalUsed_)
        return;
    // Zeroed from the start, the room stays taken: a kill meanwhile leaves a journal that reads as empty.
    static const QByteArray zeros(64 << 10, '\0');
    for (qint64 at = 0; at < journalDirty_; at += zeros.size())
        if (!WriteAt(at, zeros.constData(), std::min<qint64>(zeros.size(), journalDirty_ - at))) {
            Log(Translate("Cannot write %1: %2").arg(journal_.fileName(), QString::fromLocal8Bit(std::strerror(errno))),
                4);
            return;
        }
    ::fdatasync(journal_.handle());
    journalEnd_ = 0;
    journalDirty_ = 0;
    journalUsed_ = false;
    journalFull_.clear();
}

void SqlWriteQueue::SetState(bool busy, const QString &full)
{
    const QString fullFolder = full.isEmpty() && busy ? journalFull_ : full;
    if (busy && !busy_) {
        if (full.isEmpty())
            Log(Translate("Database busy: another program holds its write lock. Writes wait in order and are "
                          "stored when it frees"),
                4);
    }
    if (!full.isEmpty() && full != full_)
        Log(Translate("Disk full in %1: database writes wait in order and are stored when there is room").arg(full), 4);
    const bool changed = busy != busy_ || fullFolder != full_ || Pending() != reported_;
    busy_ = busy;
    full_ = fullFolder;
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

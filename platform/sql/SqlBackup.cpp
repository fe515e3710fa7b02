/*
 * Copies whole SQLite databases between an open connection and a file, in either direction, and
 * proposes names for the copies. Both directions end in CopyPages, which works on raw sqlite3
 * handles: the connection's handle is borrowed from Qt, while the file's handle is opened here and
 * closed by a unique_ptr. A backup is built under a ".partial" name and gets its final name only
 * once it is complete and closed.
 */
#include "SqlBackup.h"

#include "SqlDatabase.h"
#include "SqlQuery.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <sqlite3.h>

#include <memory>

namespace platform {

namespace {

// unique_ptr skips the deleter for a null pointer, so an open that yields no handle needs no
// special case.
struct SqliteCloser {
    void operator()(sqlite3 *db) const { sqlite3_close(db); }
};

// Copies every page, waiting while another connection holds a lock.
void CopyPages(sqlite3 *source, sqlite3 *target)
{
    // The destination comes first in this call, the reverse of CopyPages' own parameters; swapping
    // them would overwrite the source.
    sqlite3_backup *backup = sqlite3_backup_init(target, "main", source, "main");
    if (!backup)
        throw SqlError(QString::fromUtf8(sqlite3_errmsg(target)), QStringLiteral("backup"));
    int rc = SQLITE_OK;
    // A step of -1 copies all remaining pages at once. Only a lock is retried, with up to 200
    // pauses of 25 ms, or 5 seconds of sleep; if the lock outlasts them, rc still holds its code
    // and the check below throws.
    for (int tries = 0; tries < 200; ++tries) {
        rc = sqlite3_backup_step(backup, -1);
        if (rc != SQLITE_BUSY && rc != SQLITE_LOCKED)
            break;
        QThread::msleep(25);
    }
    // Must run on failure too: it frees the backup object and rolls back an unfinished copy in the
    // target.
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE)
        throw SqlError(QString::fromUtf8(sqlite3_errstr(rc)), QStringLiteral("backup"));
}

}  // namespace

void BackupDatabase(const QSqlDatabase &source, const QString &targetPath)
{
    sqlite3 *handle = SqliteHandle(source);
    if (!handle)
        throw SqlError(QStringLiteral("backups need an open SQLite connection"), QStringLiteral("backup"));
    if (QFileInfo::exists(targetPath))
        throw FileError(QStringLiteral("Backup file already exists: %1").arg(targetPath));

    const QString partial = targetPath + QStringLiteral(".partial");
    // A leftover from an interrupted run would otherwise be opened as an existing database.
    QFile::remove(partial);
    {
        sqlite3 *raw = nullptr;
        const int rc = sqlite3_open_v2(QFile::encodeName(partial).constData(), &raw,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        std::unique_ptr<sqlite3, SqliteCloser> target(raw);
        if (rc != SQLITE_OK) {
            // SQLite can hand out a handle even when opening fails; its message has to be read
            // before reset() closes it.
            const QString text = raw ? QString::fromUtf8(sqlite3_errmsg(raw)) : QString::fromUtf8(sqlite3_errstr(rc));
            target.reset();
            QFile::remove(partial);
            throw FileError(QStringLiteral("Cannot create %1: %2").arg(partial, text));
        }
        try {
            CopyPages(handle, target.get());
        } catch (...) {
            target.reset();
            QFile::remove(partial);
            throw;
        }
    }
    // The inner block has closed the file by now. QFile::rename does not overwrite, so a target
    // that appeared since the first check survives.
    if (!QFile::rename(partial, targetPath)) {
        QFile::remove(partial);
        throw FileError(QStringLiteral("Cannot create backup file %1").arg(targetPath));
    }
}

void RestoreDatabase(const QSqlDatabase &target, const QString &sourcePath)
{
    sqlite3 *handle = SqliteHandle(target);
    if (!handle)
        throw SqlError(QStringLiteral("restoring needs an open SQLite connection"), QStringLiteral("restore"));
    if (!QFileInfo::exists(sourcePath))
        throw FileError(QStringLiteral("Database file not found: %1").arg(sourcePath));
    sqlite3 *raw = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(sourcePath).constData(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    std::unique_ptr<sqlite3, SqliteCloser> source(raw);
    if (rc != SQLITE_OK) {
        const QString text = raw ? QString::fromUtf8(sqlite3_errmsg(raw)) : QString::fromUtf8(sqlite3_errstr(rc));
        throw FileError(QStringLiteral("Cannot open %1: %2").arg(sourcePath, text));
    }
    CopyPages(source.get(), handle);
}

QString FreeBackupPath(const QString &databasePath)
{
    const QFileInfo info(databasePath);
    const QString stem = info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QLatin1Char('-') +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    QString candidate = stem + QStringLiteral(".bak");
    // If "<stem>.bak" is taken, the next names tried are "<stem>-2.bak" and "<stem>-3.bak". The
    // name is free only at the moment of the check and is not reserved.
    for (int n = 2; QFileInfo::exists(candidate); ++n)
        candidate = stem + QStringLiteral("-%1.bak").arg(n);
    return candidate;
}

}  // namespace platform

#pragma once

#include <QSqlDatabase>
#include <QString>

namespace platform {

// Copies a live SQLite database into a new file through SQLite's backup API, which also takes the committed data
// that still sits in the write-ahead log (a plain file copy misses it). The copy is written beside the target and
// renamed into place when complete; an existing target is never replaced. Throws FileError or SqlError.
void BackupDatabase(const QSqlDatabase &source, const QString &targetPath);

// Copies the database file at `sourcePath` (opened for writing: a file in WAL mode needs it) over the open database `target` through the same API, page by page inside
// SQLite, so that every connection to the target (of this program or another) sees the copied rows. The target
// file is never replaced. Throws FileError or SqlError; on an error the target keeps its rows.
void RestoreDatabase(const QSqlDatabase &target, const QString &sourcePath);

// A backup name beside the database that no file has yet: "<name>-<yyyyMMdd-hhmmss>[-n].bak".
QString FreeBackupPath(const QString &databasePath);

}  // namespace platform

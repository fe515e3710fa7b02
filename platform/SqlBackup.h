#pragma once

#include <QSqlDatabase>
#include <QString>

namespace platform {

// Copies a live SQLite database into a new file through SQLite's backup API, which also takes the committed data
// that still sits in the write-ahead log (a plain file copy misses it). The copy is written beside the target and
// renamed into place when complete; an existing target is never replaced. Throws FileError or SqlError.
void BackupDatabase(const QSqlDatabase &source, const QString &targetPath);

// A backup name beside the database that no file has yet: "<name>-<yyyyMMdd-hhmmss>[-n].bak".
QString FreeBackupPath(const QString &databasePath);

}  // namespace platform

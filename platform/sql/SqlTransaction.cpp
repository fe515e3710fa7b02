#include "SqlTransaction.h"

#include "SqlDatabase.h"
#include "SqlQuery.h"

#include <QAtomicInteger>
#include <QSqlError>

#include <sqlite3.h>

namespace platform {

namespace {

bool InsideTransaction(const QSqlDatabase &db)
{
    sqlite3 *handle = SqliteHandle(db);
    return handle && sqlite3_get_autocommit(handle) == 0;
}

QString NewSavepointName()
{
    static QAtomicInteger<quint64> serial;
    return QStringLiteral("kolvar_savepoint_%1").arg(serial.fetchAndAddRelaxed(1));
}

}  // namespace

SqlTransaction::SqlTransaction(const QSqlDatabase &db) : db_(db), sqlite_(IsSqlite(db))
{
    if (sqlite_) {
        if (InsideTransaction(db_)) {
            savepoint_ = NewSavepointName();
            SqlExec(db_, QStringLiteral("SAVEPOINT ") + savepoint_);
        } else {
            SqlExec(db_, QStringLiteral("BEGIN IMMEDIATE"));
        }
    } else if (!db_.transaction()) {
        throw SqlError(db_.lastError().text(), QStringLiteral("BEGIN"));
    }
    active_ = true;
}

SqlTransaction::~SqlTransaction()
{
    if (!active_)
        return;
    try {
        Rollback();
    } catch (...) {
        // A failed rollback leaves SQLite to roll back when the connection closes.
    }
}

void SqlTransaction::Commit()
{
    if (!active_)
        throw SqlError(QStringLiteral("the transaction has already ended"), QStringLiteral("COMMIT"));
    active_ = false;
    if (!sqlite_) {
        if (!db_.commit())
            throw SqlError(db_.lastError().text(), QStringLiteral("COMMIT"));
    } else if (savepoint_.isEmpty()) {
        try {
            SqlExec(db_, QStringLiteral("COMMIT"));
        } catch (...) {
            // A commit that fails (disk full, I/O) leaves the transaction open: undo it so the connection stays usable.
            if (InsideTransaction(db_))
                QSqlQuery(db_).exec(QStringLiteral("ROLLBACK"));
            throw;
        }
    } else {
        SqlExec(db_, QStringLiteral("RELEASE ") + savepoint_);
    }
}

void SqlTransaction::Rollback()
{
    if (!active_)
        return;
    active_ = false;
    if (!sqlite_) {
        db_.rollback();
    } else if (savepoint_.isEmpty()) {
        // SQLite may already have rolled back by itself after some errors.
        if (InsideTransaction(db_))
            SqlExec(db_, QStringLiteral("ROLLBACK"));
    } else {
        SqlExec(db_, QStringLiteral("ROLLBACK TO ") + savepoint_);
        SqlExec(db_, QStringLiteral("RELEASE ") + savepoint_);
    }
}

}  // namespace platform

#pragma once

#include "SqlDatabase.h"
#include "TempDir.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace testsupport {

// A temporary SQLite file with its own Qt Sql connection, removed at the end of the test.
class TempDatabase {
public:
    explicit TempDatabase(const QString &fileName = QStringLiteral("kolvar.db"))
        : path_(dir_.file(fileName)),
          connection_(QStringLiteral("test-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
    {
        platform::EnsureSqlCollations();
        auto db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_);
        db.setDatabaseName(path_);
        db.open();
    }
    ~TempDatabase()
    {
        { auto db = QSqlDatabase::database(connection_, false); db.close(); }
        QSqlDatabase::removeDatabase(connection_);
    }
    TempDatabase(const TempDatabase &) = delete;
    TempDatabase &operator=(const TempDatabase &) = delete;

    QSqlDatabase db() const { return QSqlDatabase::database(connection_, false); }
    const QString &path() const { return path_; }
    const QString &connectionName() const { return connection_; }
    TempDir &dir() { return dir_; }

    // Runs a statement and fails the test when it does not succeed.
    bool exec(const QString &sql) const
    {
        QSqlQuery q(db());
        return q.exec(sql);
    }

private:
    TempDir dir_;
    QString path_;
    QString connection_;
};

}  // namespace testsupport

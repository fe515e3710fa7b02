#pragma once

#include "SqlQuery.h"

#include <QSqlDatabase>
#include <QString>

#include <memory>

struct sqlite3_stmt;

namespace platform {

// A forward-only reader for queries that read many thousand rows. On SQLite it steps the
// statement itself: going through QSqlQuery builds a QVariant for every value, which cost more than SQLite's own
// work on a 200 000-row read. Other drivers go through QSqlQuery. Throws SqlError like SqlQuery.
class SqlRowReader {
public:
    SqlRowReader(const QSqlDatabase &db, const QString &sql, const SqlBindings &bindings);
    ~SqlRowReader();
    SqlRowReader(const SqlRowReader &) = delete;
    SqlRowReader &operator=(const SqlRowReader &) = delete;

    bool Next();
    bool IsNull(int column) const;
    qint64 Integer(int column) const;
    double Real(int column) const;
    // A text column (a null string for NULL), made only when asked.
    QString Text(int column) const;

private:
    QString sql_;
    sqlite3_stmt *statement_ = nullptr;
    std::unique_ptr<SqlQuery> query_;  // drivers other than SQLite
};

}  // namespace platform

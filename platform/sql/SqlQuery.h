#pragma once

#include "Exception.h"

#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace platform {

// A statement that failed: the message names the driver's error and the statement.
class SqlError : public Exception {
public:
    SqlError(const QString &driverText, const QString &sql);
    const QString &driverText() const noexcept { return driverText_; }
    const QString &sql() const noexcept { return sql_; }

private:
    QString driverText_;
    QString sql_;
};

// Named values for the ":name" placeholders of a statement.
using SqlBindings = QList<QPair<QString, QVariant>>;

// A statement with its values, to be run later.
struct SqlStatement {
    QString sql;
    SqlBindings values;
};

// A prepared statement with named bindings that throws SqlError when it fails. Values from outside the program
// always go through Bind, never into the statement text.
class SqlQuery {
public:
    SqlQuery(const QSqlDatabase &db, const QString &sql);

    SqlQuery &Bind(const QString &name, const QVariant &value);
    SqlQuery &Bind(const SqlBindings &bindings);
    // Runs the statement with the values bound so far; a query may run again after new bindings.
    SqlQuery &Exec();

    bool Next() { return query_.next(); }
    QVariant Value(int column) const { return query_.value(column); }
    QVariant Value(const QString &column) const { return query_.value(column); }
    // Identifier of the row the last INSERT created, from the insert itself.
    qint64 LastInsertId() const;
    int RowsAffected() const { return query_.numRowsAffected(); }
    void Finish() { query_.finish(); }

    const QString &Sql() const { return sql_; }
    const QString &ConnectionName() const { return connectionName_; }
    QSqlQuery &Raw() { return query_; }

private:
    QString sql_;
    QString connectionName_;
    QSqlQuery query_;
    bool prepared_ = false;
};

// The placeholders of a list of values for "IN (...)": "(:i0, :i1, ...)" with `prefix` ":i", each value added to
// `bindings`; "()" for an empty list.
template <typename T>
QString SqlInList(const QString &prefix, const QList<T> &values, SqlBindings &bindings)
{
    QStringList marks;
    for (qsizetype i = 0; i < values.size(); ++i) {
        marks << prefix + QString::number(i);
        bindings.append({marks.last(), QVariant::fromValue(values[i])});
    }
    return QLatin1Char('(') + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// One statement, run once.
void SqlExec(const QSqlDatabase &db, const QString &sql, const SqlBindings &bindings = {});
// An INSERT, giving the identifier of the new row.
qint64 SqlInsert(const QSqlDatabase &db, const QString &sql, const SqlBindings &bindings = {});
// The first column of the first row; an invalid value when there is no row.
QVariant SqlScalar(const QSqlDatabase &db, const QString &sql, const SqlBindings &bindings = {});
// The same as an integer: 0 for no row or a null value.
qint64 SqlInteger(const QSqlDatabase &db, const QString &sql, const SqlBindings &bindings = {});

}  // namespace platform

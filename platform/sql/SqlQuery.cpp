/*
 * Runs SQL through QSqlQuery and turns a failed prepare or execution into a SqlError carrying the
 * driver's text and the statement. The first Bind prepares the statement and Exec then runs it;
 * without a Bind, Exec passes the text straight to the driver. The free functions build a SqlQuery
 * for one run and read back at most one value.
 */
#include "SqlQuery.h"

#include <QSqlError>

namespace platform {

SqlError::SqlError(const QString &driverText, const QString &sql)
    : Exception(driverText.trimmed() + QStringLiteral(" [SQL: ") + sql + QLatin1Char(']')),
      driverText_(driverText.trimmed()),
      sql_(sql)
{
}

SqlQuery::SqlQuery(const QSqlDatabase &db, const QString &sql)
    : sql_(sql), connectionName_(db.connectionName()), query_(db)
{
    if (!db.isOpen())
        throw SqlError(QStringLiteral("database connection is not open"), sql);
    // Set before prepare or exec, which is when Qt takes it into account; rows can then be walked
    // only once, with Next.
    query_.setForwardOnly(true);
}

SqlQuery &SqlQuery::Bind(const QString &name, const QVariant &value)
{
    // Prepared once, so later bindings reuse it. A syntax error can therefore surface here, before
    // Exec.
    if (!prepared_) {
        if (!query_.prepare(sql_))
            throw SqlError(query_.lastError().text(), sql_);
        prepared_ = true;
    }
    query_.bindValue(name, value);
    return *this;
}

SqlQuery &SqlQuery::Bind(const SqlBindings &bindings)
{
    for (const auto &b : bindings)
        Bind(b.first, b.second);
    return *this;
}

SqlQuery &SqlQuery::Exec()
{
    const bool ok = prepared_ ? query_.exec() : query_.exec(sql_);
    if (!ok)
        throw SqlError(query_.lastError().text(), sql_);
    return *this;
}

qint64 SqlQuery::LastInsertId() const
{
    const QVariant id = query_.lastInsertId();
    if (!id.isValid())
        throw SqlError(QStringLiteral("the statement created no row"), sql_);
    return id.toLongLong();
}

void SqlExec(const QSqlDatabase &db, const QString &sql, const SqlBindings &bindings)
{
    SqlQuery(db, sql).Bind(bindings).Exec();
}

qint64 SqlInsert(const QSqlDatabase &db, const QString &sql, const SqlBindings &bindings)
{
    SqlQuery q(db, sql);
    q.Bind(bindings).Exec();
    return q.LastInsertId();
}

QVariant SqlScalar(const QSqlDatabase &db, const QString &sql, const SqlBindings &bindings)
{
    SqlQuery q(db, sql);
    q.Bind(bindings).Exec();
    // No row gives an invalid QVariant, a NULL column a null one; isNull is true for both.
    return q.Next() ? q.Value(0) : QVariant();
}

qint64 SqlInteger(const QSqlDatabase &db, const QString &sql, const SqlBindings &bindings)
{
    const QVariant v = SqlScalar(db, sql, bindings);
    return v.isNull() ? 0 : v.toLongLong();
}

}  // namespace platform

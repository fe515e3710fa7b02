/*
 * Reads rows by stepping a SQLite statement, or through SqlQuery when SqliteHandle gives no
 * handle. The constructor makes that choice once, and from then on a set query_ sends each call
 * the SqlQuery way. The column getters read the current row, so Next must have returned true
 * before them.
 */
#include "SqlRowReader.h"

#include "SqlDatabase.h"

#include <sqlite3.h>

namespace platform {

SqlRowReader::SqlRowReader(const QSqlDatabase &db, const QString &sql, const SqlBindings &bindings) : sql_(sql)
{
    sqlite3 *handle = SqliteHandle(db);
    if (!handle) {
        query_ = std::make_unique<SqlQuery>(db, sql);
        query_->Bind(bindings).Exec();
        return;
    }
    const QByteArray texto = sql.toUtf8();
    if (sqlite3_prepare_v2(handle, texto.constData(), int(texto.size()), &statement_, nullptr) != SQLITE_OK)
        throw SqlError(QString::fromUtf8(sqlite3_errmsg(handle)), sql_);
    for (const auto &[nombre, valor] : bindings) {
        const int i = sqlite3_bind_parameter_index(statement_, nombre.toUtf8().constData());
        if (i == 0)
            continue;  // a value the statement does not use
        int rc;
        // The order matters: a double also converts to qint64, and 2.5 would lose its fraction
        // there. QString is kept out of the integer branch for the same reason: "007" would be
        // bound as 7.
        if (valor.isNull())
            rc = sqlite3_bind_null(statement_, i);
        else if (valor.typeId() == QMetaType::Double || valor.typeId() == QMetaType::Float)
            rc = sqlite3_bind_double(statement_, i, valor.toDouble());
        else if (valor.canConvert<qint64>() && valor.typeId() != QMetaType::QString)
            rc = sqlite3_bind_int64(statement_, i, valor.toLongLong());
        else {
            const QByteArray t = valor.toString().toUtf8();
            // SQLITE_TRANSIENT makes SQLite copy the bytes, since t is gone before the first step.
            rc = sqlite3_bind_text(statement_, i, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        }
        if (rc != SQLITE_OK)
            throw SqlError(QString::fromUtf8(sqlite3_errmsg(handle)), sql_);
    }
}

SqlRowReader::~SqlRowReader()
{
    if (statement_)
        sqlite3_finalize(statement_);
}

bool SqlRowReader::Next()
{
    if (query_)
        return query_->Next();
    const int rc = sqlite3_step(statement_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    throw SqlError(QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(statement_))), sql_);
}

bool SqlRowReader::IsNull(int column) const
{
    // Ask this before reading the value: SQLite leaves the column type undefined after a
    // conversion.
    return query_ ? query_->Value(column).isNull() : sqlite3_column_type(statement_, column) == SQLITE_NULL;
}

qint64 SqlRowReader::Integer(int column) const
{
    // NULL reads as 0 here, so only IsNull tells the two apart.
    return query_ ? query_->Value(column).toLongLong() : sqlite3_column_int64(statement_, column);
}

double SqlRowReader::Real(int column) const
{
    return query_ ? query_->Value(column).toDouble() : sqlite3_column_double(statement_, column);
}

QString SqlRowReader::Text(int column) const
{
    if (query_)
        return query_->Value(column).toString();
    // The text16 call comes first, as it converts to UTF-16; bytes16 then gives that size, 10
    // bytes making 5 QChars. QString copies them because the next step invalidates the pointer.
    const auto *t = static_cast<const QChar *>(sqlite3_column_text16(statement_, column));
    return t ? QString(t, sqlite3_column_bytes16(statement_, column) / qsizetype(sizeof(QChar))) : QString();
}

}  // namespace platform

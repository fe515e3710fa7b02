#include "SchemaEditor.h"

#include "SqlQuery.h"

#include <QRegularExpression>

using platform::SqlExec;
using platform::SqlQuery;
using platform::SqlScalar;

namespace manager {

namespace {

// Lets two index definitions be compared as text: each run of white space becomes one space, the
// ends are trimmed and case is dropped. "CREATE  INDEX a ON b (c)" equals "create index a on b
// (c)", but "(a,b)" and "(a, b)" still differ.
QString Normalised(QString sql)
{
    return sql.replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" ")).trimmed().toLower();
}

}  // namespace

QString SchemaEditor::Quote(const QString &identifier)
{
    QString quoted = identifier;
    // An inner quote is doubled, as SQL requires within a quoted identifier: a"b becomes "a""b".
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString SchemaEditor::Affinity(const QString &declaredType)
{
    // The tests follow SQLite's own rules, and their order decides when several match: "FLOATING
    // POINT" is INTEGER because "INT" is looked for before "FLOA". "VARCHAR(20)" gives TEXT, and
    // "DATETIME" matches nothing and falls to NUMERIC.
    const QString t = declaredType.toUpper();
    if (t.contains(QLatin1String("INT")))
        return QStringLiteral("INTEGER");
    if (t.contains(QLatin1String("CHAR")) || t.contains(QLatin1String("CLOB")) || t.contains(QLatin1String("TEXT")))
        return QStringLiteral("TEXT");
    if (t.isEmpty() || t.contains(QLatin1String("BLOB")))
        return QStringLiteral("BLOB");
    if (t.contains(QLatin1String("REAL")) || t.contains(QLatin1String("FLOA")) || t.contains(QLatin1String("DOUB")))
        return QStringLiteral("REAL");
    return QStringLiteral("NUMERIC");
}

bool SchemaEditor::HasTable(const QString &table) const
{
    // The presence of a row is the answer, so the selected 1 is never read. NOCASE is needed
    // because SQLite treats table names without regard to case, while a plain = on text does not.
    return SqlScalar(db_, QStringLiteral("SELECT 1 FROM sqlite_master WHERE type='table' AND name=:t COLLATE NOCASE"),
                     {{QStringLiteral(":t"), table}})
        .isValid();
}

QList<ColumnInfo> SchemaEditor::Columns(const QString &table) const
{
    SqlQuery q(db_, QStringLiteral("SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(:t)"));
    q.Bind(QStringLiteral(":t"), table).Exec();
    QList<ColumnInfo> columns;
    while (q.Next()) {
        // The last value is the column's place in the primary key, counted from 1, and 0 for a
        // column outside it.
        columns.append({q.Value(0).toString(), q.Value(1).toString(), q.Value(2).toInt() != 0,
                        q.Value(3).isNull() ? QString() : q.Value(3).toString(), q.Value(4).toInt()});
    }
    return columns;
}

bool SchemaEditor::HasColumn(const QString &table, const QString &column) const
{
    return SqlScalar(db_, QStringLiteral("SELECT 1 FROM pragma_table_info(:t) WHERE name=:c COLLATE NOCASE"),
                     {{QStringLiteral(":t"), table}, {QStringLiteral(":c"), column}})
        .isValid();
}

bool SchemaEditor::CreateTable(const QString &table, const QString &definition)
{
    // Only the name is checked: an existing table stays as it is even when its columns differ from
    // the definition.
    if (HasTable(table))
        return false;
    SqlExec(db_, QStringLiteral("CREATE TABLE ") + table + QLatin1Char(' ') + definition);
    return true;
}

bool SchemaEditor::AddColumn(const QString &table, const QString &column, const QString &type,
                             const QString &valueSql)
{
    if (HasColumn(table, column))
        return false;
    SqlExec(db_, QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" ADD COLUMN ") + column + QLatin1Char(' ') + type);
    // The value is an SQL expression, so a text needs its own quotes. It is reached only when the
    // column was just added; a second run therefore doesn't overwrite values changed since.
    if (!valueSql.isEmpty())
        SqlExec(db_, QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + column + QStringLiteral(" = ") + valueSql);
    return true;
}

void SchemaEditor::DropColumn(const QString &table, const QString &column)
{
    // SQLite refuses to drop a column that an index or the primary key uses, so such an index has
    // to go first.
    if (HasColumn(table, column))
        SqlExec(db_, QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" DROP COLUMN ") + column);
}

void SchemaEditor::EnsureIndex(const QString &name, const QString &table, const QString &columns, bool unique,
                               const QString &where)
{
    QString sql = QStringLiteral("CREATE ") + (unique ? QStringLiteral("UNIQUE ") : QString()) + QStringLiteral("INDEX ") + name +
                  QStringLiteral(" ON ") + table + QStringLiteral(" (") + columns + QLatin1Char(')');
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    const QVariant existing =
        SqlScalar(db_, QStringLiteral("SELECT sql FROM sqlite_master WHERE type='index' AND name=:n COLLATE NOCASE"),
                  {{QStringLiteral(":n"), name}});
    // The lookup is by name alone, since index names are unique in the whole database. An index of
    // that name on another table therefore counts as different and is dropped to free the name.
    if (existing.isValid()) {
        if (Normalised(existing.toString()) == Normalised(sql))
            return;
        SqlExec(db_, QStringLiteral("DROP INDEX ") + Quote(name));
    }
    SqlExec(db_, sql);
}

void SchemaEditor::DropIndexOn(const QString &name, const QString &table)
{
    // Unlike EnsureIndex, this also asks for the table, so an index of the same name elsewhere
    // stays.
    const QVariant found = SqlScalar(db_,
                                     QStringLiteral("SELECT name FROM sqlite_master WHERE type='index' AND "
                                                    "name=:n COLLATE NOCASE AND tbl_name=:t COLLATE NOCASE"),
                                     {{QStringLiteral(":n"), name}, {QStringLiteral(":t"), table}});
    if (found.isValid())
        SqlExec(db_, QStringLiteral("DROP INDEX ") + Quote(found.toString()));
}

bool SchemaEditor::HasPrimaryKey(const QString &table) const
{
    for (const auto &c : Columns(table))
        if (c.primaryKeyPosition > 0)
            return true;
    return false;
}

bool SchemaEditor::ConformTypes(const QString &table, const QMap<QString, QString> &types)
{
    // Affinities are compared rather than declared types, so VARCHAR(20) against TEXT causes no
    // rebuild. Differing columns are gathered in one plan and the table is copied once. The keys
    // of the map must be lower case to be found; entries for absent columns have no effect.
    TableRebuild plan;
    for (const auto &c : Columns(table)) {
        const auto wanted = types.constFind(c.name.toLower());
        if (wanted != types.constEnd() && Affinity(c.type) != Affinity(*wanted))
            plan.types.insert(c.name.toLower(), *wanted);
    }
    if (plan.types.isEmpty())
        return false;
    Rebuild(table, plan);
    return true;
}

QString SchemaEditor::TableSql(const QString &table) const
{
    return SqlScalar(db_, QStringLiteral("SELECT sql FROM sqlite_master WHERE type='table' AND name=:t COLLATE NOCASE"),
                     {{QStringLiteral(":t"), table}})
        .toString();
}

QString SchemaEditor::BuildCreateSql(const QString &name, const QList<ColumnInfo> &columns, const TableRebuild &plan,
                                     bool autoincrement) const
{
    // Stays empty when the plan drops or replaces the key, so that the old key is not written as
    // well.
    QList<ColumnInfo> keyColumns;
    for (const auto &c : columns)
        if (c.primaryKeyPosition > 0 && !plan.dropPrimaryKey && plan.primaryKey.isEmpty())
            keyColumns.append(c);
    // Key order can differ from column order: with PRIMARY KEY (b, a) on columns a, b, the
    // position of b is 1 and it must come first.
    std::sort(keyColumns.begin(), keyColumns.end(),
              [](const ColumnInfo &a, const ColumnInfo &b) { return a.primaryKeyPosition < b.primaryKeyPosition; });

    QStringList parts;
    if (!plan.leadingColumn.isEmpty())
        parts << Quote(plan.leadingColumn) + QLatin1Char(' ') + plan.leadingType;
    for (const auto &c : columns) {
        QString def = Quote(c.name) + QLatin1Char(' ') + plan.types.value(c.name.toLower(), c.type);
        // A key of one column is written on the column itself, the only place where SQLite accepts
        // AUTOINCREMENT.
        if (keyColumns.size() == 1 && keyColumns.first().name == c.name)
            def += autoincrement ? QStringLiteral(" PRIMARY KEY AUTOINCREMENT") : QStringLiteral(" PRIMARY KEY");
        if (c.notNull)
            def += QStringLiteral(" NOT NULL");
        if (!c.defaultValue.isEmpty())
            def += QStringLiteral(" DEFAULT ") + c.defaultValue;
        parts << def;
    }
    if (keyColumns.size() > 1) {
        QStringList names;
        for (const auto &c : keyColumns)
            names << Quote(c.name);
        parts << QStringLiteral("PRIMARY KEY (") + names.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    if (!plan.primaryKey.isEmpty()) {
        QString key = QStringLiteral("PRIMARY KEY (") + plan.primaryKey.join(QStringLiteral(", ")) + QLatin1Char(')');
        if (!plan.primaryKeyName.isEmpty())
            key.prepend(QStringLiteral("CONSTRAINT ") + plan.primaryKeyName + QLatin1Char(' '));
        parts << key;
    }
    return QStringLiteral("CREATE TABLE ") + Quote(name) + QStringLiteral(" (") + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
}

void SchemaEditor::Rebuild(const QString &table, const TableRebuild &plan)
{
    const QList<ColumnInfo> columns = Columns(table);
    const bool autoincrement = TableSql(table).contains(QLatin1String("AUTOINCREMENT"), Qt::CaseInsensitive);
    const QVariant counter = autoincrement ? SqlScalar(db_, QStringLiteral("SELECT seq FROM sqlite_sequence WHERE "
                                                                           "name=:t COLLATE NOCASE"),
                                                       {{QStringLiteral(":t"), table}})
                                           : QVariant();
    QStringList indexes;
    {
        // Dropping the table drops its indexes, so their SQL is saved first. Rows without SQL are
        // the automatic indexes of keys and UNIQUE constraints, which can't be created by
        // statement. The enclosing block ends the query before the DDL starts.
        SqlQuery q(db_, QStringLiteral("SELECT sql FROM sqlite_master WHERE type='index' AND tbl_name=:t COLLATE "
                                       "NOCASE AND sql IS NOT NULL"));
        q.Bind(QStringLiteral(":t"), table).Exec();
        while (q.Next())
            indexes << q.Value(0).toString();
    }

    const QString building = table + QStringLiteral("_rebuilding");
    SqlExec(db_, BuildCreateSql(building, columns, plan, autoincrement));
    QStringList names;
    for (const auto &c : columns)
        names << Quote(c.name);
    QString targets = names.join(QStringLiteral(", "));
    QString sources = targets;
    if (!plan.leadingColumn.isEmpty()) {
        // With leading column id and value NULL, columns a and b are copied as ("id", "a", "b")
        // from SELECT NULL, "a", "b". Both lists must stay in the same order.
        targets.prepend(Quote(plan.leadingColumn) + QStringLiteral(", "));
        sources.prepend(plan.leadingValue + QStringLiteral(", "));
    }
    SqlExec(db_, QStringLiteral("INSERT INTO ") + Quote(building) + QStringLiteral(" (") + targets + QStringLiteral(") SELECT ") +
                     sources + QStringLiteral(" FROM ") + Quote(table));
    // The old table goes only after its rows are copied, and its name must be free before the
    // rename. The indexes follow last, since their SQL names the final table.
    SqlExec(db_, QStringLiteral("DROP TABLE ") + Quote(table));
    SqlExec(db_, QStringLiteral("ALTER TABLE ") + Quote(building) + QStringLiteral(" RENAME TO ") + Quote(table));
    for (const auto &sql : indexes)
        SqlExec(db_, sql);
    // The counter goes with the table, so that identifiers of deleted rows are never given again.
    if (!counter.isNull()) {
        // After the copy the counter stands at the highest identifier copied: with rows up to 7
        // and an old counter of 12 it would go on at 8, and the saved value makes it 13.
        SqlExec(db_, QStringLiteral("DELETE FROM sqlite_sequence WHERE name=:t COLLATE NOCASE"),
                {{QStringLiteral(":t"), table}});
        SqlExec(db_, QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES (:t, :s)"),
                {{QStringLiteral(":t"), table}, {QStringLiteral(":s"), counter}});
    }
}

}  // namespace manager

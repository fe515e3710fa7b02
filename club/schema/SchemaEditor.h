#pragma once

#include <QList>
#include <QMap>
#include <QPair>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace manager {

// One column as SQLite describes it.
struct ColumnInfo {
    QString name;
    QString type;          // declared type
    bool notNull = false;
    QString defaultValue;  // SQL text of the default, empty for none
    int primaryKeyPosition = 0;
};

// A change of a table that SQLite's ALTER TABLE cannot make: the table is built again under its name with every
// row, index and autonumber counter kept.
struct TableRebuild {
    QMap<QString, QString> types;  // column (lower case) -> new declared type
    bool dropPrimaryKey = false;
    QString primaryKeyName;        // with primaryKey: a new named key
    QStringList primaryKey;
    QString leadingColumn;         // a column put first, with a value for every row
    QString leadingType;
    QString leadingValue;
};

// Inspects and changes the schema of an SQLite database. Every change first looks whether it is needed, so that
// running the same sequence twice changes nothing the second time.
class SchemaEditor {
public:
    explicit SchemaEditor(const QSqlDatabase &db) : db_(db) {}

    bool HasTable(const QString &table) const;
    bool HasColumn(const QString &table, const QString &column) const;
    QList<ColumnInfo> Columns(const QString &table) const;

    // Creates the table from its column list "(a INTEGER, ...)" when missing; true when it was created.
    bool CreateTable(const QString &table, const QString &definition);
    // Adds the column when missing; true when it was added. With a value, existing rows get it.
    bool AddColumn(const QString &table, const QString &column, const QString &type, const QString &valueSql = {});
    void DropColumn(const QString &table, const QString &column);

    // Makes sure an index of that name exists with exactly that form, building it again when it differs.
    void EnsureIndex(const QString &name, const QString &table, const QString &columns, bool unique = false,
                     const QString &where = {});
    // Drops the index when it exists on that table.
    void DropIndexOn(const QString &name, const QString &table);

    // Gives the listed columns the declared types when their type affinity differs; true when the table changed.
    bool ConformTypes(const QString &table, const QMap<QString, QString> &types);
    bool HasPrimaryKey(const QString &table) const;
    void Rebuild(const QString &table, const TableRebuild &plan);

    // SQLite's type affinity of a declared type: INTEGER, TEXT, BLOB, REAL or NUMERIC.
    static QString Affinity(const QString &declaredType);
    static QString Quote(const QString &identifier);

private:
    QString TableSql(const QString &table) const;
    QString BuildCreateSql(const QString &name, const QList<ColumnInfo> &columns, const TableRebuild &plan,
                           bool autoincrement) const;

    QSqlDatabase db_;
};

}  // namespace manager

/*
 * Helpers that make SQLite databases in a temporary folder and turn them into text that tests can
 * compare. A database starts either as a copy of the program's new one or from fixture scripts,
 * which RunScript cuts into statements and executes one after another. SchemaDump and DataDump
 * write structure and rows in a fixed order, so two databases made in different ways can be
 * checked with one string comparison. The connection returned by Open belongs to the caller, while
 * the folder stays with DatabaseFolder.
 */
#pragma once

#include "SchemaEditor.h"
#include "SqlDatabase.h"
#include "SqlQuery.h"
#include "TempDir.h"
#include "TemplateDatabase.h"
#include "uDataModel.h"

#include <QFile>
#include <QMap>
#include <QSqlRecord>
#include "KolvarTest.h"

#include <memory>

namespace testsupport {

inline QString ResourcesFolder()
{
    return QStringLiteral(KOLVAR_TEST_RESOURCES);
}

inline QString FixturePath(const QString &name)
{
    // The macro has to be a string literal: it is joined with the slash at compile time.
    return QStringLiteral(KOLVAR_TEST_FIXTURES "/") + name;
}

// Runs a script of statements that end with ";" at the end of a line.
inline void RunScript(const QSqlDatabase &db, const QString &path)
{
    QFile f(path);
    // A failed assertion leaves this function but not the test that called it, which goes on with
    // whatever was run before.
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    QString statement;
    for (const QString &line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
        // Comment lines are dropped whole, so a semicolon ending one cannot close a statement. A
        // comment after a semicolon on the same line is kept and leaves the statement open.
        if (line.trimmed().startsWith(QLatin1String("--")))
            continue;
        // Splitting took the line break away; without it the last word of a line would join the
        // first of the next.
        statement += line + QLatin1Char('\n');
        if (line.trimmed().endsWith(QLatin1Char(';'))) {
            platform::SqlExec(db, statement.trimmed());
            statement.clear();
        }
    }
}

// Tables with their columns (name, type affinity, not-null, default, key position) in order, and indexes.
inline QString SchemaDump(const QSqlDatabase &db)
{
    QStringList lines;
    platform::SqlQuery tables(db, QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type='table' AND "
                                                 "name NOT LIKE 'sqlite_%' ORDER BY lower(name)"));
    tables.Exec();
    manager::SchemaEditor editor(db);
    while (tables.Next()) {
        const QString name = tables.Value(0).toString();
        // The flag is looked for in the CREATE TABLE text, which sqlite_master keeps.
        const bool autoincrement = tables.Value(1).toString().contains(QLatin1String("AUTOINCREMENT"), Qt::CaseInsensitive);
        lines << QStringLiteral("TABLE %1%2").arg(name, autoincrement ? QStringLiteral(" AUTOINCREMENT") : QString());
        for (const auto &c : editor.Columns(name))
            lines << QStringLiteral("  %1 %2 notnull=%3 default=%4 key=%5")
                         .arg(c.name, manager::SchemaEditor::Affinity(c.type))
                         .arg(c.notNull)
                         .arg(c.defaultValue)
                         .arg(c.primaryKeyPosition);
    }
    // Indexes that SQLite makes by itself for UNIQUE or PRIMARY KEY have no SQL text and are left
    // out.
    platform::SqlQuery indexes(db, QStringLiteral("SELECT name, tbl_name, sql FROM sqlite_master WHERE type='index' "
                                                  "AND sql IS NOT NULL ORDER BY lower(name)"));
    indexes.Exec();
    // Spacing and letter case of the index's SQL are evened out, so two spellings of one index
    // give the same line.
    while (indexes.Next())
        lines << QStringLiteral("INDEX %1 ON %2: %3")
                     .arg(indexes.Value(0).toString(), indexes.Value(1).toString(),
                          indexes.Value(2).toString().simplified().toLower());
    return lines.join(QLatin1Char('\n'));
}

// Every row of every table, the autonumber counters included.
inline QString DataDump(const QSqlDatabase &db)
{
    QStringList lines;
    QStringList names = db.tables();
    // SQLite creates this table along with the first AUTOINCREMENT table, so the database needs
    // one. The driver may list it already, hence the removal of duplicates.
    names << QStringLiteral("sqlite_sequence");
    names.removeDuplicates();
    names.sort(Qt::CaseInsensitive);
    for (const QString &table : names) {
        platform::SqlQuery q(db, QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(table));
        q.Exec();
        lines << QStringLiteral("TABLE ") + table;
        while (q.Next()) {
            QStringList values;
            // NULL is spelled out to keep it apart from an empty text.
            for (int i = 0; i < q.Raw().record().count(); ++i)
                values << (q.Value(i).isNull() ? QStringLiteral("NULL") : q.Value(i).toString());
            lines << values.join(QLatin1Char('|'));
        }
    }
    return lines.join(QLatin1Char('\n'));
}

// A temporary data folder with helpers to create, load and open databases in it.
class DatabaseFolder {
public:
    QString NewDatabase(const QString &name = QStringLiteral("kolvar.db"))
    {
        const QString path = dir.file(name);
        CopyNewDatabase(path, ResourcesFolder());
        return path;
    }

    // A database made by running the given fixture scripts.
    QString FromFixtures(const QStringList &fixtures, const QString &name = QStringLiteral("old.db"))
    {
        const QString path = dir.file(name);
        // The file does not exist yet, so the settings must not demand it.
        platform::SqlConnection c(Settings(path, false));
        c.Open();
        for (const auto &f : fixtures)
            RunScript(c.Database(), FixturePath(f));
        return path;
    }

    std::unique_ptr<platform::SqlConnection> Open(const QString &path)
    {
        auto c = std::make_unique<platform::SqlConnection>(Settings(path, true), QStringLiteral("test"));
        c->Open();
        return c;
    }

    static platform::SqlConnectionSettings Settings(const QString &path, bool mustExist)
    {
        platform::SqlConnectionSettings s;
        s.databaseName = path;
        s.mustExist = mustExist;
        return s;
    }

    TempDir dir;
};

// Collects log lines with their levels.
struct LogLines {
    manager::DataModelLog sink()
    {
        // The function keeps a pointer to this object, which must stay alive and in place while
        // the log is in use. Level 2 with text "abc" is stored as "2 abc".
        return [this](const QString &text, int level) { lines << QStringLiteral("%1 %2").arg(level).arg(text); };
    }
    bool contains(const QString &text) const
    {
        for (const auto &l : lines)
            if (l.contains(text))
                return true;
        return false;
    }
    QStringList lines;
};

}  // namespace testsupport

#pragma once

// The check both programs run on a database they open: SQLite's quick check, and, for a damaged file, a copy kept
// before anything writes to it and the operator's choice to go on with it.

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>

namespace platform {

// What the quick check finds wrong, one fault a line; empty when nothing. SQLite gives up to a hundred faults,
// several to a row.
QStringList IntegrityFaults(const QSqlDatabase &db);

// The faults for a question that must fit the screen: the first few, then how many more there are.
QString IntegritySummary(const QStringList &faults);

struct DamagedDatabaseQuestion {
    // Untranslated texts of the question: %1 the database, %2 the summary of its faults, %3 the copy (or, in the
    // second, why no copy could be made).
    const char *withCopy;
    const char *withoutCopy;
};

// Checks the open SQLite database at `path`. When it is damaged: logs every fault, keeps a copy beside it (through
// the backup API) and asks whether to go on with it. False when the operator chose not to.
bool AcceptDatabaseIntegrity(const QSqlDatabase &db, const QString &path, const DamagedDatabaseQuestion &question,
                             const std::function<void(const QString &text, int level)> &log);

}  // namespace platform

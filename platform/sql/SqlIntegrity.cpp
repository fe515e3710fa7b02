/*
 * Checks a SQLite database for damage and, when it finds some, asks the user whether to go on.
 * AcceptDatabaseIntegrity runs the whole sequence: collect the faults, log them all, try to keep a
 * copy of the file, then ask with a short summary. A sound database passes without a log entry or
 * a question.
 */
#include "SqlIntegrity.h"

#include "Exception.h"
#include "Prompt.h"
#include "SqlBackup.h"
#include "Translate.h"

#include <QSqlError>
#include <QSqlQuery>

namespace platform {

namespace {

constexpr int FaultsShown = 3;

}  // namespace

QStringList IntegrityFaults(const QSqlDatabase &db)
{
    // quick_check reads every page but skips the costly index cross-checks of integrity_check.
    QSqlQuery q(db);
    // A check that cannot run counts as a fault, with the error text as its only line, so callers
    // never mistake it for a sound database.
    if (!q.exec(QStringLiteral("PRAGMA quick_check")))
        return {q.lastError().text()};
    QStringList faults;
    // One result row may hold several faults on separate lines, so rows are split to count and log
    // each fault on its own.
    while (q.next())
        for (const QString &line : q.value(0).toString().split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QString fault = line.trimmed();
            // The header SQLite puts before the faults of a database.
            if (!fault.isEmpty() && !fault.startsWith(QLatin1String("*** in database")))
                faults << fault;
        }
    // Only a lone "ok" means sound; an empty result is reported as a fault below.
    if (faults == QStringList{QStringLiteral("ok")})
        return {};
    return faults.isEmpty() ? QStringList{QStringLiteral("quick_check gave no result")} : faults;
}

QString IntegritySummary(const QStringList &faults)
{
    QString summary = faults.mid(0, FaultsShown).join(QStringLiteral("; "));
    // Five faults a to e give "a; b; c; " followed by the plural text with 2; exactly three give
    // no suffix.
    if (faults.size() > FaultsShown)
        summary += QStringLiteral("; ") +
                   TranslatePlural("y %1 fallo más, en el registro", "y %1 fallos más, en el registro",
                                   faults.size() - FaultsShown)
                       .arg(faults.size() - FaultsShown);
    return summary;
}

bool AcceptDatabaseIntegrity(const QSqlDatabase &db, const QString &path, const DamagedDatabaseQuestion &question,
                             const std::function<void(const QString &text, int level)> &log)
{
    const QStringList faults = IntegrityFaults(db);
    if (faults.isEmpty())
        return true;
    auto write = [&log](const QString &text, int level) {
        // The log callback is optional, and calling an empty std::function would throw.
        if (log)
            log(text, level);
    };
    write(QStringLiteral("Database integrity check failed: %1 faults").arg(faults.size()), 4);
    for (const QString &fault : faults)
        write(QStringLiteral("Database integrity: ") + fault, 4);
    const QString summary = IntegritySummary(faults);
    // A copy of the file as it is, before anything writes to it.
    QString text;
    // A failed copy does not stop the question; it only selects the other wording, which gives the
    // reason in place of the copy's name.
    try {
        const QString copy = FreeBackupPath(path);
        BackupDatabase(db, copy);
        write(QStringLiteral("Copy of the damaged database kept in ") + copy, 4);
        // The three values are filled in by one arg call, so a "%1" inside a path or fault text is
        // not replaced in turn.
        text = Translate(question.withCopy).arg(path, summary, copy);
    } catch (const std::exception &e) {
        write(QStringLiteral("No copy of the damaged database: ") + ExceptionText(e), 4);
        text = Translate(question.withoutCopy).arg(path, summary, ExceptionText(e));
    }
    return Prompt(PromptKind::Warning, text, {Button::Yes, Button::No}) == Button::Yes;
}

}  // namespace platform

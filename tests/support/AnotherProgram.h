#pragma once

#include <QFile>
#include <QSaveFile>
#include <QString>
#include <QStringList>

namespace testsupport {

// One key of a UTF-8 settings file changed as another program changes it: straight in the file, unseen by this
// process's settings layer, which would take a write of its own for this program's choice. The key's line is
// replaced, or added at the end of its section (the section at the end of the file). False when the file could
// not be read or written.
inline bool AnotherProgramWrites(const QString &path, const QString &section, const QString &key,
                                 const QString &value)
{
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const QString text = QString::fromUtf8(in.readAll());
    in.close();
    const QString end = text.contains(QLatin1String("\r\n")) ? QStringLiteral("\r\n") : QStringLiteral("\n");
    QStringList lines = text.split(end);
    const bool endsWithNewLine = !lines.isEmpty() && lines.last().isEmpty();
    if (endsWithNewLine)
        lines.removeLast();
    const QString line = key + QLatin1Char('=') + value;
    qsizetype insertAt = -1;
    bool done = false;
    for (qsizetype i = 0; i < lines.size() && !done; ++i) {
        const QString t = lines[i].trimmed();
        if (t.startsWith(QLatin1Char('['))) {
            if (insertAt >= 0)
                break;
            if (t.compare(QLatin1Char('[') + section + QLatin1Char(']'), Qt::CaseInsensitive) == 0)
                insertAt = i + 1;
            continue;
        }
        if (insertAt < 0)
            continue;
        const qsizetype equals = t.indexOf(QLatin1Char('='));
        if (equals > 0 && t.left(equals).trimmed().compare(key, Qt::CaseInsensitive) == 0) {
            lines[i] = line;
            done = true;
        } else if (!t.isEmpty()) {
            insertAt = i + 1;
        }
    }
    if (!done) {
        if (insertAt < 0) {
            lines << QLatin1Char('[') + section + QLatin1Char(']');
            insertAt = lines.size();
        }
        lines.insert(insertAt, line);
    }
    QSaveFile out(path);
    return out.open(QIODevice::WriteOnly) && out.write((lines.join(end) + end).toUtf8()) >= 0 && out.commit();
}

}  // namespace testsupport

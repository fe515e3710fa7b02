#pragma once

#include <QProcess>
#include <QString>

namespace testsupport {

// What `jq` makes of a text: its output, or the error it printed with "ERROR" in front.
inline QString Jq(const QString &filtro, const QString &texto)
{
    QProcess jq;
    jq.start(QStringLiteral("jq"), {QStringLiteral("-c"), filtro});
    if (!jq.waitForStarted())
        return QStringLiteral("ERROR jq not found");
    jq.write(texto.toUtf8());
    jq.closeWriteChannel();
    jq.waitForFinished();
    if (jq.exitCode() != 0)
        return QStringLiteral("ERROR ") + QString::fromUtf8(jq.readAllStandardError());
    return QString::fromUtf8(jq.readAllStandardOutput()).trimmed();
}

}  // namespace testsupport

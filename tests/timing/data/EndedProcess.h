#pragma once

// The number of a process that has ended: what the lock file of a killed copy of the program names.

#include <QProcess>

namespace racedatatest {

inline qint64 PidDeProcesoTerminado()
{
    QProcess shell;
    shell.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("echo $$")});
    shell.waitForFinished();
    return shell.readAllStandardOutput().trimmed().toLongLong();
}

}  // namespace racedatatest

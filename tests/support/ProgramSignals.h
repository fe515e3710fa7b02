#pragma once

// A program of the suite run as a process of its own and sent SIGTERM or SIGINT by its process id, once it has its
// handlers in place: how it ended.

#include "EventLoopWait.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <csignal>
#include <sys/types.h>

namespace testsupport {

// Whether the process has a handler of `signal` (the caught signals of its status under /proc).
inline bool CatchesSignal(qint64 pid, int signal)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("SigCgt:")) {
            bool ok = false;
            const qulonglong mask = line.mid(7).trimmed().toULongLong(&ok, 16);
            return ok && (mask >> (signal - 1) & 1) != 0;
        }
    return false;
}

struct SignalledEnd {
    bool caught = false;  // the program took the signal instead of dying of it
    bool ended = false;   // within the time given
    int exitCode = -1;
    QString errors;
};

// Starts `program` offscreen, sends `signal` once it catches both termination signals, and waits for its end.
inline SignalledEnd EndBySignal(const QString &program, const QStringList &arguments, int signal,
                                const QProcessEnvironment &extra = {})
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(extra);
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    SignalledEnd end;
    if (!process.waitForStarted(10000))
        return end;
    const qint64 pid = process.processId();
    end.caught = WaitUntil([pid] { return CatchesSignal(pid, SIGTERM) && CatchesSignal(pid, SIGINT); }, 30000);
    ::kill(pid_t(pid), signal);
    end.ended = process.waitForFinished(30000);
    if (!end.ended) {
        process.kill();
        process.waitForFinished();
    }
    end.caught = end.caught && process.exitStatus() == QProcess::NormalExit;
    end.exitCode = process.exitCode();
    end.errors = QString::fromLocal8Bit(process.readAllStandardError());
    return end;
}

}  // namespace testsupport

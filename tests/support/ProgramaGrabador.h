#pragma once

// A program that records how it was started: its arguments, one a line, in "args.txt" and its working folder in
// "pwd.txt", both beside it. It stands in for a program that a test must not run.

#include "EventLoopWait.h"
#include "TempDir.h"

#include <QFile>
#include <QStringList>

namespace testsupport {

inline QString EscribirProgramaGrabador(const TempDir &carpeta, const QString &nombre)
{
    const QString ruta = carpeta.write(nombre, "#!/bin/sh\n"
                                               "d=\"$(dirname \"$0\")\"\n"
                                               "pwd > \"$d/pwd.txt\"\n"
                                               "printf '%s\\n' \"$@\" > \"$d/args.tmp\"\n"
                                               "mv \"$d/args.tmp\" \"$d/args.txt\"\n");
    QFile::setPermissions(ruta, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return ruta;
}

// The arguments it was started with; empty when it did not start within the wait.
inline QStringList ArgumentosGrabados(const TempDir &carpeta, int esperaMs = 10000)
{
    if (!WaitUntil([&] { return QFile::exists(carpeta.file(QStringLiteral("args.txt"))); }, esperaMs))
        return {};
    QStringList lineas = QString::fromUtf8(carpeta.read(QStringLiteral("args.txt"))).split(QLatin1Char('\n'));
    if (!lineas.isEmpty() && lineas.last().isEmpty())
        lineas.removeLast();
    return lineas;
}

}  // namespace testsupport

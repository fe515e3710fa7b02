#pragma once

// Helpers of the benchmarks that start a program of the suite as its own process: the programs are built beside
// this benchmark; each start gets an installation folder of its own.
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace bench {

inline QString CarpetaBench() { return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section('/', 0, -2); }

inline void CopiarArbol(const QString &desde, const QString &hasta)
{
    QDir().mkpath(hasta);
    for (const QFileInfo &f : QDir(desde).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (f.isDir())
            CopiarArbol(f.filePath(), hasta + QLatin1Char('/') + f.fileName());
        else
            QFile::copy(f.filePath(), hasta + QLatin1Char('/') + f.fileName());
    }
}

// The program `nombre` built beside this benchmark, with its resources, in `carpeta` as an installation has them.
inline void InstalarPrograma(const QString &nombre, const QString &carpeta)
{
    const QString programa = CarpetaBench() + QLatin1Char('/') + nombre;
    const QString copia = carpeta + QLatin1Char('/') + nombre;
    if (::link(programa.toLocal8Bit().constData(), copia.toLocal8Bit().constData()) != 0)
        QFile::copy(programa, copia);
    CopiarArbol(CarpetaBench() + QStringLiteral("/resources"), carpeta + QStringLiteral("/resources"));
}

// Megabytes of a /proc status field given in kilobytes ("VmHWM", "VmRSS") of a process.
inline double MegasProceso(qint64 pid, const char *campo)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &linea : f.readAll().split('\n'))
        if (linea.startsWith(campo))
            return linea.mid(qstrlen(campo) + 1).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

}  // namespace bench

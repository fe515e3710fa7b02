#pragma once

// A program folder of the test's own, as an installation has it: the shipped settings file and the seeds of a new
// database.

#include "TempDir.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <unistd.h>

namespace livetest {

class ProgramFolder {
public:
    ProgramFolder()
    {
        shipped = dir.write(QStringLiteral("resources/kolvar.ini"), SettingsText(""));
        const QDir seeds(QStringLiteral(KOLVAR_SOURCE_DIR "/resources/sql"));
        QDir().mkpath(dir.file(QStringLiteral("resources/sql")));
        for (const QString &f : seeds.entryList(QDir::Files))
            QFile::copy(seeds.filePath(f), dir.file(QStringLiteral("resources/sql/") + f));
    }
    // A settings file with the sections start-up requires, then the extra text.
    static QByteArray SettingsText(const QByteArray &extra)
    {
        return "[CONFIGURACION]\r\nCarpetaDatos=Datos\r\n[CARRERA]\r\n[ALARMAS]\r\n[MONITOR]\r\n" + extra;
    }

    // The program at `source` as the folder's own binary (a hard link, or a copy: its folder is where it lies), and
    // `process` set to run it off screen with `runtimeDir` as its runtime folder. The binary; empty when it could
    // not be placed.
    QString Install(const char *source, QProcess &process, const QString &runtimeDir)
    {
        const QString binary = dir.file(QStringLiteral("kolvar"));
        if (::link(source, QFile::encodeName(binary).constData()) != 0 &&
            !QFile::copy(QString::fromLocal8Bit(source), binary))
            return {};
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        return binary;
    }

    testsupport::TempDir dir;
    QString shipped;
};

}  // namespace livetest

#pragma once

// A program folder of the test's own, as an installation has it: the shipped settings file and the seeds of a new
// database.

#include "TempDir.h"

#include <QDir>
#include <QFile>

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

    testsupport::TempDir dir;
    QString shipped;
};

}  // namespace livetest

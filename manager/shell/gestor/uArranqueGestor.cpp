/*
 * Gathers what the manager needs before its first window: the switches, the settings folder and
 * file, and the log. The functions share no state; each takes the paths it works on, so the caller
 * has to chain them. The settings folder feeds LeerLineaComandos, whose file name then goes to
 * PrepararFicheroIni and CrearLog. The default settings have to be copied before anything writes
 * to that file, because an existing one is left alone.
 */
#include "uArranqueGestor.h"

#include "IniFile.h"
#include "Paths.h"
#include "uSplashScreen.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace manager {

TLineaComandosGestor LeerLineaComandos(const QStringList &arguments, const QString &carpetaPrograma)
{
    TLineaComandosGestor linea;
    linea.ficheroIni = carpetaPrograma + QStringLiteral("kolvar.ini");
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &a = arguments[i];
        if (!a.startsWith(QLatin1Char('-')))
            continue;
        if (a.compare(QLatin1String("-debug"), Qt::CaseInsensitive) == 0) {
            linea.modoDebug = true;
        } else if (a.compare(QLatin1String("-ini"), Qt::CaseInsensitive) == 0) {
            linea.iniEnLinea = true;
            // The next argument is taken whatever it looks like, and the loop skips it: with "-ini
            // a.ini -debug", i goes from 0 to 1 here and the loop resumes at 2. A closing "-ini"
            // gives an empty file name.
            ++i;
            linea.ficheroIni = i < arguments.size() ? arguments[i] : QString();
        } else if (a.compare(QLatin1String("-noPipeRetry"), Qt::CaseInsensitive) == 0) {
            linea.sinReintentoPipe = true;
        }
    }
    return linea;
}

QString CalcularCarpetaDatos(const QString &carpetaEjecutable)
{
    return platform::ApplicationFolderFor(platform::WithTrailingSeparator(carpetaEjecutable));
}

bool PrepararFicheroIni(const QString &ficheroIni, const QString &iniPorDefecto)
{
    // True also means there was nothing to copy: no file name, settings already there, or no
    // default.
    if (ficheroIni.isEmpty() || QFileInfo::exists(ficheroIni) || !QFileInfo::exists(iniPorDefecto))
        return true;
    // QFile::copy does not create folders.
    QDir().mkpath(QFileInfo(ficheroIni).absolutePath());
    if (!QFile::copy(iniPorDefecto, ficheroIni))
        return false;
    // The copy inherits the permissions of the default, which may be read-only.
    QFile::setPermissions(ficheroIni, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

std::unique_ptr<TLogFile> CrearLog(const QString &ficheroIni, const QString &carpetaPrograma,
                                   const QString &carpetaBD)
{
    const QString seccion = QStringLiteral("KOLGEST_LOG_FILE");
    const platform::IniFile ini(ficheroIni);
    const QString nombre = ini.readString(seccion, QStringLiteral("LogFileName"), QStringLiteral("kolgest.log"));
    // A name without folder lies in the data folder, beside the timing program's practice log, where the
    // help-desk report collects both.
    auto log = std::make_unique<TLogFile>(nombre.isEmpty() ? nombre : platform::ResolveStoredPath(nombre, carpetaBD));
    log->SetMaxFileSizeMB(ini.readInteger(seccion, QStringLiteral("MaxFileSizeMB"), 20));
    log->SetMaxBackupFiles(ini.readInteger(seccion, QStringLiteral("MaxBackupFiles"), 5));
    log->Enabled = ini.readBool(seccion, QStringLiteral("Enabled"), false);
    log->Flush = true;
    const int minLevel = ini.readInteger(seccion, QStringLiteral("MinLevel"), 0);
    // The start-up lines pass at this level whatever MinLevel is configured; the configured level
    // applies only after them.
    log->MinLevel = llInfo;
    log->Info(TituloAplicacion());
    log->Info(QStringLiteral("Ini: %1").arg(ficheroIni));
    log->Info(QStringLiteral("Data: %1").arg(carpetaPrograma));
    log->Info(QStringLiteral("Database path: %1").arg(carpetaBD));
    log->Info(QStringLiteral("Databasename:  %1").arg(QStringLiteral("kolvar.db")));
    log->Info(QStringLiteral("Log Level: %1").arg(minLevel));
    // Clamped before narrowing to a byte: 300 becomes 255, where a bare cast would give 44.
    log->MinLevel = std::uint8_t(std::clamp(minLevel, 0, 255));
    return log;
}

QString TituloAplicacion() { return viewer::TituloAplicacion(viewer::VarianteSplash::Gestor); }

}  // namespace manager

/*
 * Works out at start-up where the program's files lie, what the command line asks for and which
 * settings apply, and leaves the answers in globals. The steps build on each other: the folders
 * come first, because the default settings path is built from CarpetaAplicacion; the command line
 * then settles FicheroIni and ForzarInstancia; the settings file gives CarpetaDatos and
 * MultiInstancia; the instance check comes last, since it reads both flags. The later steps report
 * through their return values and leave it to the caller to end the program.
 */
#include "uKolvar.h"

#include "IniFile.h"
#include "Paths.h"
#include "Prompt.h"
#include "SingleInstance.h"
#include "Translate.h"
#include "uGlobal.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace timing {

namespace {

const QString kConfiguracion = QStringLiteral("CONFIGURACION");

// A free name for a copy of the settings file beside it.
QString NombreCopia(const QString &path)
{
    const QString bak = path + QStringLiteral(".bak");
    // QFile::copy and QFile::rename refuse to replace an existing file, so once the plain .bak
    // name is taken the copy needs another one, made from the time down to the second.
    if (!QFileInfo::exists(bak))
        return bak;
    return bak + QLatin1Char('.') + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
}

}  // namespace

void CarpetaDatosPrograma() { CarpetaDatosPrograma(platform::ProgramFolder()); }

void CarpetaDatosPrograma(const QString &programFolder)
{
    // CarpetaAplicacion is derived from CarpetaEjecutable, so this order matters. File names are
    // later appended to the folder by plain concatenation, which is why the separator must be
    // there.
    CarpetaEjecutable = platform::WithTrailingSeparator(programFolder);
    CarpetaAplicacion = platform::ApplicationFolderFor(CarpetaEjecutable);
}

LineaComandos LeerLineaComandos(const QStringList &arguments)
{
    LineaComandos result;
    // These globals go back to their defaults first, so that a switch left out this time does not
    // keep its value from an earlier call.
    FicheroCarreraInicial.clear();
    FicheroIni = CarpetaAplicacion + QStringLiteral("kolvar.ini");
    OcultarDepuracion = true;
    DepuracionLineaComandos = false;
    ArrancarMinimizado = InicioEntrenamiento = ModoConsola = RestablecerVista = ModoTest = ForzarInstancia = false;

    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &arg = arguments.at(i);
        // The -ini branch advances i itself, so the path after it is not taken for a race file. As
        // the last argument it leaves FicheroIni empty, and PrepararConfiguracion then neither
        // copies the shipped settings nor opens an IniFile.
        if (arg.startsWith(QLatin1Char('-'))) {
            auto is = [&](const char *name) { return arg.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };
            if (is("-minimized"))
                ArrancarMinimizado = true;
            else if (is("-practice"))
                InicioEntrenamiento = true;
            else if (is("-debug"))
                OcultarDepuracion = false, DepuracionLineaComandos = true;
            else if (is("-console"))
                ModoConsola = true;
            else if (is("-resetView"))
                RestablecerVista = true;
            else if (is("-ini"))
                FicheroIni = ++i < arguments.size() ? arguments.at(i) : QString();
            else if (is("-test"))
                ModoTest = true;
            else if (is("-forceInstance"))
                ForzarInstancia = true;
            else if (is("-commDebug"))
                DepuracionSerie = true;
            // An unknown switch is skipped silently; an argument with a leading dash is not tried
            // as a race file.
            continue;
        }
        if (!QFileInfo(arg).isFile()) {
            platform::ShowWarning(QStringLiteral("Uso de kolvar: kolvar [\"fichero de configuración\"]"));
            // The remaining arguments are not read, and esperar stays false even when
            // -forceInstance came earlier.
            result.finSolicitado = true;
            return result;
        }
        // With several race files the last one wins.
        FicheroCarreraInicial = arg;
    }
    result.esperar = ForzarInstancia;
    return result;
}

// Looks only at the arguments and touches no global, so it does not depend on LeerLineaComandos
// having run.
bool ModoPracticaEnLinea(const QStringList &arguments)
{
    for (const QString &arg : arguments)
        if (arg.compare(QLatin1String("-practice"), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool PrepararConfiguracion(const QString &defaultIniFile)
{
    // First start: the shipped settings take the place of the missing file, so no question is asked.
    if (!FicheroIni.isEmpty() && !QFileInfo::exists(FicheroIni) && QFileInfo::exists(defaultIniFile)) {
        // QFile::copy carries the permissions over, and a read-only original would give settings
        // that cannot be saved; the owner is therefore given write access.
        if (QFile::copy(defaultIniFile, FicheroIni))
            QFile::setPermissions(FicheroIni, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    const QString demasiadoGrande = FicheroIni.isEmpty() ? QString() : platform::IniFile::sizeProblem(FicheroIni);
    // A file that names its language, complete or not, is asked about in that language.
    if (demasiadoGrande.isEmpty() && FicheroLegible(FicheroIni)) {
        try {
            const QString idioma = platform::IniFile(FicheroIni).readString(kConfiguracion, QStringLiteral("Idioma"));
            if (!idioma.isEmpty())
                platform::SetLanguage(idioma);
        } catch (const std::exception &) {
            // Unreadable: the question below says so in the default language.
        }
    }
    // The size is tested first, and short-circuiting keeps an oversized file from being opened by
    // the checks after it.
    if (!demasiadoGrande.isEmpty() || !FicheroLegible(FicheroIni) || !ComprobarFicheroConfiguracion(FicheroIni)) {
        const auto answer = platform::Prompt(
            platform::PromptKind::Warning,
            platform::Translate("Kolvar configuration file cannot be read: ") + FicheroIni +
                (demasiadoGrande.isEmpty() ? QString() : QStringLiteral(" (") + demasiadoGrande + QLatin1Char(')')) +
                platform::Translate(". ¿Do you want to continue with default values? (your current settings will "
                                    "be overwritten)"),
            {platform::Button::Yes, platform::Button::No});
        if (answer != platform::Button::Yes)
            return false;
        // The defaults will be written over this file: keep what it held. A file too large to read is moved
        // aside whole, so that the program starts on a new one.
        if (QFileInfo::exists(FicheroIni)) {
            if (demasiadoGrande.isEmpty())
                QFile::copy(FicheroIni, NombreCopia(FicheroIni));
            else
                QFile::rename(FicheroIni, NombreCopia(FicheroIni));
        }
    }

    const QString carpetaPorDefecto = CarpetaAplicacion + QStringLiteral("Datos");
    // The default is in place before anything can throw, so a failure below still leaves a usable
    // folder.
    CarpetaDatos = carpetaPorDefecto;
    if (!FicheroIni.isEmpty()) {
        try {
            platform::IniFile ini(FicheroIni);
            if (!ini.valueExists(kConfiguracion, QStringLiteral("CarpetaDatos")))
                ini.writeString(kConfiguracion, QStringLiteral("CarpetaDatos"),
                                platform::StoredPathFor(carpetaPorDefecto, CarpetaAplicacion));
            const QString stored = ini.readString(kConfiguracion, QStringLiteral("CarpetaDatos"), carpetaPorDefecto);
            const QString resolved = platform::ResolveStoredPath(stored, CarpetaAplicacion);
            // An empty path or one that is not an existing folder, such as an unplugged drive,
            // keeps the default for this run; the stored value is left as it is.
            if (!resolved.isEmpty() && QFileInfo(resolved).isDir())
                CarpetaDatos = resolved;
            MultiInstancia = ini.readBool(kConfiguracion, QStringLiteral("MultiInstancia"), false);
            platform::SetLanguage(ini.readString(kConfiguracion, QStringLiteral("Idioma"), QStringLiteral("es")));
            EditarEnTablaPilotos = ini.readBool(kConfiguracion, QStringLiteral("EditarEnTablaPilotos"), false);
        } catch (const std::exception &) {
            // An unwritable file: the defaults stand, as the user chose.
        }
    }
    // Only the default folder is created. A configured folder needs no creation, because it was
    // accepted above only if it existed.
    if (CarpetaDatos == carpetaPorDefecto)
        QDir().mkpath(CarpetaDatos);
    return true;
}

bool ComprobarInstanciaUnica(platform::SingleInstance &guard)
{
    // Here the guard is not touched at all, so this copy takes no lock.
    if (MultiInstancia)
        return true;
    if (ForzarInstancia) {
        // Started even beside another copy, yet seen as the running copy once the lock is free.
        guard.acquireWhenFree();
        return true;
    }
    return guard.acquire();
}

}  // namespace timing

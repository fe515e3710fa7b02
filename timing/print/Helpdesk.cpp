/*
 * Collects facts about the running system, renders them as text, and packs a report with settings,
 * logs and a database backup into one zip. SondasSistema fills its structure from /proc,
 * /sys/class/drm and the application's windows, and InformeSistema formats such a structure.
 * CrearInformeHelpdesk calls neither: it takes the finished report text, the settings dump and the
 * saving callbacks from its caller. The dump and the settings file copy both pass through
 * NombreSecreto, so one pattern decides which values are hidden in either.
 */
#include "Helpdesk.h"

#include "IniFile.h"
#include "SqlBackup.h"
#include "ZipArchive.h"
#include "uFormatW.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QWidget>
#include <cmath>

namespace timing {

namespace {

using manager::FormatW;

// An unreadable file and an empty one both give an empty array, so callers treat a missing system
// file as having no data.
QByteArray LeerFicheroSistema(const QString &ruta)
{
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString TextoFicheroSistema(const QString &ruta) { return QString::fromUtf8(LeerFicheroSistema(ruta)).trimmed(); }

// Gigabytes as the report gives them: whole megabytes divided by 1024.
double Gb(double bytes) { return std::round(bytes / 1048576.0) / 1024.0; }

// A text in the system's 8-bit code page with CR LF line ends.
QByteArray TextoArchivo(const QString &texto)
{
    QString t = texto;
    // Existing CR LF pairs are reduced to LF first; otherwise "a\r\nb" would come out as
    // "a\r\r\nb".
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    QStringEncoder codificador(QStringConverter::System);
    return codificador.encode(t);
}

}  // namespace

// Folder names come sorted as text, so "10" precedes "2", and the cap below keeps the first
// entries in that order, not the lowest pids.
TTaskList::TTaskList(const QString &raiz)
{
    const QStringList entradas = QDir(raiz).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &e : entradas) {
        bool ok = false;
        const uint pid = e.toUInt(&ok);
        // Names that are not wholly numeric, such as "self", are no processes.
        if (!ok || pid == 0)
            continue;
        if (items_.size() >= 1025)
            break;
        const QString carpeta = raiz + QLatin1Char('/') + e;
        // A process may have ended since the folder was listed.
        if (!QFileInfo::exists(carpeta))
            continue;
        TTaskListItem item;
        item.pid = pid;
        // The link target is empty when it cannot be read, as for kernel threads; the process is
        // still listed, with an empty path and name.
        item.ruta = QFileInfo(carpeta + QStringLiteral("/exe")).symLinkTarget().left(260);
        item.nombre = QFileInfo(item.ruta).fileName();
        items_.append(item);
    }
}

std::optional<TSondasSistema::Memoria> MemoriaDeMeminfo(const QByteArray &meminfo)
{
    QHash<QString, double> v;
    // Figures are stored in bytes: "MemTotal: 2048 kB" gives 2097152. Names with parentheses, such
    // as "Active(anon)", do not match and are skipped.
    static const QRegularExpression linea(QStringLiteral("^(\\w+):\\s+(\\d+)\\s*kB"), QRegularExpression::MultilineOption);
    for (auto it = linea.globalMatch(QString::fromLatin1(meminfo)); it.hasNext();) {
        const auto m = it.next();
        v.insert(m.captured(1), m.captured(2).toDouble() * 1024);
    }
    // The total is the divisor of the percentage below, so a missing or zero one yields no result
    // at all.
    if (!v.contains(QStringLiteral("MemTotal")) || v.value(QStringLiteral("MemTotal")) <= 0)
        return std::nullopt;
    TSondasSistema::Memoria m;
    m.total = v.value(QStringLiteral("MemTotal"));
    // Falls back to MemFree where the MemAvailable line is absent. With a total of 8 GB and 2 GB
    // available, the use comes to 75 percent.
    m.disponible = v.value(QStringLiteral("MemAvailable"), v.value(QStringLiteral("MemFree")));
    m.enUso = 100.0 * (m.total - m.disponible) / m.total;
    m.paginacion = v.value(QStringLiteral("SwapTotal"));
    m.paginacionLibre = v.value(QStringLiteral("SwapFree"));
    return m;
}

QList<std::pair<QString, QString>> AdaptadoresDrm(const QString &carpetaDrm)
{
    QList<std::pair<QString, QString>> r;
    // Takes "card0" but not connector entries such as "card0-HDMI-A-1", which would list the same
    // adapter again.
    static const QRegularExpression tarjeta(QStringLiteral("^card\\d+$"));
    for (const QString &c : QDir(carpetaDrm).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name)) {
        if (!tarjeta.match(c).hasMatch())
            continue;
        const QString dispositivo = carpetaDrm + QLatin1Char('/') + c + QStringLiteral("/device");
        QString nombre = TextoFicheroSistema(dispositivo + QStringLiteral("/label"));
        // Without a label the adapter is named after its driver, the last part of the link's
        // target; failing that too, the card's folder name is used.
        if (nombre.isEmpty())
            nombre = QFileInfo(QFileInfo(dispositivo + QStringLiteral("/driver")).symLinkTarget()).fileName();
        QString id;
        // PCI_ID wins over MODALIAS whichever comes first: MODALIAS is taken only while the id is
        // empty, and a later PCI_ID replaces it.
        for (const QString &l : TextoFicheroSistema(dispositivo + QStringLiteral("/uevent")).split(QLatin1Char('\n')))
            if (l.startsWith(QStringLiteral("PCI_ID=")) || l.startsWith(QStringLiteral("MODALIAS=")))
                if (id.isEmpty() || l.startsWith(QStringLiteral("PCI_ID=")))
                    id = l.section(QLatin1Char('='), 1);
        r.append({nombre.isEmpty() ? c : nombre, id});
    }
    return r;
}

TSondasSistema SondasSistema()
{
    TSondasSistema s;
    s.memoria = MemoriaDeMeminfo(LeerFicheroSistema(QStringLiteral("/proc/meminfo")));
    s.adaptadores = AdaptadoresDrm(QStringLiteral("/sys/class/drm"));
    // Stored as a function, so the processes are listed when the report is written, inside
    // InformeSistema's exception handler.
    s.procesos = [] { return TTaskList().Items(); };
    // Widgets exist only under a QApplication, so a console program reports no windows. Hidden
    // windows are listed if they have a title.
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible() || !w->windowTitle().isEmpty())
                s.ventanas.append({quintptr(w->internalWinId()), w->windowTitle().left(254)});
    return s;
}

QString InformeSistema(const TSondasSistema &s)
{
    QStringList l;
    l << FormatW(QStringLiteral("Kolvar version: %s"), {s.version});
    l << FormatW(QStringLiteral("Exe file: %s"), {s.ejecutable.left(127)});
    l << FormatW(QStringLiteral("Path: %s"), {s.carpeta}) << FormatW(QStringLiteral("Data: %s"), {s.datos}) << QString();
    l << FormatW(QStringLiteral("HOSTNAME: %s"), {s.equipo}) << QString();
    l << FormatW(QStringLiteral("Language: %s"), {s.idioma}) << QString();
    l << FormatW(QStringLiteral("Font scale pixel: %d (96=small; 120=large)"), {s.pixelesPorPulgada}) << QString();
    l << QStringLiteral("MONITORS");
    for (int i = 0; i < s.monitores.size(); ++i) {
        const QRect &m = s.monitores[i];
        l << FormatW(QStringLiteral("  Monitor %d (X:%d; Y: %d; H: %d; W: %d)"),
                     {i + 1, m.left(), m.top(), m.height(), m.width()});
    }
    l << QString() << QStringLiteral("VIDEO ADAPTERS");
    for (const auto &[nombre, id] : s.adaptadores)
        l << FormatW(QStringLiteral("  Display Name           %s"), {nombre})
          << FormatW(QStringLiteral("  Display PNPDeviceID    %s"), {id});
    l << QString() << QStringLiteral("MEMORY");
    if (s.memoria) {
        const auto &m = *s.memoria;
        l << FormatW(QStringLiteral(" %.2n%% memory in use"), {m.enUso});
        l << FormatW(QStringLiteral(" %.2n Gb of physical memory"), {Gb(m.total)});
        l << FormatW(QStringLiteral(" %.2n Gb of available physical memory"), {Gb(m.disponible)});
        l << FormatW(QStringLiteral(" %.2n Gb that can be stored in the paging file"), {Gb(m.paginacion)});
        l << FormatW(QStringLiteral(" %.2n Gb available in the paging file"), {Gb(m.paginacionLibre)});
    }
    l << QString() << QStringLiteral("PROCESSES");
    if (s.procesos) {
        // A failure while listing processes becomes a line of the report, and the sections after
        // it are still written.
        try {
            for (const TTaskListItem &p : s.procesos())
                l << FormatW(QStringLiteral("  PID: %.8X; Name: %s"), {p.pid, p.ruta});
        } catch (const std::exception &e) {
            l << FormatW(QStringLiteral("  Excepción creando lista de procesos en ejecución: %s"),
                         {QString::fromLocal8Bit(e.what())});
        }
    }
    l << QString() << QStringLiteral("KOLVAR Windows");
    for (const auto &[ventana, titulo] : s.ventanas)
        l << FormatW(QStringLiteral("  [%.8X] %s"), {quint32(ventana), titulo});
    // The empty last item makes the joined text end with a line break.
    l << QString();
    return l.join(QStringLiteral("\r\n"));
}

// Matches any part of the name in any case, so "UserPwd" counts as secret, and so does "Keyboard"
// because of "key".
bool NombreSecreto(const QString &nombre)
{
    static const QRegularExpression secreto(QStringLiteral("pwd|passw|contrase|clave|key|token|secret"),
                                            QRegularExpression::CaseInsensitiveOption);
    return secreto.match(nombre).hasMatch();
}

QStringList OcultarSecretos(const QStringList &volcado)
{
    QStringList r;
    for (const QString &linea : volcado) {
        // The first " = " ends the name. "Password = abc" becomes "Password = ********", while
        // "Password = " stays as it is, showing that no value was set.
        const qsizetype igual = linea.indexOf(QStringLiteral(" = "));
        if (igual > 0 && NombreSecreto(linea.left(igual)) && igual + 3 < linea.size())
            r << linea.left(igual) + QStringLiteral(" = ********");
        else
            r << linea;
    }
    return r;
}

namespace {

// A copy of the settings file with every secret key's value blanked, in the file's own encoding.
void CopiaIniSinSecretos(const QString &origen, const QString &destino)
{
    if (!QFile::copy(origen, destino))
        throw platform::FileError(QStringLiteral("No se puede copiar %1").arg(origen));
    // Opened on the copy, so blanking leaves the user's own settings file untouched.
    platform::IniFile ini(destino);
    for (const QString &seccion : ini.readSections())
        for (const QString &clave : ini.readSection(seccion))
            if (NombreSecreto(clave) && !ini.readString(seccion, clave).isEmpty())
                ini.writeString(seccion, clave, QString());
    // The caller adds this file to the zip by its path, so the changes must be on disk before
    // returning.
    ini.flush();
}

}  // namespace

void CrearInformeHelpdesk(const QString &ruta, const TFuentesHelpdesk &f)
{
    // Runs first so that the settings file copied below includes what the callback saves.
    if (f.guardarAjustes)
        f.guardarAjustes();
    // Holds the working copies and is removed on every exit, exceptions included. It is declared
    // before the zip, so it outlives it.
    QTemporaryDir temporal(QDir::tempPath() + QStringLiteral("/kolvar-helpdesk-XXXXXX"));
    if (!temporal.isValid())
        throw platform::FileError(QStringLiteral("No se puede crear una carpeta temporal"));
    const QString tmp = temporal.path() + QLatin1Char('/');
    const QString datos = QDir(f.carpetaDatos).absolutePath() + QLatin1Char('/');
    const QDateTime ahora = QDateTime::currentDateTime();

    platform::ZipArchive zip(ruta);
    zip.AgregarDatos(QStringLiteral("Settings.txt"), TextoArchivo(OcultarSecretos(f.volcado).join(QLatin1Char('\n'))), ahora);
    zip.AgregarDatos(QStringLiteral("SysInfo.txt"), TextoArchivo(f.informeSistema), ahora);
    if (!f.ficheroIni.isEmpty() && QFileInfo::exists(f.ficheroIni)) {
        const QString copia = tmp + QFileInfo(f.ficheroIni).fileName();
        CopiaIniSinSecretos(f.ficheroIni, copia);
        zip.AgregarFichero(QFileInfo(f.ficheroIni).fileName(), copia);
    }
    for (const QFileInfo &c : QDir(datos).entryInfoList({QStringLiteral("comm*.txt")}, QDir::Files, QDir::Name))
        zip.AgregarFichero(c.fileName(), c.absoluteFilePath());
    // Without an open connection the archive simply has no database. Otherwise a backup is made
    // through the connection, and that copy is packed.
    if (f.baseDatos.isValid() && f.baseDatos.isOpen()) {
        const QString copia = tmp + QStringLiteral("kolvar.db");
        platform::BackupDatabase(f.baseDatos, copia);
        zip.AgregarFichero(QStringLiteral("kolvar.db"), copia);
    }
    // Event logs: missing files are left out.
    const QStringList registros{QStringLiteral("Entreno.log"), QStringLiteral("kolgest.log")};
    // With a race file, its log is written to the temporary folder, "x.dat" giving "x.dat.log",
    // and the standing logs are packed from the data folder.
    if (!f.ficheroCarrera.isEmpty()) {
        const QString nombre = QFileInfo(f.ficheroCarrera).fileName() + QStringLiteral(".log");
        if (f.guardarRegistro) {
            f.guardarRegistro(tmp + nombre, false);
            if (QFileInfo::exists(tmp + nombre))
                zip.AgregarFichero(nombre, tmp + nombre);
        }
        for (const QString &r : registros)
            if (QFileInfo::exists(datos + r))
                zip.AgregarFichero(r, datos + r);
    } else {
        for (const QString &r : registros) {
            const QString copia = tmp + r;
            // A log that does not exist is no error, but one that exists and cannot be copied
            // aborts the whole archive.
            if (QFileInfo::exists(datos + r) && !QFile::copy(datos + r, copia))
                throw platform::FileError(QStringLiteral("No se puede copiar %1").arg(datos + r));
            // Receives the path of the copy, so the log in the data folder is not the file handed
            // over for writing.
            if (f.guardarRegistro)
                f.guardarRegistro(copia, true);
            // Checked after the callback, which may have created the file even where there was no
            // log to copy.
            if (QFileInfo::exists(copia))
                zip.AgregarFichero(r, copia);
        }
    }
    // Closed explicitly while the temporary files still exist.
    zip.Cerrar();
}

}  // namespace timing

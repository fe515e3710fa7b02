#pragma once

// The help-desk report: the system information text and the ZIP archive a user sends to support. Nothing secret
// leaves: the settings dump masks password and key fields, the copy of the settings file has its secret keys
// blanked, and the event-log copies are made in a temporary folder, never beside the real logs.

#include <QList>
#include <QRect>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

namespace timing {

// One running process: identifier, executable file name and full path (empty when it cannot be read).
struct TTaskListItem {
    std::uint32_t pid = 0;
    QString nombre;
    QString ruta;
};

// The running processes, from the proc file system of `raiz`.
class TTaskList {
public:
    explicit TTaskList(const QString &raiz = QStringLiteral("/proc"));
    const QList<TTaskListItem> &Items() const { return items_; }
    void Clear() { items_.clear(); }

private:
    QList<TTaskListItem> items_;
};

// What the system information text is made of; each source may be missing.
struct TSondasSistema {
    QString version, ejecutable, carpeta, datos, equipo, idioma;
    int pixelesPorPulgada = 96;
    QList<QRect> monitores;
    QList<std::pair<QString, QString>> adaptadores;  // name, device id
    struct Memoria {
        double enUso = 0;  // percent
        double total = 0, disponible = 0, paginacion = 0, paginacionLibre = 0;  // bytes
    };
    std::optional<Memoria> memoria;
    std::function<QList<TTaskListItem>()> procesos;  // may throw
    QList<std::pair<quintptr, QString>> ventanas;
};

// The probes of this computer: /proc, the screens, the DRM devices of sysfs and the program's windows.
TSondasSistema SondasSistema();
// Memory from a /proc/meminfo text; nothing when it lacks the totals.
std::optional<TSondasSistema::Memoria> MemoriaDeMeminfo(const QByteArray &meminfo);
// Video adapters from a sysfs class/drm folder.
QList<std::pair<QString, QString>> AdaptadoresDrm(const QString &carpetaDrm);

// TSplash.InformeSistema: the text, lines joined with CR LF.
QString InformeSistema(const TSondasSistema &s);

// Settings dump lines with the values of password and key fields masked.
QStringList OcultarSecretos(const QStringList &volcado);
// True for a settings key or control name that holds a password or a key.
bool NombreSecreto(const QString &nombre);

struct TFuentesHelpdesk {
    std::function<void()> guardarAjustes;
    QStringList volcado;          // Settings.txt, before masking
    QString informeSistema;
    QString ficheroIni;           // the settings file
    QString carpetaDatos;         // with or without trailing separator
    QSqlDatabase baseDatos;       // the live connection; its copy goes in as kolvar.db
    QString ficheroCarrera;       // base of the loaded race file; empty when none
    // Saves the current event log to a file: replacing it, or appended to it.
    std::function<void(const QString &fichero, bool anadir)> guardarRegistro;
};

// Writes the archive at `ruta` (replacing an existing one). Throws platform::FileError or SqlError.
void CrearInformeHelpdesk(const QString &ruta, const TFuentesHelpdesk &f);

}  // namespace timing

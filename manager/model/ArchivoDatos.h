#pragma once

// Race and championship archives: a ZIP file with a folder below the data folder and a copy of the database, to
// move the work of a race office to another PC.

#include "Exception.h"

#include <QSqlDatabase>
#include <QString>

#include <functional>

namespace manager {

// The archive was refused before anything was written; the text says why.
class ArchivoRechazado : public platform::Exception {
public:
    using platform::Exception::Exception;
};

// The database's entry at the archive's root.
inline const QString EntradaBaseDatos = QStringLiteral("kolvar.db");

// The last `niveles` + 1 components of a folder, joined with "/"; the whole path for 0.
QString RutaRelativa(const QString &carpeta, int niveles);

// What the progress window shows: the percentage done and the file being processed (empty: the same as before).
using ProgresoArchivo = std::function<void(int porcentaje, const QString &fichero)>;

// Writes the archive `fichero`: every file of `carpeta` and its sub-folders under RutaRelativa(carpeta, niveles),
// and the database of `db` copied through the backup API as "kolvar.db". An existing archive is replaced whole
// once the new one is complete. Throws platform::Exception.
void ExportarArchivo(const QSqlDatabase &db, const QString &carpeta, int niveles, const QString &fichero,
                     const ProgresoArchivo &progreso = {});

// Throws ArchivoRechazado unless every entry stays below the folder it is extracted into (no absolute name, drive
// letter, ".." component or link) and "kolvar.db" lies at the root.
void ComprobarArchivo(const QString &fichero);

// Refused (ArchivoRechazado) while the timing program runs or when ComprobarArchivo refuses the archive: nothing
// is written then. Otherwise the archive's database is restored into the open database `db` through the backup
// API (every connection sees the new rows) and the other entries are extracted below `carpetaDatos`, replacing
// files of the same names. Throws platform::Exception on other errors.
void ImportarArchivo(const QSqlDatabase &db, const QString &carpetaDatos, const QString &fichero,
                     const ProgresoArchivo &progreso = {});

}  // namespace manager

#pragma once

// Race and championship archives: a ZIP file with a folder below the data folder and a copy of the database, to
// move the work of a race office to another PC.

#include "Exception.h"

#include <QMap>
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
// and the database of `db` copied through the backup API as "kolvar.db". An existing archive is updated: its
// entries of other folders stay, those below the folder's path are the folder's files now. The archive is written
// beside the old one and takes its place once complete: on failure the old one stays as it was. Throws
// platform::Exception.
void ExportarArchivo(const QSqlDatabase &db, const QString &carpeta, int niveles, const QString &fichero,
                     const ProgresoArchivo &progreso = {});

// Throws ArchivoRechazado unless every entry stays below the folder it is extracted into (no absolute name, drive
// letter, ".." component or link) and "kolvar.db" lies at the root.
void ComprobarArchivo(const QString &fichero);

// An import failed and what was there could not all be put back; the text says where the copies are.
class ImportacionIncompleta : public platform::Exception {
public:
    using platform::Exception::Exception;
};

// Throws ArchivoRechazado when the archive's entries declare more than a data folder of races holds (4 GiB), or
// are packed more tightly than real files are (a large entry or the whole at more than 200 to 1), or when the file
// system of `carpetaDatos` lacks the room for them and the copies an import keeps (`libre`: the bytes free there;
// negative: as the file system says).
void ComprobarTamano(const QString &fichero, const QString &carpetaDatos, qint64 libre = -1);

// What an import refuses before it writes anything: ArchivoRechazado while the timing program runs, when
// ComprobarArchivo or ComprobarTamano refuses the archive.
void ComprobarImportacion(const QString &fichero, const QString &carpetaDatos);

// Refused as ComprobarImportacion says. Otherwise every entry is first extracted into a folder of its own beside
// the data and the database checked: read through its log and journal, it must be whole and one of this suite's,
// with its version row and its tables (ArchivoRechazado otherwise, also for a version newer than the program's); an
// older version is upgraded there as a start of the program does, with the seeds of `carpetaRecursos`. Then the archive's database is restored into the open database `db` through
// the backup API (every connection sees the new rows) and the other entries take the place of the files of the
// same names below `carpetaDatos`. Entries that give more bytes than they declare stop it. The files SQLite keeps beside "kolvar.db" ("-wal", "-journal", "-shm") are never
// put beside the live database: the log and the journal complete the archive's database while it is read, the
// rest is left out with a line in the log. Once all is in, the database replaced stays in `carpetaDatos` as
// "kolvar-<yyyyMMdd-HHmmss>.db", the only such copy: the one of an earlier import goes. Gives that copy's path. A
// failure at any step (the progress call may throw to stop it) puts the rows and files back as they were before
// the error is passed on; ImportacionIncompleta when that failed too. Throws platform::Exception.
QString ImportarArchivo(const QSqlDatabase &db, const QString &carpetaDatos, const QString &fichero,
                     const ProgresoArchivo &progreso = {}, const QString &carpetaRecursos = {});

// At a start of the program: an import that a crash stopped while it switched the data is finished (the
// archive's rows and files go in, as the user asked; the database of before stays as the copy an import keeps),
// and the folders of work of imports and exports stopped earlier go. Those of a program at work are left alone.
// Gives what could not be finished, which stays for the next start.
QStringList TerminarImportaciones(const QSqlDatabase &db, const QString &carpetaDatos);

class TDatos;

// The folders of the races, championships and events of a database, each by the GUID of its row (a race or
// championship without one by its id).
struct CarpetasDatos {
    QMap<QString, QString> pruebas, campeonatos, eventos;
};
CarpetasDatos LeerCarpetasDatos(TDatos &datos);

// After an import, the folders that the old rows had and the new ones do not: a race, championship or event that
// is still there under another name gets its old folder's files in its new folder (files the archive brought win);
// one that is gone has its folder sent to the trash, as a deletion would. A folder that a new row still uses, or
// that holds one, is left alone. Gives the folders that could not be moved or sent to the trash.
QStringList OrdenarCarpetas(const CarpetasDatos &antes, const CarpetasDatos &despues, const QString &carpetaDatos);

}  // namespace manager

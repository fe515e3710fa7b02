/*
 * Creates the database, checks that a file has the expected base tables, brings its structure to
 * VersionActual and guards the deletion of classes still in use. A new database starts from
 * kBaseTables and goes through the same upgrade as an old one, so both reach the structure by one
 * path. ComprobarVersion compares the versions in the database and the settings file to decide
 * whether ActualizarEstructura runs. That upgrade checks first, keeps a copy if asked, then does
 * its steps in one transaction with the version written last. Converting transponder codes is a
 * separate operation with its own transaction.
 */
#include "uDataModel.h"

#include "IniFile.h"
#include "SchemaEditor.h"
#include "SqlBackup.h"
#include "SqlDatabase.h"
#include "SqlQuery.h"
#include "SqlModelo.h"
#include "TextFile.h"
#include "Translate.h"
#include "uFormatW.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlRecord>

namespace manager {

namespace {

// The column text serves twice: CrearBaseDatos pastes it into CREATE TABLE, and ColumnNames splits
// it at the commas for ComprobarEsquema. An entry must therefore hold no other commas, as in
// DECIMAL(10,2), and no table constraints, which would be taken for columns.
struct BaseTable {
    const char *name;
    const char *columns;  // the column list of a new database, in the order every version has them
};

// The tables and columns that every version of the database has. A new database starts from these and the upgrade
// adds the rest; an existing file without them is not a database of ours.
const BaseTable kBaseTables[] = {
    {"PILOTO",
     "piloto_id INTEGER PRIMARY KEY AUTOINCREMENT, nombre TEXT, Nick TEXT, transponder TEXT, FRECUENCIA INTEGER, "
     "ranking INTEGER"},
    {"CLASE", "clase_id INTEGER PRIMARY KEY AUTOINCREMENT, nombre TEXT"},
    {"CAMPEONATO",
     "campeonato_id INTEGER PRIMARY KEY AUTOINCREMENT, clase_id INTEGER, nombre TEXT, num_pruebas INTEGER, "
     "num_pruebas_descartar INTEGER, num_series_por_manga INTEGER, num_pilotos_series INTEGER, "
     "num_recogecoches INTEGER, tiempo_max_ultima_vuelta INTEGER, tipo_salida_mangas INTEGER, "
     "duracion_mangas REAL, tiempo_entre_pilotos_mangas INTEGER, tipo_salida_final INTEGER, duracion_finales REAL, "
     "tiempo_entre_pilotos_finales INTEGER, Pilotos_acceso_directo_final INTEGER, Pilotos_promocion_final INTEGER, "
     "pilotos_min_final INTEGER, tipo_clasificacion_mangas INTEGER, tipo_clasificacion_final INTEGER"},
    {"PRUEBA",
     "prueba_id INTEGER PRIMARY KEY AUTOINCREMENT, campeonato_id INTEGER, fecha REAL, circuito TEXT, nombre TEXT, "
     "num_series_por_manga INTEGER, num_pilotos_series INTEGER, num_recogecoches INTEGER, "
     "tiempo_max_ultima_vuelta INTEGER, tipo_salida_mangas INTEGER, duracion_mangas REAL, "
     "tiempo_entre_pilotos_mangas INTEGER, tipo_salida_final INTEGER, duracion_finales REAL, "
     "tiempo_entre_pilotos_finales INTEGER, Pilotos_acceso_directo_final INTEGER, Pilotos_promocion_final INTEGER, "
     "pilotos_min_final INTEGER, tipo_clasificacion_mangas INTEGER, tipo_clasificacion_final INTEGER, "
     "tiempo_minimo_vuelta REAL, cerrada INTEGER"},
    {"INSCRIPCION_PRUEBA",
     "inscripcion_id INTEGER PRIMARY KEY AUTOINCREMENT, prueba_id INTEGER, piloto_id INTEGER, transponder TEXT, "
     "Frecuencia INTEGER, Ranking INTEGER, Final INTEGER, Posicion_Manga INTEGER, Posicion_Final INTEGER, "
     "Dorsal_Final INTEGER, Puntos INTEGER, manga_previa INTEGER, dorsal_manga_previa INTEGER, "
     "posicion_manga_previa INTEGER, posicion_salida INTEGER"},
    {"INSCRIPCION_FINAL", "inscripcion_id INTEGER, prueba_id INTEGER, final INTEGER, dorsal INTEGER, posicion INTEGER"},
    {"RESULTADO_CARRERA",
     "inscripcion_id INTEGER, tipo_carrera INTEGER, grupo INTEGER, numero_carrera INTEGER, numero_corredor INTEGER, "
     "posicion INTEGER, numero_vueltas INTEGER, tiempo_total INTEGER, tiempo_medio INTEGER, tiempo_mejor INTEGER, "
     "vuelta_mejor INTEGER"},
};

// The first word of each part is the name: "nombre TEXT, Nick TEXT" gives nombre and Nick.
QStringList ColumnNames(const char *columns)
{
    QStringList names;
    for (const QString &part : QString::fromLatin1(columns).split(QLatin1Char(',')))
        names << part.trimmed().section(QLatin1Char(' '), 0, 0);
    return names;
}

// A stored code read as hexadecimal, as decimal text. Codes are never guessed: every code must be hexadecimal.
QString HexadecimalADecimal(const QString &tabla, const QString &codigo)
{
    // Sixteen digits are 64 bits, the most that the unsigned value below can hold. "1F" becomes
    // "31"; a code of blanks alone does not match and throws like any other wrong one.
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{1,16}$"));
    const QString code = codigo.trimmed();
    bool ok = hex.match(code).hasMatch();
    const qulonglong value = ok ? code.toULongLong(&ok, 16) : 0;
    if (!ok)
        throw platform::EConvertError(
            QStringLiteral("Transponder code \"%1\" in table %2 is not hexadecimal").arg(codigo, tabla));
    return QString::number(value);
}

}  // namespace

TDataModel::TDataModel(const QSqlDatabase &db, const QString &carpetaRecursos, DataModelLog log)
    : db_(db), carpetaRecursos_(carpetaRecursos), log_(std::move(log)), schema_(std::make_unique<SchemaEditor>(db))
{
}

// Deleting the SchemaEditor held by schema_ needs its complete type, which this file includes.
TDataModel::~TDataModel() = default;

void TDataModel::Log(const QString &text, int level) const
{
    if (log_)
        log_(text, level);
}

QString TDataModel::FicheroRecurso(const QString &relativo) const
{
    // Without a resource folder the result is empty, since a QDir made from an empty path would
    // point to the current folder.
    return carpetaRecursos_.isEmpty() ? QString() : QDir(carpetaRecursos_).filePath(relativo);
}

void TDataModel::CrearBaseDatos(const QString &ruta, const QString &carpetaRecursos, DataModelLog log)
{
    // An existing file is refused before anything is written. The database is then built under a
    // temporary name beside the target, where a rename can put it in place without copying.
    if (QFileInfo::exists(ruta))
        throw platform::FileError(QStringLiteral("Database file already exists: %1").arg(ruta));
    QDir().mkpath(QFileInfo(ruta).absolutePath());
    // Both programs may create the database at the same moment: each builds its own file.
    const QString building = QStringLiteral("%1.creating-%2-%3")
                                 .arg(ruta)
                                 .arg(QCoreApplication::applicationPid())
                                 .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
    try {
        platform::SqlConnectionSettings settings;
        settings.databaseName = building;
        settings.mustExist = false;
        platform::SqlConnection connection(settings, QStringLiteral("create"));
        connection.Open();
        // A file of its own that becomes the database only once complete: no disk sync after each of the
        // upgrade's statements, one for the whole file below.
        SqlExec(connection.Database(), QStringLiteral("PRAGMA synchronous=OFF"));
        {
            // The base tables are committed in a block of their own, before the upgrade opens its
            // transaction.
            SqlTransaction t(connection.Database());
            for (const auto &table : kBaseTables)
                SqlExec(connection.Database(), QStringLiteral("CREATE TABLE ") + QLatin1String(table.name) + QStringLiteral(" (") +
                                                   QLatin1String(table.columns) + QLatin1Char(')'));
            t.Commit();
        }
        // False because a database just made has nothing worth a backup copy.
        TDataModel(connection.Database(), carpetaRecursos, std::move(log)).ActualizarEstructura(false);
        connection.Close();  // the last connection folds the log into the file
        // The data must be on disk before the rename; otherwise a power failure could leave the
        // final name on an incomplete file.
        if (!platform::SyncToDisk(building))
            throw platform::FileError(QStringLiteral("Cannot write database file %1").arg(building));
    } catch (...) {
        // The connection is a local of the try block and is already destroyed here, before its
        // file is removed.
        QFile::remove(building);
        throw;
    }
    // The rename never replaces a file: when the other program was quicker, its database is the one to use.
    if (!QFile::rename(building, ruta)) {
        // Reached when the target appeared meanwhile or the rename failed for another reason. Our
        // file is discarded either way, and only a target that still doesn't exist is an error.
        QFile::remove(building);
        if (!QFileInfo::exists(ruta))
            throw platform::FileError(QStringLiteral("Cannot create database file %1").arg(ruta));
    }
    platform::SyncToDisk(QFileInfo(ruta).absolutePath());  // the new name too
}

// Looks only for the presence of the base tables and columns, without regard to case; types are
// not compared and additional columns do no harm. It stops with an exception at the first one
// absent.
void TDataModel::ComprobarEsquema() const
{
    const QStringList tables = db_.tables();
    for (const auto &table : kBaseTables) {
        const QString name = QLatin1String(table.name);
        if (!tables.contains(name, Qt::CaseInsensitive))
            throw platform::Exception(
                platform::Translate("La base de datos no tiene la tabla %1.").arg(name));
        const QSqlRecord record = db_.record(name);
        for (const QString &column : ColumnNames(table.columns))
            if (!record.contains(column))
                throw platform::Exception(
                    platform::Translate("La tabla %1 de la base de datos no tiene la columna %2.").arg(name, column));
    }
}

void TDataModel::ComprobarVersion(platform::IniFile *ini)
{
    // Versions are compared as text, which gives the right order only while every part keeps its
    // width: "00.09.000" sorts before "00.10.000", but "0.9" would sort after "0.10". A null ini
    // counts as not current, so the upgrade then runs even on a current database.
    const bool iniActual = ini && ini->readString(QStringLiteral("DATABASE"), QStringLiteral("Version"),
                                                  QStringLiteral("00.00.000")) >= VersionActual;
    const QString version = LeerVersionBD();
    if (version.isEmpty())
        Log(platform::Translate("Database version info is not present."));
    const bool bdActual = !version.isEmpty() && version >= VersionActual;
    // The query indexes are looked after even when no upgrade follows.
    if (bdActual)
        AsegurarIndicesConsulta();
    if (iniActual && bdActual)
        return;
    // A current database only meets the upgrade again because the settings file is older: no copy is needed.
    ActualizarEstructura(!bdActual);
    // Written only after the upgrade has returned. If it throws, the settings keep their old
    // version and the next check tries again.
    if (ini && !iniActual)
        ini->writeString(QStringLiteral("DATABASE"), QStringLiteral("Version"), VersionActual);
}

void TDataModel::ActualizarEstructura()
{
    ActualizarEstructura(true);
}

void TDataModel::GuardarCopia()
{
    // An empty path means there is no file to copy, and the upgrade goes on without a backup.
    const QString path = platform::SqliteFilePath(db_);
    if (path.isEmpty())
        return;
    const QString copy = platform::FreeBackupPath(path);
    platform::BackupDatabase(db_, copy);
    Log(platform::Translate("Database copy kept in %1").arg(copy));
}

void TDataModel::ActualizarEstructura(bool guardarCopia)
{
    // A normal step of a first start or of a new version: information, not a warning.
    Log(platform::Translate("Repairing/updating database structure to %1").arg(VersionActual), 5);
    // Checked before the copy and the first change, so a file that lacks the base tables is
    // rejected untouched. The copy comes before the transaction and so holds the old structure.
    ComprobarEsquema();
    if (guardarCopia)
        GuardarCopia();
    // All steps share this transaction: an exception in one of them skips the commit, and no
    // half-upgraded structure is kept.
    SqlTransaction t(db_);
    ActualizarPiloto();
    CrearPilotoEquipo();
    CrearPaises();
    CrearTransponderClub();
    CrearPuntosTripleA();
    CrearTablasPuntuacion();
    ActualizarClase();
    ActualizarInscripcionPrueba();
    ActualizarResultadoCarrera();
    AsegurarIndicesConsulta();
    ActualizarInscripcionFinal();
    CrearInscripcionManga();
    ActualizarCampeonato();
    ActualizarPrueba();
    CrearTransponderPiloto();
    CrearCarrera();
    CrearVuelta();
    ActualizarResultadoEntrenamiento();
    CrearCircuito();
    CrearEvento();
    CrearEventoPrueba();
    LimpiarPilotoEquipo();
    // The version is recorded within the same transaction, so it can't claim a structure that was
    // not committed.
    GrabarVersionBD();
    t.Commit();
}

QString TDataModel::LeerVersionBD() const
{
    try {
        return SqlScalar(db_, QStringLiteral("SELECT database_version FROM GLOBAL_SETTINGS LIMIT 1"))
            .toString()
            .trimmed();
    } catch (const platform::SqlError &) {
        // A database without GLOBAL_SETTINGS fails the query and is treated like one with an empty
        // version: ComprobarVersion then takes it as out of date.
        return {};
    }
}

void TDataModel::GrabarVersionBD()
{
    // ActualizarEstructura calls this with its own transaction open, so SqlTransaction has to work
    // nested.
    SqlTransaction t(db_);
    try {
        schema_->CreateTable(QStringLiteral("GLOBAL_SETTINGS"), QStringLiteral("(database_version TEXT)"));
        // The UPDATE below needs a row to act on, so an empty table first gets one.
        if (SqlInteger(db_, QStringLiteral("SELECT count(*) FROM GLOBAL_SETTINGS")) == 0)
            SqlExec(db_, QStringLiteral("INSERT INTO GLOBAL_SETTINGS (database_version) VALUES ('')"));
    } catch (const platform::SqlError &e) {
        Log(platform::Translate("Error checking database global settings. Please contact with Kolvar support team. ") +
            e.message());
        // Logged and thrown on, so that the upgrade around it does not commit either.
        throw;
    }
    try {
        SqlExec(db_, QStringLiteral("UPDATE GLOBAL_SETTINGS SET database_version=:v"),
                {{QStringLiteral(":v"), VersionActual}});
    } catch (const platform::SqlError &e) {
        Log(platform::Translate("Error updating database version ") + e.message());
        throw;
    }
    t.Commit();
}

int TDataModel::ConvertirTranspondersHex(const std::function<void()> &antesDeConfirmar)
{
    // One transaction covers the three tables: a single code that isn't hexadecimal throws, and
    // none of them changes.
    SqlTransaction t(db_);
    int converted = 0;
    for (const QString &tabla : {QStringLiteral("PILOTO"), QStringLiteral("TRANSPONDER_CLUB"),
                                QStringLiteral("TRANSPONDER_PILOTO")}) {
        // All codes of the table are read and converted before the first update, keyed by rowid
        // because the code itself is about to change. Null and empty codes are left out by the
        // condition.
        QHash<qint64, QString> decimal;
        {
            SqlQuery q(db_, QStringLiteral("SELECT rowid, transponder FROM ") + tabla + QStringLiteral(" WHERE transponder <> ''"));
            q.Exec();
            while (q.Next())
                decimal.insert(q.Value(0).toLongLong(), HexadecimalADecimal(tabla, q.Value(1).toString()));
        }
        // Every code is first set to a value no code can have, so that "10" can become "16" while the old "16"
        // becomes "22"; two codes that really end equal still break the table's key.
        SqlExec(db_, QStringLiteral("UPDATE ") + tabla + QStringLiteral(" SET transponder = char(1) || rowid WHERE transponder <> ''"));
        SqlQuery update(db_, QStringLiteral("UPDATE ") + tabla + QStringLiteral(" SET transponder=:codigo WHERE rowid=:fila"));
        // The hash gives the rows in no fixed order, which does no harm because every old code has
        // already been replaced by a placeholder.
        for (auto it = decimal.cbegin(); it != decimal.cend(); ++it)
            update.Bind(QStringLiteral(":codigo"), it.value()).Bind(QStringLiteral(":fila"), it.key()).Exec();
        converted += decimal.size();
    }
    // Runs after all updates but before the commit, so an exception from it leaves the codes
    // unconverted. The commit can still fail afterwards; the caller must then undo what it
    // recorded, as TrasInstalacion does with DecimalTx.
    if (antesDeConfirmar)
        antesDeConfirmar();
    t.Commit();
    return converted;
}

QString TDataModel::TablaQueUsaClase(int claseId) const
{
    // The column that holds the class is named differently from table to table. The order matters
    // only for the message, as the first table with a matching row is the one returned.
    static const std::pair<const char *, const char *> uses[] = {
        {"CAMPEONATO", "clase_id"}, {"PRUEBA", "clase_id"}, {"INSCRIPCION_PRUEBA", "clase"}, {"CARRERA", "clase"}};
    for (const auto &[table, column] : uses) {
        if (SqlInteger(db_, QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table) + QStringLiteral(" WHERE ") +
                                QLatin1String(column) + QStringLiteral("=:id"),
                       {{QStringLiteral(":id"), claseId}}) > 0)
            return QLatin1String(table);
    }
    return {};
}

QString TDataModel::MensajeClaseEnUso(const QString &nombre, const QString &tabla)
{
    try {
        return FormatW(platform::Translate(
                           "No puede eliminar la clase \"%s\", hay registros en la tabla \"%s\" asociados a ella"),
                       {nombre, tabla});
    } catch (const platform::Exception &) {
        // The text comes from a translation, so its macros may not fit the two arguments. The
        // fixed English text then takes its place, and the user still learns why the class stays.
        Log(QStringLiteral("Check translation for class deletion, it has wrong content (it must use two \"%s\" "
                           "macros to resolve class and table names"));
        return FormatW(QStringLiteral("class %s couldn't be deleted. There are records on \"%s\" table using this "
                                      "class"),
                       {nombre, tabla});
    }
}

QString TDataModel::ComprobarBorrarClase(int claseId, const QString &nombre)
{
    const QString tabla = TablaQueUsaClase(claseId);
    return tabla.isEmpty() ? QString() : MensajeClaseEnUso(nombre, tabla);
}

// Gives an empty text when the class was deleted, otherwise the reason it was not. The check is
// repeated inside the transaction, so that its answer still holds when the row is removed.
QString TDataModel::EliminarClase(int claseId, const QString &nombre)
{
    SqlTransaction t(db_);
    const QString mensaje = ComprobarBorrarClase(claseId, nombre);
    // Leaving here without a commit loses nothing, as only reads have been made.
    if (!mensaje.isEmpty())
        return mensaje;
    SqlExec(db_, QStringLiteral("DELETE FROM CLASE WHERE clase_id=:id"), {{QStringLiteral(":id"), claseId}});
    t.Commit();
    return {};
}

}  // namespace manager

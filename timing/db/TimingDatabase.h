#pragma once

#include "Exception.h"
#include "SqlDatabase.h"
#include "SqlQuery.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

namespace platform {
class IniFile;
class SqlWriteQueue;
}

namespace timing {

// What the connection needs from the program's start-up: folders are passed in, so that this library depends on
// neither the race data nor the event log.
struct TimingDatabaseSetup {
    QString carpetaDatos;     // the data folder (CarpetaDatos)
    QString carpetaRecursos;  // the program's resources folder: seeds of a new database
    // The data folder is the default one: a missing database is created there at once, as on a first start. In a
    // folder the user chose, the program asks first.
    bool carpetaDatosPorDefecto = true;
    platform::IniFile *settings = nullptr;  // kolvar.ini or the -ini file
    std::function<void(const QString &text, int level)> log;
};

// The timing program's database connection, owned by the drivers window: opened at start-up and kept open while the
// program runs. Every statement of the UI thread runs on it; other threads open their own connection from
// Ajustes().
class TimingDatabase {
public:
    static inline const QString NombreFichero = QStringLiteral("kolvar.db");

    explicit TimingDatabase(TimingDatabaseSetup setup);
    ~TimingDatabase();

    QString RutaBaseDatos() const;

    // The opening sequence: the stored connection string (the default one with `usarDefecto`) on the database
    // path. A failure is logged and the user may retry with the default connection; false means that the program
    // must end. A file that does not open or does not hold our tables is left as it is.
    [[nodiscard]] bool AbrirBaseDatos(bool usarDefecto);
    // The same without dialogs: throws on failure.
    void AbrirConexion(bool usarDefecto);

    // Reopens with another provider and stores the new string once it has opened; when it does not open, the old
    // connection is opened again, nothing is stored and the error is thrown.
    void CambiarProveedor(const QString &proveedor);

    bool Abierta() const;
    QSqlDatabase DB() const;
    QString CadenaConexion() const { return cadena_; }
    // A copy of the settings, for a connection of another thread.
    platform::SqlConnectionSettings Ajustes() const;

    // The writes of a running race (laps, dates, bests): never waiting for another program's lock, kept in order
    // and in a journal beside the database until they are stored, on a thread and a connection of their own. What
    // a previous run left there is stored once the database has opened.
    platform::SqlWriteQueue &Escrituras() { return *escrituras_; }
    static QString FicheroPendientes(const QString &rutaBaseDatos) { return rutaBaseDatos + QStringLiteral(".pending"); }

private:
    void Conectar(const QString &cadena);
    // SQLite's quick check; a damaged file is copied and the operator chooses to go on or stop.
    void ComprobarIntegridad(const QSqlDatabase &db, const QString &ruta);
    void CrearSiFalta(const QString &ruta);
    void Log(const QString &text, int level) const;

    TimingDatabaseSetup setup_;
    std::unique_ptr<platform::SqlConnection> db_;
    std::unique_ptr<platform::SqlWriteQueue> escrituras_;
    bool diarioAbierto_ = false;
    QString cadena_;
    bool creacionRechazada_ = false;
    QString integridadAceptada_;
};

// The operator chose to stop rather than go on with a damaged database.
class BaseDatosDanadaRechazada : public platform::Exception {
public:
    using platform::Exception::Exception;
};

// What SQLite's quick check finds wrong with the database; empty when nothing.
QString FalloIntegridad(const QSqlDatabase &db);

// Diagnostic text of a query for error log lines.
QString InfoConsulta(const platform::SqlQuery *consulta);
// The first field of the first row as an integer; 0 for no row or a null value.
int ConsultaEntero(const QSqlDatabase &db, const QString &sql, const platform::SqlBindings &valores = {});
// A field's text, or the default for a null field.
QString CampoToStr(const QVariant &campo, const QString &defecto);

}  // namespace timing

/*
 * Opens the program's SQL connection from the stored or the default string, checks the file and
 * its tables, and then starts the write queue with the same settings. AbrirConexion and
 * CambiarProveedor both end in Conectar, which assigns db_ last, so Abierta and DB see either a
 * fully checked connection or none. Failures travel as exceptions; AbrirBaseDatos turns them into
 * dialogs, one retry and a false result.
 */
#include "TimingDatabase.h"

#include "ConnectionString.h"
#include "IniFile.h"
#include "Prompt.h"
#include "SqlIntegrity.h"
#include "SqlWriteQueue.h"
#include "Translate.h"
#include "uDataModel.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

namespace timing {

namespace {

// Tells the operator of waiting writes of an earlier run that a damaged journal lost.
void AvisarEscriturasIlegibles(const platform::SqlWriteQueue::Recovery &recuperadas)
{
    if (recuperadas.unreadable == 0)
        return;
    const QString diarios = recuperadas.damaged.join(QStringLiteral(", "));
    QString texto = platform::TrPlural("%1 escritura en espera de una ejecución anterior no se ha podido leer del "
                                       "diario %2, que está dañado: se ha perdido.",
                                       "%1 escrituras en espera de una ejecución anterior no se han podido leer del "
                                       "diario %2, que está dañado: se han perdido.",
                                       recuperadas.unreadable)
                        .arg(recuperadas.unreadable)
                        .arg(diarios);
    texto += QLatin1Char(' ');
    // The copies are named only when there is one for each damaged journal: two damaged and one
    // copied gives the second text.
    texto += recuperadas.copies.size() == recuperadas.damaged.size()
                 ? platform::Translate("Se ha guardado una copia del diario tal como estaba en %1.")
                       .arg(recuperadas.copies.join(QStringLiteral(", ")))
                 : platform::Translate("No se ha podido guardar una copia del diario dañado.");
    platform::Prompt(platform::PromptKind::Warning, texto);
}

}  // namespace

// The queue gets a function instead of a connection, because db_ is still null here and is
// replaced at each reopening. setup_ is declared before escrituras_, so RutaBaseDatos can already
// read the data folder from it.
TimingDatabase::TimingDatabase(TimingDatabaseSetup setup)
    : setup_(std::move(setup)),
      escrituras_(std::make_unique<platform::SqlWriteQueue>([this] { return DB(); },
                                                            FicheroPendientes(RutaBaseDatos())))
{
    escrituras_->log = [this](const QString &texto, int nivel) { Log(texto, nivel); };
}

TimingDatabase::~TimingDatabase()
{
    // What still waits is stored now if the lock allows; otherwise the journal keeps it for the next start. The
    // windows that showed the queue's state may be gone already.
    QObject::disconnect(escrituras_.get(), &platform::SqlWriteQueue::stateChanged, nullptr, nullptr);
    if (escrituras_->Pending() > 0 && !escrituras_->Flush())
        Log(platform::Translate("%1 database writes left in %2 for the next start")
                .arg(escrituras_->Pending())
                .arg(escrituras_->JournalPath()),
            4);
    // The queue's functions reach db_ and setup_ through this object, so the queue goes while both
    // still exist.
    escrituras_.reset();
}

void TimingDatabase::Log(const QString &text, int level) const
{
    if (setup_.log)
        setup_.log(text, level);
}

QString TimingDatabase::RutaBaseDatos() const
{
    return QDir(setup_.carpetaDatos).filePath(NombreFichero);
}

bool TimingDatabase::Abierta() const
{
    return db_ && db_->IsOpen();
}

QSqlDatabase TimingDatabase::DB() const
{
    // Until Conectar has finished there is no db_, and callers get an invalid QSqlDatabase.
    return db_ ? db_->Database() : QSqlDatabase();
}

platform::SqlConnectionSettings TimingDatabase::Ajustes() const
{
    // Without a connection the settings come from the last string tried, which Conectar stores
    // before it opens anything.
    return db_ ? db_->Settings() : AjustesConexion(cadena_, RutaBaseDatos());
}

bool TimingDatabase::AbrirBaseDatos(bool usarDefecto)
{
    try {
        AbrirConexion(usarDefecto);
        return true;
    } catch (const BaseDatosDanadaRechazada &) {
        // The operator has already answered the question about the damage, so the start ends here
        // without offering a retry.
        return false;
    } catch (const std::exception &e) {
        const QString mensaje =
            platform::Translate("No se puede abrir la base de datos. La aplicación se cerrará.") + QLatin1Char(' ') +
            platform::ExceptionText(e);
        Log(mensaje, 4);
        // Any answer other than Yes ends the start.
        if (platform::Prompt(platform::PromptKind::Error,
                             mensaje + platform::Translate(". ¿Desea reintentar asignar la conexión por defecto?"),
                             {platform::Button::Yes, platform::Button::No}) != platform::Button::Yes)
            return false;
    }
    // The retry does not change the stored string: the next start reads it again.
    try {
        AbrirConexion(true);
        return true;
    } catch (const BaseDatosDanadaRechazada &) {
        return false;
    } catch (const std::exception &e) {
        platform::ShowError(QStringLiteral("Default database connection does not work. Application will be terminated. ") +
                            platform::ExceptionText(e));
        return false;
    }
}

void TimingDatabase::AbrirConexion(bool usarDefecto)
{
    db_.reset();
    const QString ruta = RutaBaseDatos();
    QString cadena = CadenaConexionPorDefecto() + ruta;
    // The default string is passed as the fallback for the stored one. With `usarDefecto`, or
    // without settings, the stored string is not read at all.
    if (!usarDefecto && setup_.settings)
        cadena = setup_.settings->readString(QStringLiteral("DATABASE"), QStringLiteral("ConnectionString"), cadena);
    Conectar(cadena);
}

void TimingDatabase::Conectar(const QString &cadenaLeida)
{
    db_.reset();
    const QString ruta = RutaBaseDatos();
    // Set before anything can fail: after an error cadena_ holds the string that did not open,
    // which is why CambiarProveedor keeps its own copy of the earlier one.
    cadena_ = ConRutaDatos(cadenaLeida, ruta);
    Log(platform::Translate("Abriendo base de datos.") + OcultarContrasenas(cadena_), 6);
    const platform::SqlConnectionSettings ajustes = AjustesConexion(cadena_, ruta);
    // SQLite normally creates an empty file when it opens one that is missing, so the file's
    // existence has to be checked before Open.
    if (ajustes.driver == QLatin1String(platform::kSqliteDriver))
        CrearSiFalta(ruta);
    auto connection = std::make_unique<platform::SqlConnection>(ajustes, QStringLiteral("timing"));
    connection->Open();
    if (ajustes.driver == QLatin1String(platform::kSqliteDriver))
        ComprobarIntegridad(connection->Database(), ruta);
    manager::TDataModel(connection->Database()).ComprobarEsquema();
    // The race's writes are committed and synced on a thread of their own: the window never waits for the disk.
    // What this connection runs waits for the writes handed over before it, as if it had stored them itself.
    escrituras_->StartWriter(ajustes);
    escrituras_->Precede(connection->Database());
    // An exception in any step above destroys the local connection and leaves db_ null.
    db_ = std::move(connection);
    // The journal is opened once per object, so a change of provider does not repeat the warning.
    // It comes after db_ is set because the queue asks DB() for its connection. The flag is raised
    // first, so a failure here is not tried again on the next opening.
    if (!diarioAbierto_) {
        diarioAbierto_ = true;
        escrituras_->OpenJournal();
        AvisarEscriturasIlegibles(escrituras_->Recovered());
    }
}

void TimingDatabase::ComprobarIntegridad(const QSqlDatabase &db, const QString &ruta)
{
    // Asked once per file and run: the retry with the default connection opens the same file again.
    if (integridadAceptada_ == ruta)
        return;
    static const platform::DamagedDatabaseQuestion pregunta{
        platform::N_("La base de datos %1 está dañada (%2). Se ha guardado una copia en %3. ¿Desea continuar con "
                     "ella? Si no, la aplicación se cerrará."),
        platform::N_("La base de datos %1 está dañada (%2) y no se ha podido guardar una copia (%3). ¿Desea "
                     "continuar con ella? Si no, la aplicación se cerrará.")};
    // A type of its own lets AbrirBaseDatos tell the operator's refusal from a failure to open.
    if (!platform::AcceptDatabaseIntegrity(db, ruta, pregunta, setup_.log))
        throw BaseDatosDanadaRechazada(platform::Translate("La base de datos %1 está dañada.").arg(ruta));
    // A refusal throws before this point, so only an accepted path is remembered.
    integridadAceptada_ = ruta;
}

QString FalloIntegridad(const QSqlDatabase &db)
{
    return platform::IntegrityFaults(db).join(QStringLiteral("; "));
}

void TimingDatabase::CrearSiFalta(const QString &ruta)
{
    if (QFileInfo::exists(ruta))
        return;
    if (!setup_.carpetaDatosPorDefecto) {
        // A refusal holds for the life of the object: the retry with the default connection fails
        // at once instead of asking the same question again.
        if (creacionRechazada_ ||
            !platform::AskYesNo(platform::Translate("No existe la base de datos %1. ¿Desea crear una nueva?").arg(ruta))) {
            creacionRechazada_ = true;
            throw platform::FileError(platform::Translate("No existe la base de datos %1.").arg(ruta));
        }
    }
    Log(platform::Translate("Creando base de datos %1").arg(ruta), 5);
    manager::TDataModel::CrearBaseDatos(ruta, setup_.carpetaRecursos, setup_.log);
}

void TimingDatabase::CambiarProveedor(const QString &proveedor)
{
    // Conectar overwrites cadena_, so the way back has to be saved first.
    const QString anterior = cadena_;
    const QString nueva = ReemplazarValorClave(cadena_, QStringLiteral("Provider"), proveedor);
    try {
        Conectar(nueva);
    } catch (...) {
        // A failure to reopen the old connection is only logged, so that the caller receives the
        // error of the new provider. In that case db_ stays null.
        try {
            Conectar(anterior);
        } catch (const std::exception &e) {
            Log(platform::ExceptionText(e), 4);
        }
        throw;
    }
    // Stores cadena_, the string after ConRutaDatos, not the text built above.
    if (setup_.settings)
        setup_.settings->writeString(QStringLiteral("DATABASE"), QStringLiteral("ConnectionString"), cadena_);
}

QString InfoConsulta(const platform::SqlQuery *consulta)
{
    if (!consulta)
        return QStringLiteral("Object query is nil");
    // The query knows its connection only by name, and that connection may have been removed
    // since.
    if (!QSqlDatabase::contains(consulta->ConnectionName()))
        return QStringLiteral("Connection is nil. SQL: ") + consulta->Sql();
    // With false the lookup does not open a closed connection; otherwise asking for the state
    // would change it.
    const QSqlDatabase db = QSqlDatabase::database(consulta->ConnectionName(), false);
    const QString file = platform::SqliteFilePath(db);
    const QString connection = db.driverName() + QStringLiteral(";Data Source=") + (file.isEmpty() ? db.databaseName() : file);
    // Connection and SQL go in with a single arg call, so a %3 inside the first text is not taken
    // for a place to fill.
    return QStringLiteral("Connected: %1; Connection: %2; SQL: %3")
        .arg(db.isOpen() ? 1 : 0)
        .arg(connection, consulta->Sql());
}

int ConsultaEntero(const QSqlDatabase &db, const QString &sql, const platform::SqlBindings &valores)
{
    return static_cast<int>(platform::SqlInteger(db, sql, valores));
}

QString CampoToStr(const QVariant &campo, const QString &defecto)
{
    return campo.isNull() ? defecto : campo.toString();
}

}  // namespace timing

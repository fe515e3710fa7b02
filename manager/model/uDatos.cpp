// The data module: creation, connection, settings, vocabularies and compaction.

#include "uDatos.h"

#include "ArchivoDatos.h"
#include "DataFolderLock.h"
#include "SqlIntegrity.h"
#include "uLogGestor.h"

#include "IniFile.h"
#include "Paths.h"
#include "Prompt.h"
#include "SingleInstance.h"
#include "SqlDatabase.h"
#include "SqlQuery.h"
#include "TextFile.h"
#include "Translate.h"
#include "uClases.h"
#include "uDataModel.h"
#include "CursorEspera.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>

namespace manager {

namespace {

// Owns the manager's database connection together with the lists, translated vocabularies and
// settings that go with it. The constructor finds the data folder, opens the database, completes
// pending imports, checks the model and loads the lists; vocabularies and settings follow even
// when no database could be opened. AbrirBD replaces the current connection only after the new one
// has passed its checks. CompactarBD writes a complete copy of a database before it compacts the
// original in place.
const QString kConfiguracion = QStringLiteral("CONFIGURACION");

// Gives two spellings of a path the same text, so that "a/../b/x.db" and "b/x.db" compare equal.
// It works on the text alone and does not resolve symbolic links.
QString RutaLimpia(const QString &ruta)
{
    return QDir::cleanPath(QFileInfo(ruta).absoluteFilePath());
}

}  // namespace

// A database that fails to open does not stop construction: the object is left without a
// connection, which Abierta() reports.
TDatos::TDatos(TDatosSetup setup) : setup_(std::move(setup))
{
    // When the caller gives no window, one owned by this object takes its place, so the rest of
    // the class can call setup_.ventana without a null test.
    if (!setup_.ventana) {
        ventanaPropia_ = std::make_unique<TDatosVentana>();
        setup_.ventana = ventanaPropia_.get();
    }
    platform::IniFile ini(setup_.ficheroIni);
    carpeta_ = CarpetaDatos();
    setup_.ventana->ActualizarTitulo(carpeta_);

    PuntuacionGeneral.Clear();
    Paises.Clear();
    try {
        AbrirBD(carpeta_, NombreFichero);
    } catch (const BaseDatosDanadaRechazada &) {
        // The operator chose not to go on with it: no second box.
    } catch (const std::exception &e) {
        platform::ShowError(platform::Translate("No se puede abrir la base de datos %1. %2")
                                .arg(QDir(carpeta_).filePath(NombreFichero), platform::ExceptionText(e)));
    }
    if (Abierta()) {
        // An import that a crash stopped is finished before anything reads the data.
        for (const QString &fallo : TerminarImportaciones(DB(), carpeta_))
            platform::ShowError(fallo);
        // Comes before the lists, whose queries depend on the structure of the tables. It reports
        // its own errors, so loading is attempted even after a failed check.
        ComprobarModelo(&ini);
        try {
            CargarListas();
        } catch (const std::exception &e) {
            platform::ShowError(platform::ExceptionText(e));
        }
    }
    TraducirVocabularios();
    LeerAjustes(ini);
    setup_.ventana->CargarRecientes(ini);
    setup_.ventana->CargarIdiomas(ini);
    // Has to follow LeerAjustes, which gives AutoValidacion its value from the ini file.
    setup_.ventana->MarcarValidacionAutomatica(AutoValidacion);
}

TDatos::~TDatos()
{
    PuntuacionGeneral.Clear();
}

QString TDatos::CarpetaPorDefecto() const
{
    return QDir(setup_.carpetaPrograma).filePath(QStringLiteral("Datos"));
}

// Reads the ini file on each call and falls back to the default folder when the setting is empty
// or does not name an existing folder. The result may therefore differ from carpeta_, which holds
// the folder in use.
QString TDatos::CarpetaDatos() const
{
    const platform::IniFile ini(setup_.ficheroIni);
    const QString leida = ini.readString(kConfiguracion, QStringLiteral("CarpetaDatos"));
    if (leida.isEmpty())
        return CarpetaPorDefecto();
    QString carpeta = platform::ResolveStoredPath(leida, setup_.carpetaPrograma);
    // Trailing slashes are removed one by one, "Datos//" becoming "Datos", but a path that is just
    // "/" is kept.
    while (carpeta.size() > 1 && carpeta.endsWith(QLatin1Char('/')))
        carpeta.chop(1);
    return QFileInfo(carpeta).isDir() ? carpeta : CarpetaPorDefecto();
}

// Opens, checks and only then adopts a database; an empty fichero means the usual file name.
// Errors leave as exceptions, with a separate type for a refused creation and for a refused
// damaged file, so callers can tell an operator's choice from a failure.
void TDatos::AbrirBD(const QString &carpeta, const QString &fichero)
{
    const QString ruta = QDir(carpeta).filePath(fichero.isEmpty() ? NombreFichero : fichero);
    if (!QFileInfo::exists(ruta)) {
        // In the default location a missing database is created without asking. Anywhere else the
        // operator must agree, since a missing file there may just mean a mistyped or unavailable
        // folder.
        const bool porDefecto = RutaLimpia(ruta) == RutaLimpia(QDir(CarpetaPorDefecto()).filePath(NombreFichero));
        if (!porDefecto &&
            !platform::AskYesNo(platform::Translate("No existe la base de datos %1. ¿Desea crear una nueva?").arg(ruta)))
            throw CreacionBaseDatosRechazada(platform::Translate("No existe la base de datos %1.").arg(ruta));
        TDataModel::CrearBaseDatos(ruta, setup_.carpetaRecursos);
    }
    platform::SqlConnectionSettings ajustes;
    ajustes.databaseName = ruta;
    auto conexion = std::make_unique<platform::SqlConnection>(ajustes, QStringLiteral("manager"));
    conexion->Open();
    // The same check as the timing program's, before the schema check writes anything.
    static const platform::DamagedDatabaseQuestion pregunta{
        platform::N_("La base de datos %1 está dañada (%2). Se ha guardado una copia en %3. ¿Desea continuar con "
                     "ella? Si no, no se abrirá."),
        platform::N_("La base de datos %1 está dañada (%2) y no se ha podido guardar una copia (%3). ¿Desea "
                     "continuar con ella? Si no, no se abrirá.")};
    // On refusal the local connection is destroyed as the exception leaves, and db_ is not
    // touched.
    if (!platform::AcceptDatabaseIntegrity(conexion->Database(), ruta, pregunta,
                                           [](const QString &texto, int) { LogGestor(texto); }))
        throw BaseDatosDanadaRechazada(platform::Translate("La base de datos %1 está dañada.").arg(ruta));
    TDataModel(conexion->Database(), setup_.carpetaRecursos).ComprobarEsquema();
    // The last step on purpose: anything thrown earlier leaves the previous connection in use.
    db_ = std::move(conexion);
}

void TDatos::CambiarCarpeta(const QString &carpeta)
{
    // Runs before carpeta_ changes, so a failure leaves folder and connection matching each other.
    // The exception goes on to the caller, and the lists in memory are not reloaded here.
    AbrirBD(carpeta);
    carpeta_ = QDir::cleanPath(QDir(carpeta).absolutePath());
}

bool TDatos::Abierta() const
{
    return db_ && db_->IsOpen();
}

QSqlDatabase TDatos::DB() const
{
    // Without a connection this is a default, invalid handle and not an error; callers that need
    // data should ask Abierta() first.
    return db_ ? db_->Database() : QSqlDatabase();
}

QString TDatos::RutaBD() const
{
    return db_ ? db_->Settings().databaseName : QString();
}

void TDatos::ComprobarModelo(platform::IniFile *ini)
{
    try {
        TDataModel(DB(), setup_.carpetaRecursos).ComprobarVersion(ini);
    } catch (const std::exception &e) {
        platform::ShowError(platform::Translate("Error revisando modelo de datos. %1").arg(platform::ExceptionText(e)));
    }
}

// Unlike ComprobarModelo, this updates the structure directly and returns the outcome. The error
// box has already been shown when it returns false, so the caller need not show another.
bool TDatos::RevisarModelo()
{
    try {
        TDataModel(DB(), setup_.carpetaRecursos).ActualizarEstructura();
        return true;
    } catch (const std::exception &e) {
        platform::ShowError(platform::Translate("Error revisando modelo de datos. %1").arg(platform::ExceptionText(e)));
        return false;
    }
}

void TDatos::CargarListas()
{
    PuntuacionGeneral.Cargar(DB(), 2);
    // Emptied first so that a second load does not depend on what the list held before.
    Paises.Clear();
    Paises.CargaListaFromDB(DB());
    if (setup_.clases)
        setup_.clases->Cargar(DB());
    // Clubs have their own error handling: if they cannot be read, the lists loaded above remain
    // usable. An error in those earlier lists goes to the caller instead.
    try {
        platform::SqlQuery q(DB(), QStringLiteral("SELECT DISTINCT club AS dclub FROM PILOTO"));
        q.Exec();
        // Drivers without a club give a null row, which must not become a blank club name.
        while (q.Next())
            if (!q.Value(0).isNull())
                AnadirClub(q.Value(0).toString());
    } catch (const std::exception &e) {
        platform::ShowError(QStringLiteral("Error reading clubs data: ") + platform::ExceptionText(e));
    }
}

// The first spelling seen wins: after "Norte", a later "NORTE" is ignored. This also lets
// CargarListas run again without repeating clubs, as it does not clear them.
void TDatos::AnadirClub(const QString &nombre)
{
    if (!Clubes.contains(nombre, Qt::CaseInsensitive))
        Clubes.append(nombre);
}

void TDatos::TraducirVocabularios()
{
    // The generation number tells whether the language has changed since the texts were built, so
    // repeated calls cost nothing until it does.
    if (generacionVocabularios_ == platform::LanguageGeneration())
        return;
    generacionVocabularios_ = platform::LanguageGeneration();
    using platform::Translate;
    // Each text travels with its code, so translating it does not alter the value chosen. Here the
    // codes agree with ComparaVueltas and ComparaMejorTiempo.
    TiposClasificacion = {{Translate("Vueltas"), 0}, {Translate("Mejor Tiempo"), 1}};
    TiposSalida = {{Translate("Lanzada"), 0}, {Translate("Le Mans"), 1}};
    OrdenesSalida = {{Translate("Resultado"), 0},
                     {Translate("Aleatoria"), 1},
                     {Translate("Ranking"), 2},
                     {Translate("Rotacion"), 3},
                     {Translate("Invertir"), 4}};
    // The list's order is not the codes' order: 4 comes before 3.
    FormatosCarrera = {{Translate("Mangas y Finales"), 0},
                       {Translate("PN Racing"), 1},
                       {Translate("Mangas, Semifinales y Finales"), 2},
                       {Translate("Turbo Racing 1/76"), 4},
                       {Translate("Reflex Racing"), 3}};
}

void TDatos::LeerAjustes(platform::IniFile &ini)
{
    AutoValidacion = ini.readBool(kConfiguracion, QStringLiteral("AutoValidacion"), true);
    RankingAscendente = ini.readBool(kConfiguracion, QStringLiteral("RankingAscendente"), false);
    // The window must be marked first, because the next statement reads the mark back: slot mode
    // is on when either the ini switch or the window's mark says so.
    setup_.ventana->MarcarModoSlot(ini.readBool(QStringLiteral("SLOT"), QStringLiteral("Manager"), false));
    ModoSlotActivo =
        ini.readBool(QStringLiteral("SLOT"), QStringLiteral("Activar"), false) || setup_.ventana->ModoSlotMarcado();
    DetectorPropioActivo = ini.readBool(QStringLiteral("QUINX"), QStringLiteral("Activar"), false) ||
                           ini.readBool(QStringLiteral("QUINX_USB"), QStringLiteral("Activar"), false);
    MaxTQ = ini.readInteger(QStringLiteral("MONITOR"), QStringLiteral("Max_TQ"), 100);
    TiempoSiguienteCarrera = ini.readInteger(kConfiguracion, QStringLiteral("TiempoSiguienteCarrera"), 0);
    MostrarConflictosVacios = ini.readBool(kConfiguracion, QStringLiteral("MostrarConflictosVacios"), true);
}

// The month is written out in the program's current language, so sorting these names does not sort
// the copies by time. Two calls within the same second give the same name, which CompactarBD
// refuses to overwrite.
QString TDatos::NombreCopiaCompactacion(const QString &fichero, const QDateTime &momento)
{
    const QLocale idioma(platform::CurrentLanguage());
    return fichero + QLatin1Char('.') + momento.toString(QStringLiteral("yyyy")) +
           idioma.monthName(momento.date().month(), QLocale::LongFormat) +
           momento.toString(QStringLiteral("ddHHmmss")) + QStringLiteral(".bak");
}

// Here fichero is a path to the database, not a name inside the data folder as in AbrirBD; empty
// means the one in the current folder. Failures are shown to the operator and returned as false.
bool TDatos::CompactarBD(const QString &fichero)
{
    const QString ruta = fichero.isEmpty() ? QDir(carpeta_).filePath(NombreFichero) : fichero;
    // Whatever login session the timing program runs in: the mark it keeps in the database's folder.
    if (const auto ocupante = timing::DataFolderLock::Ocupante(QFileInfo(ruta).absolutePath())) {
        platform::ShowError(platform::Translate("No se puede compactar la base de datos mientras el programa de "
                                                "cronometraje usa la carpeta de datos %1 (%2). Ciérrelo y vuelva a "
                                                "intentarlo.")
                                .arg(QDir::toNativeSeparators(QFileInfo(ruta).absolutePath()),
                                     timing::DataFolderLock::Quien(*ocupante)));
        return false;
    }
    // A second test besides the folder's mark: a running timing program blocks compaction
    // whichever data folder it uses.
    if (platform::SingleInstance::IsRunning(QStringLiteral("kolvar"))) {
        platform::ShowError(platform::Translate("No se puede compactar la base de datos mientras el programa de "
                                                "cronometraje está en marcha. Ciérrelo y vuelva a intentarlo."));
        return false;
    }
    const QString copia = NombreCopiaCompactacion(ruta, QDateTime::currentDateTime());
    // Placed beside the database, in the same folder as the final copy, so that finishing it takes
    // only a rename.
    const QString parcial = ruta + QStringLiteral(".compactando");
    const auto quitarParcial = [&] {
        QFile::remove(parcial);
        QFile::remove(parcial + QStringLiteral("-journal"));
    };
    CursorEspera espera;
    // The two flags tell the error handler what it may delete: the partial file is removed only
    // after writing began and before the copy took its final name.
    bool intentada = false, completa = false;
    try {
        // Tested before the long work starts, since QFile::rename does not overwrite an existing
        // file and would fail only at the end.
        if (QFileInfo::exists(copia))
            throw platform::FileError(platform::Translate("Ya existe el fichero %1").arg(copia));
        // The file stays where it is: the timing program keeps it open and would go on writing into a replaced one.
        std::unique_ptr<platform::SqlConnection> propia;
        QSqlDatabase db = DB();
        // Reuses the open connection when it is the same file. Otherwise propia owns a second one
        // and must outlive db, which is only a handle to it.
        if (!Abierta() || RutaLimpia(ruta) != RutaLimpia(RutaBD())) {
            platform::SqlConnectionSettings ajustes;
            ajustes.databaseName = ruta;
            propia = std::make_unique<platform::SqlConnection>(ajustes, QStringLiteral("compact"));
            propia->Open();
            db = propia->Database();
        }
        // The copy is written under a name of work and takes its own only when complete: a crash while it is
        // written must not leave a ".bak" that reads as an empty or half database. A leftover of an earlier crash
        // goes first.
        quitarParcial();
        intentada = true;
        // SQLite refuses VACUUM INTO when the target already has content, another reason to clear
        // the leftover first.
        platform::SqlExec(db, QStringLiteral("VACUUM INTO :copia"), {{QStringLiteral(":copia"), parcial}});
        // The contents are flushed before the rename, so the final name does not appear ahead of
        // the data; if the flush fails, the rename is not tried.
        if (!platform::SyncToDisk(parcial) || !QFile::rename(parcial, copia))
            throw platform::FileError(platform::Translate("No se puede crear el fichero %1").arg(copia));
        completa = true;
        // Rewrites the original, and so waits until the copy is complete under its own name.
        platform::SqlExec(db, QStringLiteral("VACUUM"));
        // In WAL mode the compacted pages reach the file at a checkpoint; a reader of the other program may delay
        // it, which leaves the file as large as before but loses nothing.
        platform::SqlExec(db, QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        return true;
    } catch (const std::exception &e) {
        // A copy that VACUUM INTO left half-written is of no use; a complete one stays.
        if (intentada && !completa)
            quitarParcial();
        platform::ShowError(platform::Translate("No se ha podido compactar la base de datos %1; queda como estaba. %2")
                                .arg(ruta, platform::ExceptionText(e)));
        return false;
    }
}

}  // namespace manager

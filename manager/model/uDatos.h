#pragma once

#include "ClasificacionPuntos.h"
#include "ListaPaises.h"
#include "SqlQuery.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QUuid>

class QTextDocument;

#include <map>
#include <memory>
#include <tuple>

namespace platform {
class IniFile;
class SqlConnection;
}  // namespace platform

namespace timing {
class TClases;
}

namespace manager {

class TCampeonato;
class TCoche;
class TInformePiloto;
class TEscrituraInscripciones;
class TInscripcion;
class TListaCoches;
class TListaInscripciones;
class TPrueba;
class TResultadoCarrera;
class TSerie;

// The race's fastest lap: the entry, the time in seconds and where it was run.
struct TVueltaRapida {
    int inscripcion_id = 0;
    double tiempo = 0;
    int tipo_carrera = 0;
    int manga = 0;
    int serie = 0;
};

// An item of a vocabulary: the text shown and the code stored in the database.
struct TItemCodigo {
    QString texto;
    int codigo = 0;
    bool operator==(const TItemCodigo &) const = default;
};
using TListaCodigos = QList<TItemCodigo>;

// A race of a championship as its list shows it.
struct TPruebaLista {
    QString fecha;  // "yyyy-mm-dd"
    QDate dia;
    QString nombre;
    int pruebaId = 0;
};

// A race's runs as SerieTerminada needs them, read in two queries.
struct TEstadoCarreras {
    struct Carrera {
        int carrera_id = 0;
        bool terminada = false;
    };
    // The first row of each run, by (tipo_carrera, grupo, numero_carrera).
    std::map<std::tuple<int, int, int>, Carrera> Carreras;
    // Of the run's result rows: how many, and whether any holds a time or laps.
    std::map<std::tuple<int, int, int>, std::pair<qint64, bool>> Resultados;
};

// A scoring table's name as lists show it: the shipped tables' Spanish names translated, the rest as stored.
QString NombrePuntuacionMostrado(const QString &descripcion);

// What the data module asks of the main window. The manager's shell gives its own; the default does nothing and
// keeps the slot-mode tick it was given.
class TDatosVentana {
public:
    virtual ~TDatosVentana() = default;
    virtual void ActualizarTitulo(const QString & /*carpeta*/) {}
    virtual void CargarRecientes(platform::IniFile & /*ini*/) {}
    virtual void CargarIdiomas(platform::IniFile & /*ini*/) {}
    // The "Modo &Slot" menu item.
    virtual void MarcarModoSlot(bool marcado) { modoSlot_ = marcado; }
    virtual bool ModoSlotMarcado() const { return modoSlot_; }
    // The "Vali&dación automática" menu item.
    virtual void MarcarValidacionAutomatica(bool /*marcado*/) {}

private:
    bool modoSlot_ = false;
};

// Where a driver-register CSV file goes to be imported: the import wizard. This one has no wizard; the entry that
// would start it stays hidden while Disponible() is false.
class TImportadorPilotos {
public:
    virtual ~TImportadorPilotos() = default;
    virtual bool Disponible() const { return false; }
    virtual void Importar(const QString & /*fichero*/) {}
};

// The operator chose not to open a damaged database.
class BaseDatosDanadaRechazada : public platform::Exception {
public:
    using platform::Exception::Exception;
};

// The operator chose not to create a database where none is.
class CreacionBaseDatosRechazada : public platform::FileError {
public:
    using platform::FileError::FileError;
};

// What the data module needs from the program's start-up.
struct TDatosSetup {
    QString ficheroIni;        // kolvar.ini or the -ini file
    QString carpetaPrograma;   // the program data folder; the default data folder is its "Datos"
    QString carpetaRecursos;   // seeds of a new database
    TDatosVentana *ventana = nullptr;
    timing::TClases *clases = nullptr;  // the class list the main window made; loaded here
};

// Program-wide values of the manager. They exist for the whole run, empty until the data module loads them, so that
// no window meets a missing one even when the database did not open.
inline TClasificacionPuntos PuntuacionGeneral;
inline TListaPaises Paises;
inline bool AutoValidacion = true;
inline bool RankingAscendente = false;
inline bool ModoSlotActivo = false;
inline bool DetectorPropioActivo = false;
inline int MaxTQ = 100;
inline int TiempoSiguienteCarrera = 0;
inline bool MostrarConflictosVacios = true;

// The manager's data module: the connection to the shared database, the data folder, the vocabularies of the combo
// boxes, the program-wide settings and the SQL of the manager. Every statement binds its values.
class TDatos {
public:
    static inline const QString NombreFichero = QStringLiteral("kolvar.db");

    // The creation sequence. A database that does not open is reported in an error box; the module then stays
    // without a connection (Abierta() false) with its lists and the globals empty, and its settings read.
    explicit TDatos(TDatosSetup setup);
    ~TDatos();
    TDatos(const TDatos &) = delete;
    TDatos &operator=(const TDatos &) = delete;

    // The configured data folder: CONFIGURACION/CarpetaDatos, or the program data folder's "Datos" when it is not
    // set or does not exist.
    QString CarpetaDatos() const;
    const QString &Carpeta() const { return carpeta_; }
    // The program's shipped resources (seeds, web page templates).
    const QString &CarpetaRecursos() const { return setup_.carpetaRecursos; }

    // Opens the database file of the folder ("kolvar.db" for an empty name) and checks that it holds our schema.
    // A missing file is created at the default path; elsewhere the user is asked first (No throws
    // CreacionBaseDatosRechazada). Throws when it does not open; the connection open before stays.
    void AbrirBD(const QString &carpeta, const QString &fichero = {});
    // Moves the module to another data folder: opens its database, or a new one made as at a first start when the
    // user agrees (the connection open before stays when none opens), and makes that folder the module's. Throws.
    void CambiarCarpeta(const QString &carpeta);
    bool Abierta() const;
    QSqlDatabase DB() const;
    QString RutaBD() const;

    // The version-guarded schema upgrade, and the repair that runs every step (true when every step ran). Failures
    // are shown, never thrown.
    void ComprobarModelo(platform::IniFile *ini);
    bool RevisarModelo();

    // Reloads PuntuacionGeneral (table 2), Paises, the classes and the clubs.
    void CargarListas();
    void AnadirClub(const QString &nombre);

    // Compacts a database file in place after a copy "<file>.<yyyymmmmddhhnnss>.bak" beside it, which is written as
    // "<file>.compactando" and renamed when complete; an empty name is the module's own file. Refused while the timing program runs. Every failure is shown and leaves the file as
    // it was; true when compacted.
    bool CompactarBD(const QString &fichero = {});
    // "<file>.<yyyy><month name in the interface language><ddhhnnss>.bak"
    static QString NombreCopiaCompactacion(const QString &fichero, const QDateTime &momento);
    // The shared database runs in WAL mode: the other program's commits are visible without a refresh.
    void RefrescarCacheJet() {}

    // Vocabularies of the combo boxes, in the language of the last call to TraducirVocabularios.
    TListaCodigos TiposClasificacion;
    QStringList Clubes;
    TListaCodigos TiposSalida;
    TListaCodigos OrdenesSalida;
    TListaCodigos FormatosCarrera;
    // Fills the vocabularies again when the language has changed since they were filled; the codes stay.
    void TraducirVocabularios();

    // The driver register. Deleting asks first; a driver with entries stays. The driver's transponders and team
    // rows go with him, in one transaction. True when deleted.
    bool EliminarPiloto(int pilotoId, const QString &titulo);
    int NumInscripcionesPiloto(int pilotoId);
    bool ExistePiloto(int pilotoId);
    // A chart car filled from the driver; null when there is no such driver.
    std::unique_ptr<TCoche> LeerCochePiloto(int pilotoId);
    // The transponder becomes the driver's main one when he has none, and one of his listed ones.
    void AnadirTransponderPiloto(int pilotoId, const QString &transponder);
    QString DescripcionTransponder(int pilotoId, const QString &transponder);
    // The first number 1..255 that no driver (race 0), no entry of the race (number 0), of its qualifying heat or
    // of its final uses; 0 when all are taken.
    int TransponderLibre(int pruebaId, int numero, bool esFinal);
    bool PilotoInscrito(int pruebaId, int pilotoId);
    void GrabarRankingPiloto(int pilotoId, int ranking);
    // Entries of the race without a ranking take their driver's.
    // The driver table's ranking into the race's entries without one; with `inscripciones`, only into those.
    void CopiarRankingPilotos(int pruebaId, const QList<int> &inscripciones = {});
    int RankingUltimaPrueba(int campeonatoId, int pilotoId);
    // The driver's mean points (rounded half up) over his best counting races of the championship, leaving one
    // race out; the sum too.
    void RankingMedioCampeonato(int campeonatoId, int pruebaExcluida, int pilotoId, int &media, int &suma);
    // The driver's races by championship on the document; the championship `campeonatoId` highlighted.
    void InformePiloto(const QString &pilotoId, const QString &titulo, QTextDocument &documento, int campeonatoId);
    void InformePiloto(const QString &pilotoId, const QString &titulo, TInformePiloto &informe, int campeonatoId);

    // The driver register as a CSV file: asks for the file, then writes it. Errors are shown.
    void ExportarPilotosCSV();
    // Writes the file; the lines gathered before an error are still written. The driver lines written.
    int ExportarPilotosCSV(const QString &fichero);
    // Asks for a CSV file and hands it to the import wizard.
    void ImportarPilotosCSV();
    void FijarImportadorPilotos(TImportadorPilotos *importador);
    TImportadorPilotos &ImportadorPilotos() const;

    // Scoring tables.
    int CrearPuntuacion(const QString &descripcion, int puestos);
    void BorrarPuntuacion(int idPuntuacion);
    bool PuntuacionEnUso(int idPuntuacion);
    bool ExistePuntuacion(const QString &descripcion);
    // Every scoring table, by its shown name (NombrePuntuacionMostrado).
    TListaCodigos ListaPuntuaciones();
    // The same, shown name by table.
    QHash<int, QString> NombresPuntuaciones();
    int PuntosPosicion(int idPuntuacion, int posicion);
    void GrabarPuntosPosicion(int idPuntuacion, int posicion, int puntos);
    int MaxPuntosDigitos(int idPuntuacion);
    int PuntosPilotoPrueba(int pruebaId, int pilotoId);

    // Driver groups of a championship.
    bool CampeonatoAgrupaPilotos(int campeonatoId);
    TListaCodigos GruposCampeonato(int campeonatoId);
    int GrupoDePiloto(int campeonatoId, int pilotoId);
    void PilotosDeGrupo(int grupoId, QStringList &lista);
    void BorrarGrupoCampeonato(int grupoId);

    // Races of a championship or event.
    int NumPruebasCampeonato(int campeonatoId);
    QList<TPruebaLista> ListaPruebasCampeonato(int campeonatoId, int pruebaExcluida);
    int BuscarPruebaPorNombre(int campeonatoId, const QUuid &eventoId, const QString &nombre);
    QUuid LeerGuidPrueba(int pruebaId);

    // Race numbers and slots of heats and finals.
    int SiguienteDorsal(int pruebaId);
    bool HayMangasAsignadas(int pruebaId);
    bool HayFinales(int pruebaId);
    // The finals an entry is in: of every group when `grupo` is negative, else of that group's finals only.
    int NumFinalesInscripcion(const TInscripcion &inscripcion, int grupo = -1);
    // Slots 1.. of a heat by ranking (highest first, ties by lower entry id), stored at once.
    void NumerarDorsalesManga(TListaInscripciones &lista, int pruebaId, int manga, int etapa);
    // The other entries of the heat make room for the moved one, whose new slot of the stage is already set.
    void MoverSlot(TListaInscripciones &lista, int etapa, int manga, int slotAnterior, TInscripcion *movida);
    // Grid places 1..n of a final by qualifying place: of every group's final of that number when `grupo` is
    // negative (plain finals), else of that group's final only (regrouped finals).
    void NumerarDorsalesFinal(TListaInscripciones &lista, int pruebaId, int numFinal, int grupo);

    // Result rows of a run.
    platform::SqlQuery SQLResultadosSerie(int tipoCarrera, int pruebaId, int serie, int manga);
    // A blank row for every entry of the run's heat that has none.
    void CompletarResultadosSerie(const TSerie &serie, int pruebaId);
    // Blank rows for the heat's entries in place of the run's results; the run has not ended any more.
    void ReiniciarResultadosSerie(const TSerie &serie);
    bool SerieTieneResultados(const TSerie &serie);
    // True when the run's row holds an end that is not before its start: the timing program finished it and has
    // not started it again since.
    bool CarreraTerminada(int pruebaId, int tipoCarrera, int grupo, int numeroCarrera);
    // CarreraTerminada of every run the race has a row for, by (tipo_carrera, grupo, numero_carrera), in one query.
    std::map<std::tuple<int, int, int>, bool> CarrerasTerminadas(int pruebaId);
    // The run is done: it ended and has its result rows (in a closed race, where nothing runs, any time or laps).
    bool SerieTerminada(const TSerie &serie);
    // The race's runs read once for SerieTerminada of many runs: no command may change them meanwhile.
    TEstadoCarreras EstadoCarreras(int pruebaId);
    bool SerieTerminada(const TSerie &serie, const TEstadoCarreras &estado) const;
    // The heat's entries in the previous run's finishing order; those without a result last at position 1000.
    // Equal positions (none on the first run) keep the order of the heat's slots.
    platform::SqlQuery OrdenResultadoAnterior(int etapa, const TSerie &serie);
    TVueltaRapida VueltaRapidaDetalle(int pruebaId, bool soloFinales);
    void VueltaRapidaPrueba(int pruebaId, bool soloFinales, int &inscripcionId, double &tiempo);
    // Stores a classification position and its points; a disqualified result gets 0 points. `tabla` may be null:
    // the table `idPuntuacion` of the database counts then. Stage type -1 is the result's own. A finals position of
    // 0 (no result) clears the entry's place and points. With `escritura`, its statements are prepared once for many
    // positions and the caller's transaction holds the writes.
    void GrabarPosicion(TResultadoCarrera &resultado, const TClasificacionPuntos *tabla, int posicionGrupo,
                        int tipoCarrera, int bonus, TInscripcion &inscripcion, int posicion, int idPuntuacion,
                        TEscrituraInscripciones *escritura = nullptr);
    // The runs of the races, finished first, then numbered ones; with `ordenPruebas`, the races in that list's order.
    platform::SqlQuery AbrirCarrerasPruebas(const QList<int> &pruebas, bool porNumero, bool plano, bool mangaDescendente,
                                            const QList<int> &ordenPruebas);
    // Durations of unfinished runs from the race settings, whole seconds; finished pre-qualifying runs keep their
    // real length.
    void ActualizarDuracionCarreras(const TPrueba &prueba);
    void NumerarCarrera(int carreraId, int numero, const QDateTime &fecha);
    bool DescripcionCarrera(int carreraId, QString &descripcion, QDateTime &fecha);
    // Position, laps, times and best lap of each result of the run into the chart car of the same display name
    // (the nick, or the name without one); times in days like the chart's own.
    void CargarResultadosCoches(int carreraId, TListaCoches &coches);

    // Resets, cascades and duplication; each runs in one transaction.
    void ReiniciarMangas(int pruebaId);
    void ReiniciarPremangas(int pruebaId);
    void BorrarResultadosRonda(int pruebaId, int etapa, const QList<int> &series);
    void ReiniciarFinales(int pruebaId, int serie);
    void BorrarResultadosTipo(int pruebaId, int tipoCarrera);
    void BorrarResultadosSerie(const TSerie &serie);
    void BorrarCarreras(int pruebaId);
    // Deletes the race with all its rows; its folder goes to the trash after the commit.
    void EliminarPrueba(const TCampeonato *campeonato, int pruebaId);
    void EliminarCampeonato(int campeonatoId);
    // A copy of the race under a new name with its entries, heat and final rows and results; the id of the copy.
    int DuplicarPrueba(const TCampeonato *campeonato, int pruebaId, const QString &nombre);

private:
    void LeerAjustes(platform::IniFile &ini);
    QString CarpetaPorDefecto() const;

    TDatosSetup setup_;
    TImportadorPilotos *importador_ = nullptr;
    std::unique_ptr<TDatosVentana> ventanaPropia_;
    QString carpeta_;
    int generacionVocabularios_ = -1;  // the language generation the vocabularies were filled in
    std::unique_ptr<platform::SqlConnection> db_;
};

}  // namespace manager

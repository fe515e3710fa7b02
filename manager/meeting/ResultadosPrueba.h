#pragma once

// The results page of the race meeting window without the window: the race tree, the per-stage result lists, the
// classification and run views as tables, and the entry validation report.

#include "uInscripcion.h"
#include "uManga.h"
#include "uPrueba.h"
#include "uResultadoCarrera.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <tuple>
#include <vector>

namespace platform {
class SqlTransaction;
}
class QWidget;

namespace manager {

class ResultadosPrueba;
class TDatos;
struct TEstadoCarreras;
struct TAjustesFinales;
struct TPlanFinal;

// Stage kinds of the result lists: qualifying heats, finals, a Qn stage, qualifying and Qn together for the
// finals, pre-qualifying heats.
enum TEtapa { EtapaMangas = 0, EtapaFinales = 1, EtapaQn = 2, EtapaParaFinales = 3, EtapaPremangas = 4 };

// Which handler a double click in the detail list runs.
enum TTipoVista {
    VistaNinguna = 0,
    VistaListaEtapa = 1,
    VistaClasificacionMangas = 2,
    VistaClasificacionFinales = 3,
    VistaManga = 4,
    VistaFinal = 5,
    VistaSerie = 6,
    VistaPremangas = 7,
    VistaGrupoFinal = 8
};

inline constexpr int NumGruposFinales = 10;

// A node of the race tree: a stage with its result list, a heat or final, or a run.
struct NodoCarrera;
// A node of the race tree by what it shows, so that it is found again once the tree is built anew: its stage's
// result list, below it a heat or final by number, below that a run by number.
struct ClaveNodo {
    int lista = -1;  // CodigoLista of the stage's list; -1 no node
    int manga = 0;   // heat or final number; 0 the stage node itself
    int serie = 0;   // run number; 0 the heat node itself
    bool operator==(const ClaveNodo &) const = default;
};

struct NodoCarrera {
    enum Tipo { Etapa, Manga, Serie };
    Tipo tipo = Etapa;
    QString Texto;
    int Imagen = -1;  // 0 none yet, 1 done or with results; -1 no image
    TListaClasificacion *Lista = nullptr;
    TManga *MangaNodo = nullptr;
    TSerie *SerieNodo = nullptr;
    NodoCarrera *Padre = nullptr;
    std::vector<std::unique_ptr<NodoCarrera>> Hijos;

    NodoCarrera *Anadir(Tipo t, const QString &texto);
};

// The detail list as rows of texts.
struct ColumnaDetalle {
    QString Titulo;
    int Ancho = 0;
    Qt::Alignment Alineacion = Qt::AlignHCenter;
};
// A row by ids only: the lists and entries it was made from are loaded again by other commands, so a command finds
// the row's entry and result by these ids when it acts.
struct FilaDetalle {
    QStringList Celdas;
    int Imagen = -1;
    int InscripcionId = 0;      // the row's entry; 0 none
    bool ConResultado = false;  // stage views: a result of the shown list, by entry, stage type, heat and run
    int TipoCarrera = 0;
    int Grupo = 0;
    int NumeroCarrera = 0;
    bool Descalificada = false;  // a run's row of a disqualified driver, shown in red
};
// What a table was made from, to tell when a reload has left it out of date.
struct SelloDetalle {
    ClaveNodo Nodo;  // the node shown
    int Lista = -1;  // CodigoLista of the stage list shown; -1 none
    int VersionLista = -1, VersionArbol = -1, VersionInscripciones = -1;
};
struct TablaDetalle {
    std::vector<ColumnaDetalle> Columnas;
    std::vector<FilaDetalle> Filas;
    SelloDetalle Sello;
    void Clear()
    {
        Columnas.clear();
        Filas.clear();
        Sello.Lista = -1;
    }
    int Columna(const QString &titulo) const;
};
void AnadirColumna(TablaDetalle &tabla, const QString &titulo, Qt::Alignment alineacion, int ancho);

// A line of the validation report: a heading of a level (1 to 4), a plain line (level 0) or a blank line.
struct LineaInforme {
    int Nivel = 0;
    QString Texto;
    bool operator==(const LineaInforme &) const = default;
};

// The services of other windows that a command of the race meeting window needs; its button or menu item is
// enabled only while the service is there.
enum class TServicioPrueba {
    InscribirPilotos,    // the driver register's entry mode ("Inscribir pilotos")
    DialogoInscripcion,  // the entry dialog ("Propiedades de la inscripción")
    AbrirCampeonato,     // the championship or event window of the race (double click on their names)
    Imprimir,            // the sheets and reports of the results page ("Imprimir")
    VerVueltas,          // the lap window on a run's lap file ("Ver resumen")
    OpcionesVueltaRapida,  // the fast-lap classification options dialog
    Puntuaciones,          // the scoring tables window
    ElegirPiloto,          // the driver register picking one driver ("Reemplazar piloto ...")
};

// How the timing program is started: its folder, and what the manager passes on of its own command line.
struct TOpcionesKolvar {
    QString carpetaPrograma;  // kolvar is started from here
    bool debug = false;       // "-debug"
    QString ficheroIni;       // "-ini" and this file; empty: none
};

// What the race meeting window asks of the rest of the manager: report, dialogs and pages of other windows, the
// main window's recent list, the championship and event windows, and the pipe to the timing program. This one
// shows nothing, writes nothing and reaches no timing program.
class TServiciosPrueba {
public:
    virtual ~TServiciosPrueba() = default;
    virtual bool Disponible(TServicioPrueba /*servicio*/) const { return false; }

    // The conflict report window with its caption and lines (level 9 the race's title, 1 to 4 headings, 0 plain).
    virtual void MostrarInforme(const QString & /*titulo*/, const std::vector<LineaInforme> & /*lineas*/) {}
    virtual void VerInscripcion(TInscripcion & /*inscripcion*/) {}
    // The result dialog on a run's result: on OK true, with the dialog's fields copied into the result.
    virtual bool EditarResultado(TResultadoCarrera & /*resultado*/) { return false; }
    // The fast-lap classification options (best laps, 0 sum or 1 mean, consecutive) in their dialog; true on OK.
    virtual bool OpcionesVueltaRapida(int & /*vueltas*/, int & /*metodo*/, int & /*consecutivas*/) { return false; }
    // The scoring tables window on table `idPuntuacion`; the id of the table it showed when closed, -1 when none.
    virtual int VerPuntuaciones(int /*idPuntuacion*/) { return -1; }
    // The print logo setting resolved to a file path; empty: none.
    virtual QString LogoImpresion() const { return {}; }
    // A page written to a temporary file: opened with the desktop's program, deleted when the manager ends.
    virtual void AbrirPaginaTemporal(const QString & /*fichero*/) {}
    // The speech settings' marshal call with the names, queued.
    virtual void LlamarRecogecoches(const QString & /*nombres*/) {}

    // The driver register picks drivers and enters them into the race; true when any was entered.
    virtual bool InscribirPilotos(TPrueba & /*prueba*/) { return false; }
    // The driver register picks one driver for the race; his id, 0 when none was chosen.
    virtual int ElegirPiloto(TPrueba & /*prueba*/) { return 0; }
    // The driver dialog on a stored driver; confirmed, the driver is written and true returned.
    virtual bool EditarPiloto(int /*pilotoId*/) { return false; }
    // The entry dialog on an entry: on OK true, with the dialog's fields copied into the entry and `cambioTransponder`
    // set when its transponder or a frequency changed.
    virtual bool DialogoInscripcion(TPrueba & /*prueba*/, TInscripcion & /*inscripcion*/, bool /*formatoQ*/,
                                    bool & /*cambioTransponder*/)
    {
        return false;
    }
    // The edited entry's driver written back to the register, without ranking, transponder and frequencies.
    virtual void GrabarPilotoInscripcion(const TInscripcion & /*inscripcion*/) {}
    virtual void AbrirCampeonato(TPrueba & /*prueba*/) {}
    // Prints what the results page shows: heat or final sheets, the run's result or a classification. The window
    // shows the selection the print leaves.
    virtual void Imprimir(ResultadosPrueba & /*resultados*/, QWidget * /*ventana*/) {}
    // The lap window on a run's lap file with the run's stored results laid over, captioned `titulo`; false when
    // the file could not be read.
    virtual bool VerVueltas(int /*carreraId*/, const QString & /*fichero*/, const QString & /*titulo*/) { return false; }

    // The main window's recent races, with this race on top.
    virtual void AgregarReciente(const TPrueba & /*prueba*/) {}
    // An open championship window of the race regenerates its web files.
    virtual void ActualizarCampeonato(const TPrueba & /*prueba*/) {}
    // An open event schedule that holds the race shows it again.
    virtual void ActualizarEvento(const TPrueba & /*prueba*/) {}

    // The timing program. CheckPipe: true when it runs and the pipe is connected (after a short wait).
    virtual bool CheckPipe() { return false; }
    // True while a timing program holds its single-instance lock.
    virtual bool KolvarEnMarcha() { return false; }
    virtual bool PipeConectado() { return false; }
    // Connects, waiting at most `esperaMs` while the windows stay responsive.
    virtual bool ConectarPipe(int /*esperaMs*/) { return false; }
    // Keeps trying to connect for `esperaMs` without waiting here (after the timing program was started).
    virtual void ConectarPipeMasTarde(int /*esperaMs*/) {}
    // One message on the pipe; false when it was not written.
    virtual bool EnviarPipe(const QString & /*orden*/) { return false; }
    // The detection button of every open race window locked (a registration session runs) or freed; none: the
    // window locks only its own.
    virtual void BloquearDeteccion(bool /*bloquear*/) {}
    virtual TOpcionesKolvar OpcionesKolvar() const { return {}; }
};

class TReservaTranspondersQuinx;
// The race folder, made when missing; empty when the race's name cannot name one.
QString CarpetaPruebaCreada(const TPrueba &prueba);
// The codes for n entries handed out in order: the detector's enabled numbers from 1 (empty when none is left), or
// without detector the club codes starting at the second and wrapping round; no club codes throw.
QStringList TranspondersPorOrden(int n, const TReservaTranspondersQuinx *detector, const QStringList &club);
// The marshal call's names: each nick (else name) and a comma on its own line, the last with a full stop.
QString TextoLlamadaRecogecoches(const QList<const TInscripcion *> &inscripciones);
// The results file of run `carreraId` of the race as stored, for a race without an open window; false when the race
// has no such run.
bool EscribirJsonSerie(TDatos &datos, int pruebaId, int carreraId);

// The gap text of a result to a reference: empty for the same result; best lap mode: "+" and the difference of the
// best laps; laps mode: "+n Vueltas" when the reference has more laps, else "+" and the difference of the totals.
QString TextoDiferencia(int modo, const TResultadoCarrera &resultado, const TResultadoCarrera &referencia);
// The points of each run: "25 (1) + ** (4) = 25"; a disqualified run's points are its mark: "DSQ (2)".
QString TextoPuntos(const TResultadoCarrera &resultado, int series, int anchoPuntos, int anchoPosicion);

class ResultadosPrueba {
public:
    ResultadosPrueba(TDatos &datos, int pruebaId);
    ~ResultadosPrueba();
    ResultadosPrueba(const ResultadosPrueba &) = delete;
    ResultadosPrueba &operator=(const ResultadosPrueba &) = delete;

    TDatos &Datos() const { return datos_; }
    TPrueba &Prueba() const { return *prueba_; }
    void FijarServicios(TServiciosPrueba *servicios);
    TServiciosPrueba &Servicios() const;

    // Called whenever the entries, the tree or one of the result lists below are loaded again (their objects are
    // freed): whatever shows them must be made again. Rows and tree items keep ids, never those objects.
    std::function<void()> AlRecargar;
    int VersionArbol() const { return versionArbol_; }
    int VersionInscripciones() const { return versionInscripciones_; }
    int VersionLista(int codigo) const { return versionListas_.value(codigo); }
    // True when the list, heat or entries a table was made from were loaded again since; a run's rows never are.
    bool Caducada(const SelloDetalle &sello) const;
    // The result lists by code: stage i as i, the qualifying classification 100, the finals 200, final group g
    // 300 + g; -1 (null) for any other list.
    int CodigoLista(const TListaClasificacion *lista) const;
    TListaClasificacion *ListaDeCodigo(int codigo) const;
    ClaveNodo ClaveDe(const NodoCarrera *nodo) const;
    NodoCarrera *NodoDeClave(const ClaveNodo &clave) const;
    // The result a row of a stage list stands for, found by the row's ids; null when the list holds no such result.
    const TResultadoCarrera *ResultadoDeFila(int lista, const FilaDetalle &fila) const;

    // Reloads the race meeting, its entries and the whole tree with its heats, finals and runs.
    void Recargar();
    // The same without reading the race's row again: the settings in memory stay.
    void RecargarArbol();
    // The race's entries, by ranking (descending unless RankingAscendente) and entry id: the order heats are dealt in.
    void CargarInscripciones();
    TListaInscripciones Inscripciones;

    bool EsFormatoQ() const;
    bool EsFormatoSemifinales() const;
    bool EsFormatoQConTripleA() const;
    bool ModoSlot() const;

    // Stages: index 0 the pre-qualifying round, 1..n the qualifying heats or Qn rounds. n <= 0 counts as 1; surplus
    // stages go, missing ones are added empty.
    void AjustarEtapas(int n);
    int NumEtapas() const { return int(ListasEtapa.size()); }
    // The race's number of Qn rounds (1 outside Qn formats).
    int NumRondasQ() const;

    // The tree: its stage nodes and the per-stage lists, for the current stages.
    void CrearArbolCarrera();
    const std::vector<std::unique_ptr<NodoCarrera>> &Arbol() const { return arbol_; }
    // The done ticks of every run and of the heats and stages above them, read again (closing or reopening the
    // race changes what counts as done).
    void RecalcularMarcas();
    NodoCarrera *NodoDeLista(const TListaClasificacion *lista) const;
    NodoCarrera *NodoDeSerie(int carreraId) const;
    NodoCarrera *NodoDeManga(const TManga *manga) const;
    NodoCarrera *BuscarNodo(const std::function<bool(const NodoCarrera &)> &cumple) const;
    void MarcarNodosCompletados(NodoCarrera *nodo);
    void RefrescarClasificaciones();

    // Result lists (stage kind by list).
    std::vector<std::unique_ptr<TListaClasificacion>> ListasEtapa;  // 0 pre-qualifying, 1.. Qn stages
    TListaClasificacion ClasificacionMangas;
    TListaClasificacion ClasificacionFinales;
    std::array<TListaClasificacion, NumGruposFinales> GruposFinales;
    bool EsListaEtapa(const TListaClasificacion *lista) const;
    bool EsListaGrupoFinal(const TListaClasificacion *lista) const;
    int IndiceListaEtapa(const TListaClasificacion *lista) const;
    int IndiceGrupoFinal(const TListaClasificacion *lista) const;

    // Heats and finals: per stage (0 pre-qualifying, 1 qualifying or Q1, 2.. Qn), the finals, the final groups.
    std::vector<std::vector<std::unique_ptr<TManga>>> MangasEtapa;
    std::vector<std::unique_ptr<TManga>> Finales;
    std::array<std::vector<std::unique_ptr<TManga>>, NumGruposFinales> FinalesGrupo;

    // Stage result lists.
    platform::SqlStatement ConsultaResultados(int etapa, int grupo, int manga, QString *titulo = nullptr) const;
    void CargarClasificacion(TListaClasificacion *lista, int etapa);
    // The entries and the pre-qualifying, qualifying and finals classifications, loaded as their views load them,
    // without the tree: for a reader that keeps them while the race's window goes on.
    void CargarClasificaciones();
    void Clasificar(TListaClasificacion &lista, int etapa);
    void CompletarSinResultado(TListaClasificacion &lista, int etapa);
    static PResultado ResultadoVacio(const TInscripcion &inscripcion);
    int SeriesPorManga() const;
    void CargarResultadosFinal(TListaClasificacion &promocionados, TListaClasificacion &resto, int cuantos, int final);
    void CargarClasificacionFinal(TListaClasificacion &promocionados, TListaClasificacion &resto, int cuantos, int final);

    // Building the tree's heats, finals and runs.
    void CargarPremangas();
    void CargarMangasClasificatorias();
    void CargarMangasEtapa(int etapa);
    void DatosEtapa(int etapa, int &series, int &primera) const;
    void CargarMangas();
    void CargarFinales();
    void CargarNodosFinales();
    void CargarGrupoFinales(int grupo);
    void CrearNodosFinalesSimples();
    int GrupoFinalDeManga(const TManga &final) const;
    int EtapaDeManga(const TManga &manga) const;
    // The run of leg `pierna` of heat `numero` of a stage type, or null.
    TSerie *BuscarSerie(int tipoCarrera, int numero, int pierna) const;
    int SeriesManga = 3;  // the "runs per heat" edit

    // Heat generation. The first stage: the pre-qualifying round when the race has it, else the qualifying heats.
    int EtapaInicial() const { return prueba_->hay_entrenamiento ? 0 : 1; }
    // Wipes every heat, final, run and result of the race and deals its entries into the first stage's heats, sized
    // by the drivers-per-heat texts (pre-qualifying, qualifying); false, after the wipe, when there are no entries.
    // The tree must be loaded again afterwards.
    bool GenerarMangas(const QString &pilotosPremanga, const QString &pilotosManga);
    // The race's club transponders, read again before heats are built.
    void RecargarReservaClub();
    // Radio frequencies: kind 0 or 2 the heats of stage `indice`, kind 1 the finals of final group `indice`.
    void AsignarFrecuencias(int tipo, int indice, const std::function<void(TInscripcion &)> &mostrar = {});
    // The start orders' random numbers, seeded once with the window.
    std::mt19937 Azar;

    // Finals. From the qualifying classification as it was last loaded: the ladders of semifinals in their format,
    // else standard finals of group 0; throws with the message for the user. True when a final was built.
    bool PrepararFinales(const TAjustesFinales &ajustes);
    // Standard finals of group `grupo` from a classification; its old finals, rows and results go first.
    void GenerarFinales(const TListaClasificacion &clasificacion, int grupo, const TAjustesFinales &ajustes);
    void GenerarSemifinales(const TListaClasificacion &clasificacion, const TAjustesFinales &ajustes);
    // The next group of regrouped finals from the classification of group `grupo`; refused past the last group.
    void ReagruparFinales(int grupo, const TAjustesFinales &ajustes);
    // True when group `grupo` already has finals (rebuilding it loses their results).
    bool HayFinales(int grupo) const { return PrimeraFinal(grupo) != nullptr; }
    TManga *PrimeraFinal(int grupo) const;
    NodoCarrera *NodoFinales() const;
    NodoCarrera *NodoGrupoFinal(int grupo) const;

    // "Validar": the entry validation of the selected node's heat, or of its stage's heats from the first (the report
    // also shown without conflicts); with no node the first stage's heats. True when the report was shown.
    bool ValidarSeleccion();
    // "Reasignar frecuencias": the first stage's heats, or group 0's finals.
    void ReasignarFrecuenciasMangas(const std::function<void(TInscripcion &)> &mostrar = {});
    void ReasignarFrecuenciasFinales(const std::function<void(TInscripcion &)> &mostrar = {});

    // Heats of a later stage (1 from the pre-qualifying classification; 2.. by the reorder setting: the whole
    // qualifying classification, the round before or a draw), sized by the drivers-per-heat text over all entries.
    // Finals and the stage's own results go first; the tree must be loaded again afterwards. Throws for a closed race
    // or a race without entries.
    bool GenerarMangasEtapa(int etapa, const QString &pilotosManga);
    // The run numbers of a stage's results.
    QList<int> SeriesDeEtapa(int etapa) const;

    // Result editing: the entry's result of the run in the result dialog; on OK stored and the run renumbered.
    bool EditarResultado(TInscripcion &inscripcion, TSerie &serie);
    // The entry's stored result of the run disqualified, or qualified when it was; the run renumbered. False when the
    // race is closed or the entry has no result there. The finals classification's form takes the run of the row's
    // result (a final's heat and leg).
    bool CambiarDescalificacion(int inscripcionId, TSerie &serie);
    bool CambiarDescalificacionFinales(int inscripcionId, int final, int pierna);
    // The heat's entries in the qualifying classification's order; slots 1..n of the heat's stage stored.
    void OrdenarMangaPorClasificacion(TManga &manga);
    // Dragging rows of a shown heat or final onto the tree: only onto another heat (final) beside it in the same
    // stage, while the race is open.
    bool PuedeSoltarEnManga(const NodoCarrera *destino) const;
    // The entries go from one heat to another of its stage (stored), both heats are ordered by the qualifying
    // classification and the stage's frequencies chosen again; between finals, as "Pasar a final".
    void MoverAManga(TManga &origen, TManga &destino, const QList<TInscripcion *> &entradas);
    // The heat's entries in this order: slots 1..n of its stage stored.
    void ReordenarManga(TManga &manga, const QList<TInscripcion *> &orden);
    // Positions 1.. of a run's results in the order of its stage's classification kind (finals: the finals' kind,
    // pre-qualifying: best lap, other heats: the heats' kind).
    void RenumerarResultadosSerie(const TSerie &serie);
    int TipoClasificacionEtapa(int tipoCarrera) const;
    // Final membership. Removing asks for each entry and refuses an entry's only final; adding asks for each entry
    // not yet in the target, moving (`quitar`) also takes it out of the source. The target's grid is renumbered, its
    // group's frequencies assigned again and the final selected.
    void EliminarDeFinal(TManga &final, const QList<TInscripcion *> &entradas);
    void PasarAFinal(TManga &origen, TManga &destino, const QList<TInscripcion *> &entradas, bool quitar);

    // Rankings of the given entries, saved; the entries must be loaded again to show their new order. "Borrar
    // rankings": 0. The championship's points of the driver in his counting other races: their sum, or with `media`
    // their average when above 0 (else unchanged). "Usar ranking del piloto": the driver table's ranking into those
    // without one.
    void BorrarRankings(const QList<TInscripcion *> &entradas);
    void RankingCampeonato(const QList<TInscripcion *> &entradas, bool media);
    void RankingPilotos(const QList<TInscripcion *> &entradas);
    // A random order of 1..n over the given entries; the rankings of the first and last swapped, then the second and
    // the one before last, and so on; each driver's points in race `pruebaId` (0 without an entry there).
    void RankingAleatorio(const QList<TInscripcion *> &entradas);
    void InvertirRanking(const QList<TInscripcion *> &entradas);
    void RankingDePrueba(const QList<TInscripcion *> &entradas, int pruebaId);
    // Enters every driver of the championship's other races not entered here, with his latest entry's transponder,
    // frequency, F1-F3, ranking and class. A failing driver is reported and the others follow; the report's lines.
    QStringList InscribirCampeonato();

    // Views.
    void MostrarClasificacion(int etapa, TListaClasificacion *lista);
    void MostrarResultadoSerie(TSerie &serie, bool forzarPromocion);
    // Every classification page of an open race written again from what is stored, each stage before those it
    // feeds, with the pages of the runs corrected here; the selection shown again. A correction changes more pages
    // than the one in front of the office.
    void EscribirPaginas();
    void MostrarManga(TManga &manga);
    void MostrarVueltaRapida();
    void CargarDorsalesFinal(TManga &manga);
    // Selecting a node; null clears the detail list.
    void Seleccionar(NodoCarrera *nodo);
    NodoCarrera *Seleccionado() const { return seleccionado_; }
    void SeleccionarManga(int tipoCarrera, int numero);
    // A double click on a row of the detail list: the row's entry.
    void DobleClicDetalle(int inscripcionId);

    TablaDetalle Detalle;
    QString TituloDetalle;
    int TipoVista = VistaNinguna;
    QString VueltaRapida;
    QString PilotoVueltaRapida;
    // Runs whose results were corrected here: their page replaces the timing program's when next written.
    QSet<int> SeriesCorregidas;
    bool PrimeraCarga = true;  // cleared once a race file of the window is written: promotions are offered until then
    bool PrepararFinalesActivo = false;
    const char *PrepararFinalesPista = "";  // source text: shown in the language of the moment
    bool IniciarSerieActivo = false;
    bool VerResumenActivo = false;
    bool TripleA = false;  // the "Triple A" box of the finals

    // JSON files of the results site. A shown run writes "<carrera_id>.json" in the race folder when it is missing or
    // its results changed; while RegenerarJson is set it is written again in any case.
    bool RegenerarJson = false;
    QString FicheroSerieJson(const TSerie &serie) const;
    // The driver ids of the car lines of the run's race file, comma-separated.
    QString ParrillaSerie(const TSerie &serie) const;
    // The run's file from its classified rows (the run view's order).
    QString JsonSerie(const TSerie &serie, const TListaClasificacion &filas) const;
    void GenerarJsonSerie(TSerie &serie, const TListaClasificacion &filas);
    // The run's file from its stored results, as its view writes it, without showing it; false for a run the tree
    // does not have.
    bool GenerarJsonSerie(int carreraId);
    // The race meeting: its class, entries, and per stage its classification and rounds.
    QString JsonPrueba();
    // Writes it as "race.<prueba_id>.json" in the race folder (or as `fichero`); a race without GUID is saved first.
    void GenerarJsonPrueba(const QString &fichero = {});

    // Every classification and run is shown once more with RegenerarJson set, then the race's file is written; the
    // selection is restored.
    void RegenerarJsonCarrera();
    // The run that the timing program's countdown starts after the finished one: heat h - 1 of the same leg, after
    // heat 1 the highest heat of the stage in the next leg, after heat 1 of the last leg none.
    TSerie *SiguienteSerie(int tipoCarrera, int numero, int pierna) const;
    // Gives the heat's entries, in heat order, the detector's enabled numbers from 1 up, or else the race's club
    // codes from the second one round; throws, before any change, when there are no club codes.
    void AsignarTranspondersPorOrden(TManga &manga);
    // The shown finals classification as HFAY lines: name, laps, total time, club, chassis, motor and class.
    QStringList LineasHFAY() const;

    // The entry validation report: true when it was shown.
    bool ValidarInscripciones(bool mostrarVacio, TManga *manga, bool todas, bool nuncaMostrar);
    const std::vector<LineaInforme> &Informe() const { return informe_; }
    QString TituloInforme;

    // Messages shown while the tree is built (a deleted driver).
    QStringList Avisos;

private:
    // The finals classification emptied and every entry out of the finals, with no position or points.
    void VaciarFinales();
    // A list, the tree or the entries were loaded again.
    void Recargado(int lista, bool arbol = false, bool inscripciones = false);
    // The run's stored results in the order of its view.
    void LeerResultadosSerie(const TSerie &serie, TListaClasificacion &filas) const;
    void RenumerarResultados(int tipoCarrera, int grupo, int numeroCarrera);
    // A final of a group by its number (group 0 of plain finals: the finals); null when there is none.
    TManga *BuscarFinal(int grupo, int numero) const;
    // The stage index of a heat of MangasEtapa; -1 for a final or an unknown heat.
    int EtapaDeMangaClasificatoria(const TManga &manga) const;
    // The entry's result of the run as stored; null when there is none.
    std::unique_ptr<TResultadoCarrera> ResultadoGuardado(int inscripcionId, const TSerie &serie) const;
    void CrearCarreraLeida(TSerie &serie);
    void CrearSeries(TManga &manga, NodoCarrera *nodoManga, int series, int primera, int tipoDuracion, double duracion,
                     int desplazamientoTexto = 0);
    NodoCarrera *NodoManga(NodoCarrera *padre, TManga &manga);
    void BorrarHijos(NodoCarrera *nodo);
    void Promocionar(TSerie &serie, bool forzar);
    // The runs' ends (TDatos::CarrerasTerminadas), read at the first question.
    using TCarrerasTerminadas = std::optional<std::map<std::tuple<int, int, int>, bool>>;
    // A row of the finals classification that scores: a result with laps or time, or one of a run that has ended;
    // an entry without any has no place in the finals yet.
    bool ResultadoDeFinal(const TResultadoCarrera &resultado, TCarrerasTerminadas &terminadas) const;
    // A table as an HTML page of the race folder; a failure is logged.
    void EscribirPagina(const QString &pagina, const QString &titulo, const TablaDetalle &tabla);
    // A run's rows as its view shows them, from its stored results (into `filas`, in the view's order), and its
    // two pages.
    void TablaSerie(const TSerie &serie, TablaDetalle &tabla, TListaClasificacion &filas) const;
    void EscribirPaginasSerie(const TSerie &serie, const TablaDetalle &tabla);
    std::vector<TManga *> MangasDeEtapa(const TManga &manga) const;
    // What a row of the race's file gives as its points: none, the result's own (a merge by points), the points its
    // runs scored, or the race points the standings take.
    enum class PuntosJson { Ninguno, Resultado, Series, Prueba };
    QString JsonFilas(const TListaClasificacion &lista, int modo, bool finales, int ronda,
                      const TListaClasificacion *general, PuntosJson puntos) const;
    QString JsonRondas(int tipoCarrera, int etapa, int modo, const TListaClasificacion &general);
    std::vector<TInscripcion *> EntradasClasificadas(const TListaClasificacion &clasificacion) const;
    void VolverAFinal(int grupo, int numero);
    std::vector<TInscripcion *> OrigenEtapa(int etapa);
    void ConstruirFinales(const std::vector<TPlanFinal> &plan, const std::vector<TInscripcion *> &entradas, int grupo,
                          bool asignarTransponders);

    TDatos &datos_;
    std::unique_ptr<TPrueba> prueba_;
    std::vector<std::unique_ptr<TInscripcion>> inscripcionesPropias_;
    std::vector<std::unique_ptr<NodoCarrera>> arbol_;
    NodoCarrera *nodoPremangas_ = nullptr;
    NodoCarrera *nodoMangas_ = nullptr;
    NodoCarrera *nodoFinales_ = nullptr;
    std::vector<NodoCarrera *> nodosEtapa_;  // index as ListasEtapa; element 0 the pre-qualifying node
    std::array<NodoCarrera *, NumGruposFinales> nodosGrupo_{};
    NodoCarrera *seleccionado_ = nullptr;
    TServiciosPrueba *servicios_ = nullptr;
    std::vector<LineaInforme> informe_;
    // While the tree is made: the race's runs read at its start, and the new rows' transaction and statement.
    TEstadoCarreras *estadoCarreras_ = nullptr;
    std::unique_ptr<platform::SqlTransaction> altasCarreras_;
    std::unique_ptr<platform::SqlQuery> nuevaCarrera_;
    int versionArbol_ = 0;
    int versionInscripciones_ = 0;
    QHash<int, int> versionListas_;
};

}  // namespace manager

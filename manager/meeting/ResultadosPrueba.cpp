// The results page of the race meeting window: entries, tree, stage lists and the selection.

#include "ResultadosPrueba.h"

#include "CursorEspera.h"
#include "ManagerGlobal.h"
#include "Prompt.h"
#include "SqlQuery.h"
#include "SqlTransaction.h"
#include "Translate.h"
#include "uClasificacion.h"
#include "uDatos.h"
#include "uFormatW.h"

#include <QDebug>

using platform::SqlQuery;

namespace manager {

// Links the new child back to this node through Padre, which ClaveDe and BorrarHijos climb later.
// Hijos owns the child; the returned pointer is borrowed and survives later additions, because the
// vector holds unique_ptr and moves just those. The caller fills in Lista, MangaNodo or SerieNodo.
NodoCarrera *NodoCarrera::Anadir(Tipo t, const QString &texto)
{
    auto nodo = std::make_unique<NodoCarrera>();
    nodo->tipo = t;
    nodo->Texto = texto;
    nodo->Padre = this;
    Hijos.push_back(std::move(nodo));
    return Hijos.back().get();
}

// Reads the race's own row and the settings taken from it, but builds no tree: the entries, heats
// and finals are empty until RecargarArbol runs.
ResultadosPrueba::ResultadosPrueba(TDatos &datos, int pruebaId)
    : Azar(std::random_device{}()), datos_(datos), prueba_(std::make_unique<TPrueba>(datos))
{
    prueba_->prueba_id = pruebaId;
    prueba_->Cargar();
    // A race without a positive run count per heat falls back to 3; RecargarArbol repeats the same
    // rule after a change.
    SeriesManga = prueba_->num_series_por_manga > 0 ? prueba_->num_series_por_manga : 3;
    TripleA = prueba_->Formato_final;
}

ResultadosPrueba::~ResultadosPrueba() = default;

void ResultadosPrueba::FijarServicios(TServiciosPrueba *servicios) { servicios_ = servicios; }

// Callers get a reference and need no null check: with no services set, one static default object,
// shared by all windows, stands in.
TServiciosPrueba &ResultadosPrueba::Servicios() const
{
    static TServiciosPrueba ninguno;
    return servicios_ ? *servicios_ : ninguno;
}

// Counts up the version of whatever was reloaded, so that stamps taken earlier compare as out of
// date in Caducada. A negative `lista` means that no list changed.
void ResultadosPrueba::Recargado(int lista, bool arbol, bool inscripciones)
{
    if (lista >= 0)
        ++versionListas_[lista];
    versionArbol_ += arbol ? 1 : 0;
    versionInscripciones_ += inscripciones ? 1 : 0;
    // Called after the counters have moved, so a listener that asks Caducada from here already
    // gets the new answer.
    if (AlRecargar)
        AlRecargar();
}

// Compares a detail's stamp with the present versions. A list's detail expires with its list or
// with the entries, since its rows show both.
bool ResultadosPrueba::Caducada(const SelloDetalle &sello) const
{
    if (sello.Lista >= 0)
        return VersionLista(sello.Lista) != sello.VersionLista || sello.VersionInscripciones != versionInscripciones_;
    // A heat without a run depends on the tree and the entries. A single run's detail falls
    // through to false and does not expire by these counters.
    if (sello.Nodo.manga > 0 && sello.Nodo.serie == 0)
        return sello.VersionArbol != versionArbol_ || sello.VersionInscripciones != versionInscripciones_;
    return false;
}

// Gives a list a number that outlives its address, as stage lists can be destroyed and made again.
// Stage lists use their index, 0 being the pre-heats; 100 is the heats classification, 200 the
// finals and 300 + g the final group g. Unknown or null gives -1. Stage indexes must stay below
// 100 to keep the codes apart.
int ResultadosPrueba::CodigoLista(const TListaClasificacion *lista) const
{
    if (!lista)
        return -1;
    if (lista == &ClasificacionMangas)
        return 100;
    if (lista == &ClasificacionFinales)
        return 200;
    if (const int g = IndiceGrupoFinal(lista); g >= 0)
        return 300 + g;
    return IndiceListaEtapa(lista);
}

// The inverse of CodigoLista; both must change together. Code 2 gives ListasEtapa[2] if there are
// that many stages, 301 gives GruposFinales[1], and a code whose stage has gone gives null.
TListaClasificacion *ResultadosPrueba::ListaDeCodigo(int codigo) const
{
    auto *self = const_cast<ResultadosPrueba *>(this);
    if (codigo == 100)
        return &self->ClasificacionMangas;
    if (codigo == 200)
        return &self->ClasificacionFinales;
    if (codigo >= 300 && codigo < 300 + NumGruposFinales)
        return &self->GruposFinales[size_t(codigo - 300)];
    if (codigo >= 0 && codigo < int(ListasEtapa.size()))
        return ListasEtapa[size_t(codigo)].get();
    return nullptr;
}

// Climbs from the node to its stage and notes the numbers met on the way, so the place can be
// found again after the nodes are rebuilt. Run 2 of heat 3 under Q1 gives serie 2, manga 3, lista
// 1.
ClaveNodo ResultadosPrueba::ClaveDe(const NodoCarrera *nodo) const
{
    ClaveNodo clave;
    for (const NodoCarrera *n = nodo; n; n = n->Padre) {
        if (n->tipo == NodoCarrera::Serie && n->SerieNodo)
            clave.serie = n->SerieNodo->numero_carrera;
        else if (n->tipo == NodoCarrera::Manga && n->MangaNodo)
            clave.manga = n->MangaNodo->numero;
        else if (n->tipo == NodoCarrera::Etapa) {
            // Stops at the nearest stage: Q1 hangs from the heats root, which is a stage too, and
            // climbing on would replace code 1 by 100.
            clave.lista = CodigoLista(n->Lista);
            break;
        }
    }
    return clave;
}

// Walks a ClaveDe key down again: stage, then heat, then run, each among the direct children of
// the one before. When a level is missing the result is null, not the nearest parent still there.
NodoCarrera *ResultadosPrueba::NodoDeClave(const ClaveNodo &clave) const
{
    const TListaClasificacion *lista = ListaDeCodigo(clave.lista);
    NodoCarrera *nodo = lista ? NodoDeLista(lista) : nullptr;
    auto hijo = [](NodoCarrera *padre, const std::function<bool(const NodoCarrera &)> &cumple) -> NodoCarrera * {
        for (auto &h : padre->Hijos)
            if (cumple(*h))
                return h.get();
        return nullptr;
    };
    if (nodo && clave.manga > 0)
        nodo = hijo(nodo, [&clave](const NodoCarrera &n) {
            return n.tipo == NodoCarrera::Manga && n.MangaNodo && n.MangaNodo->numero == clave.manga;
        });
    if (nodo && clave.manga > 0 && clave.serie > 0)
        nodo = hijo(nodo, [&clave](const NodoCarrera &n) {
            return n.tipo == NodoCarrera::Serie && n.SerieNodo && n.SerieNodo->numero_carrera == clave.serie;
        });
    return nodo;
}

// Finds the result behind a detail row by entry, race type, group and run number together, since
// one entry can have several results in a list. The pointer belongs to the list and goes with its
// next reload.
const TResultadoCarrera *ResultadosPrueba::ResultadoDeFila(int lista, const FilaDetalle &fila) const
{
    const TListaClasificacion *l = fila.ConResultado ? ListaDeCodigo(lista) : nullptr;
    if (!l)
        return nullptr;
    for (const auto &r : l->Items)
        if (r->inscripcion_id == fila.InscripcionId && r->tipo_carrera == fila.TipoCarrera && r->grupo == fila.Grupo &&
            r->numero_carrera == fila.NumeroCarrera)
            return r.get();
    return nullptr;
}

bool ResultadosPrueba::EsFormatoQ() const { return manager::EsFormatoQ(prueba_->formato_carrera); }
bool ResultadosPrueba::EsFormatoSemifinales() const { return prueba_->formato_carrera == 2; }
bool ResultadosPrueba::EsFormatoQConTripleA() const { return EsFormatoQ() && prueba_->Formato_final; }
bool ResultadosPrueba::ModoSlot() const { return ModoSlotActivo; }

// Reads the race row first, because the number of stages, the format and the run counts that
// RecargarArbol uses come from it.
void ResultadosPrueba::Recargar()
{
    prueba_->Cargar();
    RecargarArbol();
}

int ResultadosPrueba::NumRondasQ() const { return EsFormatoQ() ? std::max(1, prueba_->num_qualifies) : 1; }

// Sizes the lists and heats to n + 1 slots: index 0 is for the pre-heats and 1 to n for the
// stages, so 3 rounds need 4. Growing keeps the lists already there and their addresses.
void ResultadosPrueba::AjustarEtapas(int n)
{
    if (n <= 0)
        n = 1;
    const size_t largo = size_t(n) + 1;
    while (ListasEtapa.size() < largo)
        ListasEtapa.push_back(std::make_unique<TListaClasificacion>());
    // The tree's nodes point at the lists: they go with them.
    const size_t antes = ListasEtapa.size();
    // True just when shrinking, as `antes` is taken after the growth loop. All node pointers are
    // dropped here, before the resize below destroys the lists and heats they refer to.
    if (antes > largo) {
        seleccionado_ = nullptr;
        arbol_.clear();
        nodosEtapa_.clear();
        nodoPremangas_ = nodoMangas_ = nodoFinales_ = nullptr;
        nodosGrupo_.fill(nullptr);
    }
    ListasEtapa.resize(largo);
    MangasEtapa.resize(largo);
    // Stamps of the removed lists must expire too. Going from 4 slots to 2 reports lists 2 and 3,
    // and the tree once, with the last of them.
    for (size_t i = largo; i < antes; ++i)
        Recargado(int(i), i + 1 == antes);
}

// Rebuilds everything from the race in memory, in an order that matters: the stages are sized
// before the tree hangs nodes on them, the entries are read before the heats that point at them,
// and the completion marks come last, when the runs exist.
void ResultadosPrueba::RecargarArbol()
{
    SeriesManga = prueba_->num_series_por_manga > 0 ? prueba_->num_series_por_manga : 3;
    TripleA = prueba_->Formato_final;
    AjustarEtapas(NumRondasQ());
    CargarInscripciones();
    CrearArbolCarrera();
    // The race's runs are read once for the whole tree; the rows of runs the heats have not had yet are written in
    // one commit, taken only when there is one to write.
    TEstadoCarreras estado = datos_.EstadoCarreras(prueba_->prueba_id);
    // Undoes the reload's shared state however the function ends, also by an exception. The
    // statement goes before its transaction, and estadoCarreras_ is cleared because it points at
    // the local `estado`, which is declared earlier and so still alive here.
    struct Altas {
        ResultadosPrueba &r;
        ~Altas()
        {
            r.nuevaCarrera_.reset();
            r.altasCarreras_.reset();
            r.estadoCarreras_ = nullptr;
        }
    } altas{*this};
    // From here on CrearSeries looks its runs up in this snapshot instead of querying each one.
    estadoCarreras_ = &estado;
    // Q formats are left out because their CargarMangas loads stage 0 itself.
    if (prueba_->hay_entrenamiento && !EsFormatoQ())
        CargarPremangas();
    if (EsFormatoQ())
        CargarMangas();
    else
        CargarMangasClasificatorias();
    CargarFinales();
    // The insert statement is released before the commit, so that no open statement is left on the
    // transaction.
    nuevaCarrera_.reset();
    if (altasCarreras_)
        altasCarreras_->Commit();
    estadoCarreras_ = nullptr;
    RefrescarClasificaciones();
}

// Replaces the race's entries. Inscripciones holds plain pointers to objects owned by
// inscripcionesPropias_, so it is emptied first, and heats or finals built on the old entries must
// be rebuilt afterwards.
void ResultadosPrueba::CargarInscripciones()
{
    seleccionado_ = nullptr;
    Inscripciones.clear();
    inscripcionesPropias_.clear();
    Recargado(-1, false, true);
    // The championship filter sits inside the subquery, so the LEFT JOIN keeps drivers without a
    // group; an entry without a known class stays as well. The entry id breaks ranking ties and
    // keeps the order the same on each reload.
    SqlQuery q(datos_.DB(),
               QStringLiteral("SELECT i.*, cl.nombre AS claseNombre, p.nombre, p.nick, p.club, p.licencia, p.nombre_tts, "
                              "p.color, p.shortname, p.es_equipo, p.iso_pais, p2.grupo_campeonato_id, p2.descripcion_grupo FROM "
                              "INSCRIPCION_PRUEBA i INNER JOIN PILOTO p ON i.piloto_id=p.piloto_id LEFT JOIN (SELECT "
                              "pg.piloto_id AS pid, pg.grupo_campeonato_id, g.descripcion AS descripcion_grupo FROM "
                              "PILOTO_GRUPO_CAMPEONATO pg INNER JOIN GRUPO_CAMPEONATO g ON "
                              "g.grupo_campeonato_id=pg.grupo_campeonato_id WHERE g.campeonato_id=:c) p2 ON "
                              "p.piloto_id=p2.pid LEFT JOIN CLASE cl ON i.clase=cl.clase_id WHERE i.prueba_id=:p ORDER BY "
                              "i.ranking") +
                   (RankingAscendente ? QString() : QStringLiteral(" DESC")) + QStringLiteral(", i.inscripcion_id"));
    q.Bind({{QStringLiteral(":c"), prueba_->campeonato_id}, {QStringLiteral(":p"), prueba_->prueba_id}}).Exec();
    // The column positions are worked out once for the query and reused for every row.
    const TInscripcion::Columnas columnas = TInscripcion::ColumnasDe(q);
    while (q.Next()) {
        auto e = std::make_unique<TInscripcion>();
        e->LeerCampos(q, columnas, datos_.DB());
        e->campeonato_id = prueba_->campeonato_id;
        Inscripciones.append(e.get());
        inscripcionesPropias_.push_back(std::move(e));
    }
    TInscripcion::CargarMangasPrueba(datos_.DB(), prueba_->prueba_id, Inscripciones);
}

// ---- tree ----

void ResultadosPrueba::CrearArbolCarrera()
{
    // Puts up the empty skeleton: the roots for pre-heats, heats and finals, and the Q stages
    // below the heats in a Q format. Heats and runs are hung on it later by the Cargar methods.
    seleccionado_ = nullptr;
    arbol_.clear();
    nodosEtapa_.clear();
    nodosGrupo_.fill(nullptr);
    Recargado(-1, true);
    if (ListasEtapa.empty())
        AjustarEtapas(1);
    // The heats and finals are freed after the nodes, which hold plain pointers to them.
    for (auto &m : MangasEtapa)
        m.clear();
    Finales.clear();
    for (auto &g : FinalesGrupo)
        g.clear();
    auto raiz = [this](const QString &texto, TListaClasificacion *lista) {
        auto n = std::make_unique<NodoCarrera>();
        n->Texto = texto;
        n->Lista = lista;
        n->Imagen = 0;
        arbol_.push_back(std::move(n));
        return arbol_.back().get();
    };
    const bool q = EsFormatoQ();
    const int etapas = int(ListasEtapa.size()) - 1;
    // nodosEtapa_ maps a stage index to the node that takes its heats. With 3 Q rounds, indexes 1
    // to 3 are the nodes Q1 to Q3; in other formats index 1 is the heats root itself, so the heats
    // hang directly from it.
    nodosEtapa_.assign(size_t(etapas + 1), nullptr);
    nodoPremangas_ = raiz(platform::Translate("Mangas PreClasificatorias"), ListasEtapa[0].get());
    nodosEtapa_[0] = nodoPremangas_;
    nodoMangas_ = raiz(q ? platform::Translate("Clasificación para las Finales") : platform::Translate("Mangas Clasificatorias"),
                       &ClasificacionMangas);
    if (q)
        for (int i = 1; i <= etapas; ++i) {
            NodoCarrera *n = nodoMangas_->Anadir(NodoCarrera::Etapa, QStringLiteral("Q%1").arg(i));
            n->Lista = ListasEtapa[size_t(i)].get();
            n->Imagen = 0;
            nodosEtapa_[size_t(i)] = n;
        }
    else
        nodosEtapa_[1] = nodoMangas_;
    nodoFinales_ = raiz(platform::Translate("Finales"), &ClasificacionFinales);
}

// Searches depth first, a parent before its children and the roots in tree order; with several
// matches the first one wins. Null when none fits.
NodoCarrera *ResultadosPrueba::BuscarNodo(const std::function<bool(const NodoCarrera &)> &cumple) const
{
    std::function<NodoCarrera *(NodoCarrera *)> buscar = [&](NodoCarrera *n) -> NodoCarrera * {
        if (cumple(*n))
            return n;
        for (auto &h : n->Hijos)
            if (NodoCarrera *r = buscar(h.get()))
                return r;
        return nullptr;
    };
    for (auto &n : arbol_)
        if (NodoCarrera *r = buscar(n.get()))
            return r;
    return nullptr;
}

NodoCarrera *ResultadosPrueba::NodoDeLista(const TListaClasificacion *lista) const
{
    return BuscarNodo([lista](const NodoCarrera &n) { return n.tipo == NodoCarrera::Etapa && n.Lista == lista; });
}

NodoCarrera *ResultadosPrueba::NodoDeSerie(int carreraId) const
{
    return BuscarNodo([carreraId](const NodoCarrera &n) {
        return n.tipo == NodoCarrera::Serie && n.SerieNodo && n.SerieNodo->carrera_id == carreraId;
    });
}

NodoCarrera *ResultadosPrueba::NodoDeManga(const TManga *manga) const
{
    return BuscarNodo([manga](const NodoCarrera &n) { return n.tipo == NodoCarrera::Manga && n.MangaNodo == manga; });
}

// Works in two passes: the runs take their mark from the stored data, then the heats and finals
// trees derive theirs from the runs. The second pass would read old marks if it came first.
void ResultadosPrueba::RecalcularMarcas()
{
    std::function<void(NodoCarrera &)> marcar = [&](NodoCarrera &n) {
        if (n.tipo == NodoCarrera::Serie && n.SerieNodo)
            n.Imagen = datos_.SerieTerminada(*n.SerieNodo) ? 1 : 0;
        for (auto &h : n.Hijos)
            marcar(*h);
    };
    for (auto &n : arbol_)
        marcar(*n);
    MarcarNodosCompletados(nodoMangas_);
    MarcarNodosCompletados(nodoFinales_);
}

// Marks a node as done when it has children and all of them are done. Runs keep the mark they
// have, as they are the source. With heat 1 fully run and one run of heat 2 pending, heat 1 gets
// 1, heat 2 gets 0 and so does the stage.
void ResultadosPrueba::MarcarNodosCompletados(NodoCarrera *nodo)
{
    if (!nodo || nodo->tipo == NodoCarrera::Serie)
        return;
    bool todos = !nodo->Hijos.empty();
    for (auto &h : nodo->Hijos) {
        // The recursion stands apart from the test below, so later children are still marked after
        // one has turned out unfinished.
        MarcarNodosCompletados(h.get());
        todos = todos && h->Imagen == 1;
    }
    nodo->Imagen = todos ? 1 : 0;
}

void ResultadosPrueba::RefrescarClasificaciones()
{
    MarcarNodosCompletados(nodoMangas_);
    MarcarNodosCompletados(nodoFinales_);
}

bool ResultadosPrueba::EsListaEtapa(const TListaClasificacion *lista) const { return IndiceListaEtapa(lista) >= 0; }

bool ResultadosPrueba::EsListaGrupoFinal(const TListaClasificacion *lista) const { return IndiceGrupoFinal(lista) >= 0; }

int ResultadosPrueba::IndiceListaEtapa(const TListaClasificacion *lista) const
{
    for (size_t i = 0; i < ListasEtapa.size(); ++i)
        if (ListasEtapa[i].get() == lista)
            return int(i);
    return -1;
}

// Compares addresses, not contents: the argument must be the member list itself, and a copy gives
// -1.
int ResultadosPrueba::IndiceGrupoFinal(const TListaClasificacion *lista) const
{
    for (int i = 0; i < NumGruposFinales; ++i)
        if (&GruposFinales[size_t(i)] == lista)
            return i;
    return -1;
}

// Deletes everything below a node but keeps the node, so a selection on the node itself stays.
// Callers do this before freeing the heats, since the children point at them, and must reset their
// own pointers to deleted children, as CargarFinales does with nodosGrupo_.
void ResultadosPrueba::BorrarHijos(NodoCarrera *nodo)
{
    if (!nodo)
        return;
    // The selection may sit below: it goes with the nodes.
    for (NodoCarrera *n = seleccionado_; n; n = n->Padre)
        if (n->Padre == nodo)
            seleccionado_ = nullptr;
    nodo->Hijos.clear();
    Recargado(-1, true);
}

// The label carries the number of entries at this moment, so the heat must be filled before its
// node is made.
NodoCarrera *ResultadosPrueba::NodoManga(NodoCarrera *padre, TManga &manga)
{
    NodoCarrera *n = padre->Anadir(NodoCarrera::Manga, FormatW(QStringLiteral("%s (%d)"), {manga.Nombre(), int(manga.Inscripciones.size())}));
    n->MangaNodo = &manga;
    n->Imagen = 0;
    return n;
}

// Adds `series` runs to a heat, numbered from `primera`, and ties each to its CARRERA row. Without
// a node the runs are still made, just not shown. `desplazamientoTexto` shifts the label alone;
// the stored run number stays the same.
void ResultadosPrueba::CrearSeries(TManga &manga, NodoCarrera *nodoManga, int series, int primera, int tipoDuracion,
                                   double duracion, int desplazamientoTexto)
{
    for (int s = 0; s < series; ++s) {
        TSerie *serie = manga.AnadirSerie(primera + s);
        serie->duracion = duracion;
        serie->tipo_duracion = tipoDuracion;
        // The run's CARRERA row: found when it exists; a closed race gets no new one.
        if (estadoCarreras_) {
            CrearCarreraLeida(*serie);
        } else {
            // Used when a stage is loaded outside RecargarArbol, with no snapshot at hand. The
            // heat's number is stored as `grupo`, and the order by id favours the oldest row if
            // there are several.
            const QVariant id = platform::SqlScalar(
                datos_.DB(), QStringLiteral("SELECT carrera_id FROM CARRERA WHERE prueba_id=:p AND tipo_carrera=:t AND numero_carrera=:n AND grupo=:g ORDER BY carrera_id"),
                {{QStringLiteral(":p"), prueba_->prueba_id}, {QStringLiteral(":t"), manga.tipo_carrera}, {QStringLiteral(":n"), serie->numero_carrera},
                 {QStringLiteral(":g"), manga.numero}});
            if (id.isValid())
                serie->carrera_id = id.toInt();
            else if (!prueba_->cerrada)
                serie->InsertarCarrera();
        }
        if (!nodoManga)
            continue;
        NodoCarrera *n = nodoManga->Anadir(NodoCarrera::Serie, platform::Translate("Serie") + QLatin1Char(' ') +
                                                                  QString::number(serie->numero_carrera + desplazamientoTexto));
        n->SerieNodo = serie;
        // Within a reload the finished state comes from the snapshot, which saves a query for each
        // run.
        n->Imagen = (estadoCarreras_ ? datos_.SerieTerminada(*serie, *estadoCarreras_) : datos_.SerieTerminada(*serie)) ? 1 : 0;
    }
}

// Finds the run in the reload's snapshot by type, heat and run number, or inserts it. In a closed
// race a run without a row is left as it is.
void ResultadosPrueba::CrearCarreraLeida(TSerie &serie)
{
    const auto clave = std::make_tuple(serie.Manga.tipo_carrera, serie.Manga.numero, serie.numero_carrera);
    if (const auto it = estadoCarreras_->Carreras.find(clave); it != estadoCarreras_->Carreras.end()) {
        serie.carrera_id = it->second.carrera_id;
        return;
    }
    if (prueba_->cerrada)
        return;
    // The reload's new rows go in one transaction, through one statement.
    if (!altasCarreras_)
        altasCarreras_ = std::make_unique<platform::SqlTransaction>(datos_.DB());
    if (!nuevaCarrera_)
        nuevaCarrera_ = std::make_unique<SqlQuery>(datos_.DB(), TSerie::SqlNuevaCarrera());
    // The insert comes before the snapshot entry because that copies the run's carrera_id. With
    // the entry added, a later lookup of the same run finds it and inserts no second row.
    serie.InsertarCarrera(*nuevaCarrera_);
    estadoCarreras_->Carreras.emplace(clave, TEstadoCarreras::Carrera{serie.carrera_id, false});
}

namespace {

// Rows (entry id, driver id) of a heats query, each entry found among the race's entries.
struct FilaManga {
    // Borrowed from the race's entries; it must not outlive a CargarInscripciones.
    TInscripcion *inscripcion;
    int final = 0;
    int dorsal = 0;
};

}  // namespace

// Reads the entries of a stage's heats, grouped by their heat of the stage: a new heat whenever the heat number
// passes the highest seen.
static void AgruparMangas(TDatos &datos, TPrueba &prueba, const TListaInscripciones &inscripciones, SqlQuery &q, int etapa,
                          int tipoCarrera, std::vector<std::unique_ptr<TManga>> &mangas, QStringList &avisos)
{
    // Highest heat number so far. The rows must come sorted by heat: after heat 3, an entry of a
    // heat 2 not yet seen would get no heat and be left out. Gaps make no empty heats, so 1, 1, 3
    // gives the heats 1 and 3.
    int mayor = 0;
    while (q.Next()) {
        TInscripcion *e = inscripciones.Buscar(q.Value(0).toInt());
        if (!e) {
            // The row's entry is not among those loaded. With a driver id the user is told and the
            // notice is kept in `avisos`; with id 0 the row is passed over silently.
            const int piloto = q.Value(1).toInt();
            if (piloto != 0) {
                const QString aviso = FormatW(platform::Translate("Se eliminó al piloto %d. Se mostrará la prueba sin considerar a este piloto"), {piloto});
                avisos << aviso;
                platform::ShowMessage(aviso);
            }
            continue;
        }
        // The heat number comes from the entry, not from the query, which just sets the order.
        // Zero or less means the entry has no heat in this stage.
        const int h = e->GetManga(etapa);
        if (h <= 0)
            continue;
        if (h > mayor) {
            mayor = h;
            mangas.push_back(std::make_unique<TManga>(prueba, tipoCarrera, h));
        }
        for (auto &m : mangas)
            if (m->numero == h) {
                m->Inscripciones.append(e);
                break;
            }
    }
    (void)datos;
}

// Loads the pre-heats of the formats without Q rounds, as stage 0 with race type 4. Their order
// comes from the columns Q0 and dorsalq0 of the entry itself, not from INSCRIPCION_MANGA.
void ResultadosPrueba::CargarPremangas()
{
    if (MangasEtapa.empty())
        return;
    // The nodes go first, as they point at the heats cleared next.
    BorrarHijos(nodoPremangas_);
    MangasEtapa[0].clear();
    SqlQuery q(datos_.DB(), QStringLiteral("SELECT i.inscripcion_id, i.piloto_id FROM INSCRIPCION_PRUEBA i WHERE prueba_id=:p ORDER BY i.Q0, i.dorsalq0"));
    q.Bind(QStringLiteral(":p"), prueba_->prueba_id).Exec();
    AgruparMangas(datos_, *prueba_, Inscripciones, q, 0, 4, MangasEtapa[0], Avisos);
    for (auto &m : MangasEtapa[0])
        CrearSeries(*m, nodoPremangas_ ? NodoManga(nodoPremangas_, *m) : nullptr, prueba_->num_series_por_premanga, 1, 0,
                    prueba_->duracion_premangas);
}

// Loads stage 1 as race type 0, the heats of the formats without Q rounds. Each heat gets
// SeriesManga runs, numbered from 1.
void ResultadosPrueba::CargarMangasClasificatorias()
{
    if (MangasEtapa.size() < 2)
        return;
    NodoCarrera *padre = nodosEtapa_[1];
    BorrarHijos(padre);
    MangasEtapa[1].clear();
    SqlQuery q(datos_.DB(), QStringLiteral("SELECT i.inscripcion_id, i.piloto_id FROM INSCRIPCION_PRUEBA i INNER JOIN INSCRIPCION_MANGA m "
                                           "ON i.inscripcion_id=m.inscripcion_id WHERE m.clasificatoria=1 AND prueba_id=:p ORDER BY "
                                           "m.manga, m.dorsal"));
    q.Bind(QStringLiteral(":p"), prueba_->prueba_id).Exec();
    AgruparMangas(datos_, *prueba_, Inscripciones, q, 1, 0, MangasEtapa[1], Avisos);
    const bool qn = EsFormatoQ();
    // In a Q format a heat gets a single run whose label is moved on by SeriesManga: with 3, run 1
    // reads as 4.
    for (auto &m : MangasEtapa[1])
        CrearSeries(*m, padre ? NodoManga(padre, *m) : nullptr, qn ? 1 : SeriesManga, 1, prueba_->tipo_duracion_mangas,
                    prueba_->duracion_mangas, qn ? SeriesManga : 0);
}

// Tells how many runs a heat of the stage has and the number of the first. With formato_mangas 1,
// Q1 has runs 1 and 2 and Q2 has run 3. With formato_mangas 2 each stage has one run bearing its
// own number, so Q2 has run 2 and Q4 run 4.
void ResultadosPrueba::DatosEtapa(int etapa, int &series, int &primera) const
{
    if (etapa == 0) {
        series = prueba_->num_series_por_premanga;
        primera = 1;
    } else if (etapa == 1) {
        series = prueba_->formato_mangas == 1 ? 2 : 1;
        primera = 1;
    } else {
        series = 1;
        // Stage 2 starts at run 3 in every formato_mangas but 2, also where stage 1 has a single
        // run.
        primera = etapa == 2 && prueba_->formato_mangas != 2 ? 3 : etapa;
    }
}

// Reloads one stage of a Q format and leaves the others alone. An index out of range, or another
// format, does nothing.
void ResultadosPrueba::CargarMangasEtapa(int etapa)
{
    if (!EsFormatoQ() || etapa < 0 || etapa >= int(nodosEtapa_.size()) || !nodosEtapa_[size_t(etapa)])
        return;
    NodoCarrera *padre = nodosEtapa_[size_t(etapa)];
    BorrarHijos(padre);
    auto &mangas = MangasEtapa[size_t(etapa)];
    mangas.clear();
    SqlQuery q(datos_.DB(), QStringLiteral("SELECT i.inscripcion_id, i.piloto_id FROM INSCRIPCION_PRUEBA i INNER JOIN INSCRIPCION_MANGA m "
                                           "ON i.inscripcion_id=m.inscripcion_id WHERE prueba_id=:p AND m.clasificatoria=:s ORDER BY "
                                           "m.manga, m.dorsal"));
    q.Bind({{QStringLiteral(":p"), prueba_->prueba_id}, {QStringLiteral(":s"), etapa}}).Exec();
    // Pre-heats are race type 4 and the Q stages type 2. All Q stages share that type, so their
    // CARRERA rows are told apart by the run numbers from DatosEtapa.
    const int tipo = etapa == 0 ? 4 : 2;
    AgruparMangas(datos_, *prueba_, Inscripciones, q, etapa, tipo, mangas, Avisos);
    int series = 1, primera = 1;
    DatosEtapa(etapa, series, primera);
    for (auto &m : mangas)
        CrearSeries(*m, NodoManga(padre, *m), series, primera, etapa == 0 ? 0 : prueba_->tipo_duracion_mangas,
                    etapa == 0 ? prueba_->duracion_premangas : prueba_->duracion_mangas);
}

// Loads the stages of a Q format: the pre-heats if the race has them, then Q1 and Q2. Stages from
// 3 on have heats just with formato_mangas 2.
void ResultadosPrueba::CargarMangas()
{
    if (!EsFormatoQ())
        return;
    if (prueba_->hay_entrenamiento)
        CargarMangasEtapa(0);
    for (int i = 1; i < int(nodosEtapa_.size()); ++i)
        if (i <= 2 || prueba_->formato_mangas == 2)
            CargarMangasEtapa(i);
}

// Clears all finals, grouped or not, and reads them again. For plain finals it builds the heats
// here; for regrouped ones CargarGrupoFinales reads each group by itself.
void ResultadosPrueba::CargarFinales()
{
    BorrarHijos(nodoFinales_);
    Finales.clear();
    for (int g = 0; g < NumGruposFinales; ++g) {
        GruposFinales[size_t(g)].Clear();
        FinalesGrupo[size_t(g)].clear();
        // The group nodes were children of the finals root and are already deleted; a null here
        // makes CargarGrupoFinales create them anew.
        nodosGrupo_[size_t(g)] = nullptr;
        Recargado(CodigoLista(&GruposFinales[size_t(g)]));
    }
    const bool reagrupadas = prueba_->finales_reagrupadas;
    SqlQuery q(datos_.DB(), QStringLiteral("SELECT i.inscripcion_id, f.final, f.dorsal, i.piloto_id, f.serie FROM INSCRIPCION_PRUEBA i, "
                                           "INSCRIPCION_FINAL f WHERE i.prueba_id=:p AND i.inscripcion_id=f.inscripcion_id") +
                                (reagrupadas ? QStringLiteral(" ORDER BY f.serie, f.final, f.dorsal") : QStringLiteral(" ORDER BY f.final, f.dorsal")));
    q.Bind(QStringLiteral(":p"), prueba_->prueba_id).Exec();
    std::vector<FilaManga> filas;
    while (q.Next()) {
        TInscripcion *e = Inscripciones.Buscar(q.Value(0).toInt());
        if (!e)
            continue;
        // The place in the final is the start position. With regrouped finals an entry has a row
        // for each group, sorted by group, so the last group's value stays.
        e->posicion_salida = q.Value(2).toInt();
        filas.push_back({e, q.Value(1).toInt(), q.Value(2).toInt()});
    }
    if (!reagrupadas) {
        // LeerFinales: an empty final 1 above a race whose lowest final is 2 or more.
        int mayor = 0;
        // The rows are sorted by final, so the first holds the lowest. Finals 2, 2, 3 give an
        // empty final 1 and then the finals 2 and 3; setting `mayor` to 1 lets final 2 still be
        // created.
        if (!filas.empty() && filas.front().final > 1) {
            Finales.push_back(std::make_unique<TManga>(*prueba_, 1, 1));
            mayor = 1;
        }
        for (const FilaManga &f : filas) {
            if (f.final > mayor) {
                mayor = f.final;
                Finales.push_back(std::make_unique<TManga>(*prueba_, 1, f.final));
            }
            // An entry whose own final is 0 is not listed, though its row has already created the
            // final, which may therefore stay empty.
            if (f.inscripcion->final == 0)
                continue;
            for (auto &m : Finales)
                if (m->numero == f.final)
                    m->Inscripciones.append(f.inscripcion);
        }
    }
    CargarNodosFinales();
}

// Regrouped finals get a node for each group, at most NumGruposFinales of them whatever
// series_final says; plain finals hang directly from the finals root.
void ResultadosPrueba::CargarNodosFinales()
{
    if (prueba_->finales_reagrupadas) {
        for (int g = 0; g < std::min(prueba_->series_final, NumGruposFinales); ++g)
            CargarGrupoFinales(g);
    } else {
        CrearNodosFinalesSimples();
    }
}

// Reloads a single group of finals. Groups count from 0 in the database and here, and from 1 in
// the label: g = 0 is shown as final 1.
void ResultadosPrueba::CargarGrupoFinales(int g)
{
    if (g < 0 || g >= NumGruposFinales || !nodoFinales_)
        return;
    // A reference, so a node created below is stored in nodosGrupo_ too. An existing node is
    // reused and just loses its children, which keeps its place in the tree and a selection on it.
    NodoCarrera *&nodo = nodosGrupo_[size_t(g)];
    if (!nodo) {
        nodo = nodoFinales_->Anadir(NodoCarrera::Etapa, FormatW(platform::Translate("Final %d"), {g + 1}));
        nodo->Lista = &GruposFinales[size_t(g)];
        nodo->Imagen = 0;
    }
    BorrarHijos(nodo);
    auto &finales = FinalesGrupo[size_t(g)];
    finales.clear();
    SqlQuery q(datos_.DB(), QStringLiteral("SELECT p.inscripcion_id, p.piloto_id, i.final, i.dorsal FROM INSCRIPCION_PRUEBA p INNER JOIN "
                                           "INSCRIPCION_FINAL i ON p.inscripcion_id=i.inscripcion_id WHERE p.prueba_id=:p AND "
                                           "i.serie=:s ORDER BY i.final, i.dorsal"));
    q.Bind({{QStringLiteral(":p"), prueba_->prueba_id}, {QStringLiteral(":s"), g}}).Exec();
    while (q.Next()) {
        TInscripcion *e = Inscripciones.Buscar(q.Value(0).toInt());
        const int f = q.Value(2).toInt();
        if (!e || f <= 0)
            continue;
        TManga *m = nullptr;
        for (auto &x : finales)
            if (x->numero == f)
                m = x.get();
        if (!m) {
            finales.push_back(std::make_unique<TManga>(*prueba_, 1, f));
            m = finales.back().get();
            m->grupo_final = g;
        }
        m->Inscripciones.append(e);
    }
    // The run number is g + 1, so the same final has run 1 in group 0 and run 2 in group 1, each
    // with its own CARRERA row.
    for (auto &m : finales)
        CrearSeries(*m, NodoManga(nodo, *m), 1, g + 1, 0, prueba_->duracion_finales);
}

// Makes the nodes and runs of finals that are not regrouped, from the heats CargarFinales has
// built. Formats 1, 2 and 4 have one run per final unless they count as Q formats; the rest take
// series_final.
void ResultadosPrueba::CrearNodosFinalesSimples()
{
    int series = prueba_->series_final;
    if (!EsFormatoQ() && (prueba_->formato_carrera == 1 || prueba_->formato_carrera == 2 || prueba_->formato_carrera == 4))
        series = 1;
    for (size_t i = 0; i < Finales.size(); ++i) {
        TManga &m = *Finales[i];
        NodoCarrera *n = NodoManga(nodoFinales_, m);
        bool conflicto = false;
        if (!ModoSlot()) {
            TLineasConflicto lineas;
            m.LimpiarConflictos(true);
            m.LimpiarConflictos(false);
            m.ConflictosFrecuencia(lineas);
            conflicto = !lineas.isEmpty();
            // Transponders are compared just when the frequencies agree, since one conflict of
            // either kind is enough for the mark.
            if (!conflicto) {
                m.ConflictosTransponder(lineas);
                conflicto = !lineas.isEmpty();
            }
            m.LimpiarConflictos(true);
        }
        n->Imagen = conflicto ? 1 : 0;
        // In a Q format with TripleA the first final has 3 runs and the others 1: finals 1, 2 and
        // 3 get 3, 1 and 1 runs. Without TripleA each has series_final.
        const int runs = EsFormatoQ() ? (TripleA ? (i == 0 ? 3 : 1) : prueba_->series_final) : series;
        CrearSeries(m, n, runs, 1, 0, prueba_->duracion_finales);
    }
}

// Looks for the very object, not its number, because final numbers repeat from group to group. A
// final found in no group also gives 0.
int ResultadosPrueba::GrupoFinalDeManga(const TManga &final) const
{
    for (int g = 0; g < NumGruposFinales; ++g)
        for (auto &m : FinalesGrupo[size_t(g)])
            if (m.get() == &final)
                return g;
    return 0;
}

// Matches by address, as heat numbers repeat from stage to stage. A heat that belongs to no stage
// also gives 0, the index of the pre-heats.
int ResultadosPrueba::EtapaDeManga(const TManga &manga) const
{
    for (size_t e = 0; e < MangasEtapa.size(); ++e)
        for (auto &m : MangasEtapa[e])
            if (m.get() == &manga)
                return int(e);
    return 0;
}

// Gives the heats that run alongside this one: the same stage, or for a final its group when
// regrouped and all finals otherwise. An unknown race type gives an empty list. The pointers are
// borrowed and end with the next reload of that stage.
std::vector<TManga *> ResultadosPrueba::MangasDeEtapa(const TManga &manga) const
{
    std::vector<TManga *> r;
    auto anadir = [&r](const std::vector<std::unique_ptr<TManga>> &v) {
        for (auto &m : v)
            r.push_back(m.get());
    };
    switch (manga.tipo_carrera) {
    case 0:
        if (MangasEtapa.size() > 1)
            anadir(MangasEtapa[1]);
        break;
    case 1:
        if (prueba_->finales_reagrupadas)
            anadir(FinalesGrupo[size_t(GrupoFinalDeManga(manga))]);
        else
            anadir(Finales);
        break;
    case 2:
        anadir(MangasEtapa[size_t(EtapaDeManga(manga))]);
        break;
    case 4:
        if (!MangasEtapa.empty())
            anadir(MangasEtapa[0]);
        break;
    default:
        break;
    }
    return r;
}

// Selects the first match in tree order. Q stages share type 2 and repeat their heat numbers, so
// type 2, number 1 lands on heat 1 of Q1 when that exists. Without a match the selection stays.
void ResultadosPrueba::SeleccionarManga(int tipoCarrera, int numero)
{
    if (NodoCarrera *n = BuscarNodo([&](const NodoCarrera &x) {
            return x.tipo == NodoCarrera::Manga && x.MangaNodo && x.MangaNodo->tipo_carrera == tipoCarrera && x.MangaNodo->numero == numero;
        }))
        Seleccionar(n);
}

// ---- selection ----

void ResultadosPrueba::Seleccionar(NodoCarrera *nodo)
{
    // Shows the detail that fits the node and sets which buttons apply. The stamp gets its key
    // before anything is shown, and all buttons go off first, so each branch below turns on just
    // its own. Null empties the detail.
    seleccionado_ = nodo;
    Detalle.Sello.Nodo = ClaveDe(nodo);
    CursorEspera espera;
    const bool abierta = !prueba_->cerrada;
    IniciarSerieActivo = false;
    VerResumenActivo = false;
    PrepararFinalesActivo = false;
    // The fastest-lap labels follow every selection, also one that failed.
    struct AlSalir {
        // Runs on each way out, the early return and exceptions included. The catch is needed
        // because an exception leaving a destructor would end the program.
        ResultadosPrueba *r;
        ~AlSalir()
        {
            try {
                r->MostrarVueltaRapida();
            } catch (const std::exception &e) {
                qWarning().noquote() << "MostrarVueltaRapida:" << platform::ExceptionText(e);
            }
        }
    } alSalir{this};
    if (!nodo) {
        Detalle.Clear();
        return;
    }
    if (nodo->tipo == NodoCarrera::Etapa && nodo->Lista == &ClasificacionMangas) {
        TipoVista = VistaClasificacionMangas;
        MostrarClasificacion(EtapaMangas, &ClasificacionMangas);
        PrepararFinalesActivo = abierta;
        PrepararFinalesPista = platform::N_("Prepara Finales");
        LogClasificacion(ClasificacionMangas);
    } else if (nodo->tipo == NodoCarrera::Etapa && nodo->Lista == &ClasificacionFinales) {
        TipoVista = VistaClasificacionFinales;
        MostrarClasificacion(EtapaFinales, &ClasificacionFinales);
        LogClasificacion(ClasificacionFinales);
    } else if (nodo->tipo == NodoCarrera::Manga && nodo->MangaNodo) {
        const int t = nodo->MangaNodo->tipo_carrera;
        // Types 0, 2 and 4 are heats and the rest finals; DobleClicDetalle relies on this view
        // type to know what a row stands for.
        TipoVista = (t == 0 || t == 2 || t == 4) ? VistaManga : VistaFinal;
        MostrarManga(*nodo->MangaNodo);
        RefrescarClasificaciones();
    } else if (nodo->tipo == NodoCarrera::Etapa && EsListaEtapa(nodo->Lista)) {
        const int i = IndiceListaEtapa(nodo->Lista);
        const bool premangas = i == 0;
        TipoVista = premangas ? VistaPremangas : VistaListaEtapa;
        // Preparing heats needs an open race and a stage to prepare for. From the pre-heats it
        // takes hay_entrenamiento; from a Q stage, a later one: with Q1 to Q3 it is active on Q1
        // and Q2 but not on Q3.
        PrepararFinalesActivo = i == 0 ? abierta && prueba_->hay_entrenamiento
                                       : abierta && EsFormatoQ() && i < int(ListasEtapa.size()) - 1;
        PrepararFinalesPista = platform::N_("Prepara Mangas");
        MostrarClasificacion(premangas ? EtapaPremangas : EtapaQn, nodo->Lista);
        LogClasificacion(*nodo->Lista);
    } else if (nodo->tipo == NodoCarrera::Etapa && EsListaGrupoFinal(nodo->Lista)) {
        TipoVista = VistaGrupoFinal;
        PrepararFinalesActivo = abierta;
        PrepararFinalesPista = "Reagrupa final";
        MostrarClasificacion(EtapaFinales, nodo->Lista);
        LogClasificacion(*nodo->Lista);
    } else if (nodo->tipo == NodoCarrera::Serie && nodo->SerieNodo) {
        TipoVista = VistaSerie;
        // The selection is compared again after this call, since a reload during it would delete
        // the node and clear seleccionado_; the tick is set just if the node is still the selected
        // one.
        MostrarResultadoSerie(*nodo->SerieNodo, false);
        // The blank rows a launched run gets are no results: the tick waits for the run's end.
        if (seleccionado_ == nodo)
            nodo->Imagen = datos_.SerieTerminada(*nodo->SerieNodo) ? 1 : 0;
        RefrescarClasificaciones();
        IniciarSerieActivo = abierta;
        VerResumenActivo = true;
    } else {
        Detalle.Clear();
    }
}

// Opens what the row stands for in the present view: the entry in a heat or final, its result in a
// run. Other views, and an id no longer among the entries, do nothing.
void ResultadosPrueba::DobleClicDetalle(int inscripcionId)
{
    TInscripcion *e = Inscripciones.Buscar(inscripcionId);
    if (!e)
        return;
    if (TipoVista == VistaManga || TipoVista == VistaFinal)
        Servicios().VerInscripcion(*e);
    else if (TipoVista == VistaSerie && seleccionado_ && seleccionado_->SerieNodo)
        EditarResultado(*e, *seleccionado_->SerieNodo);
}

}  // namespace manager

// Corrections on the results page: a result edited by hand and its run renumbered, drivers removed from, moved to or
// added to finals.

#include "ResultadosPrueba.h"

#include "CursorEspera.h"
#include "Prompt.h"
#include "SqlQuery.h"
#include "SqlTransaction.h"
#include "Translate.h"
#include "uClasificacion.h"
#include "uDatos.h"
#include "uFormatW.h"

namespace manager {

using platform::SqlQuery;
using platform::Translate;

// Gives the ranking rule for one run: 0 ranks by laps and 1 by time, as RenumerarResultados reads
// it. Types other than 1 and 4 share the rule of the qualifying heats.
int ResultadosPrueba::TipoClasificacionEtapa(int tipoCarrera) const
{
    switch (tipoCarrera) {
    case 1:
        return prueba_->tipo_clasificacion_final;
    case 4:
        return 1;  // pre-qualifying heats go by best lap
    default:
        return prueba_->tipo_clasificacion_mangas;
    }
}

void ResultadosPrueba::RenumerarResultadosSerie(const TSerie &serie)
{
    RenumerarResultados(serie.Manga.tipo_carrera, serie.Manga.numero, serie.numero_carrera);
}

// Reads the run's stored results, ranks them and writes the positions back as 1, 2, 3 and so on.
// It works from the database, so a changed result must be saved before this is called or the old
// values are ranked.
void ResultadosPrueba::RenumerarResultados(int tipoCarrera, int grupo, int numeroCarrera)
{
    TListaClasificacion lista;
    {
        // The inner block ends the reading query before the transaction and its updates begin.
        SqlQuery q = datos_.SQLResultadosSerie(tipoCarrera, prueba_->prueba_id, numeroCarrera, grupo);
        while (q.Next()) {
            auto r = std::make_unique<TResultadoCarrera>();
            r->LeerRegistro(q);
            lista.Add(std::move(r));
        }
    }
    switch (TipoClasificacionEtapa(tipoCarrera)) {
    case 0:
        ClasificarMejorResultadoVueltas(lista);
        break;
    case 1:
        ClasificarMejorResultadoTiempo(lista);
        break;
    // With any other rule the rows keep the order in which the query returned them, and are still
    // numbered from 1.
    default:
        break;
    }
    platform::SqlTransaction t(datos_.DB());
    // One prepared statement serves the whole run; entry, type, group and run number together pick
    // the row, and only posicion changes.
    SqlQuery u(datos_.DB(), QStringLiteral("UPDATE RESULTADO_CARRERA SET posicion=:p WHERE inscripcion_id=:i AND tipo_carrera=:t "
                                           "AND grupo=:g AND numero_carrera=:n"));
    for (int i = 0; i < lista.Count(); ++i) {
        TResultadoCarrera &r = *lista[i];
        u.Bind({{QStringLiteral(":p"), i + 1},
                {QStringLiteral(":i"), r.inscripcion_id},
                {QStringLiteral(":t"), tipoCarrera},
                {QStringLiteral(":g"), grupo},
                {QStringLiteral(":n"), numeroCarrera}})
            .Exec();
    }
    t.Commit();
}

// Returns true only when a stored result was changed. A closed race, a driver without a result in
// this run and a cancelled dialog all return false with nothing written.
bool ResultadosPrueba::EditarResultado(TInscripcion &inscripcion, TSerie &serie)
{
    if (prueba_->cerrada)
        return false;
    std::unique_ptr<TResultadoCarrera> resultado = ResultadoGuardado(inscripcion.inscripcion_id, serie);
    // The dialog lets other commands read the tree again: the run is kept by its numbers.
    const int tipo = serie.Manga.tipo_carrera, grupo = serie.Manga.numero, numero = serie.numero_carrera;
    const int carreraId = serie.carrera_id;
    if (!resultado || !Servicios().EditarResultado(*resultado))
        return false;
    CursorEspera espera;
    // The order from here on matters: the result is saved first, because the renumbering reads it
    // back from the database, and the run's file and the pages are written last so that they show
    // the new positions.
    resultado->Grabar(datos_.DB());
    SeriesCorregidas.insert(carreraId);
    RenumerarResultados(tipo, grupo, numero);
    // The run's results file and every page follow its results, whatever the page shows; the run shown shows its
    // new order.
    GenerarJsonSerie(carreraId);
    EscribirPaginas();
    return true;
}

// Reads the run again from the database instead of using a list in memory, so the caller gets its
// own object to change and save. Returns null when the driver has no row in this run.
std::unique_ptr<TResultadoCarrera> ResultadosPrueba::ResultadoGuardado(int inscripcionId, const TSerie &serie) const
{
    SqlQuery q = datos_.SQLResultadosSerie(serie.Manga.tipo_carrera, prueba_->prueba_id, serie.numero_carrera, serie.Manga.numero);
    while (q.Next()) {
        if (q.Value(QStringLiteral("inscripcion_id")).toInt() != inscripcionId)
            continue;
        auto resultado = std::make_unique<TResultadoCarrera>();
        resultado->LeerRegistro(q);
        return resultado;
    }
    return nullptr;
}

// Flips the flag, so a second call restores the driver. It saves, renumbers and publishes in the
// same order as EditarResultado, but asks nothing in between, which is why the run reference can
// be used to the end.
bool ResultadosPrueba::CambiarDescalificacion(int inscripcionId, TSerie &serie)
{
    if (prueba_->cerrada)
        return false;
    std::unique_ptr<TResultadoCarrera> resultado = ResultadoGuardado(inscripcionId, serie);
    if (!resultado)
        return false;
    CursorEspera espera;
    resultado->descalificado = !resultado->descalificado;
    resultado->Grabar(datos_.DB());
    SeriesCorregidas.insert(serie.carrera_id);
    RenumerarResultadosSerie(serie);
    GenerarJsonSerie(serie.carrera_id);
    EscribirPaginas();
    return true;
}

// Finals are run type 1; a final or leg that is not found gives false.
bool ResultadosPrueba::CambiarDescalificacionFinales(int inscripcionId, int final, int pierna)
{
    TSerie *serie = BuscarSerie(1, final, pierna);
    return serie && CambiarDescalificacion(inscripcionId, *serie);
}

void ResultadosPrueba::OrdenarMangaPorClasificacion(TManga &manga)
{
    if (prueba_->cerrada)
        return;
    CursorEspera espera;
    // The qualifying classification is read again first, since the heat is sorted by it and an
    // older copy would give an outdated order.
    CargarClasificacion(&ClasificacionMangas, EtapaMangas);
    OrdenaClasificacion(manga.Inscripciones, ClasificacionMangas, EtapaDeManga(manga), datos_.DB());
}

// Finds the stage by the address of the heat, not its number, because heat numbers repeat from
// stage to stage. A final, or a heat object that is not held in MangasEtapa, gives -1.
int ResultadosPrueba::EtapaDeMangaClasificatoria(const TManga &manga) const
{
    for (size_t e = 0; e < MangasEtapa.size(); ++e)
        for (const auto &m : MangasEtapa[e])
            if (m.get() == &manga)
                return int(e);
    return -1;
}

// A drop is accepted between two different heat nodes under the same parent, which keeps a driver
// within one stage or one group of finals. The source is the selected node.
bool ResultadosPrueba::PuedeSoltarEnManga(const NodoCarrera *destino) const
{
    const NodoCarrera *origen = seleccionado_;
    return !prueba_->cerrada && (TipoVista == VistaManga || TipoVista == VistaFinal) && origen && destino &&
           destino != origen && origen->tipo == NodoCarrera::Manga && destino->tipo == NodoCarrera::Manga &&
           origen->MangaNodo && destino->MangaNodo && destino->Padre == origen->Padre;
}

void ResultadosPrueba::MoverAManga(TManga &origen, TManga &destino, const QList<TInscripcion *> &entradas)
{
    if (prueba_->cerrada || &origen == &destino)
        return;
    if (origen.tipo_carrera == 1) {
        // Finals follow their own path, with a question for each driver; the last argument also
        // takes the driver out of the source final.
        PasarAFinal(origen, destino, entradas, true);
        return;
    }
    const int etapa = EtapaDeMangaClasificatoria(origen);
    // Both heats must belong to the same stage, because only the driver's heat number for that
    // stage is rewritten.
    if (etapa < 0 || EtapaDeMangaClasificatoria(destino) != etapa)
        return;
    CursorEspera espera;
    const QSqlDatabase db = datos_.DB();
    {
        platform::SqlTransaction t(db);
        for (TInscripcion *e : entradas) {
            // An entry listed twice is skipped the second time, as the first pass has already
            // taken it out of the source.
            if (!origen.Inscripciones.contains(e))
                continue;
            e->SetManga(etapa, destino.numero);
            e->Grabar(db);
            origen.Inscripciones.removeAll(e);
            destino.AnadirInscripcion(e);
        }
        t.Commit();
    }
    // Both heats have changed, so both are sorted again by a fresh classification before the
    // frequencies of the stage are assigned.
    CargarClasificacion(&ClasificacionMangas, EtapaMangas);
    OrdenaClasificacion(origen.Inscripciones, ClasificacionMangas, etapa, db);
    OrdenaClasificacion(destino.Inscripciones, ClasificacionMangas, etapa, db);
    AsignarFrecuencias(0, etapa);
}

// Stores the given order as slots counted from 1: the first driver gets slot 1, the third slot 3.
// The list replaces the heat's entries completely, so it must hold all of its drivers, and it must
// not be the heat's own list, which is emptied before the loop reads it.
void ResultadosPrueba::ReordenarManga(TManga &manga, const QList<TInscripcion *> &orden)
{
    const int etapa = EtapaDeMangaClasificatoria(manga);
    if (prueba_->cerrada || etapa < 0)
        return;
    const QSqlDatabase db = datos_.DB();
    platform::SqlTransaction t(db);
    manga.Inscripciones.clear();
    for (int i = 0; i < orden.size(); ++i) {
        orden[i]->SetSlot(etapa, i + 1);
        orden[i]->Grabar(db);
        manga.Inscripciones.append(orden[i]);
    }
    t.Commit();
}

// Group 0 lives in Finales until the finals are regrouped and in FinalesGrupo afterwards; higher
// groups are in FinalesGrupo either way. The pointer belongs to those lists, so it must be looked
// up again once the finals are reloaded.
TManga *ResultadosPrueba::BuscarFinal(int grupo, int numero) const
{
    if (grupo < 0 || grupo >= NumGruposFinales)
        return nullptr;
    const auto &lista = prueba_->finales_reagrupadas || grupo > 0 ? FinalesGrupo[size_t(grupo)] : Finales;
    for (const auto &m : lista)
        if (m->numero == numero)
            return m.get();
    return nullptr;
}

// Reloads the finals after a change and selects the final again by group and number, since
// references held from before the reload may no longer be valid. If that final is gone, the finals
// node is selected.
void ResultadosPrueba::VolverAFinal(int grupo, int numero)
{
    CargarFinales();
    AsignarFrecuencias(1, grupo);
    if (NodoCarrera *n = NodoDeManga(BuscarFinal(grupo, numero)))
        Seleccionar(n);
    else
        Seleccionar(nodoFinales_);
}

// The questions below let other commands read the finals and entries again: the finals are kept by group and number,
// the entries by id, and found again after each question.
void ResultadosPrueba::EliminarDeFinal(TManga &final, const QList<TInscripcion *> &entradas)
{
    if (prueba_->cerrada || final.tipo_carrera != 1)
        return;
    const int grupo = GrupoFinalDeManga(final);
    // A filter of -1 makes the count and the removal cover the finals without regard to group.
    const int filtroGrupo = prueba_->finales_reagrupadas ? grupo : -1;
    const int numero = final.numero;
    const QString nombreFinal = final.Nombre();
    // Ids are copied before the first question, because the entry pointers may not outlive it.
    QList<int> ids;
    for (const TInscripcion *e : entradas)
        if (e)
            ids << e->inscripcion_id;
    bool cambio = false;
    for (int id : std::as_const(ids)) {
        TInscripcion *e = Inscripciones.Buscar(id);
        const TManga *actual = BuscarFinal(grupo, numero);
        if (!e || !actual || !actual->Contiene(e))
            continue;
        // Regrouped finals: the driver keeps a final in this group.
        if (datos_.NumFinalesInscripcion(*e, filtroGrupo) > 1) {
            if (platform::Prompt(platform::PromptKind::Question, FormatW(Translate("¿Desea eliminar a %s de %s?"), {e->NombreConApodo(), nombreFinal}),
                                 {platform::Button::Yes, platform::Button::No}) == platform::Button::Yes) {
                // The answer may arrive after the entries were reloaded, so the driver is looked
                // up again before the removal.
                if ((e = Inscripciones.Buscar(id))) {
                    e->QuitarDeFinal(datos_.DB(), numero, filtroGrupo);
                    cambio = true;
                }
            }
        } else {
            platform::ShowWarning(FormatW(Translate("No se puede eliminar a %s de la final porque quedaría fuera de la competición"),
                                          {e->NombreConApodo()}));
        }
    }
    if (cambio)
        VolverAFinal(grupo, numero);
}

// Adds drivers to the target final and, with quitar, takes them out of the source. Without quitar
// they end up in both.
void ResultadosPrueba::PasarAFinal(TManga &origen, TManga &destino, const QList<TInscripcion *> &entradas, bool quitar)
{
    if (prueba_->cerrada || origen.tipo_carrera != 1 || destino.tipo_carrera != 1 || &origen == &destino)
        return;
    const int grupo = GrupoFinalDeManga(destino);
    const int grupoOrigen = GrupoFinalDeManga(origen);
    const int filtroGrupo = prueba_->finales_reagrupadas ? grupo : -1;
    const int numero = destino.numero;
    const int numeroOrigen = origen.numero;
    // The lookup may return a newly loaded object, so the group is set on it each time.
    auto finalDestino = [&]() -> TManga * {
        TManga *m = BuscarFinal(grupo, numero);
        if (m)
            m->grupo_final = grupo;
        return m;
    };
    QList<int> ids;
    for (const TInscripcion *e : entradas)
        if (e)
            ids << e->inscripcion_id;
    bool cambio = false;
    platform::SqlTransaction t(datos_.DB());
    for (int id : std::as_const(ids)) {
        TInscripcion *e = Inscripciones.Buscar(id);
        TManga *d = finalDestino();
        if (!e || !d)
            continue;
        if (!d->Contiene(e)) {
            if (platform::Prompt(platform::PromptKind::Question, FormatW(Translate("¿Desea pasar a %s a %s?"), {e->NombreConApodo(), d->Nombre()}),
                                 {platform::Button::Yes, platform::Button::No}) != platform::Button::Yes)
                continue;
            e = Inscripciones.Buscar(id);
            d = finalDestino();
            if (!e || !d)
                continue;
            // Tested again after the question, because the target may have received the driver
            // meanwhile and a second insertion would duplicate the entry.
            if (!d->Contiene(e)) {
                d->AnadirInscripcion(e);
                cambio = true;
            }
        }
        // Leaving the source only once the driver is in the target: nobody drops out of every final.
        const TManga *o = BuscarFinal(grupoOrigen, numeroOrigen);
        if (quitar && o && o->Contiene(e)) {
            e->QuitarDeFinal(datos_.DB(), numeroOrigen, prueba_->finales_reagrupadas ? grupoOrigen : -1);
            // The driver's main final follows the move; without this it could still name the final
            // just left.
            if (e->final != numero) {
                e->final = numero;
                e->Actualizar(datos_.DB());
            }
            cambio = true;
        }
    }
    TManga *d = finalDestino();
    // When nothing changed the method returns before the numbering and the commit, and the
    // selection stays as it is.
    if (!cambio || !d)
        return;
    // Bibs are numbered from the target's list in memory, which already includes the added
    // drivers, and the numbering is part of the same transaction as the removals.
    datos_.NumerarDorsalesFinal(d->Inscripciones, prueba_->prueba_id, numero, filtroGrupo);
    t.Commit();
    VolverAFinal(grupo, numero);
}

}  // namespace manager

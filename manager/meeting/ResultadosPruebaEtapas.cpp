// Heats of later stages: the qualifying heats seeded from the pre-qualifying round, each Qn round's heats from the
// round before, the overall classification or a draw.

#include "ResultadosPrueba.h"

#include "CursorEspera.h"
#include "Exception.h"
#include "SqlTransaction.h"
#include "Translate.h"
#include "uDatos.h"
#include "uGeneracionMangas.h"

#include <algorithm>

namespace manager {

// Gives the run numbers that belong to a stage. Outside the Q format these are 1 up to the runs
// per heat, with at least one. In heat format 1, stage 1 holds runs 1 and 2 and stage 2 holds run
// 3; in the other Q formats the run number equals the stage.
QList<int> ResultadosPrueba::SeriesDeEtapa(int etapa) const
{
    if (!EsFormatoQ())
        return [n = std::max(SeriesManga, 1)] {
            QList<int> r;
            for (int i = 1; i <= n; ++i)
                r << i;
            return r;
        }();
    if (prueba_->formato_mangas == 1)
        return etapa == 1 ? QList<int>{1, 2} : etapa == 2 ? QList<int>{3} : QList<int>{etapa};
    return {etapa};
}

// Gives the drivers in seeding order. Stage 1 is seeded from the pre-qualifying list; later stages
// use the previous round, a random draw or the overall qualifying classification, depending on
// manga_reordena_ultima.
std::vector<TInscripcion *> ResultadosPrueba::OrigenEtapa(int etapa)
{
    if (etapa == 1) {
        CargarClasificacion(ListasEtapa[0].get(), EtapaPremangas);
        return EntradasClasificadas(*ListasEtapa[0]);
    }
    switch (prueba_->manga_reordena_ultima) {
    case 1:
        CargarClasificacion(ListasEtapa[size_t(etapa - 1)].get(), EtapaQn);
        return EntradasClasificadas(*ListasEtapa[size_t(etapa - 1)]);
    case 2: {
        std::vector<TInscripcion *> r(Inscripciones.begin(), Inscripciones.end());
        std::shuffle(r.begin(), r.end(), Azar);
        return r;
    }
    default:
        CargarClasificacion(&ClasificacionMangas, EtapaMangas);
        return EntradasClasificadas(ClasificacionMangas);
    }
}

bool ResultadosPrueba::GenerarMangasEtapa(int etapa, const QString &pilotosManga)
{
    TPrueba &p = *prueba_;
    if (p.cerrada)
        throw platform::Exception(platform::Translate("La prueba ha finalizado. No se puede volver a lanzar ninguna carrera"));
    // Stage 0 is refused here, since it has no earlier stage to be seeded from.
    if (etapa < 1 || etapa >= NumEtapas())
        return false;
    if (Inscripciones.isEmpty())
        throw platform::Exception(platform::Translate("No hay pilotos suficientes para disputar la carrera"));
    CursorEspera espera;
    // The order must be taken before anything is deleted: outside the Q format the deletion below
    // removes the type 0 results that the overall classification is read from.
    const std::vector<TInscripcion *> origen = OrigenEtapa(etapa);
    TListaInscripciones entradas;
    for (TInscripcion *e : origen)
        entradas << e;
    const std::vector<int> capacidades = CapacidadesMangas(int(Inscripciones.size()), PilotosPorManga(pilotosManga));

    platform::SqlTransaction t(datos_.DB());
    // Finals depend on the heats, so their results and line-ups are reset along with the stage.
    datos_.BorrarResultadosTipo(p.prueba_id, 1);
    datos_.ReiniciarFinales(p.prueba_id, -1);
    if (EsFormatoQ())
        datos_.BorrarResultadosRonda(p.prueba_id, etapa, SeriesDeEtapa(etapa));
    else {
        datos_.BorrarResultadosTipo(p.prueba_id, 0);
        datos_.BorrarResultadosRonda(p.prueba_id, etapa, {});
    }
    // Old places are cleared first, so that a driver left out of the new distribution does not
    // keep a heat or slot from the previous one.
    for (TInscripcion *e : std::as_const(Inscripciones)) {
        e->SetManga(etapa, 0);
        e->SetSlot(etapa, 0);
        e->final = 0;
    }
    // Built apart: the tree is loaded again from the database afterwards.
    std::vector<std::unique_ptr<TManga>> mangas;
    TRepartoMangas reparto;
    reparto.etapa = etapa;
    reparto.tipoCarrera = EsFormatoQ() ? 2 : 0;
    reparto.modoSlot = ModoSlot();
    RepartirMangas(p, entradas, capacidades, reparto, mangas);
    std::vector<TManga *> lista;
    for (auto &m : mangas)
        lista.push_back(m.get());
    // The frequencies are assigned on the heats just built, through plain pointers, while the
    // vector above still owns them.
    AsignarFrecuenciasMangas(lista, datos_.DB(), {});
    t.Commit();
    return !mangas.empty();
}

}  // namespace manager

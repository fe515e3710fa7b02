// Heat generation of the race meeting window: the wipe, the first stage's heats, the club pool and the radio
// frequencies; finding a run by its heat and leg.

#include "ResultadosPrueba.h"

#include "CursorEspera.h"
#include "Prompt.h"
#include "SqlTransaction.h"
#include "Translate.h"
#include "uDatos.h"
#include "uGeneracionMangas.h"

namespace manager {

// Picks one list of heats from the race type, then finds the heat by type and number and the run
// by its leg. What the leg means depends on the format: it can choose the stage, the group of
// finals or just the run. An unknown type, a stage or group out of range, or a heat that is not
// there gives null, so callers must test the result.
TSerie *ResultadosPrueba::BuscarSerie(int tipoCarrera, int numero, int pierna) const
{
    const TPrueba &p = *prueba_;
    const std::vector<std::unique_ptr<TManga>> *lista = nullptr;
    auto etapa = [this](int i) { return i >= 0 && i < int(MangasEtapa.size()) ? &MangasEtapa[size_t(i)] : nullptr; };
    switch (tipoCarrera) {
    case 0:
        lista = etapa(p.formato_mangas == 1 ? 2 : EsFormatoQ() ? pierna : 1);
        break;
    case 1:
        if (p.finales_reagrupadas)
            lista = pierna >= 1 && pierna <= NumGruposFinales ? &FinalesGrupo[size_t(pierna - 1)] : nullptr;
        else
            lista = &Finales;
        break;
    case 2:
        // With this format leg 0 looks in stage 0, legs 1 and 2 in stage 1, and leg 3 onwards in
        // stage 2; otherwise the leg is the stage index itself.
        if (p.formato_mangas == 1)
            lista = etapa(pierna == 0 ? 0 : pierna <= 2 ? 1 : 2);
        else
            lista = etapa(pierna);
        break;
    default:
        break;
    }
    if (!lista)
        return nullptr;
    for (const auto &m : *lista) {
        if (m->tipo_carrera != tipoCarrera || m->numero != numero)
            continue;
        for (const auto &s : m->Series)
            if (s->numero_carrera == pierna)
                return s.get();
        // Reached when no run of the heat carries the leg as its number; the leg then counts as a
        // position from 1, so leg 2 takes Series[1]. The search ends at this heat either way.
        return pierna >= 1 && pierna <= int(m->Series.size()) ? m->Series[size_t(pierna - 1)].get() : nullptr;
    }
    return nullptr;
}

void ResultadosPrueba::RecargarReservaClub() { prueba_->ReservaOtros->CargarTransponders(datos_.DB()); }

// The index counts from 0 for stages and for groups of finals. Group 0 means the common list of
// finals unless the finals are regrouped. An index out of range does nothing.
void ResultadosPrueba::AsignarFrecuencias(int tipo, int indice, const std::function<void(TInscripcion &)> &mostrar)
{
    std::vector<TManga *> mangas;
    const std::vector<std::unique_ptr<TManga>> *lista = nullptr;
    if ((tipo == 0 || tipo == 2) && indice >= 0 && indice < int(MangasEtapa.size()))
        lista = &MangasEtapa[size_t(indice)];
    else if (tipo == 1 && indice >= 0 && indice < NumGruposFinales)
        lista = prueba_->finales_reagrupadas || indice > 0 ? &FinalesGrupo[size_t(indice)] : &Finales;
    if (!lista)
        return;
    for (const auto &m : *lista)
        mangas.push_back(m.get());
    AsignarFrecuenciasMangas(mangas, datos_.DB(), mostrar);
}

bool ResultadosPrueba::GenerarMangas(const QString &pilotosPremanga, const QString &pilotosManga)
{
    CursorEspera espera;
    TPrueba &p = *prueba_;
    // What the tree showed goes: its heats, finals and lists.
    seleccionado_ = nullptr;
    ClasificacionMangas.Clear();
    ClasificacionFinales.Clear();
    for (auto &l : ListasEtapa)
        l->Clear();
    for (auto &g : GruposFinales)
        g.Clear();
    // Tree nodes point to runs, so they go before the heats that own those runs.
    for (auto &n : arbol_)
        n->Hijos.clear();
    nodosGrupo_.fill(nullptr);
    for (auto &m : MangasEtapa)
        m.clear();
    Finales.clear();
    for (auto &g : FinalesGrupo)
        g.clear();
    for (const TListaClasificacion *l : {&ClasificacionMangas, &ClasificacionFinales})
        Recargado(CodigoLista(l));
    for (const auto &l : ListasEtapa)
        Recargado(CodigoLista(l.get()));
    for (const auto &g : GruposFinales)
        Recargado(CodigoLista(&g), &g == &GruposFinales.back());
    // Without this the entries would still name heats and slots that no longer exist.
    for (TInscripcion *e : Inscripciones)
        for (int s = 0; s < e->NumEtapas(); ++s) {
            e->SetManga(s, 0);
            e->SetSlot(s, 0);
        }

    platform::SqlTransaction t(datos_.DB());
    datos_.ReiniciarFinales(p.prueba_id, -1);
    datos_.BorrarResultadosTipo(p.prueba_id, -1);
    datos_.ReiniciarMangas(p.prueba_id);
    datos_.ReiniciarPremangas(p.prueba_id);
    datos_.BorrarCarreras(p.prueba_id);

    const int b = EtapaInicial();
    const std::vector<int> capacidades =
        CapacidadesMangas(int(Inscripciones.size()), PilotosPorManga(b == 0 ? pilotosPremanga : pilotosManga));
    if (capacidades.empty()) {
        // The commit keeps the wipe even though no heats follow: the old ones are already gone
        // from memory, and the database has to agree.
        t.Commit();
        platform::ShowMessage(platform::Translate("No hay pilotos suficientes para disputar la carrera"));
        return false;
    }
    // Stage b must exist before RepartirMangas receives a reference to its list.
    if (MangasEtapa.size() <= size_t(b))
        AjustarEtapas(1);
    TRepartoMangas reparto;
    reparto.etapa = b;
    // Stage 0 makes heats of type 4; later stages make type 2 in the Q format and type 0
    // otherwise. BuscarSerie compares these same numbers.
    reparto.tipoCarrera = b == 0 ? 4 : EsFormatoQ() ? 2 : 0;
    reparto.formatoQ = EsFormatoQ();
    reparto.modoSlot = ModoSlot();
    RepartirMangas(p, Inscripciones, capacidades, reparto, MangasEtapa[size_t(b)]);
    // Needs the heats just dealt out. The type passed here only leads to the stage lists, so stage
    // 0 goes through 0 or 2 although its heats are of type 4.
    AsignarFrecuencias(EsFormatoQ() ? 2 : 0, b);
    t.Commit();
    return true;
}

}  // namespace manager

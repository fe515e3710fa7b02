// Checks of the race meeting window: the entry validation of the selected node and the radio frequencies again.

#include "ResultadosPrueba.h"

#include "CursorEspera.h"

#include <algorithm>

namespace manager {

// A heat or run node passes its own heat to ValidarInscripciones with all flags false. A list
// node, or no selection, passes the first heat of a stage or group with the first and third flags
// true, and that heat is null when the stage or group is empty.
bool ResultadosPrueba::ValidarSeleccion()
{
    auto primera = [](const std::vector<std::unique_ptr<TManga>> &lista) { return lista.empty() ? nullptr : lista.front().get(); };
    auto etapa = [&](int i) { return i >= 0 && i < int(MangasEtapa.size()) ? primera(MangasEtapa[size_t(i)]) : nullptr; };
    const NodoCarrera *n = seleccionado_;
    if (!n)
        return ValidarInscripciones(true, etapa(EtapaInicial()), true, false);
    if (n->tipo == NodoCarrera::Manga && n->MangaNodo)
        return ValidarInscripciones(false, n->MangaNodo, false, false);
    if (n->tipo == NodoCarrera::Serie && n->SerieNodo)
        return ValidarInscripciones(false, &n->SerieNodo->Manga, false, false);
    if (!n->Lista)
        return false;
    TManga *m = nullptr;
    // The overall finals list maps to Finales only while finals are not regrouped; otherwise it
    // goes on to the group lookup. In the last branch a negative list index becomes stage 0.
    if (n->Lista == &ClasificacionFinales && !prueba_->finales_reagrupadas)
        m = primera(Finales);
    else if (const int g = IndiceGrupoFinal(n->Lista); g >= 0)
        m = primera(FinalesGrupo[size_t(g)]);
    else if (n->Lista == &ClasificacionMangas)
        m = etapa(1);
    else
        m = etapa(std::max(IndiceListaEtapa(n->Lista), 0));
    return ValidarInscripciones(true, m, true, false);
}

void ResultadosPrueba::ReasignarFrecuenciasMangas(const std::function<void(TInscripcion &)> &mostrar)
{
    CursorEspera espera;
    // Qualifying heats are run type 2 in the Q format and type 0 otherwise.
    AsignarFrecuencias(EsFormatoQ() ? 2 : 0, EtapaInicial(), mostrar);
}

void ResultadosPrueba::ReasignarFrecuenciasFinales(const std::function<void(TInscripcion &)> &mostrar)
{
    CursorEspera espera;
    AsignarFrecuencias(1, 0, mostrar);
}

}  // namespace manager

/*
 * Sorts one run's laps into groups by lap number and ranks each group. Cargar fills the groups and
 * has to come first for Ordenar to have anything to rank. The groups only point at laps obtained
 * from vueltas_, so a rank written through a group is also seen through that list.
 */
#include "ClasificacionVueltas.h"

#include "Prompt.h"
#include "uFormatW.h"

#include <algorithm>

namespace manager {

void TClasificacionVueltas::Limpiar()
{
    grupos_.clear();
    vueltas_.Clear();
}

void TClasificacionVueltas::Cargar(const QString &fichero, TListaCoches *coches)
{
    Limpiar();
    coches_ = coches;
    if (!coches_)
        return;
    vueltas_.CargarFichero(fichero, *coches_);
    for (int i = 0; i < vueltas_.Count(); ++i) {
        TVueltaCorredor *v = vueltas_.Items(i);
        // The start line crossing (lap 0) ranks nothing.
        if (v->NumeroVuelta < 1)
            continue;
        // Grows to the highest lap number met: laps 1 and 3 alone make three groups, the second
        // one empty.
        if (size_t(v->NumeroVuelta) > grupos_.size())
            grupos_.resize(size_t(v->NumeroVuelta));
        grupos_[size_t(v->NumeroVuelta - 1)].push_back(v);
    }
}

bool TClasificacionVueltas::Ordenar(int tipo)
{
    int (*comparar)(const TVueltaCorredor &, const TVueltaCorredor &) = nullptr;
    if (tipo == PorVueltas)
        comparar = CompararVueltasTiempoTotal;
    else if (tipo == PorMejorTiempo)
        comparar = CompararVueltasMejor;
    if (!comparar) {
        if (!grupos_.empty())
            platform::ShowError(FormatW(QStringLiteral("Classification sort type %d is unknown. Please report to developer team"), {tipo}));
        return false;
    }
    for (auto &grupo : grupos_) {
        std::stable_sort(grupo.begin(), grupo.end(),
                         [comparar](const TVueltaCorredor *a, const TVueltaCorredor *b) { return comparar(*a, *b) < 0; });
        // Equal laps keep the order they had and still get different ranks, since the counter
        // rises with each lap.
        int rango = 0;
        for (TVueltaCorredor *v : grupo)
            v->Rango = ++rango;
    }
    return true;
}

}  // namespace manager

#pragma once

// The two steps of a standings refresh that look at pairs of cars, each done in one pass over the list: a passing
// moves one car a few places, so a refresh must not cost the square of the field.

#include "uCoche.h"

#include <vector>

namespace timing {

using MenorCoche = bool (*)(const TCoche *, const TCoche *);
using CocheOrdenable = bool (*)(const TCoche *);

// Whether the classification comparisons order the car like any other: its total, best and start reference are
// finite and not negative.
bool OrdenableClasificacion(const TCoche *coche);

// Sorts the cars into exactly the order std::stable_sort gives with `menor`. A list that is nearly in order (the
// usual case after a passing) costs one comparison per car and one per place a car moves. When a car is not
// `ordenable` (its values make `menor` no strict weak order) the list goes to std::stable_sort itself: its order
// is then the only one defined.
void OrdenarEstable(TListaCoches &coches, MenorCoche menor, CocheOrdenable ordenable = OrdenableClasificacion);

// A list kept in one order from sort to sort. Each sort first looks at every car against what it was at the last
// one (the same car in the same place, the same laps, total, best lap, start reference and start place): when at
// most one car changed, that car alone moves, to the place a stable sort gives it, found by a binary search among
// the others; else the whole list is sorted as OrdenarEstable sorts it.
class OrdenIncremental {
public:
    // Sorts the list; `desde`..`hasta` are then the indices whose cars may have changed places (hasta < desde when
    // none did).
    void Ordenar(TListaCoches &coches, MenorCoche menor, CocheOrdenable ordenable, qsizetype &desde,
                 qsizetype &hasta);

private:
    struct Valores {
        const TCoche *coche = nullptr;
        int vueltas = 0, salida = 0;
        double total = 0, mejor = 0, referencia = 0;
        bool ordenable = false;
    };
    // The car at index `cambiado` alone changed: it moves to its place. False when the others are not all
    // ordenable or the car is not.
    bool Recolocar(TListaCoches &coches, qsizetype cambiado, MenorCoche menor, CocheOrdenable ordenable,
                   qsizetype &desde, qsizetype &hasta);
    void Guardar(TCoche *const *coches, qsizetype desde, qsizetype hasta, CocheOrdenable ordenable);

    std::vector<Valores> valores_;  // by index, as the last sort left the list
    qsizetype noOrdenables_ = 0;     // of valores_
    MenorCoche menor_ = nullptr;
    CocheOrdenable ordenable_ = nullptr;
};

// The faster-than-ahead flags of one refresh. For the car at index i of the new order, with its previous position
// anterior[i] and its mean of recent laps media[i]: the refresh sets its flag when another car at an index from 0
// to anterior[i] - 2 has a greater mean (both means > 0), and clears the flag of every such car.
class MarcasRapido {
public:
    void Calcular(const std::vector<double> &media, const std::vector<int> &anterior);

    // The flag as the car's own step leaves it (its list icon follows it), and once every car is done.
    bool Propia(std::size_t i) const { return propia_[i] != 0; }
    bool Final(std::size_t i) const { return final_[i] != 0; }
    // The same for every index at once, for a loop over the field.
    const char *Propias() const { return propia_.data(); }
    const char *Finales() const { return final_.data(); }

private:
    std::vector<char> propia_, final_;
    // Per prefix of the list: its greatest mean, the index of that car and the greatest mean of the others.
    std::vector<double> mayor_, segundo_;
    std::vector<int> indiceMayor_;
    // Per index r: the smallest mean > 0 of the cars whose step clears flags up to index r.
    std::vector<double> menorHasta_;
};

}  // namespace timing

#pragma once

// The two steps of a standings refresh that look at pairs of cars, each done in one pass over the list: a passing
// moves one car a few places, so a refresh must not cost the square of the field.

#include "uCoche.h"

#include <algorithm>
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

// Where a stable sort puts the element at index `a` of `d` (n elements) when the others are in order: after the
// others that go before it and, among its equals, in its own place. Binary searches among the others, the element
// itself left out.
template <typename T, typename Menor>
qsizetype SitioEstable(const T *d, qsizetype n, qsizetype a, Menor menor)
{
    const T &x = d[a];
    const auto otro = [d, a](qsizetype k) -> const T & { return d[k < a ? k : k + 1]; };
    qsizetype lo = 0, hi = n - 1;
    while (lo < hi) {
        const qsizetype m = lo + (hi - lo) / 2;
        if (menor(otro(m), x))
            lo = m + 1;
        else
            hi = m;
    }
    if (lo >= a)
        return lo;
    // Equal elements before its place stay before it.
    qsizetype h = n - 1;
    while (lo < h) {
        const qsizetype m = lo + (h - lo) / 2;
        if (menor(x, otro(m)))
            h = m;
        else
            lo = m + 1;
    }
    return lo < a ? lo : a;
}

// Moves the element at index `a` to index `b`, the others keeping their order.
template <typename T>
void MoverA(T *d, qsizetype a, qsizetype b)
{
    T x = std::move(d[a]);
    if (b < a)
        std::move_backward(d + b, d + a, d + a + 1);
    else
        std::move(d + a + 1, d + b + 1, d + a);
    d[b] = std::move(x);
}

// A list kept in one order from sort to sort. Each sort first looks at every car against what it was at the last
// one (the same car in the same place, the same laps, total, best lap, start reference and start place): when at
// most one car changed, that car alone moves, to the place a stable sort gives it, found by a binary search among
// the others; else the whole list is sorted as OrdenarEstable sorts it.
class OrdenIncremental {
public:
    // What a refresh of the standings reads of every car besides the sort's values, read in the sort's own pass
    // over the field (every car is looked at once, not once more after the sort) and left by index of the order
    // the sort gives: the mean of the car's recent laps and its position before the sort.
    struct Lectura {
        std::vector<double> medias;
        std::vector<int> posiciones;
        // What the car's stop check and list icon ask of the refresh (Atencion), read at `tiempo` of a session
        // `enMarcha`, whose icons show the run state when `iconoEstado`.
        std::vector<signed char> atencion;
        double tiempo = 0;
        bool enMarcha = false;
        bool iconoEstado = false;

        // The car at `indice` needs the refresh: whatever its flag (Siempre), only when flagged faster than a car
        // ahead (SiPropia), only when not (SiNoPropia), or never (Quieta): it is in its place, not stopped, and
        // its row shows the icon it is to show. (atencion >> flag) & 1 says it.
        enum : signed char { Quieta = 0, SiNoPropia = 1, SiPropia = 2, Siempre = 3 };
        signed char Atencion(const TCoche *coche, qsizetype indice) const;
    };

    // Sorts the list; `desde`..`hasta` are then the indices whose cars may have changed places (hasta < desde when
    // none did). With `lectura`, that is filled as well.
    void Ordenar(TListaCoches &coches, MenorCoche menor, CocheOrdenable ordenable, qsizetype &desde,
                 qsizetype &hasta, Lectura *lectura = nullptr);
    // The same for a list whose cars only its owner writes, told the one car it changed since the last sort (null:
    // none): the other cars are not read, only checked to be the same ones in the same places. Anything else (a
    // car added or gone, another order) is sorted as Ordenar sorts it.
    void OrdenarCambiado(TListaCoches &coches, MenorCoche menor, CocheOrdenable ordenable, const TCoche *cambiado,
                         qsizetype &desde, qsizetype &hasta);
    // What the last sort found changed since the one before: every car (a sort of everything), or the one car
    // Cambiado() (none when null) with the others as they were, in the same order.
    bool TodosCambiados() const { return todos_; }
    const TCoche *Cambiado() const { return cambiado_; }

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
                   qsizetype &desde, qsizetype &hasta, Lectura *lectura = nullptr);
    void Guardar(TCoche *const *coches, qsizetype desde, qsizetype hasta, CocheOrdenable ordenable);

    std::vector<Valores> valores_;  // by index, as the last sort left the list
    std::vector<const TCoche *> coches_;  // the cars of valores_, side by side: one block to compare
    qsizetype noOrdenables_ = 0;     // of valores_
    MenorCoche menor_ = nullptr;
    CocheOrdenable ordenable_ = nullptr;
    const TCoche *cambiado_ = nullptr;
    bool todos_ = true;
};

// The faster-than-ahead flags of one refresh. For the car at index i of the new order, with its previous position
// anterior[i] and its mean of recent laps media[i]: the refresh sets its flag when another car at an index from 0
// to anterior[i] - 2 has a greater mean (both means > 0), and clears the flag of every such car.
//
// A refresh after a passing gives the same means and previous positions as the last one but for a few cars, and
// the others in their place (previous position i + 1): only what follows from those cars is worked out again.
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
    void CalcularTodo(const double *m, const int *ant, std::size_t n);
    // A car joined the field since the last call: one more place, taken as changed.
    void Crecer();
    // The step of the car at i: its own flag from the prefix maxima and, with `borra`, the smallest mean of the
    // flags it clears.
    void PasoPropio(const double *m, const int *ant, std::size_t n, std::size_t i, bool borra);
    // Only the cars from `desde` to `hasta` have other means or previous positions than at the last call, and
    // every other car is in its place.
    void CalcularCambiados(const double *m, const int *ant, std::size_t n, std::size_t desde, std::size_t hasta);

    std::vector<char> propia_, final_;
    // Per prefix of the list: its greatest mean, the index of that car and the greatest mean of the others.
    std::vector<double> mayor_, segundo_;
    std::vector<int> indiceMayor_;
    // Per index r: the smallest mean > 0 of the cars whose step clears flags up to index r, and the smallest of
    // those from r to the end.
    std::vector<double> menorHasta_, menorDesde_;
    // The means and previous positions of the last call, and how many cars were not in their place.
    std::vector<double> medias_;
    std::vector<int> anteriores_;
    std::size_t fueraDeSitio_ = 0;
    bool calculado_ = false;
};

}  // namespace timing

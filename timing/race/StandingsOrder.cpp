#include "StandingsOrder.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace timing {

namespace {

bool TiempoOrdenable(double t) { return std::isfinite(t) && t >= 0; }

constexpr double MenosInfinito = -std::numeric_limits<double>::infinity();
constexpr double Infinito = std::numeric_limits<double>::infinity();

}  // namespace

bool OrdenableClasificacion(const TCoche *c)
{
    return TiempoOrdenable(c->TotalTiempo) && TiempoOrdenable(c->TiempoMejor) && TiempoOrdenable(c->ReferenciaSalida);
}

void OrdenarEstable(TListaCoches &coches, MenorCoche menor, CocheOrdenable ordenable)
{
    const qsizetype n = coches.size();
    if (n < 2)
        return;
    // Every car is checked before any moves: with a comparison that is no strict weak order the result depends
    // on the order the sort starts from.
    if (!std::all_of(coches.cbegin(), coches.cend(), ordenable)) {
        std::stable_sort(coches.begin(), coches.end(), menor);
        return;
    }
    // Insertion sort is stable, and with a strict weak order a stable sort has one result. A list far from sorted
    // (a change of mode) goes to the merge sort once the moves pass a few per car: insertion keeps equal cars in
    // their order, so the result is still the same.
    const qsizetype limite = 8 * n + 64;
    qsizetype movidos = 0;
    TCoche **d = coches.data();
    for (qsizetype i = 1; i < n; ++i) {
        TCoche *x = d[i];
        if (!menor(x, d[i - 1]))
            continue;
        qsizetype j = i;
        do {
            d[j] = d[j - 1];
            --j;
        } while (j > 0 && menor(x, d[j - 1]));
        d[j] = x;
        movidos += i - j;
        if (movidos > limite) {
            std::stable_sort(coches.begin(), coches.end(), menor);
            return;
        }
    }
}

namespace {

// assign() allocates the exact size when it grows: a list that gains a car per passing would allocate every time.
template <typename T>
void RellenarMarcas(std::vector<T> &v, std::size_t n, T valor)
{
    if (n > v.capacity())
        v.reserve(std::max(n, 2 * v.capacity()));
    v.assign(n, valor);
}

}  // namespace

void MarcasRapido::Calcular(const std::vector<double> &media, const std::vector<int> &anterior)
{
    const std::size_t n = media.size();
    RellenarMarcas<char>(propia_, n, 0);
    RellenarMarcas<char>(final_, n, 0);
    mayor_.resize(n);
    segundo_.resize(n);
    indiceMayor_.resize(n);
    RellenarMarcas(menorHasta_, n, Infinito);
    // Every car of the field is looked at on each passing: the loops read and write the arrays directly.
    const double *m = media.data();
    const int *ant = anterior.data();
    char *propia = propia_.data();
    char *final = final_.data();
    double *mayorHasta = mayor_.data();
    double *segundoHasta = segundo_.data();
    int *indiceHasta = indiceMayor_.data();
    double *menorHasta = menorHasta_.data();
    // A mean that is not a number never compares greater: it is left out of the maxima as the direct rule leaves it.
    double mayor = MenosInfinito, segundo = MenosInfinito;
    int indice = -1;
    for (std::size_t j = 0; j < n; ++j) {
        const double v = m[j];
        if (v > mayor) {
            segundo = mayor;
            mayor = v;
            indice = int(j);
        } else if (v > segundo) {
            segundo = v;
        }
        mayorHasta[j] = mayor;
        segundoHasta[j] = segundo;
        indiceHasta[j] = indice;
    }
    using Indice = long long;
    const Indice ultimo = Indice(n) - 1;
    for (std::size_t i = 0; i < n; ++i) {
        const Indice tope = Indice(ant[i]) - 2;
        const Indice l = tope < ultimo ? tope : ultimo;
        if (l < 0 || !(m[i] > 0))
            continue;
        const double otro = indiceHasta[l] == int(i) ? segundoHasta[l] : mayorHasta[l];
        propia[i] = otro > m[i];
        // The step of car i clears the flags of the slower cars ahead of it; those after it set theirs later.
        const Indice r = l < Indice(i) - 1 ? l : Indice(i) - 1;
        if (r >= 0 && m[i] < menorHasta[r])
            menorHasta[r] = m[i];
    }
    double menor = Infinito;
    for (std::size_t i = n; i-- > 0;) {
        if (menorHasta[i] < menor)
            menor = menorHasta[i];
        final[i] = propia[i] && !(menor < m[i]);
    }
}

}  // namespace timing

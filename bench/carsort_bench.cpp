// The race window's own sort of its car list, as the window runs it: after each car that joins (an unknown
// transponder) and after each passing.
#include "CarSortOrder.h"
#include "RaceSettings.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

namespace {

using namespace timing;

constexpr double Ms = 1.0 / 86400000;

// One car with `vueltas` laps of 20 to 22 s.
std::unique_ptr<TCoche> Coche(int numero, int vueltas, std::mt19937 &g)
{
    auto c = std::make_unique<TCoche>();
    c->Dorsal = c->Numero = c->Posicion = numero;
    c->Vueltas = vueltas;
    for (int v = 0; v < vueltas; ++v) {
        c->UltimaVuelta = (20000 + double(g() % 2000)) * Ms;
        c->TotalTiempo += c->UltimaVuelta;
        if (c->TiempoMejor == 0 || c->UltimaVuelta < c->TiempoMejor)
            c->TiempoMejor = c->UltimaVuelta;
    }
    return c;
}

// Cars join one by one, each with its first lap, the list sorted after each: the time for all of them.
void BM_OrdenListaCochesNuevos(benchmark::State &state)
{
    const int n = int(state.range(0));
    std::mt19937 g(7);
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<std::unique_ptr<TCoche>> coches;
        TListaCoches lista;
        CarSortOrder orden;
        orden.Establecer(int(state.range(1)), false);
        state.ResumeTiming();
        for (int i = 0; i < n; ++i) {
            coches.push_back(Coche(i + 1, 1, g));
            lista.append(coches.back().get());
            orden.Ordenar(lista);
        }
        benchmark::DoNotOptimize(lista.constData());
    }
}
BENCHMARK(BM_OrdenListaCochesNuevos)
    ->Args({3000, int(ColumnaCoche::Vueltas)})
    ->Args({3000, int(ColumnaCoche::Mejor)})
    ->Unit(benchmark::kMillisecond);

// A field of CARS cars in laps order; each passing adds a lap to a car picked at random and sorts the list.
void BM_OrdenListaCochesPasada(benchmark::State &state)
{
    const int n = int(state.range(0));
    std::mt19937 g(11);
    std::vector<std::unique_ptr<TCoche>> coches;
    TListaCoches lista;
    for (int i = 0; i < n; ++i) {
        coches.push_back(Coche(i + 1, 10, g));
        lista.append(coches.back().get());
    }
    CarSortOrder orden;
    orden.Establecer(int(ColumnaCoche::Vueltas), false);
    orden.Ordenar(lista);
    for (auto _ : state) {
        TCoche &c = *coches[g() % coches.size()];
        c.Vueltas += 1;
        c.UltimaVuelta = (20000 + double(g() % 2000)) * Ms;
        c.TotalTiempo += c.UltimaVuelta;
        orden.Ordenar(lista);
        benchmark::DoNotOptimize(lista.constData());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OrdenListaCochesPasada)->Arg(100)->Arg(400)->Arg(1600)->Unit(benchmark::kMicrosecond);

}  // namespace

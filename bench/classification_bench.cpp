// The manager's stage classification and the frequency choice of a heat.
#include "uClasificacion.h"
#include "uSeleccionFrecuencia.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

// 300 entries x 10 runs of heats, positions decided by laps and total time.
void CargarEtapa(manager::TListaClasificacion &lista, std::mt19937 &g)
{
    // The list is reused by every pass, so the entries of the previous one have to go first.
    lista.Clear();
    for (int serie = 1; serie <= 10; ++serie)
        for (int e = 1; e <= 300; ++e) {
            auto r = std::make_unique<manager::TResultadoCarrera>();
            r->inscripcion_id = e;
            r->numero_carrera = serie;
            // Ten entries per group: entries 1 to 10 are in group 1 and entry 300 is in group 30.
            r->grupo = (e - 1) / 10 + 1;
            r->numero_vueltas = 10 + int(g() % 5);
            // Times are fractions of a day, so milliseconds are divided by 86,400,000. Totals run
            // from 300 s to just under 320 s, and with only 10 to 14 laps possible many entries
            // tie on laps.
            r->tiempo_total = (300000.0 + double(g() % 20000)) / 86400000.0;
            r->tiempo_mejor = (25000.0 + double(g() % 3000)) / 86400000.0;
            lista.Add(std::move(r));
        }
}

void BM_ClasificarPuntos300x10(benchmark::State &state)
{
    manager::TClasificacionPuntos tabla;
    // Place 1 is worth 49 points and place 40 is worth 10.
    for (int p = 1; p <= 40; ++p)
        tabla.Fijar(p, std::max(0, 50 - p));
    std::mt19937 g(42);
    manager::TListaClasificacion lista;
    for (auto _ : state) {
        // Classification works on the list itself, so it is refilled for each pass with the clock
        // stopped. The generator runs on between passes, which gives each its own figures but the
        // same sequence in every run.
        state.PauseTiming();
        CargarEtapa(lista, g);
        state.ResumeTiming();
        manager::ClasificarSeries(lista, 10, manager::SeriesPuntos, false, manager::ComparaVueltas, tabla, true);
        benchmark::DoNotOptimize(lista.Items.data());
    }
}
BENCHMARK(BM_ClasificarPuntos300x10)->Unit(benchmark::kMillisecond);

// 20 entries with 3 choices each from 12 frequencies: no assignment where all differ.
void BM_FrecuenciasVeinteSinSolucionPerfecta(benchmark::State &state)
{
    std::mt19937 g(7);
    // The values drawn lie between 26 and 37, twelve in all, so among twenty entries some must
    // share. The fixed seed gives each pass the same choices.
    std::vector<std::array<int, 3>> opciones(20);
    for (auto &o : opciones)
        for (int &f : o)
            f = 26 + int(g() % 12);
    for (auto _ : state)
        benchmark::DoNotOptimize(manager::TSeleccionFrecuencia::Elegir(opciones));
}
BENCHMARK(BM_FrecuenciasVeinteSinSolucionPerfecta)->Unit(benchmark::kMillisecond);

}  // namespace

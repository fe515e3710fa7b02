// Passings through the lap processor, each with the classification and every refresh it drives, at 20 and 100
// cars and in fields of up to 1,600 cars; the time from a passing to the updated classification (p99); and a
// practice that unknown transponders keep joining.
#include "RaceBench.h"
#include "RaceControl.h"
#include "uAjustes.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace {

using namespace timing;

// The log keeps only its last line: its texts are composed as in the race window.
struct RegistroUltimo : RaceLog {
    QString ultima;
    void Escribir(std::optional<int>, const QString &texto, int) override { ultima = texto; }
};

// A race by time of `coches` cars, started and running; or, with `practica`, the practice button's practice (a
// practice per driver, no car yet) with its clock started.
class CarreraBanco {
public:
    explicit CarreraBanco(int coches, bool practica = false)
    {
        carrera.S.Registro = &registro;
        carrera.S.Ahora = [this] {
            return QDateTime(QDate(2026, 1, 1), QTime(12, 0)).addMSecs(reloj.counter() / 1000);
        };
        carrera.CargarParametros();
        carrera.S.Param.TiempoSalidas = QStringLiteral("0");
        carrera.S.FicheroCarrera = QStringLiteral("bench");
        if (practica) {
            carrera.Preparacion.PrepararCarrera(true, false, false);
            for (int i = 0; i < 180 && !carrera.S.CarreraIniciada(); ++i) {
                reloj.advanceMs(333);
                carrera.Control.TimerCronoTimer();
            }
            return;
        }
        carrera.ETiempoMinimoChange(3);
        TListaCoches &lista = carrera.S.Config.Coches;
        for (int i = 1; i <= coches; ++i) {
            TCoche *c = bench::NuevoCoche(i);
            c->Estado = 1;
            lista.append(c);
        }
        orden.assign(lista.begin(), lista.end());
        carrera.Filas.AgregarCoches();
        carrera.S.TipoDuracion = 0;
        carrera.AsignarDuracion(100.0);  // days: the race never ends by time
        carrera.Preparacion.PrepararCarrera(false, false, false);
        reloj.advanceMs(1000);
        carrera.Control.TimerCronoTimer();
    }

    platform::ManualPerformanceClock reloj;
    std::int64_t contador = 0;
    TCarrera carrera{reloj, contador};
    RegistroUltimo registro;
    std::vector<TCoche *> orden;  // the cars in start order
};

// Each car laps in about 30 s; passings come in order of time, one car after another. A race lasts
// `VueltasCarrera` laps, then a new one starts (outside the measured time): per-car work that grows with the laps
// driven (lap lists, consistency) stays that of a real race, whatever the number of iterations.
void PasadasCarrera(benchmark::State &state, const int VueltasCarrera)
{
    const int coches = int(state.range(0));
    Ajustes = TAjustes{};
    Ajustes.Voz.Textos.PreparadosOn = false;
    auto banco = std::make_unique<CarreraBanco>(coches);
    std::vector<double> duraciones;
    duraciones.reserve(1 << 20);
    std::int64_t ms = 1000;
    std::size_t i = 0;
    std::int64_t vueltas = 0;
    const std::int64_t paso = std::max<std::int64_t>(1, 30000 / coches);
    for (auto _ : state) {
        if (i == std::size_t(coches) * VueltasCarrera) {
            state.PauseTiming();
            vueltas += banco->carrera.S.Vueltas.Count();
            banco.reset();
            banco = std::make_unique<CarreraBanco>(coches);
            ms = 1000;
            i = 0;
            state.ResumeTiming();
        }
        TCoche *c = banco->orden[i % banco->orden.size()];
        ms += paso + std::int64_t(i % 7);
        banco->reloj.set(banco->contador + ms * 1000);
        const auto t0 = std::chrono::steady_clock::now();
        banco->carrera.Vuelta(QStringLiteral("A"), c, c->Transponder, ms, nullptr, 0, 0);
        const auto t1 = std::chrono::steady_clock::now();
        duraciones.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        ++i;
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()));
    if (!duraciones.empty()) {
        std::sort(duraciones.begin(), duraciones.end());
        state.counters["p99_us"] = duraciones[std::min(duraciones.size() - 1, duraciones.size() * 99 / 100)];
        state.counters["p50_us"] = duraciones[duraciones.size() / 2];
    }
    state.counters["laps"] = double(vueltas + banco->carrera.S.Vueltas.Count());
    banco.reset();
    Ajustes = TAjustes{};
}

// Races of 60 laps (half an hour).
void BM_Pasadas(benchmark::State &state) { PasadasCarrera(state, 60); }
BENCHMARK(BM_Pasadas)->Arg(20)->Arg(100)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// How a passing's cost grows with the field: races of 20 laps of 100 to 1,600 cars.
void BM_PasadasCampo(benchmark::State &state) { PasadasCarrera(state, 20); }
BENCHMARK(BM_PasadasCampo)->Arg(100)->Arg(400)->Arg(1600)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// Race control alone (BM_TranspondersDesconocidos drives the race window): a practice where transponders nobody
// holds keep arriving, 10 ms apart; each passing is looked up as the lap counters look it up, finds no car and
// brings a new one. An iteration is a whole practice of COUNT transponders;
// the items are its passings.
void BM_PasadasDesconocidas(benchmark::State &state)
{
    const int n = int(state.range(0));
    Ajustes = TAjustes{};
    Ajustes.Voz.Textos.PreparadosOn = false;
    std::vector<QString> codigos;
    for (int i = 1; i <= n; ++i)
        codigos.push_back(QStringLiteral("U%1").arg(i));
    for (auto _ : state) {
        state.PauseTiming();
        auto banco = std::make_unique<CarreraBanco>(0, true);
        state.ResumeTiming();
        for (int i = 0; i < n; ++i) {
            const std::int64_t ms = 1000 + 10 * std::int64_t(i + 1);
            banco->reloj.set(banco->contador + ms * 1000);
            TCoche *coche = nullptr;
            TCoche *piloto = nullptr;
            banco->carrera.S.Config.Coches.BuscarPorTransponder(codigos[std::size_t(i)], coche, piloto);
            banco->carrera.Vuelta(QStringLiteral("A"), coche, codigos[std::size_t(i)], ms, piloto, 0, 0);
        }
        state.PauseTiming();
        benchmark::DoNotOptimize(banco->carrera.S.Config.Coches.size());
        banco.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
    Ajustes = TAjustes{};
}
BENCHMARK(BM_PasadasDesconocidas)->Arg(750)->Arg(3000)->Arg(12000)->Unit(benchmark::kMillisecond);

// A car that already drove `range(0)` laps gets one more, with its consistency: the lap added to the running sums
// (range(1) = 1), or every lap summed again (range(1) = 0, what a correction costs).
void BM_ConsistenciaVuelta(benchmark::State &state)
{
    const int previas = int(state.range(0));
    const bool sumas = state.range(1) != 0;
    TCoche coche;
    std::vector<std::unique_ptr<TVueltaCorredor>> vueltas;
    const auto nueva = [&] {
        auto v = std::make_unique<TVueltaCorredor>();
        v->Coche = &coche;
        v->NumeroVuelta = int(vueltas.size()) + 1;
        v->TiempoVuelta = (30000 + v->NumeroVuelta % 997) / 86400000.0;
        vueltas.push_back(std::move(v));
        coche.Vueltas = int(vueltas.size());
        coche.TiempoMedio = 30500 / 86400000.0;
        return vueltas.back().get();
    };
    vueltas.reserve(std::size_t(previas) + (1 << 20));
    for (int i = 0; i < previas; ++i)
        coche.AgregarVueltaLista(nueva(), {}, false);
    coche.CalcularConsistencia();
    for (auto _ : state) {
        if (sumas) {
            coche.AgregarVueltaLista(nueva(), {});
        } else {
            coche.ListaVueltas.append(nueva());
            coche.CalcularConsistencia();
        }
        benchmark::DoNotOptimize(coche.Consistencia);
    }
}

BENCHMARK(BM_ConsistenciaVuelta)
    ->ArgsProduct({{1000, 1000000}, {0, 1}})
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(2000);

}  // namespace

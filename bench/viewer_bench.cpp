// The viewer's lap window: the full state of a 60-car race of 1000 laps each shown (target under 1 s), one lap
// from its message to updated standings at 60 cars (p99 target under 5 ms), and the program's peak memory (target
// under 150 MB).
#include "BenchApplication.h"
#include "uVistaVueltas.h"

#include <QElapsedTimer>

#include <sys/resource.h>

#include <algorithm>
#include <vector>

#include <benchmark/benchmark.h>

namespace {

// Builds a lap line whose total time follows from car and lap: car 3, lap 50 gives 50 * 20010 + 21
// = 1000521 ms, written 00:16:40.521. The 7 ms per car keeps the cars of one lap apart and in
// order.
QString LineaVueltaVisor(int coche, int vuelta)
{
    const int ms = vuelta * 20010 + coche * 7;
    return QStringLiteral("%1\tPiloto %2            \t%3\t00:%4:%5.%6\t00:20.010\tA\tRnk %1")
        .arg(coche)
        .arg(coche)
        .arg(vuelta)
        .arg(ms / 60000 % 60, 2, 10, QLatin1Char('0'))
        .arg(ms / 1000 % 60, 2, 10, QLatin1Char('0'))
        .arg(ms % 1000, 3, 10, QLatin1Char('0'));
}

struct EstadoCarrera {
    QStringList coches, vueltas;
};

// Laps are the outer loop, so the lines run in order of time, as the cars would cross the line,
// and not car by car.
EstadoCarrera Estado(int coches, int vueltas)
{
    EstadoCarrera e;
    for (int c = 1; c <= coches; ++c)
        e.coches << QStringLiteral("%1\t%1\tPiloto %1").arg(c);
    for (int v = 1; v <= vueltas; ++v)
        for (int c = 1; c <= coches; ++c)
            e.vueltas << LineaVueltaVisor(c, v);
    return e;
}

double PicoMemoriaMB()
{
    rusage uso{};
    getrusage(RUSAGE_SELF, &uso);
    // Linux gives ru_maxrss in KiB. It is the peak of the whole process so far, so benchmarks run
    // earlier count too.
    return double(uso.ru_maxrss) / 1024.0;
}

void BM_VisorMostrarEstado(benchmark::State &state)
{
    bench::EnsureApplication();
    const EstadoCarrera e = Estado(int(state.range(0)), int(state.range(1)));
    viewer::TFrmListaVueltas w(viewer::OpcionesVistaVueltas{});
    w.resize(1280, 800);
    for (auto _ : state) {
        w.KolvarEstado(QStringLiteral("Final A"), e.coches, e.vueltas);
        QCoreApplication::processEvents();
    }
    // The same state is shown in each iteration, so the count must equal one state's 60 x 1000
    // laps: a new state has to replace the old one, not add to it.
    if (w.Sesion().Vueltas().Count() != e.vueltas.size())
        state.SkipWithError("laps were lost");
    state.counters["peak_MB"] = PicoMemoriaMB();
}
BENCHMARK(BM_VisorMostrarEstado)->Args({60, 1000})->Unit(benchmark::kMillisecond)->Iterations(3);

// Each iteration is one lap message; p99 over every lap of the run.
void BM_VisorVueltaAClasificacion(benchmark::State &state)
{
    bench::EnsureApplication();
    const int coches = int(state.range(0));
    const EstadoCarrera e = Estado(coches, 20);
    viewer::TFrmListaVueltas w(viewer::OpcionesVistaVueltas{});
    w.resize(1280, 800);
    w.KolvarEstado(QStringLiteral("Final A"), e.coches, e.vueltas);
    w.KolvarInicio(QStringLiteral("Final A"), 0);
    std::vector<double> tiempos;
    int n = 0;
    QElapsedTimer reloj;
    for (auto _ : state) {
        // Continues after the 20 laps of the state: n = 0 is car 1 on lap 21, n = 59 car 60 on lap
        // 21, n = 60 car 1 on lap 22.
        const QString linea = LineaVueltaVisor(n % coches + 1, 21 + n / coches);
        ++n;
        // Started once the line is built, so the p99 leaves out the formatting.
        reloj.start();
        w.KolvarVuelta(linea);
        tiempos.push_back(double(reloj.nsecsElapsed()) / 1e6);
    }
    std::sort(tiempos.begin(), tiempos.end());
    // With 2000 sorted times the index is 1980, which leaves 19 after it.
    if (!tiempos.empty())
        state.counters["p99_ms"] = tiempos[std::min(tiempos.size() - 1, tiempos.size() * 99 / 100)];
    state.counters["peak_MB"] = PicoMemoriaMB();
}
BENCHMARK(BM_VisorVueltaAClasificacion)->Arg(60)->Unit(benchmark::kMillisecond)->Iterations(2000);

}  // namespace

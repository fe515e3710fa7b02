// The viewer opening the lap file of a long race: 60 cars of 50 000 laps each, 3 000 000 laps (about 169 MB, as the
// timing program writes them: UTF-16 with a byte order mark), and for a quick look 200 000 laps. Reported: the
// seconds until the window shows the race, the peak memory above the empty window per lap (target under 0.2 KB),
// and the longest the UI thread went without running a 10 ms timer while the file was opened and for 3 s after,
// while the replay and the lap chart take the laps (target under 200 ms).
#include "BenchApplication.h"
#include "ProcesoBench.h"
#include "TextFile.h"
#include "uVistaVueltas.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>

namespace vueltas_fichero_bench {

constexpr int Coches = 60;

double PicoKB()
{
    return bench::MegasProceso(QCoreApplication::applicationPid(), "VmHWM:") * 1024.0;
}

// Linux keeps the peak resident size since the process began; writing 5 starts it again from now.
void ReiniciarPico()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// "hh:nn:ss.zzz"
QString Hora(qint64 ms)
{
    const auto cifras = [](qint64 v, int n) { return QStringLiteral("%1").arg(v, n, 10, QLatin1Char('0')); };
    return cifras(ms / 3600000, 2) + QLatin1Char(':') + cifras(ms / 60000 % 60, 2) + QLatin1Char(':') +
           cifras(ms / 1000 % 60, 2) + QLatin1Char('.') + cifras(ms % 1000, 3);
}

// The laps in passing order: every car once a lap, each a little slower than the one before it.
void EscribirCarrera(const QString &ruta, int vueltas)
{
    const int VueltasCoche = vueltas / Coches;
    platform::UnicodeLineWriter fichero(ruta);
    std::vector<qint64> totales(Coches, 0);
    for (int v = 1; v <= VueltasCoche; ++v)
        for (int c = 0; c < Coches; ++c) {
            const qint64 ms = 14000 + c * 7 + (v * 37 + c * 11) % 900;
            const qint64 t = totales[std::size_t(c)] += ms;
            fichero.Write(QStringLiteral("%1\t%2\t%3\t%4\t%5\tA\tRnk %6\tN\t0")
                              .arg(c + 1)
                              .arg(QStringLiteral("Piloto %1").arg(c + 1).leftJustified(20, QLatin1Char(' ')))
                              .arg(v)
                              .arg(Hora(t), Hora(ms).mid(3))
                              .arg(c + 1));
        }
    fichero.Write(u"-1");
    fichero.Commit();
}

void BM_VisorAbreCarrera(benchmark::State &state)
{
    bench::EnsureApplication();
    QTemporaryDir dir;
    const QString ruta = dir.filePath(QStringLiteral("carrera-24h.dat"));
    EscribirCarrera(ruta, int(state.range(0)));
    for (auto _ : state) {
        viewer::OpcionesVistaVueltas opciones;
        opciones.ficheroAjustes = dir.filePath(QStringLiteral("miradex.ini"));
        auto ventana = std::make_unique<viewer::TFrmListaVueltas>(opciones);
        ventana->resize(1400, 900);
        ventana->show();
        bench::Esperar([] { return false; }, 300);
        ReiniciarPico();
        const double vacia = PicoKB();

        // The UI thread's pulse: a 10 ms timer, and the longest wait between two of its runs.
        QElapsedTimer pulso;
        qint64 ultimo = 0, hueco = 0;
        QTimer latido;
        latido.setInterval(10);
        QObject::connect(&latido, &QTimer::timeout, [&] {
            const qint64 ahora = pulso.elapsed();
            hueco = std::max(hueco, ahora - ultimo);
            ultimo = ahora;
        });
        pulso.start();
        latido.start();
        QElapsedTimer reloj;
        reloj.start();
        ventana->AbrirFichero(ruta);
        const double segundos = double(reloj.nsecsElapsed()) / 1e9;
        // The replay and the lap chart take the laps after the window shows them: the pulse is watched on.
        bench::Esperar([] { return false; }, 3000);
        hueco = std::max(hueco, pulso.elapsed() - ultimo);
        latido.stop();
        state.SetIterationTime(segundos);
        const double laps = double(ventana->Sesion().Vueltas().Count());
        state.counters["laps"] = laps;
        state.counters["seconds"] = segundos;
        state.counters["bytes_per_lap"] = (PicoKB() - vacia) * 1024.0 / std::max(1.0, laps);
        state.counters["ui_max_gap_ms"] = double(hueco);
    }
}
BENCHMARK(BM_VisorAbreCarrera)->Arg(200000)->Arg(3000000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace vueltas_fichero_bench

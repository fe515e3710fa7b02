// The race window's event log as a race fills it: one line per passing, each shown before the next arrives.
#include "uLVLog.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include "BenchApplication.h"

namespace {

// Lines of a passing as the lap processor writes them; with `anchas`, some wider than the pane.
QString Linea(int i, bool anchas)
{
    return QStringLiteral("Vuelta %1 coche %2: 00:00:%3.%4 mejor 00:00:12.345 media 00:00:12.900 (%5)")
        .arg(i)
        .arg(i % 60)
        .arg(10 + i % 50)
        .arg(i % 1000, 3, 10, QLatin1Char('0'))
        .arg(QString(anchas && i % 97 == 0 ? 120 : 8, QLatin1Char('x')));
}

// Per iteration: `range(0)` lines, each followed by a turn of the event loop, in a shown log pane; `range(1)`: some
// lines wider than the pane.
void BM_LineasLog(benchmark::State &state)
{
    bench::EnsureApplication();
    const int n = int(state.range(0));
    QStringList lineas;
    for (int i = 0; i < n; ++i)
        lineas << Linea(i, state.range(1) != 0);
    timing::TFrmLOG log;
    log.resize(600, 300);
    log.show();
    for (auto _ : state) {
        log.Limpiar(false);
        for (int i = 0; i < n; ++i) {
            log.Agregar(i % 60, lineas[i], 3);
            QCoreApplication::processEvents();
        }
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_LineasLog)->Args({1000, 0})->Args({1000, 1})->Args({10000, 1})->Unit(benchmark::kMillisecond);

}  // namespace

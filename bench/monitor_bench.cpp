// The public monitor: repainting the classification rows after a passing, 60 cars on a 1920 x 1080 panel with
// every column of the default settings (p99).

#include "BenchApplication.h"
#include "uFrmMonitor.h"
#include "uGlobal.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

using namespace timing;

namespace {

// Times the repaint of a monitor panel that is filled once and then redrawn with a different last
// car each time. The panel reads the race state through this context, which reports a running
// clock and a fixed fastest lap number, so only the last car changes between samples. The loop
// sets that car before it starts the clock, and percentiles are taken from its own samples.
struct ContextoBanco : ContextoPanel {
    TCoche *ultimo = nullptr;
    bool RelojEnMarcha() const override { return true; }
    TCoche *UltimoCoche() const override { return ultimo; }
    void OlvidarUltimoCoche() override { ultimo = nullptr; }
    int NumeroVueltaRapida() const override { return 7; }
};

void BM_MonitorRepintarPaso(benchmark::State &state)
{
    bench::EnsureApplication();
    const int n = int(state.range(0));
    ContextoBanco contexto;
    TFrmMonitor monitor(&contexto);
    TPanelInformacion &panel = monitor.Clasificacion();
    panel.Redimensionar(QSize(1920, 1080));
    panel.SetTamanoFuente(0);
    // Owns the cars; the list below gets plain pointers to them, so this vector must outlive the
    // painting.
    std::vector<std::unique_ptr<TCoche>> coches;
    TListaCoches lista;
    for (int i = 1; i <= n; ++i) {
        auto c = std::make_unique<TCoche>();
        c->Dorsal = i;
        c->Numero = i;
        c->Posicion = i;
        c->SetNombre(QStringLiteral("Driver Number %1").arg(i));
        c->Abreviatura = QStringLiteral("D%1").arg(i);
        c->Color = platform::TColor(0x102030 * i);
        // Integer division puts the cars in groups: cars 1 and 2 have 40 laps, 3 to 5 have 39, and
        // car 60 has 20.
        c->Vueltas = 40 - i / 3;
        c->VueltaMejor = 12;
        c->HoraSalida = 1.0 / 86400;
        c->TotalTiempo = (600 + i) / 86400.0;
        c->UltimaVuelta = (14.2 + i * 0.01) / 86400.0;
        c->TiempoMejor = (13.9 + i * 0.01) / 86400.0;
        c->TiempoMedio = (14.5 + i * 0.01) / 86400.0;
        c->VueltasEstimadas = 41;
        c->TiempoEstimado = 610 / 86400.0;
        c->Desviacion = 0.2 / 86400.0;
        c->Consistencia = 97.5;
        // The pointer is taken before the move, which leaves c empty.
        lista.append(c.get());
        coches.push_back(std::move(c));
    }
    panel.Actualizar(&lista);
    std::vector<double> duraciones;
    duraciones.reserve(1 << 16);
    int i = 0;
    for (auto _ : state) {
        // The last car goes round the list, so the samples cover each row in turn. n must be at
        // least 1 for the remainder.
        contexto.ultimo = lista[i++ % n];
        const auto t0 = std::chrono::steady_clock::now();
        panel.Repintar();
        const auto t1 = std::chrono::steady_clock::now();
        duraciones.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    }
    std::sort(duraciones.begin(), duraciones.end());
    if (!duraciones.empty()) {
        // With 1000 samples this is index 990 after sorting. The emptiness check above keeps
        // size() - 1 from wrapping round.
        state.counters["p99_us"] = duraciones[std::min(duraciones.size() - 1, duraciones.size() * 99 / 100)];
        state.counters["p50_us"] = duraciones[duraciones.size() / 2];
        state.counters["rows"] = panel.MaxFilas() + 1;
    }
}

}  // namespace

// Arg(60) is the number of cars read through state.range(0). At least a second of repaints gives
// the percentile enough samples.
BENCHMARK(BM_MonitorRepintarPaso)->Arg(60)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

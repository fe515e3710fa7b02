// A practice lap reaching its session window while the panel holds 60 of them, and the pass of the event loop
// that follows it.
#include "uCoche.h"
#include "uFrmPanelSesiones.h"
#include "uFrmSesiones.h"
#include "uListaVueltas.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "BenchApplication.h"

namespace {

void BM_LapInSixtySessionWindows(benchmark::State &state)
{
    bench::EnsureApplication();
    timing::TFrmPanelSesiones panel;
    panel.resize(1600, 1000);
    panel.show();
    timing::TListaSesiones lista(&panel);
    std::vector<std::unique_ptr<timing::TCoche>> coches;
    for (int i = 0; i < 60; ++i) {
        auto c = std::make_unique<timing::TCoche>();
        c->IdPiloto = i + 1;
        c->Transponder = QString::number(1000 + i);
        c->Nombre = QStringLiteral("Piloto %1").arg(i + 1);
        lista.NuevaSesion(*c);
        coches.push_back(std::move(c));
    }
    // Laps of the last car, the longest search; the grid grows as a long session does.
    timing::TCoche &coche = *coches.back();
    std::vector<std::unique_ptr<timing::TVueltaCorredor>> vueltas;
    for (auto _ : state) {
        auto v = std::make_unique<timing::TVueltaCorredor>();
        v->Coche = &coche;
        v->NumeroVuelta = ++coche.Vueltas;
        v->TiempoVuelta = 20.0 / 86400.0;
        coche.TotalTiempo += v->TiempoVuelta;
        v->TiempoTotal = coche.TotalTiempo;
        coche.TiempoMejor = v->TiempoVuelta;
        v->MejorHastaAhora = coche.TiempoMejor;
        lista.AgregarVuelta(*v);
        vueltas.push_back(std::move(v));
        QCoreApplication::processEvents();  // the window lays its views out once per pass, as between passings
        if (coche.Vueltas >= 500) {  // a new session every 500 laps, as a car's next run
            state.PauseTiming();
            coche.Vueltas = 0;
            coche.TotalTiempo = 0;
            lista.NuevaSesion(coche);
            state.ResumeTiming();
        }
    }
    lista.Clear();
}
BENCHMARK(BM_LapInSixtySessionWindows)->Unit(benchmark::kMicrosecond);

}  // namespace

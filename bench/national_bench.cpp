// The manager on a national club's database (bench::BaseNacional): each command at three sizes, N, 4N and 16N, so
// that its growth shows. Entries per meeting: 75, 300, 1,200 on 5,000 drivers; drivers: 1,250, 5,000, 20,000 with
// 75, 300, 1,200 entries per meeting.
#include "uFormCampeonato.h"
#include "uFrmConflictos.h"
#include "uFrmPrueba.h"
#include "uServiciosPruebaGestor.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QTabWidget>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <map>

#include "DatosGestorBench.h"

namespace {

// The databases made so far, one a size: each is made once for all the benchmarks that use it. They go at exit
// before the toolkit's database registry, which the first of them made (their connections need it).
std::map<std::pair<int, int>, std::unique_ptr<bench::BaseNacional>> &Bases()
{
    static std::map<std::pair<int, int>, std::unique_ptr<bench::BaseNacional>> bases;
    return bases;
}

bench::BaseNacional &Base(int pilotos, int entradas)
{
    auto &b = Bases()[{pilotos, entradas}];
    if (!b) {
        b = std::make_unique<bench::BaseNacional>(pilotos, entradas);
        // Registered after the registry was made, so run before it goes.
        if (Bases().size() == 1)
            std::atexit([] { Bases().clear(); });
    }
    return *b;
}

// Reports are laid out and shown as the manager shows them, without waiting for the operator.
class ServiciosInforme : public manager::TServiciosPrueba {
public:
    void MostrarInforme(const QString &titulo, const std::vector<manager::LineaInforme> &lineas) override
    {
        manager::TFrmConflictos informe;
        manager::TServiciosPruebaGestor::LlenarInforme(informe, titulo, lineas);
        informe.show();
        QCoreApplication::processEvents();
        ++informes;
    }
    int informes = 0;
};

// "Distribuir" on the open meeting of N entries: numbers, heats, frequencies, the validation report and the tree.
void BM_NacionalDistribuirMangas(benchmark::State &state)
{
    bench::BaseNacional &b = Base(5000, int(state.range(0)));
    ServiciosInforme servicios;
    manager::TFrmPrueba ventana(*b.datos, b.PruebaAbierta(), &servicios);
    ventana.show();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        ventana.BtnDistribuirClick();
        QCoreApplication::processEvents();
    }
    state.counters["informes"] = servicios.informes;
}
BENCHMARK(BM_NacionalDistribuirMangas)->Arg(75)->Arg(300)->Arg(1200)->Unit(benchmark::kMillisecond)->Iterations(5);

// Opening the open meeting of N entries with its window shown.
void BM_NacionalAbrirPrueba(benchmark::State &state)
{
    bench::BaseNacional &b = Base(5000, int(state.range(0)));
    for (auto _ : state) {
        manager::TFrmPrueba ventana(*b.datos, b.PruebaAbierta());
        ventana.show();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(ventana.LVInscripcion);
    }
}
BENCHMARK(BM_NacionalAbrirPrueba)->Arg(75)->Arg(300)->Arg(1200)->Unit(benchmark::kMillisecond)->Iterations(5);

int EntradasDe(int pilotos) { return pilotos * 300 / 5000; }

// Opening the championship window on its races page.
void BM_NacionalAbrirCampeonato(benchmark::State &state)
{
    const int pilotos = int(state.range(0));
    bench::BaseNacional &b = Base(pilotos, EntradasDe(pilotos));
    for (auto _ : state) {
        manager::TFrmCampeonato ventana(*b.datos);
        ventana.Abrir(b.campeonato.campeonato_id);
        ventana.show();
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_NacionalAbrirCampeonato)->Arg(1250)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(5);

// The championship window of a national club of that many drivers, open and shown on its races page.
struct VentanaNacional {
    explicit VentanaNacional(int pilotos) : base(Base(pilotos, EntradasDe(pilotos))), ventana(*base.datos)
    {
        ventana.Abrir(base.campeonato.campeonato_id);
        ventana.show();
        QCoreApplication::processEvents();
    }
    bench::BaseNacional &base;
    manager::TFrmCampeonato ventana;
};

// Showing the standings tab of the championship again, from the races tab, with nothing changed meanwhile.
void BM_NacionalPestanaClasificacion(benchmark::State &state)
{
    VentanaNacional v(int(state.range(0)));
    manager::TFrmCampeonato &ventana = v.ventana;
    for (auto _ : state) {
        ventana.PageControl1->setCurrentIndex(manager::TFrmCampeonato::PagClasificacion);
        QCoreApplication::processEvents();
        state.PauseTiming();
        ventana.PageControl1->setCurrentIndex(manager::TFrmCampeonato::PagPruebas);
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_NacionalPestanaClasificacion)->Arg(1250)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(5);

// The standings page's "Actualizar": the standings made again from the database and published.
void BM_NacionalActualizarClasificacion(benchmark::State &state)
{
    VentanaNacional v(int(state.range(0)));
    manager::TFrmCampeonato &ventana = v.ventana;
    ventana.PageControl1->setCurrentIndex(manager::TFrmCampeonato::PagClasificacion);
    QCoreApplication::processEvents();
    for (auto _ : state) {
        ventana.BtnActualizarClasificacion->click();
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_NacionalActualizarClasificacion)->Arg(1250)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

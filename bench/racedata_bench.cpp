// Saving a run and reloading its lap file: 60 cars of 1000 laps each.
#include "RaceBench.h"
#include "SqlDatabase.h"
#include "uConfig.h"
#include "uDataModel.h"
#include "uListaVueltas.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "BenchApplication.h"

#include <memory>

namespace {

constexpr int Coches = 60;
// With 60 cars this makes 60,000 laps per session, the figure the item counts below are based on.
constexpr int VueltasPorCoche = 1000;

// A session of a registered driver per car, laps in passing order as the lap processor adds them.
struct Sesion {
    explicit Sesion(const QString &conexion = QString())
        : config(timing::ServiciosCarrera{conexion, nullptr, nullptr, nullptr})
    {
        config.run = 1;
        for (int i = 1; i <= Coches; ++i) {
            auto *c = new timing::TCoche;
            c->IdPiloto = i;
            c->Dorsal = i;
            c->SetNombre(QStringLiteral("Piloto %1").arg(i));
            config.Coches << c;
        }
        // The cars must already be in config.Coches, since the laps are generated from that list.
        bench::AgregarVueltas(config.Coches, VueltasPorCoche, vueltas);
    }
    // Declared before vueltas, so the lap list is destroyed while the configuration and its cars
    // still exist.
    timing::TConfiguracion config;
    timing::TListaVueltas vueltas;
};

void BM_GuardarVueltas_60x1000(benchmark::State &state)
{
    bench::EnsureApplication();
    QTemporaryDir dir;
    const QString ruta = QDir(dir.path()).filePath(QStringLiteral("kolvar.db"));
    // The database file has to be created before the connection below opens it.
    manager::TDataModel::CrearBaseDatos(ruta, QStringLiteral(KOLVAR_BENCH_RESOURCES));
    platform::SqlConnectionSettings ajustes;
    ajustes.databaseName = ruta;
    platform::SqlConnection conexion(ajustes, QStringLiteral("bench"));
    conexion.Open();
    // The session receives only the connection's name, so the connection must be open by now and
    // outlast it; declaration order makes the session go first.
    Sesion sesion(conexion.Name());
    // Each save replaces the run's laps of the one before.
    for (auto _ : state)
        sesion.config.GuardarVueltas(-1);
    // Counting laps as items makes the reported rate laps per second.
    state.SetItemsProcessed(state.iterations() * Coches * VueltasPorCoche);
}
BENCHMARK(BM_GuardarVueltas_60x1000)->Unit(benchmark::kMillisecond);

void BM_CargarListado_60x1000(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString fichero = QDir(dir.path()).filePath(QStringLiteral("carrera.dat"));
    {
        // The session that writes the file is gone before the timed one is built, so only the file
        // links them.
        Sesion escrita;
        escrita.vueltas.GuardarListado(fichero, escrita.config);
    }
    // This session already holds its own 60,000 laps, so even the first load goes into a filled
    // list.
    Sesion sesion;
    for (auto _ : state)
        sesion.vueltas.CargarListado(fichero, sesion.config);
    state.SetItemsProcessed(state.iterations() * Coches * VueltasPorCoche);
}
BENCHMARK(BM_CargarListado_60x1000)->Unit(benchmark::kMillisecond);

void BM_GuardarListado_60x1000(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString fichero = QDir(dir.path()).filePath(QStringLiteral("carrera.dat"));
    Sesion sesion;
    // Every save goes to the same path, so from the second on the file is already there.
    for (auto _ : state)
        sesion.vueltas.GuardarListado(fichero, sesion.config);
}
BENCHMARK(BM_GuardarListado_60x1000)->Unit(benchmark::kMillisecond);

}  // namespace

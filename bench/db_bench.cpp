// Opening the shared database at start-up: connect, check the schema and the version of a current database.
#include "IniFile.h"
#include "RaceRecords.h"
#include "SqlDatabase.h"
#include "uCoche.h"
#include "uListaVueltas.h"
#include "TimingDatabase.h"
#include "uClases.h"
#include "uDataModel.h"

#include <QCoreApplication>
#include <QDir>
#include <QMap>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "BenchApplication.h"

namespace {

QString ResourcesFolder()
{
    return QStringLiteral(KOLVAR_BENCH_RESOURCES);
}

// A data folder holding a current database with some drivers and classes.
struct DataFolder {
    DataFolder()
    {
        bench::EnsureApplication();
        path = QDir(dir.path()).filePath(QStringLiteral("kolvar.db"));
        manager::TDataModel::CrearBaseDatos(path, ResourcesFolder());
        ini.writeString(QStringLiteral("DATABASE"), QStringLiteral("Version"), manager::TDataModel::VersionActual);
    }
    QTemporaryDir dir;
    QString path;
    platform::IniFile ini{QDir(dir.path()).filePath(QStringLiteral("kolvar.ini"))};
};

DataFolder &Folder()
{
    static DataFolder folder;
    return folder;
}

void BM_OpenAndCheckCurrentDatabase(benchmark::State &state)
{
    DataFolder &folder = Folder();
    platform::SqlConnectionSettings settings;
    settings.databaseName = folder.path;
    for (auto _ : state) {
        platform::SqlConnection connection(settings);
        connection.Open();
        manager::TDataModel model(connection.Database(), ResourcesFolder());
        model.ComprobarEsquema();
        model.ComprobarVersion(&folder.ini);
    }
}
BENCHMARK(BM_OpenAndCheckCurrentDatabase)->Unit(benchmark::kMillisecond);

// The timing program's whole start-up path: connection string, open, schema check, version check, classes.
void BM_TimingStartUpDatabase(benchmark::State &state)
{
    DataFolder &folder = Folder();
    timing::TimingDatabaseSetup setup;
    setup.carpetaDatos = folder.dir.path();
    setup.carpetaRecursos = ResourcesFolder();
    setup.settings = &folder.ini;
    for (auto _ : state) {
        timing::TimingDatabase db(setup);
        db.AbrirConexion(false);
        manager::TDataModel(db.DB(), ResourcesFolder()).ComprobarVersion(&folder.ini);
        timing::TClases clases;
        clases.Cargar(db.DB());
        benchmark::DoNotOptimize(clases.Count());
    }
}
BENCHMARK(BM_TimingStartUpDatabase)->Unit(benchmark::kMillisecond);

// First start: a new database with its schema and seeds.
void BM_CreateNewDatabase(benchmark::State &state)
{
    bench::EnsureApplication();
    QTemporaryDir dir;
    int n = 0;
    for (auto _ : state)
        manager::TDataModel::CrearBaseDatos(QDir(dir.path()).filePath(QStringLiteral("k%1.db").arg(n++)), ResourcesFolder());
}
BENCHMARK(BM_CreateNewDatabase)->Unit(benchmark::kMillisecond)->Iterations(5);

// One lap stored as a race stores it when it is counted: an insert committed on its own, durably (the database
// keeps its full synchronous mode).
void BM_StoreOneLapAsCounted(benchmark::State &state)
{
    DataFolder &folder = Folder();
    timing::TimingDatabaseSetup setup;
    setup.carpetaDatos = folder.dir.path();
    setup.carpetaRecursos = ResourcesFolder();
    setup.settings = &folder.ini;
    timing::TimingDatabase db(setup);
    db.AbrirConexion(false);
    timing::RaceRecords registros(db.DB().connectionName());
    timing::TCoche coche;
    coche.IdPiloto = 1;
    timing::TVueltaCorredor vuelta;
    vuelta.Coche = &coche;
    vuelta.TiempoVuelta = 21.5 / 86400;
    static int numero = 0;  // the benchmark runs several times on the same database
    for (auto _ : state) {
        vuelta.NumeroVuelta = ++numero;
        vuelta.TiempoTotal += vuelta.TiempoVuelta;
        registros.GuardarVuelta(99, vuelta);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StoreOneLapAsCounted)->Unit(benchmark::kMicrosecond);

}  // namespace

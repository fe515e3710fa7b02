// Start-up of the manager: from the program block's first step to the main window with its data module, on a
// database of 2000 drivers and 300 races, with a full recent list.
#include "ProgramaGestor.h"
#include "uDataModel.h"
#include "uDatos.h"

#include "BenchApplication.h"
#include "IniFile.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

struct CarpetaArranqueGestor {
    CarpetaArranqueGestor()
    {
        const QString recursos = QStringLiteral(KOLVAR_BENCH_RESOURCES);
        QDir(dir.path()).mkpath(QStringLiteral("Datos"));
        const QString bd = dir.filePath(QStringLiteral("Datos/kolvar.db"));
        manager::TDataModel::CrearBaseDatos(bd, recursos);
        {
            auto db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("kolgest_bench"));
            db.setDatabaseName(bd);
            db.open();
            db.transaction();
            QSqlQuery q(db);
            q.prepare(QStringLiteral("INSERT INTO PILOTO (nombre, Nick, Club, Licencia) VALUES (?, '', ?, ?)"));
            for (int i = 0; i < 2000; ++i) {
                q.addBindValue(QStringLiteral("Piloto %1").arg(i));
                q.addBindValue(QStringLiteral("Club %1").arg(i % 40));
                q.addBindValue(QStringLiteral("L%1").arg(i));
                q.exec();
            }
            q.prepare(QStringLiteral("INSERT INTO PRUEBA (nombre, campeonato_id) VALUES (?, 0)"));
            for (int i = 0; i < 300; ++i) {
                q.addBindValue(QStringLiteral("Prueba %1").arg(i));
                q.exec();
            }
            db.commit();
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("kolgest_bench"));
        platform::IniFile ini(dir.filePath(QStringLiteral("kolvar.ini")));
        platform::IniFile::Batch lote(ini);
        ini.writeString(QStringLiteral("CONFIGURACION"), QStringLiteral("CarpetaDatos"), QStringLiteral("Datos"));
        ini.writeInteger(QStringLiteral("PRUEBAS_RECIENTES"), QStringLiteral("Contador"), 6);
        for (int k = 1; k <= 6; ++k)
            ini.writeString(QStringLiteral("PRUEBAS_RECIENTES"), QStringLiteral("Prueba%1").arg(k),
                            QStringLiteral("%1, [F1] Liga: Prueba %1").arg(k));
    }
    QTemporaryDir dir;
};

void BM_KolgestArranque(benchmark::State &state)
{
    bench::EnsureApplication();
    CarpetaArranqueGestor carpeta;
    qputenv("XDG_RUNTIME_DIR", carpeta.dir.filePath(QStringLiteral("run")).toUtf8());
    QDir(carpeta.dir.path()).mkpath(QStringLiteral("run"));
    for (auto _ : state) {
        manager::ProgramaGestor::Opciones o;
        o.ventana.carpetaEjecutable = carpeta.dir.path();
        o.ventana.mostrar = true;
        o.carpetaRecursos = QStringLiteral(KOLVAR_BENCH_RESOURCES);
        auto programa =
            std::make_unique<manager::ProgramaGestor>(QStringList{QStringLiteral("-noPipeRetry")}, std::move(o));
        programa->Arrancar();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(programa->Principal());
        state.PauseTiming();
        programa->Principal()->close();
        programa.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_KolgestArranque)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

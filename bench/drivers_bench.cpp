// The drivers window's accent-tolerant search over a large drivers table.
#include "DriverList.h"
#include "SqlDatabase.h"
#include "SqlQuery.h"
#include "SqlTransaction.h"
#include "uDataModel.h"

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "BenchApplication.h"

namespace {

// 20 000 drivers, one in ten named with accents.
struct DriversTable {
    DriversTable()
    {
        bench::EnsureApplication();
        const QString ruta = QDir(dir.path()).filePath(QStringLiteral("kolvar.db"));
        manager::TDataModel::CrearBaseDatos(ruta, QStringLiteral(KOLVAR_BENCH_RESOURCES));
        platform::SqlConnectionSettings ajustes;
        ajustes.databaseName = ruta;
        conexion = std::make_unique<platform::SqlConnection>(ajustes, QStringLiteral("drivers-bench"));
        conexion->Open();
        const QStringList nombres{QStringLiteral("José"), QStringLiteral("María"), QStringLiteral("Luis"),
                                  QStringLiteral("Ana"), QStringLiteral("Pedro")};
        // One transaction spans the 20 000 inserts; without it SQLite would commit each row on its
        // own and the setup would take far longer.
        platform::SqlTransaction t(conexion->Database());
        platform::SqlQuery q(conexion->Database(),
                             QStringLiteral("INSERT INTO PILOTO (nombre, nick, transponder, activo) VALUES (:n, :k, :t, 'S')"));
        // The names cycle with i % 5, so José falls on i = 0, 5, 10 and so on, 4000 rows in all.
        // For i = 7 the row is "Luis Piloto 7", N7, 100007.
        for (int i = 0; i < 20000; ++i)
            q.Bind(QStringLiteral(":n"), QString(nombres[i % nombres.size()] + QStringLiteral(" Piloto %1").arg(i)))
                .Bind(QStringLiteral(":k"), QStringLiteral("N%1").arg(i))
                .Bind(QStringLiteral(":t"), QString::number(100000 + i))
                .Exec();
        t.Commit();
    }
    QTemporaryDir dir;
    // Declared after dir, so it is destroyed first and the connection goes before its folder is
    // removed.
    std::unique_ptr<platform::SqlConnection> conexion;
};

void BM_DriverSearchWithoutAccents(benchmark::State &state)
{
    // Static, because the library may call this function several times to settle the iteration
    // count; the table is filled once, before the timed loop.
    static DriversTable tabla;
    timing::FiltroPilotos filtro;
    filtro.nombre = QStringLiteral("jose");
    filtro.soloActivos = true;
    const timing::ConsultaPilotos c = timing::ConsultaListaPilotos(filtro);
    int filas = 0;
    for (auto _ : state) {
        // The query is built anew in each iteration, so its construction is measured along with
        // the binding and the reading of the rows.
        platform::SqlQuery q(tabla.conexion->Database(), c.sql);
        q.Bind(c.valores).Exec();
        filas = 0;
        while (q.Next())
            ++filas;
        benchmark::DoNotOptimize(filas);
    }
    state.counters["rows"] = filas;
}
BENCHMARK(BM_DriverSearchWithoutAccents)->Unit(benchmark::kMillisecond);

}  // namespace

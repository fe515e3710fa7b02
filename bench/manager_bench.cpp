// The manager's data module: opening it on a filled database, and reading a long race's lap file.
#include "IniFile.h"
#include "SqlDatabase.h"
#include "SqlQuery.h"
#include "SqlTransaction.h"
#include "TextFile.h"
#include "VueltasSesion.h"
#include "uDataModel.h"
#include "uDatos.h"

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "BenchApplication.h"

namespace {

// Times the start of the manager's data module and its lap file reader, on data made in temporary
// folders. Each benchmark keeps its data in a function static, because the library may call the
// function several times while it settles the number of iterations, and the data should be built
// once. One set is a filled database on which the module has already been started, the other a
// text file. What an iteration opens or reads is also destroyed within it, so that cost is in the
// figures.
QString Recursos()
{
    return QStringLiteral(KOLVAR_BENCH_RESOURCES);
}

// A program folder whose database holds 2000 drivers in 40 clubs and 300 races with 20 entries each.
struct CarpetaGestor {
    // The rows go in through a separate connection, which is closed before the data module opens
    // the same program folder. One transaction covers the 8,300 inserts, so they are not committed
    // one by one.
    CarpetaGestor()
    {
        bench::EnsureApplication();
        const QString datos = QDir(dir.path()).filePath(QStringLiteral("Datos"));
        const QString ruta = QDir(datos).filePath(QStringLiteral("kolvar.db"));
        manager::TDataModel::CrearBaseDatos(ruta, Recursos());
        platform::SqlConnectionSettings ajustes;
        ajustes.databaseName = ruta;
        platform::SqlConnection c(ajustes, QStringLiteral("bench"));
        c.Open();
        platform::SqlTransaction t(c.Database());
        platform::SqlQuery piloto(c.Database(), QStringLiteral("INSERT INTO PILOTO (nombre, Nick, club, transponder) "
                                                               "VALUES (:n, :k, :c, :t)"));
        // i % 40 puts 50 drivers in each club, and the transponders run from 1000 to 2999 without
        // a repeat.
        for (int i = 0; i < 2000; ++i)
            piloto.Bind(QStringLiteral(":n"), QStringLiteral("Piloto %1").arg(i))
                .Bind(QStringLiteral(":k"), QStringLiteral("P%1").arg(i))
                .Bind(QStringLiteral(":c"), QStringLiteral("Club %1").arg(i % 40))
                .Bind(QStringLiteral(":t"), QString::number(1000 + i))
                .Exec();
        platform::SqlQuery prueba(c.Database(), QStringLiteral("INSERT INTO PRUEBA (nombre, campeonato_id, fecha) VALUES (:n, 1, :f)"));
        platform::SqlQuery inscripcion(c.Database(), QStringLiteral("INSERT INTO INSCRIPCION_PRUEBA (prueba_id, piloto_id) VALUES (:p, :d)"));
        for (int i = 0; i < 300; ++i) {
            prueba.Bind(QStringLiteral(":n"), QStringLiteral("Prueba %1").arg(i)).Bind(QStringLiteral(":f"), 45000.0 + i).Exec();
            // Read straight after the insert of the meeting, because its 20 entries need the id.
            // Drivers are taken by number: meeting 0 has 1 to 20, meeting 1 has 8 to 27. This
            // relies on ids counting from 1 in a new database.
            const qint64 id = prueba.LastInsertId();
            for (int j = 0; j < 20; ++j)
                inscripcion.Bind(QStringLiteral(":p"), id).Bind(QStringLiteral(":d"), (i * 7 + j) % 2000 + 1).Exec();
        }
        t.Commit();
        c.Close();
        setup.ficheroIni = QDir(dir.path()).filePath(QStringLiteral("kolvar.ini"));
        setup.carpetaPrograma = dir.path() + QLatin1Char('/');
        setup.carpetaRecursos = Recursos();
        manager::TDatos primero(setup);  // the first start writes the version to the settings file
    }
    QTemporaryDir dir;
    manager::TDatosSetup setup;
};

void BM_OpenManagerDataModule(benchmark::State &state)
{
    static CarpetaGestor carpeta;
    for (auto _ : state) {
        manager::TDatos datos(carpeta.setup);
        benchmark::DoNotOptimize(datos.Clubes.size());
    }
}
BENCHMARK(BM_OpenManagerDataModule)->Unit(benchmark::kMillisecond);

// A race file of 60 cars x 1000 laps, as the timing program writes it (UTF-16 with CR LF).
struct FicheroVueltas {
    FicheroVueltas()
    {
        bench::EnsureApplication();
        QStringList lineas{QStringLiteral("RACE PARAMETERS:DISCARD FIRST TIME = 1")};
        lineas.reserve(60001);
        // Splits milliseconds into hours, minutes, seconds and thousandths, padded with zeros:
        // 20540 becomes 00:00:20.540.
        const auto hora = [](qint64 ms) {
            return QStringLiteral("%1:%2:%3.%4")
                .arg(ms / 3600000, 2, 10, QLatin1Char('0'))
                .arg(ms / 60000 % 60, 2, 10, QLatin1Char('0'))
                .arg(ms / 1000 % 60, 2, 10, QLatin1Char('0'))
                .arg(ms % 1000, 3, 10, QLatin1Char('0'));
        };
        for (int vuelta = 1; vuelta <= 1000; ++vuelta)
            for (int coche = 1; coche <= 60; ++coche) {
                // Lap times stay between 20.0 and 23.2 s. Totals are worked out apart from them,
                // at 20.5 s a lap plus 40 ms per car number. The car's share is at most 2.4 s,
                // less than one lap's step, so the lines come out in order of total time.
                const qint64 tiempo = 20000 + coche * 37 + (vuelta * 13) % 900;
                const qint64 total = vuelta * 20500LL + coche * 40;
                // mid(3) drops the hours, which are 00 for times this short: car 1 on lap 1 shows
                // 00:20.050. The call to arg with two strings fills %4 and %5 together, and the
                // last one fills %6.
                lineas << QStringLiteral("%1\t%2\t%3\t%4\t%5\tA\tRnk %6\tN\t0")
                              .arg(coche)
                              .arg(QStringLiteral("Piloto %1").arg(coche).leftJustified(20, QLatin1Char(' ')))
                              .arg(vuelta)
                              .arg(hora(total), hora(tiempo).mid(3))
                              .arg(coche);
            }
        lineas << QStringLiteral("-1");
        ruta = QDir(dir.path()).filePath(QStringLiteral("carrera.dat"));
        platform::SaveUnicodeLines(ruta, lineas);
    }
    QTemporaryDir dir;
    QString ruta;
};

void BM_ReadLapFile60x1000(benchmark::State &state)
{
    static FicheroVueltas fichero;
    for (auto _ : state) {
        // Both lists are new in each iteration, so a read never adds to an earlier one. The laps
        // are declared after the cars and so are destroyed before them.
        manager::TListaCoches coches;
        manager::TListaVueltas vueltas;
        vueltas.CargarFichero(fichero.ruta, coches);
        benchmark::DoNotOptimize(vueltas.Count());
    }
}
BENCHMARK(BM_ReadLapFile60x1000)->Unit(benchmark::kMillisecond);

}  // namespace

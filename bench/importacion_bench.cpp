// The race office's bulk work: a CSV file of 2000 drivers imported into a race (new drivers, their transponders
// and entries); 20000 of them while the timing program stores laps; and the results file of a race of 300 entries
// with three runs of every qualifying heat.
#include "ImportacionPilotos.h"
#include "ResultadosPrueba.h"
#include "SqlDatabase.h"
#include "SqlQuery.h"
#include "SqlTransaction.h"
#include "uDatos.h"
#include "uListaVueltas.h"
#include "uPrueba.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "DatosGestorBench.h"

namespace {

struct BaseImportacion : bench::DatosGestor {
    // Saves a race and hands back its id, which is read only after Grabar has run. Callers put the
    // id into a TPrueba of their own and load it from there.
    int NuevaPrueba(const QString &nombre)
    {
        manager::TPrueba p(*datos);
        p.nombre = nombre;
        p.tiempo_minimo_vuelta = 9;
        p.Grabar();
        return p.prueba_id;
    }
};

// A file of 2000 new drivers with surnames in quotes, frequencies, nick, ranking and country.
QString FicheroPilotos(const QString &carpeta, int n)
{
    const QString fichero = QDir(carpeta).filePath(QStringLiteral("pilotos.csv"));
    QByteArray contenido("Id,Nombre,Apellidos,Club,Tx,F1,F2,F3,Nick,Ranking,Pais\r\n");
    // The first arg fills all three %1 places at once. For i = 123 the line holds Piloto123,
    // "Apellido 123 Segundo", Club 3, transponder 500123, Nick123 and ranking 23; the transponder
    // differs on every line, while clubs and rankings repeat.
    for (int i = 0; i < n; ++i)
        contenido += QStringLiteral("0,Piloto%1,\"Apellido %1 Segundo\",Club %2,%3,27.145,40.665,0,Nick%1,%4,ES\r\n")
                         .arg(i)
                         .arg(i % 20)
                         .arg(500000 + i)
                         .arg(i % 100)
                         .toUtf8();
    // The file is flushed and closed when f goes out of scope on return, so the caller can read it
    // at once. Opening with WriteOnly replaces a pilotos.csv already in the folder.
    QFile f(fichero);
    f.open(QIODevice::WriteOnly);
    f.write(contenido);
    return fichero;
}

void BM_ImportarCSV2000PilotosEnUnaPrueba(benchmark::State &state)
{
    // Made once for all iterations, so each later import runs on a database that already holds
    // what the earlier ones stored.
    BaseImportacion base;
    const QString fichero = FicheroPilotos(base.dir.path(), int(state.range(0)));
    int vuelta = 0;
    for (auto _ : state) {
        // Creating and loading the race stays out of the measured time; reading the CSV file and
        // importing its rows are both in it.
        state.PauseTiming();
        manager::TPrueba prueba(*base.datos);
        prueba.prueba_id = base.NuevaPrueba(QStringLiteral("Prueba %1").arg(++vuelta));
        prueba.Cargar();
        state.ResumeTiming();
        manager::TLecturaCSV lectura = manager::LeerFicheroCSVPilotos(fichero,
                                                               [&base](int id) { return base.datos->ExistePiloto(id); });
        const auto r = manager::ProcesarImportacion(*base.datos, lectura.Filas, &prueba);
        if (r.inscripciones != state.range(0))
            state.SkipWithError("not every driver was entered");
    }
}
BENCHMARK(BM_ImportarCSV2000PilotosEnUnaPrueba)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The import of 20000 new drivers into a race while the timing program, on a connection of its own, stores a lap
// every 20 ms, each tried again until it is stored: the import's time, the longest a lap waited to be stored and
// the attempts that met the lock.
void BM_Importar20000PilotosConVueltas(benchmark::State &state)
{
    BaseImportacion base;
    const QString fichero = FicheroPilotos(base.dir.path(), 20000);
    // The lap thread needs the file's path to open its own connection, since a Qt database
    // connection may only be used in the thread that created it.
    const QString ruta = platform::SqliteFilePath(base.datos->DB());
    double esperaMaxima = 0, importacion = 0, busy = 0;
    int vuelta = 0;
    for (auto _ : state) {
        manager::TPrueba prueba(*base.datos);
        prueba.prueba_id = base.NuevaPrueba(QStringLiteral("Prueba %1").arg(++vuelta));
        prueba.Cargar();
        manager::TLecturaCSV lectura = manager::LeerFicheroCSVPilotos(fichero,
                                                               [&base](int id) { return base.datos->ExistePiloto(id); });
        // These three are shared between the import's thread and the lap thread, hence atomic: fin
        // tells the laps to stop, the other two carry the results back.
        std::atomic<bool> fin{false};
        std::atomic<qint64> espera{0};
        std::atomic<int> ocupada{0};
        std::thread cronometro([&] {
            platform::SqlConnectionSettings ajustes;
            ajustes.databaseName = ruta;
            platform::SqlConnection conexion(ajustes, QStringLiteral("cronometro"));
            conexion.Open();
            timing::TVueltaCorredor v;
            while (!fin) {
                // As the timing program's queue does: a lap that meets the lock is tried again until it is stored.
                ++v.NumeroVuelta;
                QElapsedTimer t;
                t.start();
                // Ends when the lap is stored or the import is over, so a lap still waiting at the
                // end may go unstored, though its wait counts towards the maximum. Each refusal
                // adds a 20 ms pause: a lap refused twice has waited at least 40 ms.
                for (bool guardada = false; !guardada && !fin;) {
                    try {
                        platform::SqlExec(conexion.Database(), timing::TVueltaCorredor::SentenciaInsertar(), v.ValoresInsertar(1));
                        guardada = true;
                    } catch (const std::exception &) {
                        ++ocupada;
                        QThread::msleep(20);
                    }
                }
                // Reading and then storing needs no lock, because this thread alone changes espera
                // while it runs.
                espera = std::max<qint64>(espera, t.elapsed());
                QThread::msleep(20);
            }
        });
        // Times ProcesarImportacion alone. The benchmark's own figure covers the whole loop body,
        // with the race's creation, the CSV reading and the thread's start and end.
        QElapsedTimer t;
        t.start();
        const auto r = manager::ProcesarImportacion(*base.datos, lectura.Filas, &prueba);
        importacion = double(t.elapsed());
        // Must come before join, or the lap thread would never leave its loop. The join in turn
        // comes before the results are read and before the locals the thread holds by reference
        // are destroyed.
        fin = true;
        cronometro.join();
        esperaMaxima = double(espera);
        busy = ocupada;
        if (r.inscripciones != 20000)
            state.SkipWithError("not every driver was entered");
    }
    state.counters["import_ms"] = importacion;
    state.counters["lap_delay_max_ms"] = esperaMaxima;
    state.counters["lap_attempts_refused"] = busy;
}
BENCHMARK(BM_Importar20000PilotosConVueltas)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// 300 entries in 50 heats of 6, each heat with three runs of results.
struct Carrera300 : BaseImportacion {
    Carrera300()
    {
        pruebaId = NuevaPrueba(QStringLiteral("Gran Premio"));
        const QSqlDatabase db = datos->DB();
        platform::SqlTransaction t(db);
        // The four statements are prepared once and bound again for each row, all inside the one
        // transaction.
        platform::SqlQuery piloto(db, QStringLiteral("INSERT INTO PILOTO (nombre, nick, club) VALUES (:n, :k, 'Club')"));
        platform::SqlQuery entrada(db, QStringLiteral("INSERT INTO INSCRIPCION_PRUEBA (prueba_id, piloto_id, transponder, ranking, dorsal, "
                                                      "q1, dorsalq1) VALUES (:p, :d, :t, :r, :n, :m, :s)"));
        platform::SqlQuery manga(db, QStringLiteral("INSERT INTO INSCRIPCION_MANGA (inscripcion_id, clasificatoria, manga, dorsal) VALUES (:i, 1, :m, :s)"));
        platform::SqlQuery resultado(db, QStringLiteral("INSERT INTO RESULTADO_CARRERA (inscripcion_id, tipo_carrera, grupo, numero_carrera, "
                                                        "posicion, numero_vueltas, tiempo_total, tiempo_mejor, tiempo_medio, desviacionstd) "
                                                        "VALUES (:i, 0, :g, :c, :p, :v, :tt, :m, 40000, 2000)"));
        // Six consecutive entries share a heat: i = 13 gets dorsal 14, ranking 287, heat 13 / 6 +
        // 1 = 3 and car 13 % 6 + 1 = 2 in it.
        for (int i = 0; i < 300; ++i) {
            // The double quotes in the name have to be escaped in JSON, so the writer meets that
            // case in every entry.
            piloto.Bind({{QStringLiteral(":n"), QStringLiteral("Piloto \"%1\"").arg(i)}, {QStringLiteral(":k"), QStringLiteral("P%1").arg(i)}}).Exec();
            entrada
                .Bind({{QStringLiteral(":p"), pruebaId},
                       {QStringLiteral(":d"), piloto.LastInsertId()},
                       {QStringLiteral(":t"), QString::number(1000 + i)},
                       {QStringLiteral(":r"), 300 - i},
                       {QStringLiteral(":n"), i + 1},
                       {QStringLiteral(":m"), i / 6 + 1},
                       {QStringLiteral(":s"), i % 6 + 1}})
                .Exec();
            // Kept in a variable because the heat row and the three result rows below all refer to
            // this entry.
            const QVariant id = entrada.LastInsertId();
            manga.Bind({{QStringLiteral(":i"), id}, {QStringLiteral(":m"), i / 6 + 1}, {QStringLiteral(":s"), i % 6 + 1}}).Exec();
            // Adding c rotates the finishing order from run to run, and the laps follow the
            // position. For i = 13, run 1 gives position 3 with 18 laps and run 2 position 4 with
            // 17; within a heat the six positions stay distinct.
            for (int c = 1; c <= 3; ++c)
                resultado
                    .Bind({{QStringLiteral(":i"), id},
                           {QStringLiteral(":g"), i / 6 + 1},
                           {QStringLiteral(":c"), c},
                           {QStringLiteral(":p"), (i + c) % 6 + 1},
                           {QStringLiteral(":v"), 20 - (i + c) % 6},
                           {QStringLiteral(":tt"), 300000 + i * 10},
                           {QStringLiteral(":m"), 12000 + (i * 37 + c) % 900}})
                    .Exec();
        }
        t.Commit();
        resultados = std::make_unique<manager::ResultadosPrueba>(*datos, pruebaId);
        // Done here in the setup, so the benchmark's loop calls only GenerarJsonPrueba.
        resultados->Recargar();
    }
    int pruebaId = 0;
    // Built on the base's datos; as a member of the derived struct it is destroyed before the
    // base.
    std::unique_ptr<manager::ResultadosPrueba> resultados;
};

void BM_JsonPrueba300Inscripciones(benchmark::State &state)
{
    // Static, so repeated calls by the library share one filled race instead of inserting the 300
    // entries again.
    static Carrera300 carrera;
    const QString fichero = QDir(carrera.dir.path()).filePath(QStringLiteral("race.json"));
    for (auto _ : state)
        carrera.resultados->GenerarJsonPrueba(fichero);
    // Read after the loop, so it is the size of the file as the last iteration left it.
    state.counters["bytes"] = double(QFileInfo(fichero).size());
}
BENCHMARK(BM_JsonPrueba300Inscripciones)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

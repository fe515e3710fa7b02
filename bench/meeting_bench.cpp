// The race meeting window on a meeting of 300 entries: opening it with its tree, dealing its heats with their
// radio frequencies, and building its finals from the qualifying classification.
#include "ResultadosPrueba.h"
#include "SqlQuery.h"
#include "SqlTransaction.h"
#include "uDataModel.h"
#include "uDatos.h"
#include "uFrmPrueba.h"
#include "uGeneracionFinales.h"

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "DatosGestorBench.h"

namespace {

// 300 entries, each with three radio frequencies to choose from, in 50 qualifying heats of 6 with 3 runs each.
struct Reunion300 : bench::DatosGestor {
    // Saves the meeting, then adds driver, entry and heat row by row, since each needs the id of
    // the one before. The three benchmarks share this one database, so what one writes is what the
    // next finds.
    Reunion300()
    {
        manager::TPrueba p(*datos);
        p.nombre = QStringLiteral("Gran Premio");
        p.tiempo_minimo_vuelta = 9;
        p.Grabar();
        // The id is read only after Grabar has saved the meeting.
        pruebaId = p.prueba_id;
        const QSqlDatabase db = datos->DB();
        platform::SqlTransaction t(db);
        platform::SqlQuery piloto(db, QStringLiteral("INSERT INTO PILOTO (nombre, nick) VALUES (:n, '')"));
        platform::SqlQuery entrada(db, QStringLiteral("INSERT INTO INSCRIPCION_PRUEBA (prueba_id, piloto_id, transponder, ranking, dorsal, "
                                                      "f1, f2, f3, q1, dorsalq1) VALUES (:p, :d, :t, :r, :n, :f1, :f2, :f3, :m, :s)"));
        platform::SqlQuery manga(db, QStringLiteral("INSERT INTO INSCRIPCION_MANGA (inscripcion_id, clasificatoria, manga, dorsal) VALUES (:i, 1, :m, :s)"));
        const int canales[] = {27, 35, 40, 72, 75, 2400, 2405, 2410};
        // Heat and place come from i by sixes: i = 7 is place 2 of heat 2, and i = 299 is place 6
        // of heat 50. The ranking runs against the numbers, so the entry numbered 1 has ranking
        // 300.
        for (int i = 0; i < 300; ++i) {
            piloto.Bind(QStringLiteral(":n"), QStringLiteral("Piloto %1").arg(i)).Exec();
            // The three frequencies of an entry always differ: the steps 1, 3 and 5 with offsets
            // 0, 1 and 2 never meet modulo 8. Entry 0 gets 27, 35 and 40; entry 1 gets 35, 75 and
            // 2410.
            entrada
                .Bind({{QStringLiteral(":p"), pruebaId},
                       {QStringLiteral(":d"), piloto.LastInsertId()},
                       {QStringLiteral(":t"), QString::number(1000 + i)},
                       {QStringLiteral(":r"), 300 - i},
                       {QStringLiteral(":n"), i + 1},
                       {QStringLiteral(":f1"), canales[i % 8]},
                       {QStringLiteral(":f2"), canales[(i * 3 + 1) % 8]},
                       {QStringLiteral(":f3"), canales[(i * 5 + 2) % 8]},
                       {QStringLiteral(":m"), i / 6 + 1},
                       {QStringLiteral(":s"), i % 6 + 1}})
                .Exec();
            manga.Bind({{QStringLiteral(":i"), entrada.LastInsertId()}, {QStringLiteral(":m"), i / 6 + 1}, {QStringLiteral(":s"), i % 6 + 1}}).Exec();
        }
        t.Commit();
        // The runs' rows exist from a first opening, as they do for a meeting the office opened before.
        manager::ResultadosPrueba(*datos, pruebaId).Recargar();
    }
    int pruebaId = 0;
};

Reunion300 &Reunion()
{
    // Built at the first call, outside the timed loops, and shared from then on.
    static Reunion300 r;
    return r;
}

void BM_OpenRaceMeeting300EntriesWithTree(benchmark::State &state)
{
    Reunion300 &r = Reunion();
    for (auto _ : state) {
        // The window is built and destroyed but not shown, so painting is not in this figure.
        manager::TFrmPrueba ventana(*r.datos, r.pruebaId);
        benchmark::DoNotOptimize(ventana.LVInscripcion);
    }
}
BENCHMARK(BM_OpenRaceMeeting300EntriesWithTree)->Unit(benchmark::kMillisecond);

void BM_GenerateHeats300WithFrequencies(benchmark::State &state)
{
    Reunion300 &r = Reunion();
    manager::ResultadosPrueba resultados(*r.datos, r.pruebaId);
    resultados.Recargar();
    for (auto _ : state) {
        // Each iteration deals the heats again over those of the iteration before, and the
        // rebuilding of the tree is timed with it.
        resultados.GenerarMangas(QStringLiteral("6"), QStringLiteral("6"));
        resultados.RecargarArbol();
        benchmark::DoNotOptimize(resultados.MangasEtapa[1].size());
    }
}
BENCHMARK(BM_GenerateHeats300WithFrequencies)->Unit(benchmark::kMillisecond);

// Finals of 8 (minimum 5) for 300 classified drivers: 37 finals written with their grid rows and frequencies.
void BM_GenerateFinals300FromClassification(benchmark::State &state)
{
    Reunion300 &r = Reunion();
    const QSqlDatabase db = r.datos->DB();
    {
        platform::SqlTransaction t(db);
        // The library may run this function more than once. Without the delete, a second run would
        // add the 300 results again.
        platform::SqlExec(db, QStringLiteral("DELETE FROM RESULTADO_CARRERA"));
        // Invents one finished result per entry. With the numbers 1 to 300 the laps run from 399
        // down to 100 while the total time is equal, so the laps alone separate the drivers. Group
        // and position come from the heat and place stored in the entry.
        platform::SqlExec(db, QStringLiteral("INSERT INTO RESULTADO_CARRERA (inscripcion_id, tipo_carrera, grupo, numero_carrera, posicion, "
                                             "numero_vueltas, tiempo_total) SELECT inscripcion_id, 0, q1, 1, dorsalq1, 400 - dorsal, "
                                             "300000 FROM INSCRIPCION_PRUEBA WHERE prueba_id=:p"),
                          {{QStringLiteral(":p"), r.pruebaId}});
        t.Commit();
    }
    manager::ResultadosPrueba resultados(*r.datos, r.pruebaId);
    // Loaded after the commit, so that the new results are in the classification.
    resultados.Recargar();
    // PrepararFinales receives settings but no classification, so the qualifying one is selected
    // beforehand.
    resultados.Seleccionar(resultados.NodoDeLista(&resultados.ClasificacionMangas));
    for (auto _ : state) {
        // 37 finals of 8 take 296 of the 300 drivers. The 4 left are fewer than the minimum of 5,
        // which is why there is no 38th.
        resultados.PrepararFinales(manager::TAjustesFinales{8, 5, 8, 0});
        benchmark::DoNotOptimize(resultados.Finales.size());
    }
}
BENCHMARK(BM_GenerateFinals300FromClassification)->Unit(benchmark::kMillisecond);

}  // namespace

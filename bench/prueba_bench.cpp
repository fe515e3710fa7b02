// The race meeting window's stage list: 300 entries x 10 runs reloaded from the database and classified.
#include "ResultadosPrueba.h"
#include "SqlQuery.h"
#include "SqlTransaction.h"
#include "uDataModel.h"
#include "uDatos.h"

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "DatosGestorBench.h"

namespace {

struct PruebaGrande : bench::DatosGestor {
    PruebaGrande()
    {
        // The meeting is saved first because its prueba_id is bound into every entry below.
        manager::TPrueba p(*datos);
        p.nombre = QStringLiteral("Gran Premio");
        p.series_mangas_puntuan = 10;
        p.Grabar();
        const QSqlDatabase db = datos->DB();
        // One transaction holds all 3,900 inserts: 300 drivers, 300 entries, 300 heat places and
        // 3,000 results. It is committed before the results object loads anything.
        platform::SqlTransaction t(db);
        platform::SqlQuery piloto(db, QStringLiteral("INSERT INTO PILOTO (nombre, nick) VALUES (:n, '')"));
        platform::SqlQuery entrada(db, QStringLiteral("INSERT INTO INSCRIPCION_PRUEBA (prueba_id, piloto_id, transponder) VALUES (:p, :d, :t)"));
        platform::SqlQuery manga(db, QStringLiteral("INSERT INTO INSCRIPCION_MANGA (inscripcion_id, clasificatoria, manga, dorsal) VALUES (:i, 1, :m, :s)"));
        platform::SqlQuery resultado(db, QStringLiteral("INSERT INTO RESULTADO_CARRERA (inscripcion_id, tipo_carrera, grupo, numero_carrera, "
                                                        "posicion, numero_vueltas, tiempo_total, tiempo_mejor, tiempo_medio) VALUES "
                                                        "(:i, 0, :g, :n, :o, :v, :t, :b, :b)"));
        for (int i = 0; i < 300; ++i) {
            piloto.Bind(QStringLiteral(":n"), QStringLiteral("Piloto %1").arg(i)).Exec();
            entrada.Bind({{QStringLiteral(":p"), p.prueba_id}, {QStringLiteral(":d"), piloto.LastInsertId()}, {QStringLiteral(":t"), QString::number(i + 1)}}).Exec();
            const qint64 id = entrada.LastInsertId();
            // Ten entries share a heat: i = 237 goes to heat 24 with number 8, and the last, i =
            // 299, to heat 30.
            const int heat = i / 10 + 1;
            manga.Bind({{QStringLiteral(":i"), id}, {QStringLiteral(":m"), heat}, {QStringLiteral(":s"), i % 10 + 1}}).Exec();
            // The ten entries of a heat have consecutive i, so (i + run) % 10 + 1 gives each
            // position from 1 to 10 once per run. Positions are not derived from laps or times: i
            // = 237 in run 3 gets position 1, 22 laps and a total of 311098. The value 14672 bound
            // to :b serves as both best and average.
            for (int run = 1; run <= 10; ++run)
                resultado
                    .Bind({{QStringLiteral(":i"), id}, {QStringLiteral(":g"), heat}, {QStringLiteral(":n"), run},
                           {QStringLiteral(":o"), (i + run) % 10 + 1}, {QStringLiteral(":v"), 20 + (i * 7 + run) % 5},
                           {QStringLiteral(":t"), 300000 + (i * 131 + run * 17) % 20000}, {QStringLiteral(":b"), 14000 + (i * 37 + run) % 900}})
                    .Exec();
        }
        t.Commit();
        resultados = std::make_unique<manager::ResultadosPrueba>(*datos, p.prueba_id);
        resultados->Recargar();
    }
    std::unique_ptr<manager::ResultadosPrueba> resultados;
};

void BM_StageList300x10ReloadAndClassify(benchmark::State &state)
{
    // Being static, the data is built once, before the timed loop, and reused when the library
    // calls this function again to settle the iteration count.
    static PruebaGrande prueba;
    for (auto _ : state) {
        // The destination is the results object's own list, so every iteration loads into the same
        // one.
        prueba.resultados->CargarClasificacion(&prueba.resultados->ClasificacionMangas, manager::EtapaMangas);
        benchmark::DoNotOptimize(prueba.resultados->ClasificacionMangas.Count());
    }
}
BENCHMARK(BM_StageList300x10ReloadAndClassify)->Unit(benchmark::kMillisecond);

}  // namespace

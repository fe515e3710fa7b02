// Championship standings: a season of 20 races with 300 drivers in 4 groups.
#include "ClasificacionCampeonato.h"
#include "SqlDatabase.h"
#include "SqlQuery.h"
#include "SqlTransaction.h"
#include "uCampeonato.h"
#include "uDataModel.h"
#include "uDatos.h"

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "DatosGestorBench.h"

namespace {

// Grouping is switched on for this championship, and each entry carries both overall and group
// points, so the standings have both to add up.
struct Temporada : bench::DatosGestor {
    Temporada()
    {
        const QSqlDatabase db = datos->DB();
        platform::SqlTransaction t(db);
        const int clase = int(platform::SqlInsert(db, QStringLiteral("INSERT INTO CLASE (nombre, orden) VALUES ('GT', 1)")));
        // Called inside the transaction and before the groups and races, which both bind the
        // championship id.
        bench::NuevoCampeonato(*datos, campeonato, clase, QStringLiteral("Liga"), true);
        platform::SqlQuery piloto(db, QStringLiteral("INSERT INTO PILOTO (nombre, Nick, club) VALUES (:n, :k, :c)"));
        platform::SqlQuery grupo(db, QStringLiteral("INSERT INTO GRUPO_CAMPEONATO (campeonato_id, orden, descripcion) VALUES (:c, :o, :d)"));
        platform::SqlQuery enGrupo(db, QStringLiteral("INSERT INTO PILOTO_GRUPO_CAMPEONATO (grupo_campeonato_id, piloto_id) VALUES (:g, :p)"));
        std::vector<qint64> grupos;
        for (int g = 0; g < 4; ++g) {
            grupo.Bind(QStringLiteral(":c"), campeonato.campeonato_id).Bind(QStringLiteral(":o"), g + 1)
                .Bind(QStringLiteral(":d"), QStringLiteral("Grupo %1").arg(g + 1)).Exec();
            grupos.push_back(grupo.LastInsertId());
        }
        std::vector<qint64> pilotos;
        // Drivers are dealt round the four groups, 75 in each, and round 30 clubs, 10 in each.
        // Driver 6 goes to the third group, at index 6 % 4 = 2.
        for (int i = 0; i < 300; ++i) {
            piloto.Bind(QStringLiteral(":n"), QStringLiteral("Piloto %1").arg(i)).Bind(QStringLiteral(":k"), QStringLiteral("P%1").arg(i))
                .Bind(QStringLiteral(":c"), QStringLiteral("Club %1").arg(i % 30)).Exec();
            pilotos.push_back(piloto.LastInsertId());
            enGrupo.Bind(QStringLiteral(":g"), grupos[size_t(i % 4)]).Bind(QStringLiteral(":p"), pilotos.back()).Exec();
        }
        platform::SqlQuery prueba(db, QStringLiteral("INSERT INTO PRUEBA (nombre, campeonato_id, fecha) VALUES (:n, :c, :f)"));
        platform::SqlQuery inscripcion(db, QStringLiteral("INSERT INTO INSCRIPCION_PRUEBA (prueba_id, piloto_id, puntos, posicion_final, "
                                                          "puntos_grupo, posicion_grupo) VALUES (:p, :d, :s, :f, :sg, :fg)"));
        for (int r = 0; r < 20; ++r) {
            prueba.Bind(QStringLiteral(":n"), QStringLiteral("Carrera %1").arg(r + 1)).Bind(QStringLiteral(":c"), campeonato.campeonato_id)
                .Bind(QStringLiteral(":f"), 45000.0 + r).Exec();
            // Read once, before the entries are inserted, so that all the entries of the race
            // carry the same race id.
            const qint64 id = prueba.LastInsertId();
            // The skip rule moves by one driver per race: in the first race drivers 0, 11, 22 and
            // so on up to 297 are left out, 28 of them, which leaves 272 entries.
            for (int i = 0; i < 300; ++i) {
                // Some drivers miss some races.
                if ((i + r) % 11 == 0)
                    continue;
                // Since 7 and 300 share no factor, no two drivers of a race get the same place;
                // places of skipped drivers stay empty. Driver 10 in the third race gets (70 + 26)
                // % 300 + 1 = 97 and so no overall points.
                const int puesto = (i * 7 + r * 13) % 300 + 1;
                const int puntos = std::max(0, 41 - puesto);
                // The group values come from the overall place alone, not from the driver's group.
                // Place 97 gives 97 / 4 = 24, hence 41 - 24 = 17 group points and group place 25.
                inscripcion.Bind(QStringLiteral(":p"), id).Bind(QStringLiteral(":d"), pilotos[size_t(i)])
                    .Bind(QStringLiteral(":s"), puntos).Bind(QStringLiteral(":f"), puesto)
                    .Bind(QStringLiteral(":sg"), std::max(0, 41 - puesto / 4)).Bind(QStringLiteral(":fg"), puesto / 4 + 1).Exec();
            }
        }
        t.Commit();
    }
    manager::TCampeonato campeonato;
};

void BM_StandingsOf20RacesX300DriversWithGroups(benchmark::State &state)
{
    // Static because the library may call this function several times while it settles on an
    // iteration count; the season is built once, outside the timed loop.
    static Temporada temporada;
    for (auto _ : state) {
        // A new object in each pass, so the calculation starts without results from the pass
        // before.
        manager::TClasificacionCampeonato s(*temporada.datos);
        s.Calcular(temporada.campeonato, true, true);
        benchmark::DoNotOptimize(s.Filas().size());
    }
}
BENCHMARK(BM_StandingsOf20RacesX300DriversWithGroups)->Unit(benchmark::kMillisecond);

}  // namespace

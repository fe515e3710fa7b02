/*
 * Checks how the best time and its date stored with each driver in PILOTO are cleared and then
 * rebuilt from the races and practices of one circuit. The helpers insert single results, the test
 * clears, recalculates for circuit 7 and reads each driver back as one string.
 */
#include "KolvarTest.h"
#include "RaceDataDatabase.h"

#include "BestTimesRecompute.h"
#include "SqlDate.h"
#include "SqlQuery.h"

using namespace timing;

namespace {

class RecalculoTest : public ::testing::Test {
protected:
    RecalculoTest()
    {
        // Each driver starts with a stale best of 1 and a meaningless date. If clearing missed
        // them, that 1 would be faster than the times inserted below.
        db_.Exec(QStringLiteral("INSERT INTO PILOTO (piloto_id, nombre, mejorTiempo, fechaMejorTiempo) VALUES "
                                "(1, 'Ana', 1, 'x'), (2, 'Bob', 1, 'x'), (3, 'Eva', 1, 'x'), (4, 'Leo', 1, 'x')"));
    }

    static double Dia(int d, int h) { return platform::ToDayCount(QDateTime(QDate(2024, 3, d), QTime(h, 0))); }

    // One driver for each race, so the race id also serves as registration id.
    void Carrera(int id, double fecha, int circuito, int piloto, int mejor)
    {
        db_.Exec(QStringLiteral("INSERT INTO CARRERA (carrera_id, prueba_id, circuito_id, fecha, duracion, "
                                "tipo_duracion, clase) VALUES (%1, 0, %2, %3, 300, 0, 1)")
                     .arg(id)
                     .arg(circuito)
                     .arg(fecha, 0, 'f', 8));
        db_.Exec(QStringLiteral("INSERT INTO INSCRIPCION_PRUEBA (inscripcion_id, prueba_id, piloto_id, clase) VALUES "
                                "(%1, 0, %2, 1)")
                     .arg(id)
                     .arg(piloto));
        db_.Exec(QStringLiteral("INSERT INTO RESULTADO_CARRERA (inscripcion_id, carrera_id, numero_vueltas, "
                                "tiempo_total, tiempo_mejor) VALUES (%1, %1, 10, 300000, %2)")
                     .arg(id)
                     .arg(mejor));
    }

    // Practices are always on circuit 7, and the date goes into both tables.
    void Entreno(int id, double fecha, int piloto, int mejor)
    {
        db_.Exec(QStringLiteral("INSERT INTO CARRERA (carrera_id, prueba_id, circuito_id, fecha, duracion, "
                                "tipo_duracion, clase, piloto_id) VALUES (%1, 0, 7, %2, 0, 0, 1, %3)")
                     .arg(id)
                     .arg(fecha, 0, 'f', 8)
                     .arg(piloto));
        db_.Exec(QStringLiteral("INSERT INTO RESULTADO_ENTRENAMIENTO (carrera_id, piloto_id, duracion, vueltas, "
                                "tiempo_total, tiempo_mejor, fecha) VALUES (%1, %2, 0.01, 10, 300000, %3, %4)")
                     .arg(id)
                     .arg(piloto)
                     .arg(mejor)
                     .arg(fecha, 0, 'f', 8));
    }

    // Gives "best date". A NULL date turns into empty text, so a cleared driver reads as "0 " with
    // the trailing space.
    QString Piloto(int id)
    {
        platform::SqlQuery q(db_.db(), QStringLiteral("SELECT mejorTiempo, fechaMejorTiempo FROM PILOTO WHERE "
                                                      "piloto_id = :id"));
        q.Bind(QStringLiteral(":id"), id).Exec();
        q.Raw().next();
        return QStringLiteral("%1 %2").arg(q.Raw().value(0).toLongLong()).arg(q.Raw().value(1).toString());
    }

    racedatatest::SchemaDatabase db_;
};

TEST_F(RecalculoTest, CarreraLuegoEntrenoMasRapido)
{
    Carrera(1, Dia(5, 18), 7, 1, 20000);
    Carrera(2, Dia(6, 9), 7, 1, 20000);   // the same best later: the first date stays
    // Faster than the 20000 of driver 1, but on circuit 8, so recalculating circuit 7 must pass
    // over it.
    Carrera(3, Dia(6, 9), 8, 1, 15000);   // another circuit
    Entreno(4, Dia(7, 11), 1, 21000);     // slower practice: no change
    Carrera(5, Dia(5, 10), 7, 2, 22000);
    Entreno(6, Dia(8, 12), 2, 19000);     // faster practice lowers the race best
    Entreno(7, Dia(8, 13), 3, 18000);     // a practice best without a race best keeps 0
    Carrera(8, Dia(5, 10), 7, 4, 0);      // a best of 0 never counts
    // Clearing comes first and is checked on its own, before the recalculation overwrites its
    // result.
    BorrarMejoresTiempos(db_.db());
    EXPECT_EQ(Piloto(1), QStringLiteral("0 "));
    RecalcularMejoresTiempos(db_.db(), 7);
    EXPECT_EQ(Piloto(1), QStringLiteral("20000 2024-03-05 18:00:00"));
    // The practice replaces both the time and the date of the 22000 race.
    EXPECT_EQ(Piloto(2), QStringLiteral("19000 2024-03-08 12:00:00"));
    // After recalculating, a driver without a race best has "-" as date, unlike the empty date
    // left by clearing.
    EXPECT_EQ(Piloto(3), QStringLiteral("0 -"));
    EXPECT_EQ(Piloto(4), QStringLiteral("0 -"));
    // No working table is left in the shared file.
    EXPECT_EQ(platform::SqlInteger(db_.db(), QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = 'mx'")), 0);
}

}  // namespace

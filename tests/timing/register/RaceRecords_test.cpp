/*
 * Runs RaceRecords against a test database with the program's tables, a fresh one for each test
 * through the fixture. Rows go in by raw SQL or through RaceRecords itself and come back either as
 * text, with the fields joined by "|", or in the objects it fills. Two conventions run through it:
 * times are fractions of a day in memory but whole milliseconds in the tables, and a CARRERA row
 * without prueba_id is a practice while one with it belongs to a meeting. Deletions and circuit
 * records depend on that second distinction.
 */
#include "KolvarTest.h"
#include "../data/RaceDataDatabase.h"

#include "RaceRecords.h"
#include "SqlDate.h"
#include "uCoche.h"
#include "uConfig.h"
#include "uGlobal.h"
#include "uListaVueltas.h"

using namespace timing;
using racedatatest::SchemaDatabase;

namespace {

// Month first, then day. The hour is fixed, so consecutive days differ by exactly 1 in the day
// count.
double Dia(int mes, int dia) { return platform::ToDayCount(QDateTime(QDate(2024, mes, dia), QTime(10, 0))); }

class RaceRecordsTest : public ::testing::Test {
protected:
    SchemaDatabase db_;
    // Takes its connection name from db_, so it must stay declared after it: members are built in
    // order of declaration.
    RaceRecords registros_{db_.connectionName()};
};

}  // namespace

TEST_F(RaceRecordsTest, LapsOfARun)
{
    // Asked before saving, so the later true can only come from the lap stored in between.
    EXPECT_FALSE(registros_.CarreraTieneVueltas(41));
    TCoche c;
    c.IdPiloto = 11;
    TVueltaCorredor v;
    v.Coche = &c;
    v.NumeroVuelta = 1;
    // Seconds divided by the 86400 of a day: 21.5 s is stored as 21500.
    v.TiempoVuelta = 21.5 / 86400;
    v.TiempoTotal = 21.5 / 86400;
    registros_.GuardarVuelta(41, v);
    EXPECT_TRUE(registros_.CarreraTieneVueltas(41));
    EXPECT_EQ(db_.Filas(QStringLiteral("SELECT carrera_id, piloto_id, vuelta, tiempo_vuelta FROM VUELTA")),
              QStringList{QStringLiteral("41|11|1|21500")});
}

// A lap added by hand is stored as a row of its own, which is no lap driven: a run with only that is not raced.
TEST_F(RaceRecordsTest, AHandAdjustmentAloneIsNoLap)
{
    TCoche c;
    c.IdPiloto = 11;
    c.VueltasAjuste = 1;
    GuardarVueltasAjusteBD(db_.db(), 41, c);
    // The adjustment's row must really be there, or the false below would only show that the table
    // is empty.
    ASSERT_EQ(db_.Entero(QStringLiteral("SELECT COUNT(*) FROM VUELTA WHERE carrera_id=41")), 1);
    EXPECT_FALSE(registros_.CarreraTieneVueltas(41));
    TVueltaCorredor v;
    v.Coche = &c;
    v.NumeroVuelta = 1;
    v.TiempoVuelta = v.TiempoTotal = 21.5 / 86400;
    registros_.GuardarVuelta(41, v);
    EXPECT_TRUE(registros_.CarreraTieneVueltas(41));
}

TEST_F(RaceRecordsTest, StoredResultsGoToTheCarsOfTheirRegistration)
{
    // Registration 999 has no car in the configuration. Its first place and 13 laps must not end
    // up in the car of 101.
    db_.Exec(QStringLiteral("INSERT INTO RESULTADO_CARRERA (carrera_id, inscripcion_id, posicion, numero_vueltas, "
                            "tiempo_total, tiempo_medio, tiempo_mejor, vuelta_mejor) VALUES (41, 101, 2, 12, 300500, "
                            "25000, 24000, 7), (41, 999, 1, 13, 300000, 23000, 22000, 3)"));
    TConfiguracion config;
    config.run = 41;
    auto *c = new TCoche;
    c->IdInscripcion = 101;
    config.Coches << c;
    registros_.CargarResultadosCarrera(config);
    EXPECT_EQ(c->Posicion, 2);
    EXPECT_EQ(c->Vueltas, 12);
    // 300500 ms was loaded as a fraction of a day; turning it back must give the same whole
    // number.
    EXPECT_EQ(TiempoAMs(c->TotalTiempo), 300500);
    EXPECT_EQ(TiempoAMs(c->TiempoMejor), 24000);
    EXPECT_EQ(c->VueltaMejor, 7);
}

TEST_F(RaceRecordsTest, RunDates)
{
    // Only the id is given, so both dates start out NULL.
    db_.Exec(QStringLiteral("INSERT INTO CARRERA (carrera_id) VALUES (41)"));
    // The 250 ms show that the start is stored finer than whole seconds.
    const QDateTime inicio(QDate(2024, 5, 6), QTime(10, 0, 1, 250));
    const QDateTime fin(QDate(2024, 5, 6), QTime(10, 20));
    QDateTime a, b;
    registros_.LeerFechasCarrera(41, a, b);
    // The clock is read here a moment after the call, hence a margin of 5 seconds instead of
    // equality.
    EXPECT_LE(qAbs(a.secsTo(QDateTime::currentDateTime())), 5) << "no date yet: now";
    registros_.GuardarFechaCarrera(41, inicio);
    registros_.LeerFechasCarrera(41, a, b);
    EXPECT_EQ(a, inicio) << "a run that started and never ended keeps its start";
    EXPECT_LE(qAbs(b.secsTo(QDateTime::currentDateTime())), 5);
    registros_.GuardarFechaFinCarrera(41, fin);
    registros_.LeerFechasCarrera(41, a, b);
    EXPECT_EQ(a, inicio);
    EXPECT_EQ(b, fin);
    // Run 42 has no row. Since b still holds the end of run 41, a call that left it alone would
    // fail the check.
    registros_.LeerFechasCarrera(42, a, b);
    EXPECT_LE(qAbs(b.secsTo(QDateTime::currentDateTime())), 5);
}

TEST_F(RaceRecordsTest, PracticeMarksAndDeletion)
{
    // Run 5 is a practice of driver 11 in class 4; run 6 belongs to meeting 9.
    db_.Exec(QStringLiteral("INSERT INTO CARRERA (carrera_id, prueba_id, piloto_id, clase, circuito_id) VALUES "
                            "(5, NULL, 11, 4, 1), (6, 9, NULL, 0, 1)"));
    db_.Exec(QStringLiteral("INSERT INTO RESULTADO_ENTRENAMIENTO (carrera_id, piloto_id, duracion, fecha, "
                            "tiempo_mejor, enviado) VALUES (5, 11, 0.01, 1, 21500, 'N')"));
    db_.Exec(QStringLiteral("INSERT INTO VUELTA (carrera_id, piloto_id, vuelta) VALUES (5, 11, 1), (6, 11, 1)"));
    registros_.MarcarEntrenoEnviado(5);
    TCoche c;
    c.IdPiloto = 11;
    c.Clase = 4;
    c.TiempoMejor = 21.5 / 86400;
    // No run is passed: the row is found from the car's data, here driver 11, class 4 and 21.5 s
    // against the stored 21500. The time becomes 0 and the row stays.
    registros_.AnularMejorVueltaEntreno(c);
    EXPECT_EQ(db_.Filas(QStringLiteral("SELECT enviado, tiempo_mejor FROM RESULTADO_ENTRENAMIENTO")),
              QStringList{QStringLiteral("S|0")});

    registros_.EliminarEntreno(6);
    EXPECT_EQ(db_.Entero(QStringLiteral("SELECT COUNT(*) FROM VUELTA")), 2) << "a meeting's run is not a practice";
    // A practice goes from all three tables, while run 6 keeps both its row and its lap.
    registros_.EliminarEntreno(5);
    EXPECT_EQ(db_.Filas(QStringLiteral("SELECT carrera_id FROM CARRERA")), QStringList{QStringLiteral("6")});
    EXPECT_EQ(db_.Filas(QStringLiteral("SELECT carrera_id FROM VUELTA")), QStringList{QStringLiteral("6")});
    EXPECT_EQ(db_.Entero(QStringLiteral("SELECT COUNT(*) FROM RESULTADO_ENTRENAMIENTO")), 0);
}

TEST_F(RaceRecordsTest, DeletingACircuitsDataKeepsItsMeetingRaces)
{
    // On circuit 1 there are a practice (5) and a meeting's race (6); 7 is a practice on another
    // circuit and must stay untouched.
    db_.Exec(QStringLiteral("INSERT INTO CARRERA (carrera_id, prueba_id, circuito_id) VALUES (5, NULL, 1), "
                            "(6, 9, 1), (7, NULL, 2)"));
    db_.Exec(QStringLiteral("INSERT INTO VUELTA (carrera_id, piloto_id, vuelta) VALUES (5, 1, 1), (6, 1, 1), "
                            "(7, 1, 1)"));
    QStringList pasos;
    // The callback is told of each step; the test fixes their number, not their wording.
    registros_.EliminarDatosCircuito(1, [&pasos](const QString &t) { pasos << t; });
    EXPECT_EQ(pasos.size(), 4);
    // Race 6 survives but loses its circuit. The parentheses around the list keep the macro from
    // splitting it at the comma.
    EXPECT_EQ(db_.Filas(QStringLiteral("SELECT carrera_id, circuito_id FROM CARRERA ORDER BY carrera_id")),
              (QStringList{QStringLiteral("6|NULL"), QStringLiteral("7|2")}));
    EXPECT_EQ(db_.Filas(QStringLiteral("SELECT carrera_id FROM VUELTA ORDER BY carrera_id")),
              (QStringList{QStringLiteral("6"), QStringLiteral("7")}));
}

TEST_F(RaceRecordsTest, PracticeLapsAndCircuitRecord)
{
    EXPECT_EQ(registros_.VueltasEntrenamiento(11, 1), 0);
    QDateTime fecha;
    // Starts away from 0, so the check shows that the call wrote the value.
    double tiempo = 1;
    registros_.RecordCircuito(0, 1, fecha, tiempo);
    EXPECT_EQ(tiempo, 0);
    EXPECT_FALSE(fecha.isValid());

    // Race and practice tie at 40000 ms, and the earlier date decides: a practice on 1 May beats
    // the race of 2 May. In the second case both fall on 2 May.
    const struct {
        double fechaEntreno;
        bool ganaEntreno;
    } casos[] = {{Dia(5, 1), true}, {Dia(5, 2), false}};
    for (const auto &caso : casos) {
        // A database for each case, as both insert the same ids.
        SchemaDatabase db;
        RaceRecords registros(db.connectionName());
        // Race results name a registration, not a driver; this row ties 101 to driver 11.
        db.Exec(QStringLiteral("INSERT INTO INSCRIPCION_PRUEBA (inscripcion_id, prueba_id, piloto_id, clase) VALUES "
                               "(101, 9, 11, 4)"));
        // 17 significant digits bring a double back unchanged from text, which the exact
        // comparison of dates below needs.
        db.Exec(QStringLiteral("INSERT INTO CARRERA (carrera_id, prueba_id, circuito_id, fecha, piloto_id, clase) "
                               "VALUES (41, 9, 1, %1, NULL, 0), (5, NULL, 1, %2, 11, 4)")
                    .arg(Dia(5, 2), 0, 'g', 17)
                    .arg(caso.fechaEntreno, 0, 'g', 17));
        db.Exec(QStringLiteral("INSERT INTO RESULTADO_CARRERA (carrera_id, inscripcion_id, tiempo_mejor) VALUES "
                               "(41, 101, 40000)"));
        // Two sessions of 12 and 3 laps add up to 15. The second has a best time of 0, meaning
        // none, which must not pass for the record.
        db.Exec(QStringLiteral("INSERT INTO RESULTADO_ENTRENAMIENTO (carrera_id, piloto_id, duracion, fecha, vueltas, "
                               "tiempo_mejor) VALUES (5, 11, 0.01, 1, 12, 40000), (5, 11, 0.02, 1, 3, 0)"));
        registros.RecordCircuito(0, 1, fecha, tiempo);
        EXPECT_EQ(TiempoAMs(tiempo), 40000);
        EXPECT_EQ(fecha, platform::FromDayCount(caso.ganaEntreno ? caso.fechaEntreno : Dia(5, 2)))
            << caso.ganaEntreno;
        // Asked for driver 11 alone, the record is the same; the 0 above stands for all drivers.
        registros.RecordCircuito(11, 1, fecha, tiempo);
        EXPECT_EQ(TiempoAMs(tiempo), 40000);
        EXPECT_EQ(registros.VueltasEntrenamiento(11, 1), 15);
        EXPECT_EQ(registros.VueltasEntrenamiento(0, 1), 15);
        EXPECT_EQ(registros.VueltasEntrenamiento(12, 1), 0);
    }
}

TEST_F(RaceRecordsTest, CircuitRecordIsStored)
{
    db_.Exec(QStringLiteral("INSERT INTO CIRCUITO (circuito_id, nombre) VALUES (1, 'Pista')"));
    // The quote in the name must reach the table intact, and 38250.6 ms must round to 38251, not
    // be cut to 38250.
    registros_.GuardarRecordCircuito(1, QStringLiteral("O'Neil"), 38.2506 / 86400);
    EXPECT_EQ(db_.Filas(QStringLiteral("SELECT piloto_mejor_tiempo, mejor_tiempo FROM CIRCUITO")),
              QStringList{QStringLiteral("O'Neil|38251")});
}

/*
 * Stores the laps and results of a finished run in a scratch database and checks what ends up in
 * VUELTA, RESULTADO_CARRERA and CARRERA. The fixture builds the run in memory, the tests add the
 * rows a former save would have left, call the saving methods of the configuration and read the
 * tables back with SQL. The test window counts the notices to the manager, which have to follow a
 * successful save and stay away after a failed one. Two tests put a write queue between the
 * configuration and the database; they lend it by pointer and take it back before it goes out of
 * scope.
 */
#include "DatabaseLocks.h"
#include "EventLoopWait.h"
#include "KolvarTest.h"
#include "RaceDataDatabase.h"
#include "SqlWriteQueue.h"

#include "RaceSettings.h"
#include "uConfig.h"
#include "uGlobal.h"
#include "uListaVueltas.h"

#include <QDir>

using namespace timing;
using namespace racedatatest;

namespace {

// Counts the notices sent to the manager. The optional hook runs inside the notice, so a test can
// look at the database at the very moment the manager would.
struct VentanaPrueba : RaceWindowLink {
    int avisos = 0;
    std::function<void()> alAvisar;
    bool LeMans() const override { return false; }
    void MostrarPrimeraVuelta(bool) override {}
    void EnviarActualizacionPrincipal() override
    {
        // Counted before the hook runs. The hook is tested first because calling an empty
        // std::function throws.
        ++avisos;
        if (alAvisar)
            alAvisar();
    }
};

// A manager's run of three cars (the third without a registered driver) with their laps.
class HandBackTest : public ::testing::Test {
protected:
    HandBackTest()
    {
        // These values come back in the stored rows: final as tipo_carrera, heat as grupo and leg
        // as numero_carrera. With final 0, heat 1 and leg 2 a result row therefore carries 0, 1
        // and 2.
        config_.manager = TConfiguracion::Kolgest;
        config_.run = 41;
        config_.race = 9;
        config_.final = 0;
        config_.heat = 1;
        config_.leg = 2;
        config_.duration = S(300);
        for (int i = 1; i <= 3; ++i) {
            auto *c = new TCoche;
            c->Dorsal = i;
            // Drivers 11 and 12 for the first two cars, 0 for the third. Laps without a registered
            // driver are not stored, so a full save gives 2 cars x 3 laps = 6 rows, the number
            // many checks below expect.
            c->IdPiloto = i < 3 ? 10 + i : 0;
            c->IdInscripcion = 100 + i;
            c->PosicionSalida = i;
            c->NombrePiloto = QStringLiteral("Piloto %1").arg(i);
            config_.Coches << c;
            for (int n = 1; n <= 3; ++n)
                Vuelta(c, n, 20 + i);
        }
        // A global that the save of the results copies into the run's CARRERA row. The destructor
        // sets it back to 0 so that the value does not leak into other tests.
        IdCircuitoActual = 7;
        db_.Exec(QStringLiteral("INSERT INTO CARRERA (carrera_id, prueba_id) VALUES (41, 9)"));
    }
    ~HandBackTest() override { IdCircuitoActual = 0; }

    // The total is the lap time multiplied by the lap number, which holds for a car whose laps are
    // equal: car 2 laps in 22 s, so its lap 3 has a total of 66 s. An odd lap added by a test gets
    // a total that does not follow from the others.
    TVueltaCorredor *Vuelta(TCoche *c, int numero, double segundos)
    {
        auto *v = new TVueltaCorredor;
        v->Coche = c;
        v->NumeroVuelta = numero;
        v->TiempoVuelta = S(segundos);
        v->TiempoTotal = S(segundos * numero);
        v->PosicionEnVuelta = c->Dorsal;
        vueltas_.AgregarVuelta(v);
        return v;
    }

    SchemaDatabase db_;
    VentanaPrueba ventana_;
    // Takes the connection name of db_ and the address of ventana_, so both must be declared above
    // it: members are built in the order of their declaration and destroyed in reverse.
    TConfiguracion config_{ServiciosCarrera{db_.connectionName(), nullptr, &ventana_, nullptr}};
    TListaVueltas vueltas_;
};

}  // namespace

TEST_F(HandBackTest, LapsOfRegisteredCarsReplaceTheRunsLaps)
{
    Vuelta(config_.Coches[0], 0, 5);  // no lap: never stored
    // The argument -1 stands for the run of the configuration, so the rows go under carrera_id 41.
    config_.GuardarVueltas(-1);
    config_.GuardarVueltas(-1);
    EXPECT_EQ(db_.Entero(QStringLiteral("SELECT COUNT(*) FROM VUELTA WHERE carrera_id=41")), 6)
        << "stored twice, kept once";
    // Times are stored in whole milliseconds: laps of 22 s give 22000 each and running totals of
    // 22000, 44000 and 66000.
    EXPECT_EQ(db_.Filas(QStringLiteral("SELECT piloto_id, vuelta, tiempo_total, tiempo_vuelta, clasificacion, "
                                       "posicion, miembro_equipo FROM VUELTA WHERE piloto_id=12 ORDER BY vuelta")),
              (QStringList{QStringLiteral("12|1|22000|22000|0|2|0"), QStringLiteral("12|2|44000|22000|0|2|0"),
                           QStringLiteral("12|3|66000|22000|0|2|0")}));
}

TEST_F(HandBackTest, AFailingCarStoresNothingOfTheRunAndNamesTheCar)
{
    // A good save first, so that the failing one has six rows it could wrongly destroy.
    config_.GuardarVueltas(-1);
    LogCapture log;
    Vuelta(config_.Coches[1], 2, 30);  // a second lap 2: the row cannot be stored
    try {
        config_.GuardarVueltasYResultados(-1);
        ADD_FAILURE() << "the save must fail";
    } catch (const EResultadosNoGuardados &e) {
        // The exception carries the car's number, 2, while its message names the driver's id, 12.
        EXPECT_EQ(e.Dorsal(), 2);
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Exception saving laps for car 12 - Piloto 2. ")));
    }
    EXPECT_EQ(db_.Entero(QStringLiteral("SELECT COUNT(*) FROM VUELTA WHERE carrera_id=41")), 6)
        << "the laps stored before are still there";
    EXPECT_EQ(db_.Entero(QStringLiteral("SELECT COUNT(*) FROM RESULTADO_CARRERA")), 0);
    EXPECT_EQ(ventana_.avisos, 0) << "the manager is not told of a save that failed";
    ASSERT_EQ(log.Eventos().size(), 1);
    EXPECT_EQ(log.Eventos()[0].TextoCoche, QStringLiteral("02"));
    EXPECT_EQ(log.Eventos()[0].Nivel, 4);
}

TEST_F(HandBackTest, ResultsOfTheRunsOwnHeatAreReplaced)
{
    // Entry 103 is left out, and its car gets no result row. Entry 201 belongs to meeting 10,
    // which is what protects its result although it has the same type, group and leg as this run.
    db_.Exec(QStringLiteral("INSERT INTO INSCRIPCION_PRUEBA (inscripcion_id, prueba_id) VALUES (101, 9), (102, 9), "
                            "(201, 10)"));
    // Results of this heat and leg, of another leg and of another meeting.
    db_.Exec(QStringLiteral("INSERT INTO RESULTADO_CARRERA (carrera_id, inscripcion_id, tipo_carrera, grupo, "
                            "numero_carrera, posicion) VALUES (40, 101, 0, 1, 2, 9), (40, 102, 0, 1, 3, 9), "
                            "(50, 201, 0, 1, 2, 9)"));
    // Both cars end up with position 2: the first because it says so, the second because 0 falls
    // back to its place in the list.
    config_.Coches[0]->Posicion = 2;
    config_.Coches[1]->Posicion = 0;  // never classified: its list position
    config_.Coches[0]->Vueltas = 3;
    // The part below a millisecond is lost on storing: 63.0004 s becomes 63000.
    config_.Coches[0]->TotalTiempo = S(63.0004);
    config_.Coches[0]->TiempoMejor = S(21);
    config_.Coches[0]->VueltaMejor = 2;
    config_.GuardarResultadosGestor();
    // The row of run 40 for entry 101 goes although its carrera_id is another, because heat, leg
    // and meeting match; the one for entry 102 is of leg 3 and stays. New rows hold 0 where the
    // car has no figures, while the untouched ones keep their NULLs.
    EXPECT_EQ(db_.Filas(QStringLiteral("SELECT carrera_id, inscripcion_id, tipo_carrera, numero_carrera, grupo, "
                                       "posicion, numero_vueltas, tiempo_total, tiempo_mejor, vuelta_mejor, "
                                       "posicion_salida, descalificado FROM RESULTADO_CARRERA ORDER BY carrera_id, "
                                       "inscripcion_id")),
              (QStringList{QStringLiteral("40|102|0|3|1|9|NULL|NULL|NULL|NULL|NULL|NULL"),
                           QStringLiteral("41|101|0|2|1|2|3|63000|21000|2|1|0"),
                           QStringLiteral("41|102|0|2|1|2|0|0|0|0|2|0"),
                           QStringLiteral("50|201|0|2|1|9|NULL|NULL|NULL|NULL|NULL|NULL")}));
    EXPECT_EQ(db_.Filas(QStringLiteral("SELECT circuito_id, tipo_duracion, duracion FROM CARRERA WHERE "
                                       "carrera_id=41")),
              QStringList{QStringLiteral("7|0|300")});
    EXPECT_EQ(ventana_.avisos, 1);
}

TEST_F(HandBackTest, AFinalReplacesOnlyTheResultsOfItsOwnFinal)
{
    // In a final the heat number picks the final: entries 101 and 102 are registered in final 2
    // and match, 103 is in final 1. The old rows of 101 and 103 are alike in type, group and leg,
    // so the registration alone decides that 103 keeps its row.
    config_.final = 1;
    config_.heat = 2;
    // With mode 1 the duration is stored as a count of laps, 25, and the 300 s of the fixture are
    // ignored.
    config_.ModoDuracion = 1;
    config_.VueltasDuracion = 25;
    db_.Exec(QStringLiteral("INSERT INTO INSCRIPCION_FINAL (inscripcion_id, prueba_id, final) VALUES (101, 9, 2), "
                            "(102, 9, 2), (103, 9, 1)"));
    db_.Exec(QStringLiteral("INSERT INTO RESULTADO_CARRERA (carrera_id, inscripcion_id, tipo_carrera, grupo, "
                            "numero_carrera) VALUES (40, 101, 1, 2, 2), (40, 103, 1, 2, 2)"));
    config_.GuardarResultadosGestor();
    EXPECT_EQ(db_.Filas(QStringLiteral("SELECT carrera_id, inscripcion_id FROM RESULTADO_CARRERA ORDER BY "
                                       "carrera_id, inscripcion_id")),
              (QStringList{QStringLiteral("40|103"), QStringLiteral("41|101"), QStringLiteral("41|102")}));
    EXPECT_EQ(db_.Filas(QStringLiteral("SELECT tipo_duracion, duracion FROM CARRERA WHERE carrera_id=41")),
              QStringList{QStringLiteral("1|25")});
}

// A final's results after a lap go through the race's queue of writes, stored on its own thread: the manager hears
// of them once they are stored, also when another program's lock kept them waiting, and not before.
TEST_F(HandBackTest, TheManagerHearsOfAFinalsResultsOnceTheQueueStoredThem)
{
    config_.final = 1;
    db_.Exec(QStringLiteral("INSERT INTO INSCRIPCION_FINAL (inscripcion_id, prueba_id, final) VALUES (101, 9, 1), "
                            "(102, 9, 1)"));
    platform::SqlWriteQueue escrituras([this] { return db_.db(); }, db_.dir().file(QStringLiteral("kolvar.db.pending")));
    platform::SqlConnectionSettings ajustes;
    ajustes.databaseName = db_.dir().file(QStringLiteral("kolvar.db"));
    // The writer gets the file name to open a connection of its own; the one returned by the
    // lambda above belongs to the test's thread.
    escrituras.StartWriter(ajustes);
    escrituras.OpenJournal();
    config_.Servicios.escrituras = &escrituras;
    QStringList alAvisar;
    // Counts the rows by file name instead of through the test's connection, at the moment of the
    // notice.
    ventana_.alAvisar = [&] {
        alAvisar << testsupport::ForeignRead(ajustes.databaseName,
                                             QStringLiteral("SELECT count(*) FROM RESULTADO_CARRERA"));
    };
    struct Caso {
        const char *que;
        bool bloqueada;
    };
    for (const Caso &c : {Caso{"free", false}, Caso{"locked by another program", true}}) {
        SCOPED_TRACE(c.que);
        // The counter runs on through both passes, so each pass compares with its own starting
        // value.
        const int antes = ventana_.avisos;
        testsupport::LockHolder bloqueo;
        if (c.bloqueada) {
            ASSERT_TRUE(bloqueo.Hold(ajustes.databaseName, QStringLiteral("RESULTADO_CARRERA")));
        }
        config_.GuardarResultadosGestor();
        // Holds in the free case too: however quick the writer is, the notice must not come from
        // inside the call that queues the rows.
        EXPECT_EQ(ventana_.avisos, antes) << "not before it is stored";
        if (c.bloqueada) {
            // Waits until the writer has taken up the write. Without this the pause below could
            // pass before the lock was met and would prove nothing. Two retry intervals then leave
            // room for a further attempt against the lock.
            ASSERT_TRUE(testsupport::WaitUntil([&] { return escrituras.Busy(); }, 5000));
            testsupport::Settle(2 * platform::SqlWriteQueue::RetryIntervalMs);
            EXPECT_EQ(ventana_.avisos, antes) << "not while the lock keeps it waiting";
            bloqueo.Release();
        }
        ASSERT_TRUE(testsupport::WaitUntil([&] { return ventana_.avisos == antes + 1; }, 5000));
        // Two rows in both passes, for entries 101 and 102: the second save replaces the rows of
        // the first.
        EXPECT_EQ(alAvisar.last(), QStringLiteral("2")) << "stored when the manager hears of it";
    }
    // The queue is local to the test and the configuration lives on in the fixture until later, so
    // the pointer must be cleared before the queue is destroyed.
    config_.Servicios.escrituras = nullptr;
}

// The run cannot be stored while writes of the race still wait: the box says why, a full disk as a full disk and
// another program's lock as a lock, and nothing of the run is stored.
TEST_F(HandBackTest, WritesStillWaitingAtTheEndAreToldByTheirCause)
{
    // Makes a locked write give up after 100 ms. This setting and the page limit below bind a
    // single SQLite connection, so the queue has to write through the test's own, and no writer
    // thread is started here.
    platform::SqlExec(db_.db(), QStringLiteral("PRAGMA busy_timeout = 100"));
    platform::SqlWriteQueue escrituras([this] { return db_.db(); }, db_.dir().file(QStringLiteral("kolvar.db.pending")));
    escrituras.OpenJournal();
    config_.Servicios.escrituras = &escrituras;
    const QString discoLleno =
        QStringLiteral("El disco de %1 está lleno: 1 escritura de la carrera sigue en espera hasta que haya sitio")
            .arg(QDir::toNativeSeparators(db_.dir().path()));
    const QString bloqueada = QStringLiteral(
        "La base de datos está ocupada: otro programa la tiene bloqueada para escribir y 1 escritura de la carrera "
        "sigue en espera");
    // A full disk first, then another program's lock.
    for (const QString &texto : {discoLleno, bloqueada}) {
        SCOPED_TRACE(texto.toStdString());
        testsupport::LockHolder bloqueo;
        // The full disk has to come first. Dropping the table at the end of a pass leaves free
        // pages in the file, and a later write could use those without the file having to grow.
        if (texto == discoLleno) {
            // A database that may not grow: the same refusal as a full disk's.
            platform::SqlInteger(db_.db(), QStringLiteral("PRAGMA max_page_count = %1")
                                               .arg(db_.Entero(QStringLiteral("PRAGMA page_count"))));
        } else {
            ASSERT_TRUE(bloqueo.Hold(db_.dir().file(QStringLiteral("kolvar.db")), QStringLiteral("VUELTA")));
        }
        // SQLite pages hold at most 65536 bytes, so a blob of 100000 cannot fit without new pages.
        escrituras.Write(QStringLiteral("CREATE TABLE relleno AS SELECT zeroblob(100000) AS b"), {});
        ASSERT_EQ(escrituras.Pending(), 1);
        try {
            config_.GuardarVueltasYResultados(-1);
            ADD_FAILURE() << "stored while a write waits";
        } catch (const std::exception &e) {
            EXPECT_EQ(platform::ExceptionText(e), texto);
        }
        EXPECT_EQ(db_.Entero(QStringLiteral("SELECT COUNT(*) FROM VUELTA")), 0);
        // Lock and page limit are lifted before the flush, which could not succeed under either.
        // The table is then dropped so that the next pass can create it again.
        bloqueo.Release();
        platform::SqlInteger(db_.db(), QStringLiteral("PRAGMA max_page_count = 1000000"));
        ASSERT_TRUE(escrituras.Flush());
        platform::SqlExec(db_.db(), QStringLiteral("DROP TABLE relleno"));
    }
    config_.Servicios.escrituras = nullptr;
}

TEST_F(HandBackTest, OwnSessionWritesNoResults)
{
    // A session of the program's own: the laps are stored, but there is no result row, no notice,
    // and the run's CARRERA row is left alone, as its NULL circuit shows.
    config_.manager = TConfiguracion::Kolvar;
    config_.GuardarResultadosGestor();
    config_.GuardarVueltasYResultados(-1);
    EXPECT_EQ(db_.Entero(QStringLiteral("SELECT COUNT(*) FROM RESULTADO_CARRERA")), 0);
    EXPECT_EQ(db_.Filas(QStringLiteral("SELECT circuito_id FROM CARRERA WHERE carrera_id=41")),
              QStringList{QStringLiteral("NULL")});
    EXPECT_EQ(db_.Entero(QStringLiteral("SELECT COUNT(*) FROM VUELTA")), 6) << "the laps are stored all the same";
    EXPECT_EQ(ventana_.avisos, 0);
}

TEST_F(HandBackTest, AFailingResultRowKeepsTheFormerResultsAndLaps)
{
    db_.Exec(QStringLiteral("INSERT INTO INSCRIPCION_PRUEBA (inscripcion_id, prueba_id) VALUES (101, 9)"));
    db_.Exec(QStringLiteral("INSERT INTO RESULTADO_CARRERA (carrera_id, inscripcion_id, tipo_carrera, grupo, "
                            "numero_carrera) VALUES (41, 101, 0, 1, 2)"));
    // RAISE(ABORT) undoes just the failing statement and leaves the transaction open. The former
    // result and the absence of laps checked below therefore depend on the save rolling back
    // everything it did before, laps included.
    db_.Exec(QStringLiteral("CREATE TRIGGER falla BEFORE INSERT ON RESULTADO_CARRERA WHEN NEW.inscripcion_id=102 "
                            "BEGIN SELECT RAISE(ABORT, 'disco lleno'); END"));
    LogCapture log;
    EXPECT_THROW(config_.GuardarVueltasYResultados(-1), EResultadosNoGuardados);
    EXPECT_EQ(db_.Entero(QStringLiteral("SELECT COUNT(*) FROM RESULTADO_CARRERA")), 1);
    EXPECT_EQ(db_.Entero(QStringLiteral("SELECT COUNT(*) FROM VUELTA")), 0);
    EXPECT_EQ(ventana_.avisos, 0);
    ASSERT_FALSE(log.Textos(4).isEmpty());
    EXPECT_TRUE(log.Textos(4).first().startsWith(QStringLiteral("Exception saving results to Dorvane: ")));
}

TEST_F(HandBackTest, NoManagerMessageWhenTheSettingsSayNo)
{
    // The setting silences the notice and nothing else: the two results are still stored. It is
    // global, so it is put back for the tests that follow.
    EnviaClasiKOLGEST = false;
    config_.GuardarVueltasYResultados(-1);
    EnviaClasiKOLGEST = true;
    EXPECT_EQ(ventana_.avisos, 0);
    EXPECT_EQ(db_.Entero(QStringLiteral("SELECT COUNT(*) FROM RESULTADO_CARRERA")), 2);
}

TEST_F(HandBackTest, DeletingLapsOfAnotherRun)
{
    config_.GuardarVueltas(-1);
    // Another run's number leaves the six laps in place; -1 means the run of the configuration and
    // removes them.
    config_.BorrarVueltas(40);
    EXPECT_EQ(db_.Entero(QStringLiteral("SELECT COUNT(*) FROM VUELTA")), 6);
    config_.BorrarVueltas(-1);
    EXPECT_EQ(db_.Entero(QStringLiteral("SELECT COUNT(*) FROM VUELTA")), 0);
}

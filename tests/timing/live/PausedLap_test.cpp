// A lap that spans a pause: the race time leaves the pause out, so the lap reads shorter than it was driven. It
// counts as a lap, but it never becomes a best lap or a record.

#include "ManagerWindowFixture.h"

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTreeView>

#include <algorithm>

using namespace timing;
using livetest::Settle;
using testsupport::ScriptedPrompt;

namespace {

class PausedLap : public livetest::ManagerWindow {
protected:
    // The lap key, and the event loop until the window has counted the passing as the car's `laps`th lap.
    void LapKey(const TCoche &car, int laps)
    {
        QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
        QCoreApplication::sendEvent(FrmMain->LVCoches, &f1);
        ASSERT_TRUE(livetest::WaitUntil([&] { return car.Vueltas == laps; }, 10000))
            << "lap " << laps << " was not counted: " << Log().join(QLatin1Char('\n')).toStdString();
    }
    // The event loop until the race clock has run `ms` more: it stands still while the race is paused.
    static void Drive(int ms)
    {
        const double from = FrmMain->Sesion().LeerTiempoCarrera();
        ASSERT_TRUE(livetest::WaitUntil(
            [&] { return (FrmMain->Sesion().LeerTiempoCarrera() - from) * 86400000.0 >= ms; }, ms + 10000));
    }
};

}  // namespace

TEST_F(PausedLap, CountsButNeverMakesABestLapOrARecord)
{
    ASSERT_TRUE(Start());
    platform::SqlExec(Db(), QStringLiteral("INSERT INTO PILOTO (piloto_id, nombre, transponder) VALUES (1, 'Ana', '26')"));
    const QString file = RaceFile(QStringLiteral("pause.rcf"), "manager: KOLVAR\r\nrun: 9\r\ndescription: Pause\r\n"
                                                                "min_lap_time: 0\r\nduration: 600\r\ncar: 1 1 26 0 Ana\r\n");
    Stop();
    ASSERT_TRUE(Start(livetest::Settings(), {file}));
    ASSERT_TRUE(StartRace());
    TCoche &ana = *FrmMain->ListaCoches()[0];

    // Ana starts (the first passing counts no lap) once the race clock has run: a passing at 0 ms is another case.
    ASSERT_NO_FATAL_FAILURE(Drive(50));
    ASSERT_NO_FATAL_FAILURE(LapKey(ana, 0));
    ASSERT_NO_FATAL_FAILURE(Drive(600));
    // Lap 2 is driven over a pause of 0.6 s: on the race clock it reads shorter than the others. The wall time
    // runs from before the key of lap 1 to after that of lap 2.
    QElapsedTimer driven;
    driven.start();
    ASSERT_NO_FATAL_FAILURE(LapKey(ana, 1));
    FrmMain->BtnPausaClick();
    Settle(600);
    FrmMain->BtnPausaClick();
    ASSERT_NO_FATAL_FAILURE(Drive(50));
    ASSERT_NO_FATAL_FAILURE(LapKey(ana, 2));
    const qint64 drivenMs = driven.elapsed();
    ASSERT_NO_FATAL_FAILURE(Drive(600));
    ASSERT_NO_FATAL_FAILURE(LapKey(ana, 3));
    const TVueltaCorredor *lap1 = ana.ListaVueltas.value(0), *lap2 = ana.ListaVueltas.value(1),
                          *lap3 = ana.ListaVueltas.value(2);
    ASSERT_TRUE(lap1 && lap2 && lap3);
    const auto ms = [](double days) { return qint64(days * 86400000.0); };
    EXPECT_LE(ms(lap2->TiempoVuelta), drivenMs - 600 + 1) << "the race time leaves the pause out";
    ASSERT_LT(ms(lap2->TiempoVuelta), std::min(ms(lap1->TiempoVuelta), ms(lap3->TiempoVuelta)))
        << "on the race clock the paused lap is the shortest";
    EXPECT_TRUE(lap2->Excluida());
    EXPECT_FALSE(lap2->EsMejor);
    EXPECT_GT(ana.TiempoMejor, lap2->TiempoVuelta);
    EXPECT_NE(ana.VueltaMejor, 2);
    EXPECT_GT(FrmMain->Sesion().TiempoVueltaRapida, lap2->TiempoVuelta) << "the session's fastest lap";

    ScriptedPrompt prompt;
    FrmMain->FinalizarCarrera(true);
    EXPECT_GT(Count(QStringLiteral("SELECT MejorTiempo FROM PILOTO WHERE piloto_id=1")), ms(lap2->TiempoVuelta))
        << "the driver's record in the drivers table";
    EXPECT_EQ(Count(QStringLiteral("SELECT clasificacion FROM VUELTA WHERE carrera_id=9 AND vuelta=2")), 7);
}

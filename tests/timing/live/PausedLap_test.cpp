// A lap that spans a pause: the race time leaves the pause out, so the lap reads shorter than it was driven. It
// counts as a lap, but it never becomes a best lap or a record.

#include "ManagerWindowFixture.h"

#include <QKeyEvent>
#include <QTreeView>

using namespace timing;
using livetest::Settle;
using testsupport::ScriptedPrompt;

namespace {

class PausedLap : public livetest::ManagerWindow {
protected:
    static void LapKey()
    {
        QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
        QCoreApplication::sendEvent(FrmMain->LVCoches, &f1);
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

    LapKey();  // starts Ana
    Settle(400);
    LapKey();  // lap 1, about 0.4 s
    FrmMain->BtnPausaClick();
    Settle(600);
    FrmMain->BtnPausaClick();
    Settle(100);
    LapKey();  // lap 2: 0.7 s driven, about 0.1 s of race time
    Settle(400);
    LapKey();  // lap 3, about 0.4 s
    ASSERT_EQ(ana.Vueltas, 3);
    const TVueltaCorredor *lap2 = ana.ListaVueltas.value(1);
    ASSERT_NE(lap2, nullptr);
    EXPECT_LT(lap2->TiempoVuelta * 86400, 0.3);
    EXPECT_TRUE(lap2->Excluida());
    EXPECT_FALSE(lap2->EsMejor);
    EXPECT_GT(ana.TiempoMejor * 86400, 0.3);
    EXPECT_NE(ana.VueltaMejor, 2);
    EXPECT_GT(FrmMain->Sesion().TiempoVueltaRapida * 86400, 0.3) << "the session's fastest lap";

    ScriptedPrompt prompt;
    FrmMain->FinalizarCarrera(true);
    EXPECT_GT(Count(QStringLiteral("SELECT MejorTiempo FROM PILOTO WHERE piloto_id=1")), 300)
        << "the driver's record in the drivers table";
    EXPECT_EQ(Count(QStringLiteral("SELECT clasificacion FROM VUELTA WHERE carrera_id=9 AND vuelta=2")), 7);
}

// A race of the timing program's own, run, corrected, saved, closed and opened again: what the operator did must
// all come back from the files and rows the race is reopened from.

#include "ManagerWindowFixture.h"
#include "RaceControl.h"
#include "RaceListRows.h"
#include "TextFile.h"
#include "uListaVueltas.h"

#include <QAction>

using namespace timing;
using livetest::WaitUntil;
using testsupport::ScriptedPrompt;

namespace {

class SavedRace : public livetest::ManagerWindow {
protected:
    // Ana (driver 1, transponder 26) and Bea (transponder 27): Bea registered as driver 2, or without a driver
    // when `beaRegistrada` is false, which makes the reload read the lap file instead of the database.
    QString OwnRace(bool beaRegistrada)
    {
        platform::SqlExec(Db(), QStringLiteral("INSERT INTO PILOTO (piloto_id, nombre, transponder) VALUES "
                                               "(1, 'Ana', '26'), (2, 'Bea', '27')"));
        return RaceFile(QStringLiteral("club.rcf"),
                        "manager: KOLVAR\r\nrun: 7\r\ndescription: Club night\r\nmin_lap_time: 0\r\n"
                        "duration: 600\r\ncar: 1 1 26 0 Ana\r\ncar: 2 " +
                            QByteArray(beaRegistrada ? "2" : "-1") + " 27 0 Bea\r\n");
    }

    static void Select(const QString &nombre)
    {
        FrmMain->SeleccionarCocheBuscado(int(FrmMain->ListaCoches().indexOf(CarNamed(nombre))));
    }

    // Opens the race file again in a new program, answering yes to the question whether to reopen it.
    bool Reopen(const QString &file)
    {
        Stop();
        ScriptedPrompt prompt{platform::Button::Yes};
        return Start(livetest::Settings(), {file});
    }
};

}  // namespace

// "Añadir vuelta" and "Restar vuelta" count in the car's laps, in the lap file's summary, in VUELTA, and after the
// race is opened again, whichever of the two it is reloaded from.
TEST_F(SavedRace, LapsAddedOrTakenByHandComeBackAfterSaveCloseAndReopen)
{
    for (const bool beaRegistrada : {true, false}) {
        SCOPED_TRACE(beaRegistrada ? "reloaded from the database" : "reloaded from the lap file");
        ASSERT_TRUE(Start());
        const QString file = OwnRace(beaRegistrada);
        Stop();
        ASSERT_TRUE(Start(livetest::Settings(), {file}));
        ASSERT_TRUE(StartRace());
        for (std::int64_t ms : {200, 8200, 16200})
            Pass(QStringLiteral("26"), ms);
        for (std::int64_t ms : {300, 8300, 16300, 24300})
            Pass(QStringLiteral("27"), ms);
        Select(QStringLiteral("Ana"));
        FrmMain->Aadirvuelta1Click();
        Select(QStringLiteral("Bea"));
        FrmMain->Restarvuelta1Click();
        EXPECT_EQ(TextoColumna(*CarNamed(QStringLiteral("Ana")), ColumnaCoche::Vueltas), QStringLiteral("3(1+)"));
        EXPECT_EQ(Count(QStringLiteral("SELECT posicion FROM VUELTA WHERE carrera_id=7 AND piloto_id=1 AND vuelta=0")), 1)
            << "stored at once, as the lap list's corrections are";
        FrmMain->FinalizarCarrera(true);
        FrmMain->findChild<QAction *>(QStringLiteral("BtnGuardar"))->trigger();

        const QStringList dat = platform::LoadTextLines(Base(file) + QStringLiteral(".dat"));
        const qsizetype fin = dat.indexOf(QStringLiteral("-1"));
        ASSERT_GE(fin, 0);
        const QStringList resumen = dat[fin + 1].split(QLatin1Char('\t'));
        ASSERT_GE(resumen.size(), 4);
        EXPECT_EQ(resumen[3], QStringLiteral("3")) << "the summary counts Ana's added lap";
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM VUELTA WHERE carrera_id=7 AND piloto_id=1 AND vuelta>0")), 2);

        ASSERT_TRUE(Reopen(file));
        TCoche *ana = CarNamed(QStringLiteral("Ana"));
        TCoche *bea = CarNamed(QStringLiteral("Bea"));
        ASSERT_TRUE(ana && bea);
        EXPECT_EQ(ana->Vueltas, 2);
        EXPECT_EQ(ana->VueltasAjuste, 1);
        EXPECT_EQ(TextoColumna(*ana, ColumnaCoche::Vueltas), QStringLiteral("3(1+)"));
        EXPECT_EQ(bea->VueltasAjuste, -1);
        EXPECT_EQ(bea->NumVueltas(), 2);
        EXPECT_EQ(TextoColumna(*bea, ColumnaCoche::Vueltas), QStringLiteral("2(1-)"));
        EXPECT_EQ(ana->Posicion, 1) << "Ana's 3 laps lead Bea's 2";
        Stop();
        QFile::remove(dir.file(QStringLiteral("Datos/kolvar.db")));
    }
}

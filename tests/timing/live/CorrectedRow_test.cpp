// Every figure of a car's row follows a correction of its laps in the lap list.

#include "ManagerWindowFixture.h"
#include "uFrmListaVueltas.h"

#include <cmath>

using namespace timing;
using testsupport::ScriptedPrompt;

namespace {

class CorrectedRow : public livetest::ManagerWindow {};

double Seconds(double days) { return days * 86400.0; }

}  // namespace

TEST_F(CorrectedRow, LastLapMeanAndConsistencyFollowADeletedLap)
{
    const QString file = RaceFile(QStringLiteral("row.rcf"), "manager: KOLVAR\r\ndescription: Row\r\nmin_lap_time: 0\r\n"
                                                             "duration: 600\r\ncar: 1 -1 26 0 Ana\r\n");
    ASSERT_TRUE(Start(livetest::Settings(), {file}));
    ASSERT_TRUE(StartRace());
    for (std::int64_t ms : {1000, 31000, 71000, 101000, 133000})  // laps of 30, 40, 30 and 32 s
        Pass(QStringLiteral("26"), ms);
    TCoche &ana = *FrmMain->ListaCoches()[0];
    ASSERT_EQ(ana.Vueltas, 4);

    ScriptedPrompt yes{platform::Button::Yes};
    TFrmListaVueltas &lista = *FrmMain->FrmListaVueltas;
    lista.Correcciones().Eliminar(lista.Rejilla().Celda(1, 3));  // lap 3: its 30 s go to lap 4
    ASSERT_EQ(ana.Vueltas, 3);
    EXPECT_NEAR(Seconds(ana.UltimaVuelta), 62, 1e-6) << "the last lap took the deleted one's time";
    EXPECT_NEAR(Seconds(ana.TiempoMedio), 44, 1e-6) << "132 s over 3 laps";
    // Laps of 30, 40 and 62 s around the mean of 44 s.
    const double desviacion = std::sqrt((14.0 * 14 + 4 * 4 + 18 * 18) / 2);
    EXPECT_NEAR(Seconds(ana.Desviacion), desviacion, 1e-6);
    EXPECT_NEAR(ana.Consistencia, (1 - desviacion / 44) * 100, 1e-6);
    EXPECT_NEAR(Seconds(ana.TiempoMejor), 30, 1e-6);
    ScriptedPrompt prompt;
    FrmMain->FinalizarCarrera(true);
}

/*
 * Drives the track options dialog through its widgets and checks the effect on the simulator bound
 * to it. Clicks and values go from the controls to the simulator and on to the lap replay inside
 * its path. It works the other way too: a dialog bound to a simulator shows the settings that
 * simulator already has.
 */
#include "uFrmTrackOptions.h"

#include "TempDir.h"
#include "TrackSimulatorFiles.h"
#include "uLapSimulator.h"
#include "uTrackPath.h"
#include "uTrackSimulator.h"

#include <QBuffer>
#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>

#include <gtest/gtest.h>

namespace viewer {
namespace {

using timing::TLapSimulator;

// A 600 x 200 cm track with a straight path of two points and a grey picture beside it.
QString EscribirPista(testsupport::TempDir &dir)
{
    return testsupport::WriteSimulatorFile(dir, QStringLiteral("oval.kts"), QStringLiteral("oval.bmp"));
}

class TrackOptions : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The simulator is bound first, so that the track loaded next has one to go to.
        dialogo.SetSimulador(&sim);
        dialogo.CargarFichero(EscribirPista(dir));
    }
    int Estado() const { return sim.GetState(); }

    testsupport::TempDir dir;
    TTrackSimulator sim;
    // Declared last, so it is destroyed before the simulator and the directory it works with.
    TFrmTrackOptions dialogo;
};

TEST_F(TrackOptions, StartThreeTimesStartsPausesAndResumes)
{
    EXPECT_TRUE(dialogo.ETrackFile->text().endsWith(QStringLiteral("oval.kts")));
    // The start button also pauses: Stopped goes to Running, Running to Paused, and Paused back to
    // Running.
    const int esperados[] = {TLapSimulator::Running, TLapSimulator::Paused, TLapSimulator::Running};
    for (int esperado : esperados) {
        dialogo.btnStartSim->click();
        EXPECT_EQ(Estado(), esperado);
    }
    dialogo.BtnPauseSim->click();
    EXPECT_EQ(Estado(), TLapSimulator::Paused);
    dialogo.BtnPauseSim->click();
    EXPECT_EQ(Estado(), TLapSimulator::Running);
    dialogo.BtnStopSim->click();
    EXPECT_EQ(Estado(), TLapSimulator::Stopped);
    dialogo.BtnPauseSim->click();  // nothing to pause
    EXPECT_EQ(Estado(), TLapSimulator::Stopped);
}

TEST_F(TrackOptions, ZeroFramesASecondStopsTheTimerAndARateStartsItAgain)
{
    dialogo.btnStartSim->click();
    TLapSimulator &replay = sim.Path().Simulator();
    EXPECT_TRUE(replay.TimerActive());
    dialogo.EFPS->setValue(0);
    EXPECT_EQ(replay.FPS(), 0);
    EXPECT_FALSE(replay.TimerActive());
    dialogo.EFPS->setValue(20);
    EXPECT_TRUE(replay.TimerActive());
    // 20 frames a second make 1000 / 20 = 50 ms between ticks.
    EXPECT_EQ(replay.TimerInterval(), 50);
}

TEST_F(TrackOptions, SpeedAndPathFollowTheControlsAndShowWhenBoundAgain)
{
    bool cambio = false;
    dialogo.OnCambio = [&] { cambio = true; };
    // Kept from before the click, so the checks hold whichever way the path's visibility starts.
    const bool trazado = sim.Path().Visible();
    EXPECT_EQ(dialogo.ChkTrackSImulatorPath->isChecked(), trazado);
    dialogo.SimPlaySpeed->setValue(4);
    dialogo.ChkTrackSImulatorPath->click();
    EXPECT_EQ(sim.Path().Simulator().Speed(), 4);
    EXPECT_EQ(sim.Path().Visible(), !trazado);
    EXPECT_TRUE(cambio);

    // No file is loaded into this second dialog, so what it shows can only come from the
    // simulator.
    TFrmTrackOptions otro;
    otro.SetSimulador(&sim);
    EXPECT_EQ(otro.SimPlaySpeed->value(), 4);
    EXPECT_EQ(otro.ChkTrackSImulatorPath->isChecked(), !trazado);
    EXPECT_EQ(otro.ETrackFile->text(), sim.Source());
}

}  // namespace
}  // namespace viewer

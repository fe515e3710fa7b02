// The tester against the detector library and an emulated bridge on a pseudo-terminal, as `qxtest -port DEVICE`
// runs it.

#include "main.h"

#include "EmulatedBridge.h"
#include "EventLoopWait.h"
#include "SoundFakes.h"
#include "TransponderPanel.h"
#include "uQuinxUSB.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "KolvarTest.h"

using namespace tester;
using testertest::EmulatedBridge;
using testsupport::WaitUntil;

namespace {

// The fixture wires the window to the library, a recording audio device and the emulated bridge.
// The window gets plain pointers to library and audio, so both must outlive it.
class EmulatedDetector : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(bridge.IsOpen());
        TesterOptions options;
        options.port = bridge.DevicePath();
        TQXTestMain::Services services;
        services.library = &library;
        services.audio = &audio;
        services.soundFile = QStringLiteral(KOLVAR_SOURCE_DIR "/resources/count.wav");
        window = std::make_unique<TQXTestMain>(options, services);
        // Set before a test can close the window, so that the close sequence adds no pause to the
        // measured time.
        window->Logic().ClosePauseMs = 0;
        window->show();
    }
    void TearDown() override
    {
        // The window goes first, while the bridge still runs and the objects it points to still
        // exist.
        window.reset();
        bridge.Stop();
    }
    // Polls the list until some line ends with the text; the end is compared because lines begin
    // with a time. The scan starts at the top, so an older line satisfies it too, and a second
    // occurrence can't be told from the first.
    bool Logged(const QString &text, int timeoutMs = 8000)
    {
        return WaitUntil([&] {
            for (int i = 0; i < window->LBLog->count(); ++i)
                if (window->LBLog->item(i)->text().endsWith(text))
                    return true;
            return false;
        }, timeoutMs);
    }
    // Gives the first line containing the text, or -1. Rows grow with time, so comparing two
    // results compares the order of events.
    int Row(const QString &text) const
    {
        for (int i = 0; i < window->LBLog->count(); ++i)
            if (window->LBLog->item(i)->text().contains(text))
                return i;
        return -1;
    }
    // Waits for the port line first because the window connects by itself after it is shown. A
    // failed ASSERT leaves this helper, not the test that called it.
    void StartDetection()
    {
        ASSERT_TRUE(Logged("Quinx Port: " + bridge.DevicePath()));
        bridge.Run();
        window->BtnStart->click();
        ASSERT_TRUE(Logged("Quinx Start Request done"));
        ASSERT_TRUE(Logged("Quinx Started"));
    }

    // The device's clock runs ten times faster: a clock message every half second.
    EmulatedBridge bridge{{10, 1300, 700, 20}};
    timing::TQuinxLibrary library{QStringLiteral(QXEVENTU_LIBRARY)};
    soundtest::RegistroAudio registro;
    soundtest::DispositivoFalso audio{registro};
    std::unique_ptr<TQXTestMain> window;
};

TEST_F(EmulatedDetector, ConnectsDetectsAndSeesTheBridgeGo)
{
    ASSERT_TRUE(Logged("Quinx Port: " + bridge.DevicePath()));
    EXPECT_EQ(window->QuinxPort->text(), bridge.DevicePath());
    EXPECT_EQ(window->BtnConnect->text(), "&DISCONNECT");
    EXPECT_TRUE(window->BtnStart->isEnabled());

    StartDetection();
    EXPECT_EQ(window->BtnStart->text(), "&STOP");
    EXPECT_TRUE(window->GreenLight->isVisibleTo(window.get()));
    ASSERT_TRUE(Logged("CLOCK Signal"));

    bridge.Pass(3);
    bridge.Pass(17);
    // Waiting for the second passing covers the first as well, since 3 was sent before 17.
    ASSERT_TRUE(WaitUntil([&] { return window->Logic().Transponder(17).laps == 1; }, 5000));
    EXPECT_EQ(window->Logic().Transponder(3).laps, 1);
    // Panels counts from 0, so transponder 3 is Panels[2] and 17 is Panels[16].
    EXPECT_EQ(window->Panels[2]->LapCount()->text(), "1");
    EXPECT_EQ(window->Panels[16]->LapCount()->text(), "1");
    EXPECT_EQ(window->Panels[2]->LapCount()->palette().color(QPalette::Window), QColor(0, 0x80, 0));
    // The leading blanks keep a line for transponder 13 or 23 from matching.
    EXPECT_GE(Row("   3 ms: "), 0);

    bridge.Unplug();
    ASSERT_TRUE(Logged("Quinx Disconnected"));
    EXPECT_EQ(window->BtnConnect->text(), "&CONNECT");
    EXPECT_TRUE(window->BtnConnect->isEnabled());
    EXPECT_EQ(window->BtnStart->text(), "&START");
    EXPECT_FALSE(window->BtnStart->isEnabled());
    EXPECT_TRUE(window->RedLight->isVisibleTo(window.get()));

    const int lines = window->LBLog->count();
    window->BtnReset->click();
    for (TransponderPanel *panel : window->Panels) {
        EXPECT_EQ(panel->LapCount()->text(), "0");
        EXPECT_EQ(panel->LapCount()->palette().color(QPalette::Window), QColor(0x80, 0x80, 0x80));
    }
    // A lower bound: further lines may come in, but none may go.
    EXPECT_GE(window->LBLog->count(), lines) << "the log is kept";
}

TEST_F(EmulatedDetector, ClosingWhileDetectingEndsAlsoWhenTheBridgeFallsSilent)
{
    StartDetection();
    bridge.Silence();
    QElapsedTimer elapsed;
    elapsed.start();
    EXPECT_TRUE(window->close());
    // The whole close must take less than 6000 ms although the device has gone quiet after the
    // start.
    EXPECT_LT(elapsed.elapsed(), 5000 + 1000);
    const int stop = Row("Stop request");
    const int stopped = Row("Quinx Stopped");
    const int request = Row("Quinx Disconnect Request");
    const int disconnected = Row("Quinx Disconnected");
    // One check for presence is enough: a missing later line gives -1, and the chain of
    // comparisons below then fails.
    ASSERT_GE(stop, 0);
    EXPECT_LT(stop, stopped);
    EXPECT_LT(stopped, request);
    EXPECT_LT(request, disconnected);
}

}  // namespace

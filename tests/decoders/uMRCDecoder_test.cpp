// Mini Race Challenge: the command dialogue, countdown timing and the handshake.

#include "DetectionTestSupport.h"
#include "RecordingPort.h"
#include "uMRCDecoder.h"

using namespace timing;
using detectiontest::FakeClock;

namespace {

// Runs the decoder against a recording port and a clock that moves only when a test advances it.
// SetUp hands the decoder both and turns its log calls into text, so a test can issue a command
// and read port.Written, or feed a device reply through ProcessData and check state and callbacks.
// The handshake tests answer from port.OnWait, which runs while Open is waiting. Clock and port
// are declared before the decoder that holds their addresses, so they outlive it.
class MRCFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        decoder.SetClock(&clock);
        decoder.SetupPort(&port, QStringLiteral("p"));
        decoder.OnLog = [this](int level, const QString &text) { log << QStringLiteral("%1 %2").arg(level).arg(text); };
    }

    FakeClock clock;
    RecordingPort port;
    TMRCDecoder decoder;
    QStringList log;
};

TEST_F(MRCFixture, CountdownSendsAbortThenStartAndReportsHalfTheReplyTime)
{
    decoder.LightsStartDelayMs = 2000;
    // Stays at -1 if the callback is not called, so a missing report cannot pass for a delay of 0.
    qint32 delay = -1;
    decoder.OnStartCountDown = [&](TDecoder &, qint32 ms) { delay = ms; };
    ASSERT_TRUE(decoder.TryStartCountdown(5));
    EXPECT_EQ(port.Written, QByteArray("CMD_COUNTDOWN_ABORT\nCMD_COUNTDOWN_START:5,2000\n"));
    EXPECT_EQ(decoder.Mode, TMRCDecoder::ModeCountdown);
    // The reply comes 800 ms after the command, and half of that round trip, 400 ms, is reported
    // as the delay. The 1000 in the reply is not that delay.
    clock.AdvanceMs(800);
    decoder.ProcessData("MSG_COUNTDOWN_START_OK:1000\n");
    EXPECT_EQ(delay, 400);
    EXPECT_FALSE(decoder.Running);
}

TEST_F(MRCFixture, RaceStartUsesNoDelayAndStartsTheDeviceClock)
{
    double started = -1;
    decoder.OnCountDown = [&](TDecoder &, double value) { started = value; };
    // No delay is set here, yet 0 is sent: the light count of 0 overrides the default of 2000 that
    // the light test below shows.
    decoder.TryStartCountdown(0);
    EXPECT_EQ(port.Written, QByteArray("CMD_COUNTDOWN_ABORT\nCMD_COUNTDOWN_START:0,0\n"));
    decoder.ProcessData("MSG_COUNTDOWN_START_OK:40000\n");
    EXPECT_TRUE(decoder.Running);
    EXPECT_EQ(decoder.TimeBase, 40000);
    EXPECT_EQ(started, 40000.0);
}

TEST_F(MRCFixture, LightTestIsModeOne)
{
    decoder.StartCountdown(6, true);
    EXPECT_EQ(decoder.Mode, TMRCDecoder::ModeLightTest);
    EXPECT_TRUE(port.Written.endsWith("CMD_COUNTDOWN_START:6,2000\n"));
}

TEST_F(MRCFixture, LightPatternsAreSentOnlyOnChange)
{
    decoder.LightsStop();
    decoder.LightsStop();
    decoder.LightsPause();
    decoder.LightsResume();
    decoder.LightsBlink(300, 200);
    decoder.LightsBlink(300, 200);
    EXPECT_EQ(port.Written, QByteArray("CMD_COUNTDOWN_SET:111110\nCMD_COUNTDOWN_SET:111111\n"
                                       "CMD_COUNTDOWN_SET:000001\nCMD_COUNTDOWN_BLINK:300,200\n"));
    // Blinking was the last pattern sent, so the stop pattern counts as a change and goes out a
    // second time.
    decoder.Stop();
    EXPECT_TRUE(port.Written.endsWith("CMD_COUNTDOWN_SET:111110\n"));
    decoder.AbortCountdown();
    EXPECT_EQ(decoder.LightState, TMRCDecoder::LightsNone);
}

TEST_F(MRCFixture, SerialDebugOnlyLogs)
{
    decoder.SerialDebug = true;
    decoder.Send(QStringLiteral("CMD_INIT"));
    EXPECT_TRUE(port.Written.isEmpty());
    EXPECT_EQ(log, QStringList{QStringLiteral("6 Mini Race Challenge SIMULATE: [CMD_INIT]")});
}

TEST_F(MRCFixture, WriteFailureIsLogged)
{
    // Send logs the output before it writes, then catches the failed write and logs it at level 4
    // instead of letting the exception reach the caller.
    port.FailWrites = true;
    decoder.Send(QStringLiteral("CMD_INIT"));
    EXPECT_EQ(log, (QStringList{QStringLiteral("6 OUTPUT :[CMD_INIT]"),
                                QStringLiteral("4 Exception on TMRCDecoder.Send(CMD_INIT) -> write failed")}));
}

TEST_F(MRCFixture, OpenRunsTheHandshake)
{
    port.Close();
    // The answer has to come from inside the wait, because Open does not return until the
    // handshake is complete or given up.
    port.OnWait = [this](int) {
        decoder.ProcessData("MSG_INIT_START:1,2,3,4,5,6,H,F,M\nMSG_INIT_OK\nMSG_INIT_COMPLETE\n");
    };
    decoder.Open(QStringLiteral("p"));
    EXPECT_TRUE(port.IsOpen());
    EXPECT_TRUE(port.Written.startsWith("CMD_INIT\n"));
    EXPECT_TRUE(decoder.InitComplete);
    EXPECT_EQ(decoder.State, TMRCDecoder::Connected);
    EXPECT_EQ(decoder.StateText(), QStringLiteral("Connected"));
}

TEST_F(MRCFixture, OpenGivesUpAfterThreeSeconds)
{
    int waits = 0;
    port.OnWait = [&](int ms) {
        ++waits;
        clock.AdvanceMs(ms);
    };
    decoder.Open(QStringLiteral("p"));
    EXPECT_FALSE(decoder.InitComplete);
    EXPECT_EQ(decoder.StateText(), QStringLiteral("Aborted"));
    // Twenty waits fit a step of 150 ms: 20 x 150 = 3000 ms.
    EXPECT_EQ(waits, 20);
}

TEST_F(MRCFixture, OpenGivesUpEvenWhenTheClockStands)
{
    int waits = 0;
    // The clock is not advanced here, so elapsed time can never end the loop; only a limit on the
    // number of waits lets Open return.
    port.OnWait = [&](int) { ++waits; };
    decoder.Open(QStringLiteral("p"));
    EXPECT_FALSE(decoder.InitComplete);
    EXPECT_LE(waits, 21);
}

TEST_F(MRCFixture, StateTexts)
{
    const std::pair<int, const char *> texts[] = {{0, "Aborted"}, {1, "Connected"}, {2, "Failed"},
                                                  {3, "Disconnected"}, {7, "Unknown"}};
    for (auto [state, text] : texts) {
        decoder.State = state;
        EXPECT_EQ(decoder.StateText(), QString::fromLatin1(text));
    }
    decoder.ProcessData("MSG_INIT_FAIL\n");
    EXPECT_EQ(decoder.State, TMRCDecoder::Failed);
    decoder.ProcessData("MSG_INIT_DISCONNECTED\n");
    EXPECT_EQ(decoder.State, TMRCDecoder::Disconnected);
}

TEST_F(MRCFixture, TryStartNeedsAnOpenPortUnlessDebugging)
{
    port.Close();
    EXPECT_FALSE(decoder.TryStartCountdown(0));
    decoder.SerialDebug = true;
    EXPECT_TRUE(decoder.TryStartCountdown(0));
    // Covers both calls: the refused one and the simulated one leave the port untouched.
    EXPECT_TRUE(port.Written.isEmpty());
}

}  // namespace

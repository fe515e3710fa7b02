/*
 * Drives QxTestLogic without a window, against a fake detector and a clock the tests move by hand.
 * The detector's answers to start and stop come as posted messages, so a request changes the state
 * in two stages: at once when it is made, and again when sendPostedEvents delivers the answer.
 * Whatever depends on elapsed time, such as lamps, badges and the clock text, is checked after
 * moving the clock and calling Tick. Results are read back from the logic's state, its log lines
 * and the calls the fake recorded.
 */
#include "QxTestLogic.h"

#include "ScriptedPrompt.h"
#include "TempDir.h"
#include "TesterFixture.h"

#include <QElapsedTimer>
#include <QFile>

using namespace tester;
using namespace testertest;

namespace {

// Playing a sound is replaced by a counter, and the pause at closing is set to zero so that tests
// don't wait for it.
class TesterLogic : public ::testing::Test {
protected:
    void SetUp() override
    {
        logic.PlaySound = [this] { ++sounds; };
        logic.ClosePauseMs = 0;
        logic.Create();
    }
    void Connect()
    {
        ASSERT_TRUE(logic.Connect(QString()));
    }
    // The start is confirmed by a posted message; delivering it here lets the tests begin in the
    // started state. A failed ASSERT leaves this helper, not the calling test.
    void StartDetection()
    {
        Connect();
        logic.StartDetection();
        QCoreApplication::sendPostedEvents(&logic);
        ASSERT_TRUE(logic.Started());
    }
    // The passing time in milliseconds travels in the first message parameter; transponder and
    // duration are packed together into the second.
    void Detect(int transponder, qint64 ms, int duration = 20)
    {
        Post(&logic, WM_QX_DETECTION, static_cast<platform::WPARAM>(ms), Detection(transponder, duration));
    }
    // Puts both buttons into one string, connect button first, with + for enabled and - for
    // disabled: "&DISCONNECT- &STOP+" means that only the stop button can be clicked.
    QString Buttons() const
    {
        const auto text = [](const ButtonState &b) { return b.caption + (b.enabled ? "+" : "-"); };
        return text(logic.ConnectButton()) + " " + text(logic.StartButton());
    }
    // Joins the letters of the lit lights. Comparing with "G" therefore also proves that red and
    // yellow are off, and an empty string means that none is lit.
    QString Lights() const
    {
        return QString(logic.GreenLight() ? "G" : "") + (logic.RedLight() ? "R" : "") + (logic.YellowLight() ? "Y" : "");
    }

    FakeDetector detector;
    ManualClock clock;
    // Declared after detector and clock because it is built from them and must be destroyed before
    // them. The false turns debug mode off.
    QxTestLogic logic{detector, false, clock.Function()};
    int sounds = 0;
};

TEST_F(TesterLogic, ThreePassingsShowTheLapsTheLastLapTimeAndThePlot)
{
    StartDetection();
    Detect(5, 1000);
    Detect(5, 3500);
    Detect(5, 5750);
    const TransponderState &t = logic.Transponder(5);
    EXPECT_EQ(t.laps, 3);
    EXPECT_EQ(t.lapCountText, "3");
    EXPECT_EQ(t.lapTimeText, "2.250");
    // The first lap counts from the start of detection, the others from the passing before: 1000
    // gives 1.0, 3500 - 1000 gives 2.5 and 5750 - 3500 gives 2.25.
    EXPECT_EQ(t.points, (QList<QPointF>{{1, 1.0}, {2, 2.5}, {3, 2.25}}));
    EXPECT_TRUE(t.active);
    EXPECT_TRUE(t.axisAuto);
    EXPECT_EQ(logic.DebugText(), "TX 5  / Lap time: 2.250") << "the transponder, not the lap count";
    // An entry begins with the level of its line, so "3 5 ms: 1000" is level 3, transponder 5.
    EXPECT_EQ(Messages(logic).mid(Messages(logic).size() - 3),
              (QStringList{"3 5 ms: 1000; interval: 20", "3 5 ms: 3500; interval: 20", "3 5 ms: 5750; interval: 20"}));
    EXPECT_EQ(sounds, 3);
    EXPECT_EQ(logic.Transponder(4).laps, 0);
}

TEST_F(TesterLogic, ARestartTimesTheNextLapFromTheNewStart)
{
    StartDetection();
    Detect(5, 61000);
    // The same click stops and then starts. The stop has to be delivered in between, because the
    // second click acts on the state it finds.
    logic.StartClick();
    QCoreApplication::sendPostedEvents(&logic);
    logic.StartClick();
    QCoreApplication::sendPostedEvents(&logic);
    ASSERT_TRUE(logic.Started());
    // The detector's times begin at 0 again.
    Detect(5, 2500);
    const TransponderState &t = logic.Transponder(5);
    EXPECT_EQ(t.laps, 2);
    // Timed against the passing before the restart, this lap would be 2500 - 61000, a negative
    // time. The lap count goes on across the restart, hence 2.
    EXPECT_EQ(t.lapTimeText, "2.500");
    EXPECT_EQ(t.points.last(), QPointF(2, 2.5));
}

TEST_F(TesterLogic, TheHundredAndFirstLapDropsTheFirstPoint)
{
    StartDetection();
    // Calls Lap directly, without messages, with passings 2000 ms apart, so each lap takes 2.0
    // seconds.
    for (int lap = 1; lap <= 101; ++lap)
        logic.Lap(9, lap * 2000);
    const TransponderState &t = logic.Transponder(9);
    EXPECT_EQ(t.laps, 101);
    ASSERT_EQ(t.points.size(), MaxPlotPoints);
    // Points keep their lap number when the oldest is dropped: after 101 laps the plot runs from 2
    // to 101, which is 100 points.
    EXPECT_EQ(t.points.first(), QPointF(2, 2.0));
    EXPECT_EQ(t.points.last(), QPointF(101, 2.0));
}

TEST_F(TesterLogic, TheBadgeIsRedAfterAPassingAndDarkGreenATenthOfASecondLater)
{
    StartDetection();
    clock.Advance(1000);
    Detect(3, 1000);
    EXPECT_TRUE(logic.Transponder(3).badgeRed);
    // Two steps of 60 ms lie on either side of the tenth of a second: still red at 60, dark at
    // 120. The change shows after a Tick.
    clock.Advance(60);
    logic.Tick();
    EXPECT_TRUE(logic.Transponder(3).badgeRed);
    clock.Advance(60);
    logic.Tick();
    EXPECT_FALSE(logic.Transponder(3).badgeRed);
}

TEST_F(TesterLogic, LitIndicatorsGoBlackAfterThreeTenthsOfASecond)
{
    struct Case {
        unsigned message;
        const char *line;
        // A pointer to the getter lets one loop check three different lamps.
        bool (QxTestLogic::*lit)() const;
    };
    const Case cases[] = {
        {WM_QX_ALARM, "4 ALARM", &QxTestLogic::AlarmLit},
        {WM_QX_ERROR, "2 ERROR", &QxTestLogic::ErrorLit},
        {WM_QX_CLOCK, "4 CLOCK Signal", &QxTestLogic::ClockLit},
    };
    StartDetection();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        Post(&logic, c.message, 5000);
        EXPECT_EQ(Messages(logic).last(), c.line);
        EXPECT_TRUE((logic.*c.lit)());
        // Still lit at 250 ms, out at 250 + 100 = 350 ms. The lamp is dark again before the next
        // row begins.
        clock.Advance(250);
        logic.Tick();
        EXPECT_TRUE((logic.*c.lit)());
        clock.Advance(100);
        logic.Tick();
        EXPECT_FALSE((logic.*c.lit)());
    }
}

TEST_F(TesterLogic, WithSoundOffAPassingPlaysNothing)
{
    StartDetection();
    logic.SetSoundOn(false);
    Detect(1, 1200);
    EXPECT_EQ(sounds, 0);
    // Sound has no part in the counting: the silent passing is still a lap.
    EXPECT_EQ(logic.Transponder(1).laps, 1);
    logic.SetSoundOn(true);
    Detect(1, 2400);
    EXPECT_EQ(sounds, 1);
}

TEST_F(TesterLogic, ADetectionOutsideThePanelsIsOnlyLogged)
{
    StartDetection();
    // Taken after the start, which may itself change these values, so that the comparison below
    // shows the effect of the passing alone.
    const QString debugText = logic.DebugText();
    const bool boxBlack = logic.IndicatorBoxBlack();
    // 27 is beyond the last panel; it must not be used to look up a panel's state.
    Detect(27, 4321, 31);
    EXPECT_EQ(Messages(logic).last(), "3 27 ms: 4321; interval: 31");
    for (int n = 1; n <= Transponders; ++n)
        EXPECT_EQ(logic.Transponder(n).laps, 0) << n;
    EXPECT_EQ(logic.DebugText(), debugText);
    EXPECT_EQ(logic.IndicatorBoxBlack(), boxBlack);
    EXPECT_EQ(sounds, 0);
}

TEST_F(TesterLogic, TheFirstLapOfAPanelBlackensItAndTheIndicatorBox)
{
    // The indicator box turns black at a first lap even before any start (a manual or early passing).
    EXPECT_FALSE(logic.IndicatorBoxBlack());
    // No connection and no start came before, so the lap is timed from 0: 800 ms gives "0.800".
    logic.Lap(2, 800);
    EXPECT_TRUE(logic.IndicatorBoxBlack());
    EXPECT_TRUE(logic.Transponder(2).active);
    EXPECT_EQ(logic.Transponder(2).lapTimeText, "0.800");
}

TEST_F(TesterLogic, ResetGreysEveryPanelRestartsTheCountsAndKeepsTheLog)
{
    StartDetection();
    Detect(5, 1000);
    Detect(12, 1500);
    // Kept as a copy of the texts, to show that the reset neither removes nor adds a line.
    const QStringList before = Texts(logic);
    logic.ResetAll();
    for (int n = 1; n <= Transponders; ++n) {
        const TransponderState &t = logic.Transponder(n);
        EXPECT_FALSE(t.active) << n;
        EXPECT_FALSE(t.axisAuto) << n;
        EXPECT_EQ(t.laps, 0) << n;
        EXPECT_TRUE(t.points.isEmpty()) << n;
        EXPECT_EQ(t.lapCountText, "0") << n;
    }
    EXPECT_FALSE(logic.IndicatorBoxBlack());
    EXPECT_EQ(Texts(logic), before);
    Detect(5, 4000);
    // The reset also forgets the last passing time. Had the 1000 survived, this lap would be 3.0
    // instead of 4.0.
    EXPECT_EQ(logic.Transponder(5).points, (QList<QPointF>{{1, 4.0}})) << "a first lap again, timed from the start";
}

TEST_F(TesterLogic, ConnectingShowsThePortFromItsComOn)
{
    struct Case {
        QString found;
        QString shown;
    };
    // The second path is \\.\COM12 once the C++ escapes are read. What stands before COM is cut
    // off for display; a path without COM is shown whole.
    const Case cases[] = {
        {"/dev/ttyUSB3", "/dev/ttyUSB3"},
        {"\\\\.\\COM12", "COM12"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.found.toStdString());
        detector.found = c.found;
        // Cleared so that a name left by the previous row can't pass for this one.
        detector.PortName.clear();
        ASSERT_TRUE(logic.Connect(QString()));
        EXPECT_EQ(logic.PortText(), c.shown);
        EXPECT_EQ(Messages(logic).mid(Messages(logic).size() - 3),
                  (QStringList{"5 Connecting to QuinxUSB", "3 Quinx Connected", "1 Quinx Port: " + c.shown}));
        EXPECT_EQ(Buttons(), "&DISCONNECT+ &Start+");
        EXPECT_EQ(Lights(), "Y");
    }
    EXPECT_EQ(detector.calls.first(), "connect ") << "no port: the library searches";
    ASSERT_TRUE(logic.Connect("/dev/pts/7"));
    EXPECT_EQ(detector.calls.last(), "connect /dev/pts/7");
}

TEST_F(TesterLogic, AFailedConnectIsLoggedAndShownAndTheWindowStaysUsable)
{
    detector.connectResult = 0;
    // Must exist before Connect, which reports the failure in a message box; this object takes the
    // box's place and records it.
    testsupport::ScriptedPrompt prompt;
    EXPECT_FALSE(logic.Connect(QString()));
    ASSERT_EQ(prompt.shown.size(), 1);
    EXPECT_EQ(prompt.shown[0].kind, platform::PromptKind::Error);
    EXPECT_EQ(prompt.shown[0].text, "Cannot connect to Quinx USB port");
    EXPECT_EQ(Messages(logic), (QStringList{"5 Connecting to QuinxUSB", "2 Cannot connect to Quinx USB port. rc=0"}));
    // The mixed-case captions are those from creation. The upper-case ones come with the
    // detector's messages, and after a failed connect none has arrived.
    EXPECT_EQ(Buttons(), "&Connect+ &Start-");
    EXPECT_EQ(Lights(), "R");
    EXPECT_FALSE(logic.Connected());
}

TEST_F(TesterLogic, TheDetectorsMessagesDriveButtonsAndLights)
{
    struct Step {
        std::function<void()> action;
        const char *buttons;
        const char *lights;
        const char *line;
    };
    // Each row builds on the state left by the one before, so their order matters. StartClick
    // disables its button at once, which blocks a second click while the answer is under way;
    // caption and light change when the posted answer is delivered. Connecting and disconnecting
    // need no such delivery step.
    const Step steps[] = {
        {[&] { logic.ConnectClick(QString()); }, "&DISCONNECT+ &Start+", "Y", "1 Quinx Port: /dev/ttyUSB3"},
        {[&] { logic.StartClick(); }, "&DISCONNECT+ &Start-", "Y", "5 Quinx Start Request done"},
        {[&] { QCoreApplication::sendPostedEvents(&logic); }, "&DISCONNECT- &STOP+", "G", "3 Quinx Started"},
        {[&] { logic.StartClick(); }, "&DISCONNECT- &STOP-", "G", "5 Stop request"},
        {[&] { QCoreApplication::sendPostedEvents(&logic); }, "&DISCONNECT+ &START+", "Y", "3 Quinx Stopped"},
        {[&] { logic.ConnectClick(QString()); }, "&CONNECT+ &START-", "R", "3 Quinx Disconnected"},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.line);
        s.action();
        EXPECT_EQ(Buttons(), s.buttons);
        EXPECT_EQ(Lights(), s.lights);
        EXPECT_EQ(Messages(logic).last(), s.line);
    }
    EXPECT_EQ(Messages(logic).mid(Messages(logic).size() - 2),
              (QStringList{"5 Quinx Disconnect Request", "3 Quinx Disconnected"}));
}

TEST_F(TesterLogic, ARefusedStartShowsTheYellowLight)
{
    Connect();
    detector.startResult = 0;
    logic.Tick();  // whatever the blinking showed
    logic.StartDetection();
    EXPECT_EQ(Messages(logic).last(), "2 Quinx Start Request failure. Rc=0");
    EXPECT_EQ(Lights(), "Y");
    EXPECT_FALSE(logic.Started());
    // The button stays enabled after a refusal, so the user can try again.
    EXPECT_TRUE(logic.StartButton().enabled);
}

TEST_F(TesterLogic, ABridgeLostWhileDetectingIsShownAndFoundAgainDetectsOn)
{
    StartDetection();
    // Posted directly, without a call to the detector, as when the bridge vanishes by itself.
    Post(&logic, WM_QX_DISCONNECTED, 7000);
    EXPECT_EQ(Buttons(), "&CONNECT+ &START-");
    EXPECT_EQ(Lights(), "R");
    EXPECT_FALSE(logic.Started());
    // The library looks for the bridge on its own and goes on detecting once it is back.
    Post(&logic, WM_QX_CONNECTED, 9000);
    EXPECT_TRUE(logic.Started());
    EXPECT_EQ(Buttons(), "&DISCONNECT- &STOP+");
    EXPECT_EQ(Lights(), "G");

    // Not found within its time: the library stops. Without a bridge there is nothing to start.
    Post(&logic, WM_QX_DISCONNECTED, 12000);
    Post(&logic, WM_QX_STOPPED, 17000);
    // A stop normally enables the start button, as in "&DISCONNECT+ &START+". Here it arrives
    // without a connection and must leave both button and red light as they were.
    EXPECT_EQ(Buttons(), "&CONNECT+ &START-");
    EXPECT_EQ(Lights(), "R");
    EXPECT_EQ(Messages(logic).mid(Messages(logic).size() - 4),
              (QStringList{"3 Quinx Disconnected", "3 Quinx Connected", "3 Quinx Disconnected", "3 Quinx Stopped"}));
}

TEST_F(TesterLogic, TheYellowLightBlinksWhileConnectedAndIdle)
{
    Connect();
    // The clock is set to fixed times half a second apart, so the blink phase is known: lit at 700
    // ms into a second, dark at 200 ms.
    clock.now.setTime(QTime(10, 0, 0, 700));
    logic.Tick();
    EXPECT_TRUE(logic.YellowLight());
    clock.now.setTime(QTime(10, 0, 1, 200));
    logic.Tick();
    EXPECT_FALSE(logic.YellowLight());
    EXPECT_FALSE(logic.GreenLight() || logic.RedLight());
}

TEST_F(TesterLogic, TimesAreOfTheDayBeforeTheStartAndSinceTheStartAfterIt)
{
    logic.Log(0, QStringLiteral("before"), 5);
    // Log lines carry a comma before the milliseconds, the clock text a point.
    EXPECT_EQ(Texts(logic).last(), "10:15:30,250     before");
    EXPECT_EQ(logic.ClockText(), "00:00:00.000");
    StartDetection();
    // The line's time is taken from the clock, 61234 ms after the start, while the 61000 in its
    // text is the detector's own. The running clock then shows tenths, 00:01:01.2.
    clock.Advance(61234);
    Detect(7, 61000);
    EXPECT_EQ(Texts(logic).last(), "00:01:01,234   7 ms: 61000; interval: 20");
    logic.Tick();
    EXPECT_EQ(logic.ClockText(), "00:01:01.2");
}

TEST_F(TesterLogic, ClosingWhileDetectingStopsWaitsDisconnectsInThatOrder)
{
    StartDetection();
    logic.Close();
    EXPECT_EQ(detector.calls.mid(detector.calls.size() - 2), (QStringList{"stop", "disconnect"}));
    // "Quinx Stopped" between the two requests shows that Close waited for the answer before it
    // disconnected.
    EXPECT_EQ(Messages(logic).mid(Messages(logic).size() - 4),
              (QStringList{"5 Stop request", "3 Quinx Stopped", "5 Quinx Disconnect Request", "3 Quinx Disconnected"}));
}

TEST_F(TesterLogic, ClosingEndsWithinTheBoundWhenTheDetectorNeverStops)
{
    StartDetection();
    detector.answersStop = false;
    logic.CloseWaitMs = 300;
    QElapsedTimer elapsed;
    elapsed.start();
    logic.Close();
    // Real time is measured here, since the wait doesn't follow the hand-moved clock. 290 instead
    // of 300 leaves room for coarse timers.
    EXPECT_GE(elapsed.elapsed(), 290);
    // No "Quinx Stopped" line this time: the wait ran out, and the disconnect follows all the
    // same.
    EXPECT_EQ(Messages(logic).mid(Messages(logic).size() - 3),
              (QStringList{"5 Stop request", "5 Quinx Disconnect Request", "3 Quinx Disconnected"}));
}

// Builds its own logic instead of using the fixture, because debug mode is fixed in the
// constructor.
TEST(TesterLogicDebug, ManualLapsCountOnlyInDebugMode)
{
    for (const bool debug : {false, true}) {
        SCOPED_TRACE(debug);
        FakeDetector detector;
        ManualClock clock;
        QxTestLogic logic{detector, debug, clock.Function()};
        logic.Create();
        clock.Advance(2500);
        EXPECT_EQ(logic.ManualLap(5), debug);
        EXPECT_EQ(logic.Transponder(5).laps, debug ? 1 : 0);
        if (debug) {
            EXPECT_EQ(Texts(logic).last(), "00:00:02,500   5 MANUAL LAP on keyboard");
            EXPECT_EQ(logic.Lines().last().level, 4);
            // No detection was started, so the lap counts from the creation of the logic: 2500 ms
            // gives 2.5.
            EXPECT_EQ(logic.Transponder(5).points, (QList<QPointF>{{1, 2.5}}));
            logic.Tick();
            EXPECT_EQ(logic.ClockText(), "00:00:02.5") << "the clock runs from the window's creation";
        }
    }
}

TEST_F(TesterLogic, TheSavedLogIsWindows1252WithCrLf)
{
    Connect();
    logic.Log(0, QStringLiteral("Vuelta rápida"), 3);
    testsupport::TempDir dir;
    const QString path = dir.file(QStringLiteral("qx.log"));
    logic.SaveLog(path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const QList<QByteArray> lines = bytes.split('\n');
    // Splitting at each line feed leaves one empty piece after the last, hence the + 1.
    ASSERT_EQ(lines.size(), logic.Lines().size() + 1);
    EXPECT_TRUE(lines.last().isEmpty()) << "every line ends with CR LF";
    for (qsizetype i = 0; i + 1 < lines.size(); ++i)
        EXPECT_TRUE(lines[i].endsWith('\r')) << i;
    EXPECT_EQ(lines.first(), "QXTest 1.0\r");
    // E1 is the single byte for á in Windows-1252; UTF-8 would write two. The escape ends before
    // the p, which is no hex digit.
    EXPECT_TRUE(lines[lines.size() - 2].endsWith("Vuelta r\xE1pida\r"));
}

TEST_F(TesterLogic, ALogThatCannotBeWrittenThrows)
{
    testsupport::TempDir dir;
    // The folder "missing" doesn't exist, so the file can't be created.
    EXPECT_THROW(logic.SaveLog(dir.file(QStringLiteral("missing/qx.log"))), std::exception);
}

TEST(TesterArguments, DebugAndPort)
{
    struct Case {
        QStringList arguments;
        bool debug;
        QString port;
        bool error;
    };
    // Option names match in either case and order. A -port without a value is an error; an
    // argument that is no option is passed over without one.
    const Case cases[] = {
        {{}, false, {}, false},
        {{"-DEBUG"}, true, {}, false},
        {{"-port", "/dev/pts/4", "-debug"}, true, "/dev/pts/4", false},
        {{"-debug", "-Port", "COM3"}, true, "COM3", false},
        {{"-port"}, false, {}, true},
        {{"race.rcf"}, false, {}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const TesterOptions o = ParseArguments(c.arguments);
        EXPECT_EQ(o.debug, c.debug);
        EXPECT_EQ(o.port, c.port);
        EXPECT_EQ(!o.error.isEmpty(), c.error);
    }
}

}  // namespace

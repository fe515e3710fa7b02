/*
 * Tests the lap replay, which moves cars along a track path from their stored lap times. The
 * fixture replaces the clock with a variable, so a test adds laps, starts the replay and then
 * moves time forward one tick at a time. A car runs its stored laps, then possibly one estimated
 * lap, and then waits at the line for the next. Further tests cover the frame timer, pausing, the
 * end of the race, the list of cars, and the marker picture drawn for each car.
 */
#include "uLapSimulator.h"

#include "Exception.h"
#include "ReplayCar.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cmath>
#include <functional>
#include <string_view>

using timing::TCarSimulation;
using timing::TLapSimulator;
using timing::TTrackPath;

namespace {

// The clock and the lap times are in days, so a second is one part in 86400.
constexpr double Second = 1.0 / 86400.0;
// Clock times in days carry rounding of a few micrometres of track.
constexpr double Centimetre = 1e-3;

// A driver whose answers a test can change at any time. The replay asks the car while it runs, so
// a new average or the stopped flag takes effect without adding the car again.
struct FakeCar : timing::ReplayCar {
    int id = 7;
    int grid = 3;
    double average = 10 * Second;
    int finalLaps = 100;
    bool stopped = false;
    bool broken = false;
    QString shortName = QStringLiteral("ANA");
    QColor colour = Qt::green;
    int DriverId() const override { return id; }
    int GridPosition() const override { return grid; }
    QString ShortName() const override { return shortName; }
    QString Name() const override { return QStringLiteral("Ana"); }
    QColor Colour() const override { return colour; }
    double AverageLapTime() const override
    {
        // Makes the replay meet a car that fails in the middle of a tick.
        if (broken)
            throw platform::Exception(QStringLiteral("car gone"));
        return average;
    }
    int EstimatedFinalLaps() const override { return finalLaps; }
    bool Stopped() const override { return stopped; }
};

// A straight path of 10 points, 100 cm apart (900 cm), and a replay on a hand-driven clock.
class Replay : public ::testing::Test {
protected:
    void SetUp() override
    {
        path.SetImageSize(QSize(600, 100));
        // Draw comes before AddPoint, which converts pixels with the current scale. At 50 pixels a
        // tile, one pixel is one centimetre.
        path.Draw(50, 0, 0);
        for (int i = 0; i < 10; ++i)
            path.AddPoint(i * 100, 10);
        sim.SetClock([this] { return now; });
        // The level goes in front of the text, so a test can check both with one startsWith.
        sim.SetLog([this](const QString &text, int level) { log.append(QString::number(level) + ' ' + text); });
        sim.AddCar(car);
    }
    // Looks the car up on each call and needs it to be present, since the result is dereferenced
    // unchecked.
    TCarSimulation &Car() { return *sim.FindCar(car.id); }
    void Advance(double seconds)
    {
        // The whole span passes in a single tick, however long it is. The replay's own timer adds
        // no frames here, because only the timer test processes events.
        now += seconds * Second;
        sim.Tick();
    }

    TTrackPath path;
    // Refers to the simulator inside path, so path has to be declared before it.
    TLapSimulator &sim = path.Simulator();
    FakeCar car;
    double now = 1000;
    QStringList log;
};

TEST_F(Replay, StartNeedsAPath)
{
    TTrackPath empty;
    try {
        empty.Simulator().Start();
        FAIL();
    } catch (const platform::Exception &e) {
        EXPECT_EQ(e.message(), QLatin1String("Simulation cannot start. There is no path defined"));
    }
    EXPECT_EQ(empty.Simulator().State(), TLapSimulator::Stopped);
}

TEST_F(Replay, ZeroFramesASecondIsStoredButNeverStarted)
{
    sim.SetFPS(0);
    EXPECT_EQ(sim.TimerInterval(), 0);
    // The path is there, so it is the rate of zero that makes Start throw. The replay stays
    // stopped and the reason is logged at level 4.
    EXPECT_THROW(sim.Start(), platform::Exception);
    EXPECT_EQ(sim.State(), TLapSimulator::Stopped);
    EXPECT_FALSE(sim.TimerActive());
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].startsWith(QLatin1String("4 Simulation cannot start at 0 frames")));
    sim.SetFPS(25);
    sim.Start();
    EXPECT_EQ(sim.TimerInterval(), 40);
    EXPECT_EQ(sim.State(), TLapSimulator::Running);
}

TEST_F(Replay, ZeroFramesASecondWhileRunningHoldsTheReplayUntilARateReturns)
{
    sim.SetFPS(25);
    sim.Start();
    sim.SetFPS(0);
    EXPECT_FALSE(sim.TimerActive());
    // Running describes the replay and not the timer: at zero frames the state stays Running with
    // no timer behind it. Pausing and resuming must not start the timer either.
    EXPECT_EQ(sim.State(), TLapSimulator::Running);
    sim.Pause();
    sim.Resume();
    EXPECT_FALSE(sim.TimerActive());
    sim.SetFPS(10);
    EXPECT_TRUE(sim.TimerActive());
    EXPECT_EQ(sim.TimerInterval(), 100);
    sim.Pause();
    // A rate set during a pause is only stored; the timer waits for Resume.
    sim.SetFPS(20);
    EXPECT_FALSE(sim.TimerActive());
    sim.Resume();
    EXPECT_TRUE(sim.TimerActive());
}

TEST_F(Replay, CarRunsEachPointSliceInEqualTime)
{
    sim.AddLap(car.id, 2, 10 * Second);
    sim.Start();
    Advance(2.5);  // a tenth of the lap per point: 2.5 points
    // The lap is shared out by points and not by length: 10 s over 10 points is 1 s a point, so
    // 2.5 s reach 250 cm. An even speed over the 900 cm would give 225.
    EXPECT_NEAR(Car().lastDistance, 250, Centimetre);
    EXPECT_NEAR(Car().position.x, 250, Centimetre);
    EXPECT_EQ(Car().shownNumber, 2);
    EXPECT_EQ(Car().markerLocation.topLeft(), QPoint(250, 10));
    EXPECT_NEAR(sim.Elapsed(), 2.5 * Second, 1e-12);
}

TEST_F(Replay, WithoutPastLapsEveryLapAheadOfTheReplayIsStillRun)
{
    sim.SetKeepPastLaps(false);
    // Each lap's position is its number. 250 laps come while the replay is stopped: a start goes to the newest.
    for (int i = 1; i <= 250; ++i)
        sim.AddLap(car.id, i, 10 * Second);
    sim.Start();
    // GotoLap counts laps from 1 and currentLap from 0, so this leads to currentLap 249.
    sim.GotoLap(car.id, 250);
    Advance(1);
    EXPECT_EQ(Car().shownNumber, 250);
    // Running, with 150 laps waiting ahead of the car and one more coming with each lap it runs.
    for (int i = 251; i <= 400; ++i)
        sim.AddLap(car.id, i, 10 * Second);
    for (int i = 251; i <= 650; ++i) {
        sim.AddLap(car.id, i + 150, 10 * Second);
        // Eleven seconds pass the end of a 10 s lap in one tick, and the next lap starts from
        // zero. The second after that puts the car inside the new lap.
        Advance(11);  // the lap before ends
        Advance(1);
        ASSERT_EQ(Car().shownNumber, i);
        // currentLap goes on counting from the first lap ever added, even though past laps are not
        // kept.
        ASSERT_EQ(Car().currentLap, i - 1);
    }
    // Stopped and started again: the replay runs from a lap it still has.
    sim.Stop(true);
    sim.Start();
    Advance(1);
    EXPECT_EQ(Car().replayState, TCarSimulation::ReplayingLap);
    // Each lap's position equals its number, so this shows that the index still leads to the right
    // lap after the restart.
    EXPECT_EQ(Car().shownNumber, Car().currentLap + 1);
    EXPECT_LE(Car().currentLap, 650);
}

TEST_F(Replay, LapShorterThanATickEndsInThatTickAndTheNextStartsAtZero)
{
    sim.AddLap(car.id, 1, 1 * Second);
    sim.AddLap(car.id, 1, 10 * Second);
    sim.Start();
    Advance(3);
    EXPECT_EQ(Car().currentLap, 1);
    // The 2 s left over after the 1 s lap are dropped and not carried into the next one.
    EXPECT_EQ(Car().timeInLap, 0);
    EXPECT_EQ(Car().lastDistance, 0);
    Advance(1);
    EXPECT_NEAR(Car().lastDistance, 100, Centimetre);
    EXPECT_EQ(sim.HighestLap(), 1);
}

TEST_F(Replay, AfterTheStoredLapsOneEstimatedLapThenWaitForTheNext)
{
    car.average = 4 * Second;
    sim.AddLap(car.id, 1, 2 * Second);
    sim.Start();
    Advance(3);  // stored lap over
    EXPECT_EQ(Car().replayState, TCarSimulation::EstimatedLap);
    Advance(2);
    // The estimated lap takes the car's average of 4 s. Two seconds are half of it, or 5 of the 10
    // points.
    EXPECT_NEAR(Car().lastDistance, 500, Centimetre);
    Advance(3);  // estimated lap over
    EXPECT_EQ(Car().replayState, TCarSimulation::Waiting);
    Advance(2);
    EXPECT_EQ(Car().lastDistance, 0);
    sim.AddLap(car.id, 1, 10 * Second);
    // The time spent waiting does not count: the new lap starts from zero, and 1 s of its 10 s
    // gives 100 cm.
    Advance(1);
    EXPECT_EQ(Car().replayState, TCarSimulation::ReplayingLap);
    EXPECT_NEAR(Car().lastDistance, 100, Centimetre);
}

TEST_F(Replay, NoEstimatedLapForAStoppedOrFinishedCar)
{
    for (int variant = 0; variant < 2; ++variant) {
        car.stopped = variant == 0;
        // One final lap with one lap stored means that the car has finished.
        car.finalLaps = variant == 1 ? 1 : 100;
        // Removes the laps of the round before, so each variant starts with one stored lap.
        sim.Reset();
        sim.AddLap(car.id, 1, 1 * Second);
        sim.Start();
        Advance(2);
        // An estimated lap of 10 s would move the car 100 cm in this second, so a distance of 0
        // shows that there is none.
        Advance(1);
        EXPECT_EQ(Car().lastDistance, 0) << variant;
        EXPECT_EQ(Car().replayTime, 0) << variant;
    }
}

TEST_F(Replay, ZeroLapTimeEndsTheLapWithoutDividing)
{
    sim.AddLap(car.id, 1, 0);
    sim.AddLap(car.id, 1, 10 * Second);
    sim.Start();
    // No time over a lap of no length would be 0 / 0. The lap has to end before a fraction is
    // worked out, or the position would become NaN.
    sim.Tick();  // no time has passed
    EXPECT_EQ(Car().currentLap, 1);
    Advance(1);
    EXPECT_NEAR(Car().lastDistance, 100, Centimetre);
    EXPECT_TRUE(std::isfinite(Car().position.x));
}

TEST_F(Replay, AnUnreadableCarIsLoggedAndHeldAtTheLine)
{
    car.broken = true;
    sim.AddLap(car.id, 1, 1 * Second);
    sim.Start();
    Advance(2);  // the stored lap ends; the estimated one needs the car's average
    Advance(1);
    // Two ticks pass after the failure becomes possible, but the log gets a single entry.
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].startsWith(QLatin1String("4 Exception on TCarSimulation.WeightedMeanTrackCompleted.")));
    EXPECT_TRUE(log[0].contains(QLatin1String("nombre=Ana")));
    EXPECT_EQ(Car().lastDistance, 0);
}

TEST_F(Replay, RaceFinishedStopsAtTheEndOfTheLapBeingReplayed)
{
    sim.AddLap(car.id, 1, 4 * Second);
    sim.Start();
    Advance(1);
    sim.SetRaceFinished(true);
    EXPECT_EQ(sim.State(), TLapSimulator::Running);
    // This is 5 s into a 4 s lap. The lap ends, and the replay stops where it would otherwise run
    // an estimated lap.
    Advance(4);
    EXPECT_EQ(sim.State(), TLapSimulator::Stopped);
    EXPECT_FALSE(sim.TimerActive());
}

TEST_F(Replay, RaceFinishedWithNothingBeingReplayedStopsAtOnce)
{
    sim.Start();
    sim.SetRaceFinished(true);
    EXPECT_EQ(sim.State(), TLapSimulator::Stopped);
}

TEST_F(Replay, TheTimerDrivesTheFramesWhileRunning)
{
    int frames = 0;
    sim.OnTick = [&](TLapSimulator &) { ++frames; };
    sim.SetFPS(200);
    sim.Start();
    QElapsedTimer waited;
    waited.start();
    // Qt delivers timer events only while events are processed. The 5 s limit ends the wait if no
    // frames come.
    while (frames < 3 && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_GE(frames, 3);
    sim.Stop(false);
    const int stopped = frames;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 30);
    EXPECT_EQ(frames, stopped);
}

TEST_F(Replay, PausedTimeIsNotReplayed)
{
    sim.AddLap(car.id, 1, 10 * Second);
    sim.Start();
    Advance(1);
    sim.Pause();
    EXPECT_EQ(sim.State(), TLapSimulator::Paused);
    now += 30 * Second;
    // The 30 s of the pause count neither for the car nor for Elapsed: 1 s before and 1 s after
    // make 200 cm and 2 s.
    sim.Resume();
    Advance(1);
    EXPECT_NEAR(Car().lastDistance, 200, Centimetre);
    EXPECT_NEAR(sim.Elapsed(), 2 * Second, 1e-12);
}

TEST_F(Replay, GotoLapIgnoresLapsOutsideTheStoredOnes)
{
    sim.AddLap(car.id, 1, 1 * Second);
    sim.AddLap(car.id, 5, 1 * Second);
    sim.GotoLap(car.id, 2);
    EXPECT_EQ(Car().currentLap, 1);
    // With two laps stored, only 1 and 2 are valid. 0, 3 and an unknown driver leave the car where
    // it is.
    sim.GotoLap(car.id, 0);
    sim.GotoLap(car.id, 3);
    sim.GotoLap(99, 1);
    EXPECT_EQ(Car().currentLap, 1);
}

TEST_F(Replay, CarsAreFoundByDriverAndAddedOnce)
{
    // The same driver id again adds no second entry, while UpdateCar below adds a driver it does
    // not know yet.
    sim.AddCar(car);
    EXPECT_EQ(sim.Cars().size(), 1u);
    FakeCar other;
    other.id = 8;
    sim.UpdateCar(other);
    EXPECT_EQ(sim.Cars().size(), 2u);
    sim.AddLap(99, 1, Second);
    sim.RemoveCar(7);
    EXPECT_EQ(sim.FindCar(7), nullptr);
    // Also drops the second car before that local goes out of scope.
    sim.ClearCars();
    EXPECT_TRUE(sim.Cars().empty());
}

TEST_F(Replay, FontSizeIsClamped)
{
    // Sizes are held between 10 and 40, and the value kept reaches the cars already added.
    for (auto [asked, kept] : {std::pair{5, 10}, {99, 40}, {17, 17}}) {
        sim.SetFontSize(asked);
        EXPECT_EQ(sim.FontSize(), kept);
        EXPECT_EQ(Car().fontSize, kept);
    }
}

struct MarkerCase {
    int brightness;
    QColor ring;
    bool box;
};

// A track of 100 gets a light grey ring and 120 a black one, both with a box. At 110 the ring has
// the car's own colour and there is no box.
class MarkerColours : public Replay, public ::testing::WithParamInterface<MarkerCase> {};

TEST_P(MarkerColours, FollowTheBackgroundBrightness)
{
    const MarkerCase c = GetParam();
    path.SetBackgroundBrightness(c.brightness);
    const QImage &m = Car().Marker();
    const int h = m.height();
    // The ring is as wide as the marker is high, so x = h + 3 lies to the right of it, where the
    // box is drawn.
    if (c.box)
        EXPECT_EQ(m.pixelColor(h + 3, 0), c.ring);
    else
        EXPECT_EQ(m.pixelColor(h + 3, 0).alpha(), 0);
    EXPECT_EQ(m.pixelColor(h / 2, 0), c.ring);  // top of the ring
}

// The marker a car shows after each change, with its earlier picture already shown, is the picture a car set up
// afresh in the same state gets.
TEST_F(Replay, ShownMarkerFollowsEveryChange)
{
    // Builds the expected picture with a simulator of its own. A car without laps shows its grid
    // position, so the number shown now is passed in as the grid.
    auto fresh = [this] {
        TTrackPath other;
        other.SetBackgroundBrightness(path.BackgroundBrightness());
        other.Simulator().SetFontSize(sim.FontSize());
        FakeCar same;
        same.shortName = car.shortName;
        same.colour = car.colour;
        same.grid = Car().shownNumber;
        other.Simulator().AddCar(same);
        // Returned as a copy, because the simulator that holds the marker ends with this function.
        return QImage(other.Simulator().FindCar(same.id)->Marker());
    };
    // The changes add up: each starts from the state the one before left. The first does nothing
    // and only compares the opening picture.
    const std::vector<std::pair<const char *, std::function<void()>>> changes = {
        {"first shown", [] {}},
        {"race position",
         [this] {
             sim.AddLap(car.id, 1, 10 * Second);
             sim.Start();
             Advance(1);
         }},
        {"short name",
         [this] {
             car.shortName = QStringLiteral("BEATRIZ");
             sim.UpdateCar(car);
         }},
        {"colour",
         [this] {
             car.colour = Qt::red;
             sim.UpdateCar(car);
         }},
        {"larger font", [this] { sim.IncreaseFont(); }},
        {"light track", [this] { path.SetBackgroundBrightness(200); }},
        {"half-light track", [this] { path.SetBackgroundBrightness(110); }},
    };
    for (const auto &[what, change] : changes) {
        SCOPED_TRACE(what);
        // Marker returns a reference, so a copy is needed to still have the old picture after the
        // change. Asking for it here also makes sure that a picture exists before the change.
        const QImage before = Car().Marker();
        change();
        const QImage shown = Car().Marker();
        EXPECT_EQ(shown, fresh());
        if (std::string_view(what) != "first shown") {
            // Without this check, a change that alters nothing visible would pass unnoticed.
            EXPECT_NE(shown, before);
        }
    }
    EXPECT_EQ(Car().shownNumber, 1);
    EXPECT_EQ(Car().markerLocation.size(), Car().Marker().size());  // the larger font placed it again
}

INSTANTIATE_TEST_SUITE_P(Brightness, MarkerColours,
                         ::testing::Values(MarkerCase{100, QColor(192, 192, 192), true},
                                           MarkerCase{120, QColor(Qt::black), true},
                                           MarkerCase{110, QColor(Qt::green), false}));

}  // namespace

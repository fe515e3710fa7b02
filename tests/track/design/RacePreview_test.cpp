/*
 * Runs the race preview on straight paths and checks what it leaves in two places: the cars in the
 * path's own simulator and the laps the preview lists. RaceSimulation works as a switch, so one
 * call starts the cars and the next stops them, and the tests rely on that order. Seeds are fixed
 * numbers, and the lap-time test goes through several of them to see the random part vary.
 */
#include "RacePreview.h"

#include "DesignFixtures.h"
#include "Exception.h"
#include "uLapSimulator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using designer::RacePreview;
using timing::TLapSimulator;

namespace {

// A straight path of `length` centimetres.
void StraightPath(timing::TTrackPath &path, double length)
{
    // The count of points, then the points; the first lies at 0, so the second's segment and its
    // cumulative distance are both the whole length.
    path.LoadFromStrings({QStringLiteral("2"), designtest::PointHex(0, 0, 0, 0),
                          designtest::PointHex(length, 0, length, length)});
}

TEST(RacePreview, SixCarsOfFiveLapsNumberedOneToFive)
{
    timing::TTrackPath path;
    StraightPath(path, 2000);
    RacePreview preview(path, 7);
    preview.RaceSimulation();
    EXPECT_TRUE(preview.Running());
    const auto &cars = path.Simulator().Cars();
    ASSERT_EQ(cars.size(), 6u);
    for (int n = 1; n <= 6; ++n) {
        const timing::TCarSimulation &car = *cars[size_t(n - 1)];
        EXPECT_EQ(car.label, QStringLiteral("Car %1").arg(n));
        EXPECT_EQ(car.shownNumber, n);
        EXPECT_EQ(car.colour, QColor::fromRgb(RacePreview::CarColours[n % 10]));
        EXPECT_EQ(car.lapCount, 5);
        for (const timing::TSimulatedLap &lap : car.laps)
            EXPECT_EQ(lap.position, n) << "the marker keeps the car's number";
    }
    std::vector<int> laps;
    // The list holds the laps of all cars together; picking one car's also checks that they come
    // in ascending order.
    for (const RacePreview::Lap &lap : preview.LapsAdded())
        if (lap.car == 3)
            laps.push_back(lap.lap);
    EXPECT_EQ(laps, (std::vector<int>{1, 2, 3, 4, 5}));
}

struct LapTimeCase {
    double length;
    // At 13 km/h, about 3.61 m/s, 2000 cm take 5.54 s and 100 cm 0.28 s; 30000 cm would take 83 s,
    // but 59 is expected.
    double base;
    int extraMax;  // whole seconds; -1: a real number below 1
};

class PreviewLapTimes : public ::testing::TestWithParam<LapTimeCase> {};

TEST_P(PreviewLapTimes, AtThirteenKilometresAnHourWithARandomExtra)
{
    timing::TTrackPath path;
    StraightPath(path, GetParam().length);
    std::set<double> extras;
    for (unsigned seed = 1; seed <= 20; ++seed) {
        RacePreview preview(path, seed);
        preview.RaceSimulation();
        EXPECT_NEAR(preview.LapSeconds(), GetParam().base, 0.005);
        for (const RacePreview::Lap &lap : preview.LapsAdded()) {
            const double extra = lap.seconds - preview.LapSeconds();
            EXPECT_GE(extra, 0);
            if (GetParam().extraMax >= 0) {
                EXPECT_LE(extra, GetParam().extraMax);
                EXPECT_EQ(extra, std::round(extra));
            } else {
                EXPECT_LT(extra, 1);
            }
            // Kept as whole milliseconds, so that floating-point noise does not pass for
            // variation.
            extras.insert(std::round(extra * 1000));
        }
        // Stops the cars, as the next seed's preview starts on the same path.
        preview.RaceSimulation();
    }
    EXPECT_GT(extras.size(), 1u) << "the extra time varies";
    // The set is sorted, so its last element is the largest extra: the 30000 cm path must reach
    // 17000 ms in some lap. Below one second there is no exact maximum to meet.
    if (GetParam().extraMax >= 0) {
        EXPECT_EQ(*extras.rbegin(), GetParam().extraMax * 1000);
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, PreviewLapTimes,
                         ::testing::Values(LapTimeCase{2000, 5.54, 1}, LapTimeCase{30000, 59, 17},
                                           LapTimeCase{100, 0.28, -1}));

TEST(RacePreview, PressedAgainWhileDrivingStopsTheCars)
{
    timing::TTrackPath path;
    StraightPath(path, 2000);
    RacePreview preview(path, 1);
    preview.RaceSimulation();
    // Stopping leaves the six cars in place, which is why the third call could double them.
    preview.RaceSimulation();
    EXPECT_EQ(path.Simulator().State(), TLapSimulator::Stopped);
    EXPECT_EQ(path.Simulator().Cars().size(), 6u);
    preview.RaceSimulation();
    EXPECT_TRUE(preview.Running());
    EXPECT_EQ(path.Simulator().Cars().size(), 6u) << "the cars are added afresh, not twice";
}

TEST(RacePreview, WithoutAPathItRefuses)
{
    timing::TTrackPath path;
    RacePreview preview(path, 1);
    try {
        preview.RaceSimulation();
        // Reached only if nothing was thrown; it leaves the test at once.
        FAIL();
    } catch (const platform::Exception &e) {
        EXPECT_EQ(e.message(), QLatin1String("Simulation cannot start. There is no path defined"));
    }
    EXPECT_FALSE(preview.Running());
}

}  // namespace

/*
 * Checks the number texts and axis ranges used for the lap plots, with plain values and no window.
 * FormatNumber, LeftAxis and RoundScale are called directly, so each table row or block stands
 * alone.
 */
#include "PlotAxis.h"

#include "KolvarTest.h"

using namespace tester;

namespace {

TEST(PlotAxis, NumberPatterns)
{
    struct Case {
        double value;
        const char *pattern;
        const char *text;
    };
    // A 0 in the pattern is a digit that is shown in any case, a # one that appears when needed: 3
    // gives "3" with "###0.##" but 2.0 gives "2.0" with "##0.0#". The double for 2.255 lies just
    // under it, yet 2.26 is expected. A value that rounds to zero loses its minus sign.
    const Case cases[] = {
        {2.5, "##0.0#", "2.5"},     {2.0, "##0.0#", "2.0"},      {2.255, "##0.0#", "2.26"},
        {0.125, "##0.00#", "0.125"}, {0.5, "##0.00#", "0.50"},    {0.0, "###0.0#", "0.0"},
        {10, "###0.0#", "10.0"},     {3, "###0.##", "3"},         {2.5, "###0.##", "2.5"},
        {-0.0001, "##0.0#", "0.0"},  {-1.25, "##0.0#", "-1.25"},  {1234.5, "##0.0#", "1234.5"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FormatNumber(c.value, c.pattern), c.text) << c.value << " " << c.pattern;
}

TEST(PlotAxis, TheLeftAxisIsFixedUntilAFirstLapThenFollowsTheLapTimes)
{
    const AxisScale fixed = LeftAxis({}, false);
    EXPECT_EQ(fixed.min, 0);
    EXPECT_EQ(fixed.max, 10);
    EXPECT_EQ(fixed.format, "###0.0#");

    const AxisScale laps = LeftAxis({{1, 1.0}, {2, 2.5}, {3, 2.25}}, true);
    EXPECT_LE(laps.min, 1.0);
    EXPECT_GE(laps.max, 2.5);
    EXPECT_LT(laps.max, 4);
    EXPECT_EQ(laps.format, "##0.0#");

    const AxisScale quick = LeftAxis({{1, 0.42}, {2, 0.47}}, true);
    EXPECT_LT(quick.max, 1);
    EXPECT_EQ(quick.format, "##0.00#") << "below a second, more decimals";

    // Equal lap times span no height, so the range has to be widened on both sides.
    const AxisScale flat = LeftAxis({{1, 2.25}, {2, 2.25}}, true);
    EXPECT_LT(flat.min, 2.25);
    EXPECT_GT(flat.max, 2.25);
}

TEST(PlotAxis, TicksAreRoundStepsThatCoverTheRange)
{
    struct Case {
        double lo, hi, minStep;
        double min, max, step;
    };
    // The ends move outwards to multiples of the step: 2 to 101 with step 20 becomes 0 to 120. The
    // empty range 1 to 1 opens to 0 to 2.
    const Case cases[] = {
        {1, 3, 0, 1.0, 3.0, 0.5},
        {2, 101, 1, 0, 120, 20},
        {1, 1, 1, 0, 2, 1},
        {0.42, 0.47, 0, 0.42, 0.47, 0.01},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.hi);
        const AxisScale s = RoundScale(c.lo, c.hi, c.minStep > 0 ? 2 : 0.01, c.minStep);
        EXPECT_NEAR(s.min, c.min, 1e-9);
        EXPECT_NEAR(s.max, c.max, 1e-9);
        EXPECT_NEAR(s.step, c.step, 1e-9);
    }
}

}  // namespace

/*
 * Checks how a pulse period is mapped to a transponder and how many pulses are demanded within a
 * window. A table of 29 bands without gaps supplies the expected values: periods from 344 to 688
 * us belong to transponders 29 down to 1, so a shorter period means a higher number.
 */
#include "qx20tx.h"

#include "KolvarTest.h"

using namespace detector;

namespace {

struct Band {
    int transponder;
    std::uint32_t low, high;  // inclusive, in us
    int minPulses;
};

// The transponder bands and minimum pulse counts of the bridge's 7000 us window.
const Band BANDS[] = {
    {1, 673, 688, 6},   {2, 657, 672, 6},   {3, 641, 656, 6},   {4, 626, 640, 6},   {5, 611, 625, 6},
    {6, 597, 610, 6},   {7, 583, 596, 7},   {8, 569, 582, 7},   {9, 555, 568, 7},   {10, 542, 554, 7},
    {11, 529, 541, 7},  {12, 517, 528, 8},  {13, 505, 516, 8},  {14, 493, 504, 8},  {15, 481, 492, 8},
    {16, 469, 480, 8},  {17, 458, 468, 9},  {18, 447, 457, 9},  {19, 437, 446, 9},  {20, 427, 436, 9},
    {21, 417, 426, 9},  {22, 407, 416, 10}, {23, 397, 406, 10}, {24, 387, 396, 10}, {25, 378, 386, 10},
    {26, 369, 377, 11}, {27, 361, 368, 11}, {28, 352, 360, 11}, {29, 344, 351, 12},
};

TEST(Qx20Tx, EveryBandOwnsBothOfItsEdges)
{
    for (const Band &band : BANDS) {
        SCOPED_TRACE(band.transponder);
        EXPECT_EQ(qx20tx_period_to_tx(band.low), band.transponder);
        EXPECT_EQ(qx20tx_period_to_tx(band.high), band.transponder);
        EXPECT_EQ(qx20tx_period_to_tx((band.low + band.high) / 2), band.transponder);
    }
}

TEST(Qx20Tx, PeriodsOutsideAllBandsBelongToNoTransponder)
{
    // 343 and 689 lie just below and just above the bands. 1362 is twice 681, a period of
    // transponder 1, and still must not match.
    for (std::uint32_t period : {0u, 1u, 343u, 689u, 690u, 1362u, 7000u, 0xFFFFFFFFu})
        EXPECT_EQ(qx20tx_period_to_tx(period), 0) << period;
}

TEST(Qx20Tx, MinimumPulsesAreSixtyPercentOfTheWindow)
{
    // Transponder 1 at about 680 us fits 10.3 periods into 7000 us; 60 percent of that is 6.2,
    // hence 6.
    for (const Band &band : BANDS)
        EXPECT_EQ(qx20tx_min_number_of_pulses(QX20_WINDOW_US, band.transponder), band.minPulses) << band.transponder;
    // A longer window asks for more pulses.
    EXPECT_EQ(qx20tx_min_number_of_pulses(14000, 1), 12);
}

TEST(Qx20Tx, MinimumPulsesOfAnUnknownTransponderIsMinusOne)
{
    for (int t : {-1, 0, 30, 1000})
        EXPECT_EQ(qx20tx_min_number_of_pulses(QX20_WINDOW_US, t), -1) << t;
}

}  // namespace

#include "RaceTime.h"

#include "KolvarTest.h"

using namespace timing;

namespace {

double Dias(double ms) { return ms / 86400000.0; }

TEST(RaceTime, PausedTimeIsTruncatedToWholeMilliseconds)
{
    EXPECT_EQ(MsPausa(0), 0);
    EXPECT_EQ(MsPausa(Dias(1500.9)), 1500);
    EXPECT_EQ(MsCarreraDispositivo(10000, Dias(2500.7)), 7500);
}

TEST(RaceTime, CounterMillisecondsTruncateAndSurviveAZeroFrequency)
{
    struct Case {
        std::int64_t from, to, frequency, ms;
    } cases[] = {
        {1000, 1000 + 1999, 1000000, 1},            // 1.999 ms
        {0, 3 * 1000000000LL, 1000000000, 3000},     // nanosecond counter, 3 s
        {50, 60, 0, 10000},                          // frequency 0 counts as 1
        {0, 86400LL * 1000000000 * 7, 1000000000, 86400LL * 1000 * 7},  // a week of nanoseconds
    };
    for (const Case &c : cases)
        EXPECT_EQ(MsEntreContadores(c.from, c.to, c.frequency), c.ms) << c.to;
}

TEST(RaceTime, ClockPullIsThePassingLessTheClockReading)
{
    // Reading 9950 ms of race time after a start at 0 with no pause: a passing at 10000 moves the clock 50 ms.
    EXPECT_EQ(CorreccionReloj(10000, Dias(9950), 0, 0), 50);
    // A passing equal to the reading changes nothing.
    EXPECT_EQ(CorreccionReloj(10000, Dias(10000), 0, 0), 0);
    // The reading counts from the initial time and includes the paused time.
    EXPECT_EQ(CorreccionReloj(5000, Dias(65000), Dias(60000), Dias(1000)), -1000);
}

}  // namespace

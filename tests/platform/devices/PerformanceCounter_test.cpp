/*
 * Checks the system counter's frequency and order, and a manual clock that moves by the amount it
 * is told.
 */
#include "PerformanceCounter.h"

#include "KolvarTest.h"

using namespace platform;

TEST(PerformanceCounter, MonotonicWithNanosecondFrequency)
{
    EXPECT_EQ(QueryPerformanceFrequency(), 1000000000);
    const auto a = QueryPerformanceCounter();
    const auto b = QueryPerformanceCounter();
    EXPECT_GT(a, 0);
    // Equal readings pass, because both calls can fall within one clock step.
    EXPECT_GE(b, a);
}

TEST(PerformanceCounter, ManualClockMovesOnlyWhenTold)
{
    ManualPerformanceClock clock;
    const auto start = clock.counter();
    EXPECT_GT(start, 0);
    clock.advanceMs(1500);
    EXPECT_EQ(clock.counter() - start, 1500 * clock.frequency() / 1000);
}

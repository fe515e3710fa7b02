/*
 * Turns the monotonic system clock into one nanosecond count, so the frequency is a fixed
 * 1000000000.
 */
#include "PerformanceCounter.h"

#include <ctime>

namespace platform {

std::int64_t QueryPerformanceCounter()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

std::int64_t QueryPerformanceFrequency() { return 1000000000LL; }

}  // namespace platform

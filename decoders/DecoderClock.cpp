/*
 * Converts counter differences to milliseconds and supplies a shared steady nanosecond counter.
 */
#include "DecoderClock.h"

#include <chrono>
#include <cmath>

namespace timing {

qint64 TDecoderClock::MillisecondsBetween(qint64 from, qint64 to) const
{
    const qint64 frequency = Frequency();
    if (frequency <= 0)
        return 0;
    // Floating point avoids integer overflow in the product; 2500000 counts at 1000000000 per
    // second are 2.5 ms and round to 3.
    return std::llround(static_cast<long double>(to - from) * 1000.0L / frequency);
}

qint64 SteadyDecoderClock::Counter() const
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

SteadyDecoderClock &SteadyDecoderClock::Instance()
{
    static SteadyDecoderClock clock;
    return clock;
}

}  // namespace timing

#pragma once

#include <chrono>
#include <cstdint>

namespace detector {

// Monotonic microseconds from an arbitrary origin. The detector libraries take their clock from here so that
// tests can drive time by hand.
class Clock {
public:
    virtual ~Clock() = default;
    virtual std::uint64_t usecs() = 0;
};

class SteadyClock final : public Clock {
public:
    std::uint64_t usecs() override
    {
        using namespace std::chrono;
        return static_cast<std::uint64_t>(duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
    }
};

inline Clock &steadyClock()
{
    static SteadyClock clock;
    return clock;
}

// Elapsed time since the last reset.
class QxTimer {
public:
    explicit QxTimer(Clock &clock = steadyClock()) : clock_(&clock) { reset(); }

    void reset() { start_ = clock_->usecs(); }
    std::uint64_t usecs() const { return clock_->usecs() - start_; }
    std::uint32_t msecs() const { return static_cast<std::uint32_t>(usecs() / 1000); }
    Clock &clock() const { return *clock_; }

private:
    Clock *clock_;
    std::uint64_t start_ = 0;
};

}  // namespace detector

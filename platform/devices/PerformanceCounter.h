#pragma once

#include <cstdint>

namespace platform {

// The operating system's high-resolution counter: a monotonic count and its frequency in counts per second.
std::int64_t QueryPerformanceCounter();
std::int64_t QueryPerformanceFrequency();

// The race clock's time base as a seam: the system counter by default, a hand-driven one in tests.
class PerformanceClock {
public:
    virtual ~PerformanceClock() = default;
    virtual std::int64_t counter() const = 0;
    virtual std::int64_t frequency() const = 0;
};

class SystemPerformanceClock : public PerformanceClock {
public:
    std::int64_t counter() const override { return QueryPerformanceCounter(); }
    std::int64_t frequency() const override { return QueryPerformanceFrequency(); }
};

// A clock that only moves when told to; frequency 1 000 000 (microseconds).
class ManualPerformanceClock : public PerformanceClock {
public:
    std::int64_t counter() const override { return now_; }
    std::int64_t frequency() const override { return 1000000; }
    void advanceMs(std::int64_t ms) { now_ += ms * 1000; }
    void advanceUs(std::int64_t us) { now_ += us; }
    void set(std::int64_t counts) { now_ = counts; }

private:
    std::int64_t now_ = 1000000;  // a counter above 0: 0 means "not started" to the race clock
};

}  // namespace platform

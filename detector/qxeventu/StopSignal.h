#pragma once

#include <atomic>

namespace detector {

// Tells the worker to stop and wakes it from a blocking read at once, so that stopping never waits out a read
// time-out. `fd()` becomes readable while a stop is requested.
class StopSignal {
public:
    StopSignal();
    ~StopSignal();
    StopSignal(const StopSignal &) = delete;
    StopSignal &operator=(const StopSignal &) = delete;

    void request();
    void clear();
    bool requested() const { return requested_.load(); }
    int fd() const { return fd_; }

private:
    int fd_ = -1;
    std::atomic<bool> requested_{false};
};

}  // namespace detector

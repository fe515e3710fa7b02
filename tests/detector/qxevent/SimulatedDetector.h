#pragma once

#include "qx_parport.h"
#include "qx_timer.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace detectortest {

// A parallel port with transponders on its receiver lines and the clock that goes with it: every status read
// takes `stepNs` of simulated time, so a sampling sees the same lines however fast the machine runs.
class SimulatedDetector final : public detector::QxParport, public detector::Clock {
public:
    struct Transponder {
        std::uint8_t line;         // status bit after the library's XOR: 0x80, 0x40, 0x20, 0x10 or 0x08
        std::uint32_t frequencyHz;
        std::uint64_t fromMs, toMs;  // present in [from, to)
        std::uint32_t pulseNs = 20000;
    };

    explicit SimulatedDetector(std::uint64_t stepNs = 1200) : stepNs_(stepNs) {}

    void add(const Transponder &t) { transponders_.push_back(t); }
    void setPresent(bool present) { present_ = present; }
    // Once the simulated time reaches `atMs`, one read takes `stallMs` (a busy machine).
    void stallOnce(std::uint64_t atMs, std::uint64_t stallMs)
    {
        stallAtNs_ = atMs * 1000000;
        stallNs_ = stallMs * 1000000;
    }
    std::uint64_t nowMs() const { return nowNs_.load() / 1000000; }

    int qx_parport_init() override
    {
        ready_ = present_;
        return ready_ ? 0 : -1;
    }
    bool qx_parport_ready() const override { return ready_; }
    void qx_parport_write_data(std::uint8_t) override {}
    void qx_parport_stop() override { ready_ = false; }

    std::uint8_t qx_parport_read_status() override
    {
        std::uint64_t now = nowNs_.load() + stepNs_;
        if (stallNs_ && now >= stallAtNs_) {
            now += stallNs_;
            stallNs_ = 0;
        }
        nowNs_.store(now);
        return linesAt(now) ^ 0x7F;
    }

    std::uint64_t usecs() override { return nowNs_.load() / 1000; }

    // The active lines at a time, as the library sees them after its XOR.
    std::uint8_t linesAt(std::uint64_t ns) const
    {
        std::uint8_t lines = 0;
        for (const Transponder &t : transponders_) {
            if (ns < t.fromMs * 1000000 || ns >= t.toMs * 1000000)
                continue;
            const std::uint64_t period = 1000000000ull / t.frequencyHz;
            if ((ns - t.fromMs * 1000000) % period < t.pulseNs)
                lines |= t.line;
        }
        return lines;
    }

private:
    std::uint64_t stepNs_;
    std::vector<Transponder> transponders_;
    bool present_ = true;
    bool ready_ = false;
    std::atomic<std::uint64_t> nowNs_{0};
    std::uint64_t stallAtNs_ = 0, stallNs_ = 0;
};

}  // namespace detectortest

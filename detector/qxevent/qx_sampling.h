#pragma once

#include "qx_parport.h"
#include "qx_timer.h"

#include <array>
#include <cstdint>
#include <cstdio>

namespace detector {

inline constexpr int QX_MAX_SAMPLES = 7000;
// Gap reported for a sampling without samples.
inline constexpr std::uint32_t QX_EMPTY_GAP_NSECS = 7000000;
// The receiver lines the port presents inverted (0x40 to 0x08) read 1 when active after this, as does 0x80.
inline constexpr std::uint8_t QX_STATUS_XOR = 0x7F;

// One 7 ms sampling of the status lines.
struct QxSampling {
    int n = 0;
    std::array<std::uint32_t, QX_MAX_SAMPLES> time_ns{};  // since the sampling started
    std::array<std::uint8_t, QX_MAX_SAMPLES> status{};    // status byte XOR 0x7F
    std::uint32_t max_gap_ns = QX_EMPTY_GAP_NSECS;
    std::uint32_t mean_gap_ns = QX_EMPTY_GAP_NSECS;
    std::uint32_t min_gap_ns = QX_EMPTY_GAP_NSECS;
};

// Raises the calling thread's priority for the length of one sampling. A refusal (the process may lack the right)
// is reported once per reporter on standard error, and sampling goes on.
class SamplingPriority {
public:
    explicit SamplingPriority(bool enabled = true) : enabled_(enabled) {}
    void raise();
    void restore();

private:
    bool enabled_;
    bool raised_ = false;
    bool reported_ = false;
    int saved_ = 0;
};

// Reads the status lines as fast as it can for 7 ms, at most 7000 samples; true when any line changed.
bool qx_sampling_get(QxSampling &sampling, QxParport &port, Clock &clock, SamplingPriority &priority);
// Largest, mean and smallest gap; `endNs` is the time of the read that ended the window, 0 when none did.
void qx_sampling_measure_gaps(QxSampling &sampling, std::uint32_t endNs);
bool qx_sampling_quality(const QxSampling &sampling);
// Largest gap in us x 10000 + sample count.
std::int64_t qx_sampling_quality_encode(const QxSampling &sampling);
bool qx_sampling_alarm(std::uint32_t loopMsecs);

// A sampling as text: the count, then one "time status" line per sample (time in ns, status in hex).
void qx_sampling_print(const QxSampling &sampling, std::FILE *out = stdout);
// Reads what qx_sampling_print wrote; false (and no samples) on bad text or more than 7000 samples.
bool qx_sampling_scan(QxSampling &sampling, std::FILE *in = stdin);

}  // namespace detector

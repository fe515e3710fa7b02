/*
 * Takes one timed burst of status reads, derives the gap figures that tell how evenly it was
 * sampled, and writes or reads a burst as text. The priority is raised just around the read loop
 * and given back before anything is measured. Each way out of a sampling or a scan passes through
 * qx_sampling_measure_gaps, so the gap fields match the samples held.
 */
#include "qx_sampling.h"

#include "qxlib.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <limits>

namespace detector {

namespace {

constexpr int HIGHEST_NICE = -20;

}  // namespace

void SamplingPriority::raise()
{
    if (!enabled_)
        return;
    // Linux keeps the nice value per thread: this changes the sampling thread only, never the host process.
    const pid_t thread = gettid();
    // A nice value of -1 is a valid result of getpriority, so errno, cleared first, is what tells
    // a failure.
    errno = 0;
    saved_ = getpriority(PRIO_PROCESS, static_cast<id_t>(thread));
    raised_ = errno == 0 && setpriority(PRIO_PROCESS, static_cast<id_t>(thread), HIGHEST_NICE) == 0;
    if (!raised_ && !reported_) {
        std::fprintf(stderr, "Thread: %lu\n", static_cast<unsigned long>(errno));
        reported_ = true;
    }
}

void SamplingPriority::restore()
{
    if (raised_)
        setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), saved_);
    raised_ = false;
}

bool qx_sampling_get(QxSampling &sampling, QxParport &port, Clock &clock, SamplingPriority &priority)
{
    sampling.n = 0;
    if (!port.qx_parport_ready()) {
        qx_sampling_measure_gaps(sampling, 0);
        return false;
    }
    priority.raise();
    // The value is dropped: this read runs before the clock starts, so its cost stays outside the
    // window.
    port.qx_parport_read_status();
    const std::uint64_t start = clock.usecs();
    const std::uint64_t end = start + QX_SAMPLING_USECS;
    std::uint32_t endNs = 0;
    while (sampling.n < QX_MAX_SAMPLES) {
        const std::uint8_t status = port.qx_parport_read_status() ^ QX_STATUS_XOR;
        const std::uint64_t now = clock.usecs();
        if (now >= end) {
            // The read that passes the end is not stored, but its time closes the gap after the
            // last sample.
            endNs = static_cast<std::uint32_t>((now - start) * 1000);
            break;
        }
        sampling.time_ns[sampling.n] = static_cast<std::uint32_t>((now - start) * 1000);
        sampling.status[sampling.n] = status;
        ++sampling.n;
    }
    priority.restore();
    qx_sampling_measure_gaps(sampling, endNs);
    for (int i = 1; i < sampling.n; ++i)
        if (sampling.status[i] != sampling.status[i - 1])
            return true;
    return false;
}

void qx_sampling_measure_gaps(QxSampling &sampling, std::uint32_t endNs)
{
    const int n = sampling.n;
    if (n == 0) {
        sampling.max_gap_ns = sampling.mean_gap_ns = sampling.min_gap_ns = QX_EMPTY_GAP_NSECS;
        return;
    }
    // A sampling that filled up before its end has no read that ended it.
    std::uint32_t largest = endNs > sampling.time_ns[n - 1] ? endNs - sampling.time_ns[n - 1] : 0;
    std::uint32_t smallest = std::numeric_limits<std::uint32_t>::max();
    std::uint64_t sum = 0;
    for (int i = 1; i < n; ++i) {
        const std::uint32_t gap = sampling.time_ns[i] - sampling.time_ns[i - 1];
        largest = std::max(largest, gap);
        smallest = std::min(smallest, gap);
        sum += gap;
    }
    sampling.max_gap_ns = largest;
    // A single sample has no neighbour, so smallest would still hold the type's maximum; the
    // closing gap takes its place.
    sampling.min_gap_ns = n > 1 ? smallest : largest;
    sampling.mean_gap_ns = static_cast<std::uint32_t>(sum / static_cast<std::uint64_t>(n));
}

bool qx_sampling_quality(const QxSampling &sampling)
{
    // The first limit works out as 40 % of 7000 us, or 2800000 ns. An empty sampling reports
    // 7000000 ns and so fails.
    return sampling.max_gap_ns < QX_MAX_GAP_USECS * 1000 && sampling.mean_gap_ns < QX_MAX_MEAN_GAP_NSECS;
}

std::int64_t qx_sampling_quality_encode(const QxSampling &sampling)
{
    // A largest gap of 150400 ns with 3200 samples gives 150 * 10000 + 3200 = 1503200. The count
    // stays below 10000, so both parts can be split again.
    return static_cast<std::int64_t>(sampling.max_gap_ns / 1000) * 10000 + sampling.n;
}

bool qx_sampling_alarm(std::uint32_t loopMsecs) { return loopMsecs > QX_ALARM_MSECS; }

void qx_sampling_print(const QxSampling &sampling, std::FILE *out)
{
    std::fprintf(out, "%u\n", static_cast<unsigned>(sampling.n));
    for (int i = 0; i < sampling.n; ++i)
        std::fprintf(out, "%u %X\n", static_cast<unsigned>(sampling.time_ns[i]), static_cast<unsigned>(sampling.status[i]));
}

bool qx_sampling_scan(QxSampling &sampling, std::FILE *in)
{
    sampling.n = 0;
    int count = 0;
    if (std::fscanf(in, "%d", &count) != 1 || count < 0 || count > QX_MAX_SAMPLES) {
        qx_sampling_measure_gaps(sampling, 0);
        return false;
    }
    for (int i = 0; i < count; ++i) {
        unsigned time = 0, status = 0;
        // Equal times pass, but a falling one would make the unsigned gap wrap. n stays 0 until
        // the whole text has been accepted.
        if (std::fscanf(in, "%u%X", &time, &status) != 2 || status > 0xFF || (i > 0 && time < sampling.time_ns[i - 1])) {
            sampling.n = 0;
            qx_sampling_measure_gaps(sampling, 0);
            return false;
        }
        sampling.time_ns[i] = time;
        sampling.status[i] = static_cast<std::uint8_t>(status);
    }
    sampling.n = count;
    qx_sampling_measure_gaps(sampling, 0);
    return true;
}

}  // namespace detector

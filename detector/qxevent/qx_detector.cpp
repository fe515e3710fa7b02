/*
 * Finds transponder frequencies in a block of samples. Each channel's samples become pulses, and
 * the intervals between pulses become a histogram with one bin per hertz. The frequency checks
 * read only that histogram and its energy, so a signal must first be filled from a sampling.
 */
#include "qx_detector.h"

#include "qxlib.h"

#include <algorithm>

namespace detector {

namespace {

constexpr std::uint64_t NSECS_PER_SECOND = 1000000000;

// An edge lies halfway between the samples around the first sample of the new level.
std::uint32_t edgeTime(const QxSampling &sampling, int index)
{
    return static_cast<std::uint32_t>(
        (static_cast<std::uint64_t>(sampling.time_ns[index - 1]) + sampling.time_ns[index + 1]) / 2);
}

// Both edges are found at an index of at least 1 and below the last sample, so edgeTime has a
// neighbour on either side. A pulse still active at the end is dropped, and an empty sampling
// gives no pulses.
void findPulses(const QxSampling &sampling, std::uint8_t mask, QxChannelSignal &channel)
{
    channel.n_pulses = 0;
    const int last = sampling.n - 1;
    const auto active = [&](int i) { return (sampling.status[i] & mask) != 0; };
    int i = 0;
    // A pulse already under way when the sampling began has no rising edge to measure.
    while (i < last && active(i))
        ++i;
    for (;;) {
        while (i < last && !active(i))
            ++i;
        if (i >= last)
            return;
        const std::uint32_t rising = edgeTime(sampling, i);
        int j = i;
        while (j < last && active(j))
            ++j;
        if (j >= last)
            return;
        const std::uint32_t width = edgeTime(sampling, j) - rising;
        // A pulse that is too narrow does not advance the count, so the next one overwrites its
        // width.
        channel.width_ns[channel.n_pulses] = width;
        if (width > QX_MIN_PULSE_NSECS)
            channel.start_ns[channel.n_pulses++] = rising;
        i = j;
    }
}

}  // namespace

// Counts every pair of pulses, not just neighbours. Starts at 0, 1 and 2 ms give 1000 Hz twice and
// 500 Hz once, so the energy is 4 + 1 = 5 if both bins exist.
void frequency_histogram(QxChannelSignal &channel)
{
    channel.histogram.fill(0);
    for (int a = 0; a < channel.n_pulses; ++a) {
        for (int b = a + 1; b < channel.n_pulses; ++b) {
            const std::uint32_t interval = channel.start_ns[b] - channel.start_ns[a];
            // Pulses in the same timer tick would be an infinite frequency.
            if (interval == 0)
                continue;
            const std::uint64_t frequency = NSECS_PER_SECOND / interval;
            if (frequency < QX_HISTOGRAM_BINS)
                ++channel.histogram[frequency];
        }
    }
    channel.energy = 0;
    for (std::uint32_t count : channel.histogram)
        channel.energy += static_cast<std::uint64_t>(count) * count;
}

int qx_detector_signal_from_sampling(const QxSampling &sampling, QxSignal &signal)
{
    int total = 0;
    for (int c = 0; c < QX_CHANNELS; ++c) {
        QxChannelSignal &channel = signal.channels[c];
        findPulses(sampling, QX_CHANNEL_MASK[c], channel);
        frequency_histogram(channel);
        total += channel.n_pulses;
    }
    return total;
}

bool qx_detector_check_for_frequency_at(const QxSignal &signal, int channel, std::uint32_t frequencyHz)
{
    if (channel < 0 || channel >= QX_CHANNELS || frequencyHz == 0)
        return false;
    const QxChannelSignal &c = signal.channels[channel];
    // No pair was counted, so there is nothing to compare.
    if (c.energy == 0)
        return false;
    const std::uint64_t period = NSECS_PER_SECOND / frequencyHz;
    const std::uint64_t tolerance = period / 100 + QX_PULSE_TOLERANCE_NSECS;
    // Keeps the unsigned subtraction below from wrapping or giving zero, and also stops a period
    // of 0 before it is divided by.
    if (period <= tolerance)
        return false;
    const std::uint64_t expected = QX_SIG_TIME_NSECS / period;
    // At 1000 Hz the period is 1000000 ns and the tolerance at least 10000 ns, so the sum covers
    // at least bins 990 to 1009, as far as the histogram reaches.
    const std::uint64_t low = NSECS_PER_SECOND / (period + tolerance);
    const std::uint64_t high = std::min<std::uint64_t>(NSECS_PER_SECOND / (period - tolerance), QX_HISTOGRAM_BINS);
    std::uint64_t sum = 0;
    for (std::uint64_t bin = low; bin < high; ++bin)
        sum += c.histogram[bin];
    return sum >= expected;
}

// One channel that passes is enough; counts are not added across channels.
bool qx_detector_check_for_frequency(const QxSignal &signal, std::uint32_t frequencyHz)
{
    for (int c = 0; c < QX_CHANNELS; ++c)
        if (qx_detector_check_for_frequency_at(signal, c, frequencyHz))
            return true;
    return false;
}

}  // namespace detector

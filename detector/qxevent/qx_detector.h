#pragma once

#include "qx_sampling.h"

#include <array>
#include <cstdint>

namespace detector {

// Five receiver channels, one per status line.
inline constexpr int QX_CHANNELS = 5;
inline constexpr std::uint8_t QX_CHANNEL_MASK[QX_CHANNELS] = {0x80, 0x40, 0x20, 0x10, 0x08};
// Histogram bins of 1 Hz from 0 to 2999 Hz.
inline constexpr std::uint32_t QX_HISTOGRAM_BINS = 3000;
// Every pulse needs a sample with its line active and one without.
inline constexpr int QX_MAX_PULSES = QX_MAX_SAMPLES / 2;

struct QxChannelSignal {
    int n_pulses = 0;
    std::array<std::uint32_t, QX_MAX_PULSES> start_ns{};
    std::array<std::uint32_t, QX_MAX_PULSES> width_ns{};
    std::array<std::uint32_t, QX_HISTOGRAM_BINS> histogram{};
    std::uint64_t energy = 0;  // sum of the squared bin counts
};

struct QxSignal {
    std::array<QxChannelSignal, QX_CHANNELS> channels{};
};

// Finds the pulses of every channel and builds their histograms; returns the pulse count of all channels.
int qx_detector_signal_from_sampling(const QxSampling &sampling, QxSignal &signal);
// Counts the frequency of every pair of pulses of the channel.
void frequency_histogram(QxChannelSignal &channel);
bool qx_detector_check_for_frequency_at(const QxSignal &signal, int channel, std::uint32_t frequencyHz);
bool qx_detector_check_for_frequency(const QxSignal &signal, std::uint32_t frequencyHz);

}  // namespace detector

#pragma once

#include <cstdint>

namespace detector {

// Fixed settings of the parallel-port detector.
inline constexpr int QX_N_TRANSPONDERS = 29;
inline constexpr int QX_MIN_TRANSPONDER_ID = 1;
inline constexpr int QX_MAX_TRANSPONDER_ID = 29;
// One sampling lasts 7 ms; a transponder must show pulses for 60 % of it.
inline constexpr std::uint32_t QX_SAMPLING_USECS = 7000;
inline constexpr std::uint32_t QX_SIGNAL_PERCENT = 60;
inline constexpr std::uint32_t QX_SIG_TIME_NSECS = QX_SAMPLING_USECS * 1000 * QX_SIGNAL_PERCENT / 100;
// Sampling quality: the largest gap between two samples and the largest mean gap.
inline constexpr std::uint32_t QX_MAX_GAP_USECS = (100 - QX_SIGNAL_PERCENT) * QX_SAMPLING_USECS / 100;
inline constexpr std::uint32_t QX_MAX_MEAN_GAP_NSECS = 10000;
// Added to 1 % of the period to give the frequency band of a transponder.
inline constexpr std::uint32_t QX_PULSE_TOLERANCE_NSECS = 1000;
// A detection pass longer than this is reported as an alarm.
inline constexpr std::uint32_t QX_ALARM_MSECS = 40;
inline constexpr std::uint32_t QX_CLOCK_MSECS = 60000;
// Pulses this short or shorter are noise.
inline constexpr std::uint32_t QX_MIN_PULSE_NSECS = 10000;

int qx_n_transponders();
int qx_min_transponder_id();
int qx_max_transponder_id();
// The transponder's pulse frequency in Hz; 0 for an id outside 1 to 29.
std::uint32_t qx_freq(int id);
const char *qx_info();

}  // namespace detector

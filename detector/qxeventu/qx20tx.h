#pragma once

#include <cstdint>

namespace detector {

// Transponders of the USB bridge are numbered 1 to 29 and told apart by their pulse period.
inline constexpr int QX20_TRANSPONDERS = 29;
// Sampling window of the bridge in microseconds.
inline constexpr std::uint32_t QX20_WINDOW_US = 7000;

// Upper period bounds in us: transponder t owns TX_MAX_PERIOD[t] < p <= TX_MAX_PERIOD[t-1]; 29 owns 344 to 351.
inline constexpr std::uint32_t TX_MAX_PERIOD[QX20_TRANSPONDERS + 1] = {
    688, 672, 656, 640, 625, 610, 596, 582, 568, 554, 541, 528, 516, 504, 492,
    480, 468, 457, 446, 436, 426, 416, 406, 396, 386, 377, 368, 360, 351, 344};
// Nominal period in us of transponders 1 to 29.
inline constexpr std::uint32_t TX_NOM_PERIOD[QX20_TRANSPONDERS] = {
    681, 665, 649, 634, 619, 604, 590, 576, 562, 549, 536, 523, 511, 499, 487,
    475, 464, 453, 442, 432, 422, 412, 402, 392, 383, 374, 365, 357, 348};

// The transponder (1 to 29) whose band holds the period, or 0.
int qx20tx_period_to_tx(std::uint32_t periodUs);

// The fewest pulse pairs that count as a sighting in a window: 60 % of what the transponder sends; -1 for a
// transponder outside 1 to 29.
int qx20tx_min_number_of_pulses(std::uint32_t windowUs, int transponder);

}  // namespace detector

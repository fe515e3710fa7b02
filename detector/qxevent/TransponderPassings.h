#pragma once

#include "qxlib.h"

#include <array>
#include <cstdint>
#include <functional>

namespace detector {

// Turns per-sampling presence of the transponders into passings: a passing ends at the third sampling in a row
// without its transponder (those misses count in its duration), and a presence longer than 1000 ms is reported in
// pieces.
class TransponderPassings {
public:
    // first-seen ms, transponder id, duration ms
    using Report = std::function<void(std::uint32_t, int, std::uint32_t)>;

    explicit TransponderPassings(Report report) : report_(std::move(report)) {}

    void clear() { states_.fill({}); }
    void update(int id, bool present, std::uint32_t now);

private:
    struct State {
        bool active = false;
        std::uint32_t first = 0;
        int misses = 0;
    };
    static constexpr std::uint32_t MAX_PIECE_MS = 1000;
    static constexpr int MISSES_TO_END = 2;

    Report report_;
    std::array<State, QX_MAX_TRANSPONDER_ID + 1> states_{};
};

}  // namespace detector

/*
 * Keeps a separate state for each transponder id and reports through the callback, from within
 * update.
 */
#include "TransponderPassings.h"

namespace detector {

void TransponderPassings::update(int id, bool present, std::uint32_t now)
{
    if (id < QX_MIN_TRANSPONDER_ID || id > QX_MAX_TRANSPONDER_ID)
        return;
    State &state = states_[id];
    if (present) {
        if (!state.active) {
            state.active = true;
            state.first = now;
        } else if (now - state.first > MAX_PIECE_MS) {
            report_(state.first, id, now - state.first);
            state.first = now;
        }
        state.misses = 0;
    } else if (state.active) {
        // The first two misses only count up to 2; the third finds 2 and reports. A sighting in
        // between starts the count again.
        if (state.misses >= MISSES_TO_END) {
            report_(state.first, id, now - state.first);
            state.active = false;
        } else {
            ++state.misses;
        }
    }
}

}  // namespace detector

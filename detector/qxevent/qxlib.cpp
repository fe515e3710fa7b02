/*
 * Answers lookups of the detector's fixed transponder data; the frequency table is ordered by id.
 */
#include "qxlib.h"

namespace detector {

namespace {

constexpr std::uint32_t QX_FREQ[QX_N_TRANSPONDERS] = {
    1468, 1503, 1540, 1577, 1615, 1655, 1694, 1736, 1779, 1821, 1865, 1912, 1956, 2004, 2053,
    2105, 2155, 2207, 2262, 2314, 2369, 2427, 2487, 2551, 2610, 2673, 2739, 2801, 2873};

}  // namespace

int qx_n_transponders() { return QX_N_TRANSPONDERS; }

int qx_min_transponder_id() { return QX_MIN_TRANSPONDER_ID; }

int qx_max_transponder_id() { return QX_MAX_TRANSPONDER_ID; }

std::uint32_t qx_freq(int id)
{
    if (id < QX_MIN_TRANSPONDER_ID || id > QX_MAX_TRANSPONDER_ID)
        return 0;
    // Ids start at 1, so id 1 reads entry 0 (1468 Hz) and id 29 the last entry (2873 Hz).
    return QX_FREQ[id - QX_MIN_TRANSPONDER_ID];
}

const char *qx_info() { return "Quinx Library (3.0.1)"; }

}  // namespace detector

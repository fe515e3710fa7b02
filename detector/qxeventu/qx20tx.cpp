/*
 * Tells transponders apart by their pulse period and sets how many pulses make a sighting.
 */
#include "qx20tx.h"

namespace detector {

int qx20tx_period_to_tx(std::uint32_t periodUs)
{
    if (periodUs > TX_MAX_PERIOD[0] || periodUs < TX_MAX_PERIOD[QX20_TRANSPONDERS])
        return 0;
    // 670 us gives 2: 672 still holds it, 656 does not.
    int t = 1;
    while (t <= QX20_TRANSPONDERS - 1 && TX_MAX_PERIOD[t] >= periodUs)
        ++t;
    return t;
}

int qx20tx_min_number_of_pulses(std::uint32_t windowUs, int transponder)
{
    if (transponder < 1 || transponder > QX20_TRANSPONDERS)
        return -1;
    return static_cast<int>((windowUs * 60u / 100u) / TX_NOM_PERIOD[transponder - 1]);
}

}  // namespace detector

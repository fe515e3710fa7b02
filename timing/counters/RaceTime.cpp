/*
 * Converts pauses, counter readings and device times to whole milliseconds; the pause is
 * subtracted from device time but added to the race clock's reading.
 */
#include "RaceTime.h"

#include "uGlobal.h"

namespace timing {

std::int64_t MsPausa(double tiempoPausa)
{
    return static_cast<std::int64_t>(tiempoPausa * 86400000.0);
}

std::int64_t MsEntreContadores(std::int64_t desde, std::int64_t hasta, std::int64_t frecuencia)
{
    // Multiplying first keeps fractions of a second: 15 ticks at 10000 per second give 15000 /
    // 10000 = 1 ms.
    return (hasta - desde) * 1000 / (frecuencia < 1 ? 1 : frecuencia);
}

std::int64_t MsCarreraDispositivo(std::int64_t msDispositivo, double tiempoPausa)
{
    return msDispositivo - MsPausa(tiempoPausa);
}

std::int64_t CorreccionReloj(std::int64_t msPaso, double lecturaReloj, double tiempoInicial, double tiempoPausa)
{
    return msPaso - TiempoAMs(lecturaReloj - tiempoInicial + tiempoPausa);
}

}  // namespace timing

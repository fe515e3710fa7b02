#pragma once

// Race time of a passing, in whole milliseconds since the clock start.

#include <cstdint>

namespace timing {

// Paused time (days) as whole milliseconds, truncated.
std::int64_t MsPausa(double tiempoPausa);

// Milliseconds from one performance-counter reading to another: (to - from) x 1000 / frequency, truncated, in 64-bit
// arithmetic. A frequency below 1 counts as 1.
std::int64_t MsEntreContadores(std::int64_t desde, std::int64_t hasta, std::int64_t frecuencia);

// Race time of a passing stamped on a device clock: the device time less the paused time.
std::int64_t MsCarreraDispositivo(std::int64_t msDispositivo, double tiempoPausa);

// The offset change that pulls the race clock to a device: the passing's race time less the clock's own reading
// (race time - initial time + paused time, in whole milliseconds).
std::int64_t CorreccionReloj(std::int64_t msPaso, double lecturaReloj, double tiempoInicial, double tiempoPausa);

}  // namespace timing

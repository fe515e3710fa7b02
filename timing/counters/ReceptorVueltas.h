#pragma once

#include <QString>
#include <cstdint>

namespace timing {

class TCoche;

// Where every passing ends: the lap processor of the race window, on the UI thread. The lap-counter interfaces,
// the lane sampler, the keyboard and simulated detections call it; tests put a recorder in its place.
class IReceptorVueltas {
public:
    virtual ~IReceptorVueltas() = default;

    // origen: "A" automatic, "M" manual. coche: the car when the caller found it, else nullptr. transponder: the
    // transponder text (the lane number on slot tracks, the car's number from the keyboard). ms: time of the
    // passing in milliseconds from the clock start. piloto: the team member who carried the transponder, or
    // nullptr. impactos, intensidad: hits and signal strength, 0 when the device gives none.
    virtual void Vuelta(const QString &origen, TCoche *coche, const QString &transponder, std::int64_t ms,
                        TCoche *piloto, int impactos, int intensidad) = 0;
};

}  // namespace timing

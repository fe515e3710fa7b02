#pragma once

// The lap counter as the race window shows it, and the device events that do not pass through the lap processor:
// the detector's clock notice and the staggered start.

#include "uCoche.h"

#include <QString>
#include <cstdint>

namespace timing {

// The toolbar's status text: the counter's name (" DEBUG MODE" added in serial debug mode) while connected,
// "Sin conexión" otherwise.
QString TextoEstadoContador(bool conectado, const QString &texto, bool depuracionSerie);

// The correction that makes race time follow the detector's clock: the detector's milliseconds less the race
// clock's own reading in milliseconds.
inline std::int64_t CorreccionRelojDetector(std::int64_t msDetector, std::int64_t msCarrera)
{
    return msDetector - msCarrera;
}

// The staggered start: each tick sends off the car at the next start position.
class StaggeredStart {
public:
    struct Paso {
        TCoche *coche = nullptr;  // the car sent off; nullptr when no car holds the position
        bool completa = false;    // every car is off: the timer stops
    };

    void Reiniciar()
    {
        salida_ = 0;
        lanzados_ = 0;
    }
    int SalidaActual() const { return salida_; }
    // One tick over the race's cars. Start positions with gaps do not keep the start running: it is complete
    // once every car has been sent off or no car holds a later position.
    Paso Tick(const TListaCoches &coches);

private:
    int salida_ = 0;
    int lanzados_ = 0;
};

}  // namespace timing

#pragma once

#include "uAjustesContadores.h"

namespace timing {

class TSlotThreadDetector;

// The slot detector set for track power from the settings: port address, pause, ECP and SPP modes, power control
// on.
void PrepararPotenciaSlot(TSlotThreadDetector &detector, const TAjustesContadores &ajustes);
// "Habilitar S && G" applied: with the slot interface on, the detector is set as above and the track power goes
// off when the switch is ticked (the race start switches it on), on when it is not. Nothing with the interface off.
void AplicarInterruptorSG(TSlotThreadDetector &detector, const TAjustesContadores &ajustes);

}  // namespace timing

/*
 * Copies the slot settings into a slot detector and then switches the track power through it, the
 * settings going in before the power call.
 */
#include "PotenciaSlot.h"

#include "uSlotThread.h"

namespace timing {

void PrepararPotenciaSlot(TSlotThreadDetector &detector, const TAjustesContadores &ajustes)
{
    // The setting is narrowed to 16 bits here, so any higher bits are dropped.
    detector.DireccionPuerto = std::uint16_t(ajustes.DireccionPuertoSlot());
    detector.Pausa = ajustes.PausaSlot();
    detector.ModoECP = ajustes.Slot.ModoECP.valor;
    detector.ModoPines = ajustes.Slot.ModoSPP.valor;
    detector.ControlPistas = true;
}

void AplicarInterruptorSG(TSlotThreadDetector &detector, const TAjustesContadores &ajustes)
{
    if (!ajustes.Slot.Activar.valor)
        return;
    PrepararPotenciaSlot(detector, ajustes);
    if (ajustes.Slot.ActivarSG.valor)
        detector.DesactivarPistas();
    else
        detector.ActivarPistas();
}

}  // namespace timing

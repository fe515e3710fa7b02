/*
 * Passes race control's events to the replay, asking for it at each call because it can come and
 * go; without one, nothing happens.
 */
#include "ReplayRaceLink.h"

#include "ReplayControls.h"

namespace timing {

void ReplayRaceLink::Start(bool reiniciar)
{
    if (ReplayControls *r = repeticion_())
        r->ArrancarCarrera(reiniciar);
}

void ReplayRaceLink::SetRaceFinished()
{
    if (ReplayControls *r = repeticion_())
        r->CarreraTerminada();
}

void ReplayRaceLink::ResetCar(const TCoche &coche)
{
    if (ReplayControls *r = repeticion_())
        r->ReiniciarCoche(coche);
}

}  // namespace timing

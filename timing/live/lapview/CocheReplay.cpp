/*
 * Answers the replay's questions about a car from the live TCoche, reading it afresh on each call.
 * Each getter goes through Leer, so none can skip its check.
 */
#include "CocheReplay.h"

#include "Exception.h"
#include "uCoche.h"

namespace timing {

const TCoche &CocheReplay::Leer() const
{
    // Membership is tested before the pointer is followed. Without a list only null is caught, and
    // the owner must keep the car alive.
    if (!coche_ || (vivos_ && !vivos_->contains(coche_)))
        throw platform::Exception(QStringLiteral("The car is no longer in the race"));
    return *coche_;
}

int CocheReplay::DriverId() const { return Leer().IdPiloto; }
int CocheReplay::GridPosition() const { return Leer().PosicionSalida; }
QString CocheReplay::ShortName() const { return Leer().Abreviatura; }
QString CocheReplay::Name() const { return Leer().Nombre; }
QColor CocheReplay::Colour() const { return platform::ToQColor(Leer().Color); }
double CocheReplay::AverageLapTime() const { return Leer().TiempoMedio; }
int CocheReplay::EstimatedFinalLaps() const { return Leer().VueltasEstimadas; }
bool CocheReplay::Stopped() const { return Leer().Parado(); }

}  // namespace timing

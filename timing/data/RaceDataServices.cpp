/*
 * Forwards a log line to FrmLOG with the car's Dorsal, or drops it without FrmLOG.
 */
#include "RaceDataServices.h"

#include "uCoche.h"
#include "uLVLog.h"

namespace timing {

void LogCoche(const TCoche *coche, const QString &texto, int nivel)
{
    if (!FrmLOG)
        return;
    FrmLOG->Agregar(coche ? std::optional<int>(coche->Dorsal) : std::nullopt, texto, nivel);
}

}  // namespace timing

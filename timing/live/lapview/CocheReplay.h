#pragma once

#include "ReplayCar.h"

namespace timing {

class TCoche;
class TListaCoches;

// A race car as the replay reads it. The car is read only while it is in the race's car list (when one is
// given): a car that left the list may be freed, and reading it throws, which the replay logs. The key is the
// replay's own for the car (several cars may have no registered driver).
class CocheReplay : public ReplayCar {
public:
    CocheReplay(const TCoche *coche, const TListaCoches *vivos, int clave)
        : coche_(coche), vivos_(vivos), clave_(clave)
    {
    }

    void Asignar(const TCoche *coche) { coche_ = coche; }
    const TCoche *Coche() const { return coche_; }

    int DriverId() const override;
    int Key() const override { return clave_; }
    int GridPosition() const override;
    QString ShortName() const override;
    QString Name() const override;
    QColor Colour() const override;
    double AverageLapTime() const override;
    int EstimatedFinalLaps() const override;
    bool Stopped() const override;

private:
    const TCoche &Leer() const;

    const TCoche *coche_;
    const TListaCoches *vivos_;
    int clave_;
};

}  // namespace timing

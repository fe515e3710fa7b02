#pragma once

#include <QColor>
#include <QString>

namespace timing {

// What the race replay reads of a race car. The timing program's car, the viewer's chart car and the designer's
// preview car each provide it. The replay does not own the car: the caller keeps it alive until the simulated car
// is removed. A method may throw when the car's data can no longer be read; the replay logs it and holds the car.
class ReplayCar {
public:
    virtual ~ReplayCar() = default;
    virtual int DriverId() const = 0;
    // What the replay finds the car by: its driver id, unless the car has a key of its own (cars without a
    // registered driver all have driver id 0). It must not throw.
    virtual int Key() const { return DriverId(); }
    virtual int GridPosition() const = 0;
    virtual QString ShortName() const = 0;
    virtual QString Name() const = 0;
    virtual QColor Colour() const = 0;
    virtual double AverageLapTime() const = 0;  // days
    virtual int EstimatedFinalLaps() const = 0;
    virtual bool Stopped() const = 0;
};

}  // namespace timing

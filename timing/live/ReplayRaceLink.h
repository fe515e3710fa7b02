#pragma once

#include "RaceServices.h"

#include <functional>

namespace timing {

class ReplayControls;

// Race control's track simulator: the lap list window's replay, when there is one.
class ReplayRaceLink : public TrackSimulatorLink {
public:
    explicit ReplayRaceLink(std::function<ReplayControls *()> repeticion) : repeticion_(std::move(repeticion)) {}

    void Start(bool reiniciar) override;
    void SetRaceFinished() override;
    void ResetCar(const TCoche &coche) override;

private:
    std::function<ReplayControls *()> repeticion_;
};

}  // namespace timing

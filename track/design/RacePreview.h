#pragma once

#include "ReplayCar.h"
#include "uTrackPath.h"

#include <QColor>

#include <memory>
#include <random>
#include <vector>

namespace designer {

// Six simulated cars driving five laps each along a design's path at about 13 km/h, so that the racing line can
// be checked before the track is used in a race replay.
class RacePreview {
public:
    static constexpr int Cars = 6;
    static constexpr int Laps = 5;
    static constexpr double MaxLapSeconds = 59;
    static const QRgb CarColours[10];

    // One lap handed to the replay: car number, lap number (1 to 5) and lap time in seconds.
    struct Lap {
        int car;
        int lap;
        double seconds;
    };

    explicit RacePreview(timing::TTrackPath &path, unsigned seed = std::random_device{}());
    ~RacePreview();
    RacePreview(const RacePreview &) = delete;
    RacePreview &operator=(const RacePreview &) = delete;

    // Starts the cars, or stops them (back to the start) when they are driving. Throws platform::Exception
    // without a path.
    void RaceSimulation();
    bool Running() const;
    // The lap time before the random extra: the path's length at 13 km/h, at most 59 seconds.
    double LapSeconds() const;
    const std::vector<Lap> &LapsAdded() const { return laps_; }

private:
    class PreviewCar;

    timing::TTrackPath &path_;
    std::mt19937 random_;
    std::vector<std::unique_ptr<PreviewCar>> cars_;
    std::vector<Lap> laps_;
};

}  // namespace designer

/*
 * Fills the track's simulator with invented cars and random lap times and starts or stops the
 * replay. The simulator refers to cars owned here, so it must release them before they are
 * destroyed. Times are computed in seconds and handed over in days.
 */
#include "RacePreview.h"

#include "uLapSimulator.h"

#include <cmath>

namespace designer {

const QRgb RacePreview::CarColours[10] = {0xC0C0C0, 0x00FF00, 0xFFFF00, 0xFF0000, 0x00FFFF,
                                          0xFF00FF, 0x0000FF, 0xFFFEFF, 0xFFA000, 0x00A05F};

class RacePreview::PreviewCar : public timing::ReplayCar {
public:
    PreviewCar(int number, double lapDays) : number_(number), lapDays_(lapDays) {}
    int DriverId() const override { return number_; }
    int GridPosition() const override { return number_; }
    QString ShortName() const override { return QStringLiteral("Car %1").arg(number_); }
    QString Name() const override { return ShortName(); }
    // Colours repeat every ten cars: car 10 takes entry 0.
    QColor Colour() const override { return QColor::fromRgb(CarColours[number_ % 10]); }
    double AverageLapTime() const override { return lapDays_; }
    int EstimatedFinalLaps() const override { return Laps; }
    bool Stopped() const override { return false; }

private:
    int number_;
    double lapDays_;
};

RacePreview::RacePreview(timing::TTrackPath &path, unsigned seed) : path_(path), random_(seed) {}

RacePreview::~RacePreview()
{
    // The replay refers to the cars: they leave it before they go.
    path_.Simulator().Stop(false);
    path_.Simulator().ClearCars();
}

bool RacePreview::Running() const
{
    return path_.Simulator().State() == timing::TLapSimulator::Running;
}

double RacePreview::LapSeconds() const
{
    // A length of 13000 gives 36 seconds, unless the cap is lower.
    return std::min(path_.TotalLength() * 3.6 / 1300, MaxLapSeconds);
}

void RacePreview::RaceSimulation()
{
    timing::TLapSimulator &simulator = path_.Simulator();
    // A call during a running replay only stops it; the next one builds a new race.
    if (Running()) {
        simulator.Stop(true);
        return;
    }
    simulator.ClearCars();
    cars_.clear();
    laps_.clear();
    const double t = LapSeconds();
    // The spread is about 30% of the lap: 10 seconds give 3, so laps last 10, 11 or 12. With a
    // spread of 1 or less, whole steps would make all laps equal, so a fraction of a second is
    // drawn.
    const int r = static_cast<int>(std::trunc(t * 0.3 + 0.5));
    for (int n = 1; n <= Cars; ++n) {
        cars_.push_back(std::make_unique<PreviewCar>(n, t / 86400));
        simulator.AddCar(*cars_.back());
        for (int lap = 1; lap <= Laps; ++lap) {
            const double extra = r > 1 ? std::uniform_int_distribution<int>(0, r - 1)(random_)
                                       : std::uniform_real_distribution<double>(0, 1)(random_);
            laps_.push_back({n, lap, t + extra});
            // The replay numbers laps by their order; the car's marker keeps showing its number.
            simulator.AddLap(n, n, (t + extra) / 86400);
        }
    }
    simulator.Start();
}

}  // namespace designer

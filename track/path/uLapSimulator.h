#pragma once

#include "uTrackPath.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QRect>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

namespace timing {

class ReplayCar;
class TLapSimulator;

// One replayed lap: the car's race position and the lap time in days.
struct TSimulatedLap {
    int position = 0;
    double lapTime = 0;
};

// One car running along the path, taking for each lap the time the real car needed.
class TCarSimulation {
public:
    enum ReplayState { Idle = 0, ReplayingLap = 1, EstimatedLap = 2, Waiting = 3 };

    TCarSimulation(TLapSimulator &simulator, TTrackPath &path, const ReplayCar *car, int fontSize);

    // The marker's picture for the car's label, number, colour, font size and the track's brightness. It is painted
    // when first shown after one of them changed: a large field paints only the cars that reach the picture.
    const QImage &Marker() const;
    void PlaceMarker();
    // Distance (cm) reached in the current lap after `delta` more days of replay.
    double WeightedMeanTrackCompleted(double delta);
    void Restart(double now);
    void ResetLaps();
    void ResetPosition();
    // Drops the stored laps the replay will not run again (see TLapSimulator::SetKeepPastLaps).
    void ForgetPastLaps(bool stopped);

    int key = 0;
    int gridPosition = 0;
    int shownNumber = 0;
    QString label;
    QColor colour;
    const ReplayCar *car = nullptr;
    std::vector<TSimulatedLap> laps;  // laps firstLap.. of the lapCount the car has run
    int firstLap = 0;
    int lapCount = 0;
    int pointHint = 0;
    double replayTime = 0;
    double timeInLap = 0;
    int currentLap = 0;
    double startStamp = 0;
    TTrackPoint position;
    int replayState = Idle;
    double lastDistance = 0;
    int fontSize = 10;
    QRect markerLocation;  // empty: not shown

private:
    struct MarkerLook {
        QString label;
        int fontSize = 0;
        int number = 0;
        QColor colour;
        int brightness = 0;
        bool operator==(const MarkerLook &) const = default;
    };
    MarkerLook Look() const;
    QSize MarkerSize() const;

    mutable QImage marker_;
    mutable MarkerLook painted_;  // what marker_ shows
    mutable QSize size_;
    mutable std::pair<QString, int> sized_{QString(), -1};  // the label and font size size_ was measured for
    TLapSimulator &simulator_;
    TTrackPath &path_;
};

// Replays a race on the track path: a timer moves every simulated car along the path each frame.
class TLapSimulator {
public:
    enum State { Stopped = 0, Paused = 1, Running = 2 };
    using Clock = std::function<double()>;  // now, in days
    using Log = std::function<void(const QString &text, int level)>;

    explicit TLapSimulator(TTrackPath &path);
    ~TLapSimulator();
    TLapSimulator(const TLapSimulator &) = delete;
    TLapSimulator &operator=(const TLapSimulator &) = delete;

    void SetFPS(int fps);
    void SetFontSize(int size);
    void IncreaseFont() { SetFontSize(fontSize_ + 1); }
    void DecreaseFont() { SetFontSize(fontSize_ - 1); }

    // Throws platform::Exception without a path, or at 0 frames a second.
    void Start();
    void Stop(bool resetCars);
    void Pause();
    void Resume();
    void SetRaceFinished(bool finished);
    void Reset();
    // One frame; the timer calls it while running.
    void Tick();

    void AddCar(const ReplayCar &car);
    void UpdateCar(const ReplayCar &car);
    void RemoveCar(int key);
    void ClearCars();
    TCarSimulation *FindCar(int key);
    void AddLap(int key, int position, double lapTime);
    // Off: a car keeps only the laps from the one it replays (the newest while the replay is stopped, since a
    // start goes to the newest), so that a day's race keeps no replay of its past; a restart runs from the
    // oldest lap kept.
    void SetKeepPastLaps(bool keep) { keepPastLaps_ = keep; }
    void GotoLap(int key, int lap);
    void ResetCar(const ReplayCar &car);

    int State() const { return state_; }
    double Elapsed() const { return elapsed_; }
    int HighestLap() const { return highestLap_; }
    int FPS() const { return fps_; }
    int FontSize() const { return fontSize_; }
    bool RaceFinished() const { return raceFinished_; }
    int TimerInterval() const { return timer_.interval(); }
    bool TimerActive() const { return timer_.isActive(); }
    int Speed() const { return speed_; }
    void SetSpeed(int speed) { speed_ = speed; }
    const std::vector<std::unique_ptr<TCarSimulation>> &Cars() const { return cars_; }
    TTrackPath &Path() { return path_; }

    std::function<void(TLapSimulator &)> OnTick;
    // Tests drive the replay with their own clock and capture its log.
    void SetClock(Clock clock) { clock_ = std::move(clock); }
    void SetLog(Log log) { log_ = std::move(log); }
    double Now() const { return clock_(); }
    void WriteLog(const QString &text, int level) const;
    void NoteLap(int lap) { highestLap_ = std::max(highestLap_, lap); }

private:
    TTrackPath &path_;
    int fps_ = 60;
    bool raceFinished_ = false;
    int fontSize_ = 10;
    std::vector<std::unique_ptr<TCarSimulation>> cars_;
    QHash<int, TCarSimulation *> byKey_;  // the cars by key: a large field is found in constant time
    QTimer timer_;
    double startTime_ = 0;
    int state_ = Stopped;
    double pausedTotal_ = 0;
    double pauseStart_ = 0;
    double elapsed_ = 0;
    double lastTick_ = 0;
    int highestLap_ = 0;
    int speed_ = 1;
    bool keepPastLaps_ = true;
    Clock clock_;
    Log log_;
};

}  // namespace timing

/*
 * Moves race cars round a track path in step with their lap times. The timer calls Tick, which
 * turns clock time without pauses, multiplied by the speed, into a delta; each car spends it on
 * its current lap and returns a distance, which the path turns into a position for the marker.
 * Laps enter through AddLap, and a car that has used up its recorded laps can run one estimated
 * lap before it waits for the next. cars_ owns the cars and byKey_ points into it, so both must
 * change together.
 */
#include "uLapSimulator.h"

#include "Exception.h"
#include "ReplayCar.h"

#include <QDebug>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace timing {

namespace {

// Clock and lap times are in days: a lap of 43.2 s is 0.0005.
constexpr double MillisecondsPerDay = 86400000.0;
constexpr int MinFontSize = 10;
constexpr int MaxFontSize = 40;
constexpr int InitialLapCapacity = 100;

QFont MarkerFont(int size)
{
    QFont font;
    font.setBold(true);
    font.setPointSize(size);
    return font;
}

// A steady clock does not jump when the system time is set. Its zero point is arbitrary, so only
// differences between two readings count.
double SteadyDays()
{
    const auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch());
    return ms.count() / MillisecondsPerDay;
}

}  // namespace

// ---- TCarSimulation ----

TCarSimulation::TCarSimulation(TLapSimulator &simulator, TTrackPath &path, const ReplayCar *raceCar, int size)
    : car(raceCar), fontSize(size), simulator_(simulator), path_(path)
{
    laps.reserve(InitialLapCapacity);
}

TCarSimulation::MarkerLook TCarSimulation::Look() const
{
    return {label, fontSize, shownNumber, colour, path_.BackgroundBrightness()};
}

QSize TCarSimulation::MarkerSize() const
{
    // Only label and font size decide the size, so a new number or colour does not measure the
    // text again.
    if (sized_.second != fontSize || sized_.first != label) {
        const QFontMetrics metrics(MarkerFont(fontSize));
        size_ = QSize(metrics.horizontalAdvance(label) + 5 + metrics.horizontalAdvance(QStringLiteral("XX")),
                      metrics.height() + 2);
        sized_ = {label, fontSize};
    }
    return size_;
}

const QImage &TCarSimulation::Marker() const
{
    const MarkerLook look = Look();
    if (!marker_.isNull() && look == painted_)
        return marker_;
    const QFont font = MarkerFont(fontSize);
    const QFontMetrics metrics(font);
    const QSize size = MarkerSize();
    const int w = size.width();
    const int h = size.height();
    marker_ = QImage(size, QImage::Format_ARGB32_Premultiplied);
    marker_.fill(Qt::transparent);
    painted_ = look;

    // Dark pictures get a silver ring and label box, light ones black; in between the ring takes the car's colour.
    QColor ring = colour;
    bool box = true;
    if (look.brightness <= 100)
        ring = QColor(192, 192, 192);
    else if (look.brightness >= 120)
        ring = Qt::black;
    else
        box = false;

    QPainter painter(&marker_);
    painter.setFont(font);
    if (box)
        painter.fillRect(QRect(QPoint(h + 3, 0), QPoint(w - 1, h - 1)), ring);
    painter.setPen(ring);
    painter.setBrush(colour);
    painter.drawEllipse(QRect(0, 0, h - 1, h - 1));
    painter.setPen(ContrastTextColor(colour));
    painter.drawText(QRect(0, 0, h, h), Qt::AlignCenter, QString::number(shownNumber));
    painter.setPen(colour);
    painter.drawText(QPoint(h + 5, metrics.ascent()), label);
    return marker_;
}

void TCarSimulation::PlaceMarker()
{
    const QPoint at = path_.PointToScreen(position);
    markerLocation = QRect(at, MarkerSize());
}

// Returns the distance into the current lap, or 0 to leave the marker where it is. With i below n
// a recorded lap is replayed; at i == n, past the last one, a lap is estimated from the car's
// average time; anything else resets the position.
double TCarSimulation::WeightedMeanTrackCompleted(double delta)
{
    const int n = lapCount;
    const int i = currentLap;
    const int points = path_.Count();
    if (i > n || i < 0 || points == 0) {
        ResetPosition();
        return 0;
    }
    TSimulatedLap lap;
    if (i == n) {
        if (replayState == Idle || replayState == Waiting || n == 0 || car == nullptr) {
            ResetPosition();
            return 0;
        }
        try {
            // i is also the number of laps completed: with 20 laps expected, i = 20 means none is
            // left to estimate.
            if (i >= car->EstimatedFinalLaps() || car->Stopped()) {
                ResetPosition();
                return 0;
            }
            lap = {shownNumber, car->AverageLapTime()};
        } catch (const std::exception &e) {
            QString name;
            try {
                name = car->Name();
            } catch (const std::exception &) {
                name = label;
            }
            simulator_.WriteLog(QString::asprintf("Exception on TCarSimulation.WeightedMeanTrackCompleted. "
                                                  "coche=0x%llx; nombre=%s; item=0x%x: ",
                                                  static_cast<unsigned long long>(reinterpret_cast<quintptr>(car)),
                                                  qUtf8Printable(name), key) +
                                    platform::ExceptionText(e),
                                4);
            ResetPosition();
            return 0;
        }
    } else {
        // Dropped laps shift the index: with firstLap 100, lap 130 is laps[30]. While stopped,
        // dropping can take firstLap past the current lap, and the max then keeps the index at 0.
        lap = laps[static_cast<size_t>(std::max(i - firstLap, 0))];
        // A lap recorded while it was being estimated takes over here. timeInLap goes on, so the
        // car continues rather than starting the lap again.
        replayState = ReplayingLap;
        shownNumber = lap.position;
    }

    replayTime += delta;
    timeInLap += delta;
    // A lap time of 0 (or less) ends the lap at once rather than dividing by it.
    if (timeInLap > lap.lapTime || lap.lapTime <= 0) {
        // The first car to end a lap after the race is over stops the replay for all.
        if (simulator_.RaceFinished()) {
            simulator_.Stop(false);
            replayState = Idle;
            return 0;
        }
        timeInLap = 0;
        // currentLap stays, as this lap has not been recorded yet. Once AddLap brings it, i is
        // below n and it is replayed.
        if (replayState == EstimatedLap) {
            replayState = Waiting;
        } else {
            ++currentLap;
            if (currentLap == n)
                replayState = EstimatedLap;
        }
        lastDistance = 0;
        pointHint = 0;
        return 0;
    }

    // Points share the lap time evenly. With 200 points and a lap of 80 s each takes 0.4 s, so
    // 30.2 s gives p = 75.5: point 75 plus half the segment to point 76.
    const double p = timeInLap / (lap.lapTime / points);
    const int k = static_cast<int>(p);
    double d = 0;
    if (k < points) {
        d = path_.Point(k).cumulativeLength;
        if (k + 1 < points)
            d += (p - k) * path_.Point(k + 1).segmentLength;
    }
    // Holds the car rather than letting it go back. 30 s into an estimated 60 s is half the
    // points; if the recorded lap then says 75 s, that is only 40 percent, and the car waits until
    // the time catches up.
    if (d > lastDistance)
        lastDistance = d;
    else
        d = lastDistance;
    simulator_.NoteLap(i);
    return d;
}

void TCarSimulation::Restart(double now)
{
    pointHint = 0;
    replayTime = 0;
    currentLap = firstLap;
    timeInLap = 0;
    startStamp = now;
}

void TCarSimulation::ResetLaps()
{
    lapCount = 0;
    firstLap = 0;
    laps.clear();
    currentLap = 0;
    pointHint = 0;
    replayTime = 0;
    markerLocation = QRect();
}

void TCarSimulation::ForgetPastLaps(bool stopped)
{
    // Dropped a chunk at a time, so that the laps move once per chunk and not once per lap.
    const int desde = stopped ? lapCount : std::min(currentLap, lapCount);
    // Running at lap 130 with firstLap 0, 100 laps go and firstLap becomes 100; the next drop
    // waits until lap 200. When stopped, all kept laps go as soon as there are 100.
    if (desde - firstLap < InitialLapCapacity)
        return;
    const int quitar = stopped ? desde - firstLap : InitialLapCapacity;
    laps.erase(laps.begin(), laps.begin() + quitar);
    firstLap += quitar;
}

void TCarSimulation::ResetPosition()
{
    // 0 marks the stamp as unset; AddLap sets it again with the next lap.
    startStamp = 0;
    replayTime = 0;
    timeInLap = 0;
    lastDistance = 0;
}

// ---- TLapSimulator ----

TLapSimulator::TLapSimulator(TTrackPath &path) : path_(path), clock_(SteadyDays)
{
    timer_.setInterval(1000 / fps_);
    // An exception must not leave through the event loop: the frame is logged and the replay goes on.
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        try {
            Tick();
        } catch (const std::exception &e) {
            WriteLog(QStringLiteral("Exception on TLapSimulator.Tick: ") + platform::ExceptionText(e), 4);
        }
    });
}

TLapSimulator::~TLapSimulator() = default;

void TLapSimulator::WriteLog(const QString &text, int level) const
{
    if (log_)
        log_(text, level);
    else
        qWarning().noquote() << text;
}

void TLapSimulator::SetFPS(int fps)
{
    if (fps == fps_)
        return;
    fps_ = fps;
    // At 0 frames a second the replay holds still: a 0 ms timer would hog the UI thread.
    if (fps <= 0) {
        timer_.stop();
        timer_.setInterval(0);
        return;
    }
    timer_.setInterval(1000 / fps);
    // The replay can be Running with its timer off, after a rate of 0, so a usable rate starts the
    // timer again.
    if (state_ == Running && !timer_.isActive())
        timer_.start();
}

void TLapSimulator::SetFontSize(int size)
{
    fontSize_ = std::clamp(size, MinFontSize, MaxFontSize);
    for (auto &car : cars_) {
        car->fontSize = fontSize_;
        car->PlaceMarker();
    }
}

void TLapSimulator::Start()
{
    // Both checks come before any change, so a start that throws leaves the replay as it was.
    if (path_.Count() == 0)
        throw platform::Exception(QStringLiteral("Simulation cannot start. There is no path defined"));
    // The interval 1000 div FPS has no meaning at 0 frames a second, and a 0 ms timer would hog the UI thread.
    if (fps_ <= 0) {
        const QString text = QStringLiteral("Simulation cannot start at %1 frames per second").arg(fps_);
        WriteLog(text, 4);
        throw platform::Exception(text);
    }
    const double now = Now();
    for (auto &car : cars_)
        car->Restart(now);
    path_.ComputeFractions();
    timer_.setInterval(1000 / fps_);
    timer_.start();
    startTime_ = now;
    highestLap_ = 0;
    pausedTotal_ = 0;
    elapsed_ = 0;
    raceFinished_ = false;
    lastTick_ = startTime_;
    state_ = Running;
}

void TLapSimulator::Stop(bool resetCars)
{
    if (state_ == Stopped)
        return;
    timer_.stop();
    state_ = Stopped;
    if (resetCars) {
        const double now = Now();
        for (auto &car : cars_)
            car->Restart(now);
    }
}

void TLapSimulator::Pause()
{
    if (state_ == Paused)
        return;
    timer_.stop();
    state_ = Paused;
    pauseStart_ = Now();
}

void TLapSimulator::Resume()
{
    if (state_ == Running)
        return;
    if (fps_ > 0)
        timer_.start();
    // Tick subtracts this total, so a pause of 10 s does not show up as a leap in the next delta.
    pausedTotal_ += Now() - pauseStart_;
    state_ = Running;
}

void TLapSimulator::SetRaceFinished(bool finished)
{
    raceFinished_ = finished;
    if (!finished)
        return;
    for (const auto &car : cars_)
        if (car->replayTime > 0 && car->currentLap < car->lapCount)
            return;  // that car stops the replay when its lap ends
    Stop(false);
}

void TLapSimulator::Reset()
{
    for (auto &car : cars_)
        car->ResetLaps();
    highestLap_ = 0;
}

void TLapSimulator::Tick()
{
    if (cars_.empty())
        return;
    const double now = Now();
    // At speed 3, 25 ms between ticks count as 75 ms. lastTick_ leaves out the pauses as well, so
    // both readings are on one scale.
    const double delta = (now - pausedTotal_ - lastTick_) * speed_;
    elapsed_ += delta;
    lastTick_ = now - pausedTotal_;
    try {
        for (auto &car : cars_) {
            const double d = car->WeightedMeanTrackCompleted(delta);
            if (d > 0) {
                path_.PositionAt(car->position, car->pointHint, d);
                car->PlaceMarker();
            }
        }
    } catch (...) {
        // Cars moved before the failure are still reported; the timer's handler then logs the
        // exception.
        if (OnTick)
            OnTick(*this);
        throw;
    }
    if (OnTick)
        OnTick(*this);
}

void TLapSimulator::AddCar(const ReplayCar &car)
{
    if (FindCar(car.Key()))
        return;
    auto simulated = std::make_unique<TCarSimulation>(*this, path_, &car, fontSize_);
    simulated->key = car.Key();
    simulated->gridPosition = car.GridPosition();
    simulated->shownNumber = simulated->gridPosition;
    simulated->label = car.ShortName();
    simulated->colour = car.Colour();
    simulated->Restart(Now());
    // The pointer stays valid through the move, which hands over the unique_ptr and not the car.
    // The car's data was read before this, so a ReplayCar that throws leaves both containers
    // unchanged.
    byKey_.insert(simulated->key, simulated.get());
    cars_.push_back(std::move(simulated));
}

void TLapSimulator::UpdateCar(const ReplayCar &car)
{
    TCarSimulation *simulated = FindCar(car.Key());
    if (!simulated) {
        AddCar(car);
        return;
    }
    // The new object replaces the old one, while laps and shown number stay, because the number
    // follows the laps.
    simulated->car = &car;
    simulated->label = car.ShortName();
    simulated->colour = car.Colour();
}

void TLapSimulator::RemoveCar(int key)
{
    byKey_.remove(key);
    std::erase_if(cars_, [key](const auto &car) { return car->key == key; });
}

void TLapSimulator::ClearCars()
{
    byKey_.clear();
    cars_.clear();
}

TCarSimulation *TLapSimulator::FindCar(int key) { return byKey_.value(key, nullptr); }

void TLapSimulator::AddLap(int key, int position, double lapTime)
{
    TCarSimulation *car = FindCar(key);
    if (!car)
        return;
    if (!keepPastLaps_)
        car->ForgetPastLaps(state_ == Stopped);
    if (car->laps.size() == car->laps.capacity())
        car->laps.reserve(car->laps.capacity() + InitialLapCapacity);
    // Keeps the new entry at index lapCount - firstLap, where WeightedMeanTrackCompleted looks for
    // it.
    car->laps.resize(static_cast<size_t>(car->lapCount - car->firstLap));
    car->laps.push_back({position, lapTime});
    ++car->lapCount;
    if (car->startStamp == 0)
        car->startStamp = Now();
}

void TLapSimulator::GotoLap(int key, int lap)
{
    // lap counts from 1 and currentLap from 0, so lap 5 gives 4. A lap already dropped gives the
    // first one kept.
    TCarSimulation *car = FindCar(key);
    // Lap 0 would make the current lap -1, before the first stored lap.
    if (car && lap >= 1 && lap <= car->lapCount)
        car->currentLap = std::max(lap - 1, car->firstLap);
}

void TLapSimulator::ResetCar(const ReplayCar &car)
{
    if (TCarSimulation *simulated = FindCar(car.Key()))
        simulated->ResetLaps();
}

}  // namespace timing

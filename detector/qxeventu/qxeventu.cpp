/*
 * Runs one bridge on a worker thread and posts its passings, clock ticks and connection changes to
 * a host window. Connecting finds and keeps the bridge; starting launches the loop, which drops
 * stale events, sets time zero and reads until stopped or until a lost bridge is given up. Posted
 * times are an offset plus the bridge's own frame time, and a reconnection reworks the offset.
 * running_ and stop_ end the worker, mutex_ guards the bridge pointer and port name, and a
 * finished worker is joined before the next starts.
 */
#include "qxeventu.h"

#include "QxWorker.h"
#include "SerialPorts.h"

#include <poll.h>

#include <cstring>

namespace detector {

namespace {

// Passings this short are a transponder grazing the loop, not a lap.
constexpr std::uint32_t MIN_DETECTION_MS = 15;
// A full scan that found nothing is repeated after this pause while a lost bridge is looked for.
constexpr int RESCAN_PAUSE_MS = 100;

}  // namespace

std::vector<std::string> QxEventuSettings::serialPortScan() { return serialPortCandidates(); }

QxEventu::QxEventu(QxEventuSettings settings) : settings_(std::move(settings)) {}

QxEventu::~QxEventu() { joinWorker(); }

// Also collects a worker that ended by itself, since its thread stays joinable. The stop signal is
// cleared only after the join; earlier, the worker could miss it and keep waiting for a byte.
void QxEventu::joinWorker()
{
    if (worker_.joinable()) {
        running_.store(false);
        stop_.request();
        worker_.join();
    }
    stop_.clear();
}

QxEventu::FoundBridge QxEventu::openBridge(const std::string &portName)
{
    const Qx20DeviceOptions options{settings_.byteTimeoutMs, &stop_};
    return {qx20bridge_connect(serialDevicePath(portName), options), portName};
}

// A named port is the only one tried. Otherwise the first port that yields a bridge wins, and
// keepScanning is asked before each one. A null bridge means none was found.
QxEventu::FoundBridge QxEventu::qxevent_detect_bridge(const char *port, const std::function<bool()> &keepScanning)
{
    if (port && *port)
        return openBridge(port);
    for (const std::string &name : settings_.scanPorts()) {
        if (keepScanning && !keepScanning())
            break;
        if (name.size() > MAX_PORT_NAME)
            continue;
        if (FoundBridge found = openBridge(name); found.bridge)
            return found;
    }
    return {};
}

Qx20Bridge *QxEventu::setBridge(FoundBridge found)
{
    std::lock_guard lock(mutex_);
    bridge_ = std::move(found.bridge);
    if (bridge_)
        portName_ = std::move(found.portName);
    return bridge_.get();
}

int QxEventu::qxevent_connect(QxWindow *window, const char *port)
{
    const bool named = port && *port;
    if (named && std::strlen(port) > MAX_PORT_NAME)
        return 0;
    if (running_.load()) {
        // The worker owns the bridge: only the receiver may change.
        std::lock_guard lock(mutex_);
        if (named && port != portName_)
            return 0;
        receiver_.set(window);
        return 1;
    }
    joinWorker();
    {
        std::lock_guard lock(mutex_);
        if (bridge_ && (!named || port == portName_)) {
            receiver_.set(window);
            return 1;
        }
    }
    // The old bridge is closed before the search, so a failed search leaves none connected.
    setBridge({});
    FoundBridge found = qxevent_detect_bridge(port);
    if (!found.bridge)
        return 0;
    setBridge(std::move(found));
    receiver_.set(window);
    return 1;
}

// Fails while a lost bridge is being looked for, as bridge_ is null then.
int QxEventu::qxevent_port_name(char *buffer) const
{
    std::lock_guard lock(mutex_);
    if (!bridge_ || !buffer)
        return 0;
    const std::size_t length = std::min(portName_.size(), MAX_PORT_NAME);
    std::memcpy(buffer, portName_.data(), length);
    buffer[length] = '\0';
    return 1;
}

int QxEventu::qxevent_start()
{
    if (running_.load())
        return 0;
    joinWorker();
    return startWorker(worker_, running_, [this] { qxevent_detection_loop(); }) ? 1 : 0;
}

// Returns without waiting for the worker, which posts WM_QX_STOPPED when it ends. Of several calls
// only the one that clears running_ succeeds.
int QxEventu::qxevent_stop()
{
    if (!running_.exchange(false))
        return 0;
    stop_.request();
    return 1;
}

int QxEventu::qxevent_disconnect()
{
    qxevent_stop();
    // Joined before locking: the worker takes mutex_ itself, so waiting for it under the lock
    // could deadlock.
    joinWorker();
    std::lock_guard lock(mutex_);
    if (!bridge_)
        return 0;
    bridge_.reset();
    return 1;
}

// Calls that return quickly deliver frames already queued; one that blocks longer than freshCallMs
// has waited for live data and ends the loop.
void QxEventu::qxevent_get_reliable_event(Qx20Bridge *bridge, Qx20Events &events)
{
    QxTimer timer(*settings_.clock);
    for (;;) {
        timer.reset();
        const int count = qx20bridge_getevents(bridge, events);
        if (timer.msecs() > settings_.freshCallMs || !running_.load())
            return;
        // A bridge that is gone fails at once: stop waiting and let the loop handle it.
        for (int i = 0; i < count; ++i)
            if (events[i].kind == QX20_EVENT_CLOSED || events[i].kind == QX20_EVENT_READ_FAILURE)
                return;
    }
}

void QxEventu::qxevent_detection_loop()
{
    Qx20Bridge *bridge = nullptr;
    {
        std::lock_guard lock(mutex_);
        bridge = bridge_.get();
    }
    std::uint32_t offset = 0;
    if (bridge) {
        Qx20Events events;
        qxevent_get_reliable_event(bridge, events);
        // Makes the present frame time zero, using unsigned wraparound: with frame_time 12000, a
        // passing at 12500 is posted as 500.
        offset = 0u - bridge->frame_time;
        qxevent_emit_start();
        std::uint32_t nextClock = settings_.clockIntervalMs;
        while (running_.load() && bridge) {
            const std::uint32_t now = offset + bridge->frame_time;
            if (now >= nextClock) {
                qxevent_emit_time(now);
                // Counted from now, so a late tick shifts the later ones: after one at 5200 the
                // next is due at 10200.
                nextClock = now + settings_.clockIntervalMs;
            }
            const int count = qx20bridge_getevents(bridge, events);
            offset = handleEvents(bridge, events, count, offset);
        }
    }
    // Cleared before the message: a host may start again as soon as it sees WM_QX_STOPPED.
    running_.store(false);
    qxevent_emit_stop(bridge ? offset + bridge->frame_time : offset);
}

// Posts the passings and returns the offset for the next call. A passing of 15 ms is dropped, one
// of 16 is posted.
std::uint32_t QxEventu::handleEvents(Qx20Bridge *&bridge, const Qx20Events &events, int count, std::uint32_t offset)
{
    const auto post = [&](const Qx20Event &event) {
        if (event.kind == QX20_EVENT_PASSING && event.duration > MIN_DETECTION_MS)
            qxevent_emit_detection(offset + event.time, event.transponder, event.duration);
    };
    for (int i = 0; i < count; ++i) {
        switch (events[i].kind) {
        case QX20_EVENT_CLOSED:
            running_.store(false);
            break;
        case QX20_EVENT_READ_FAILURE:
        case QX20_EVENT_FRAME_ERROR:
            // The passings that the failure closed still belong to the old time base.
            for (int j = i + 1; j < count; ++j)
                post(events[j]);
            return reconnect(bridge, offset);
        default:
            post(events[i]);
            break;
        }
    }
    return offset;
}

// A stop request makes the descriptor readable and cuts the pause short.
bool QxEventu::pauseBeforeRescan()
{
    pollfd fd{stop_.fd(), POLLIN, 0};
    ::poll(&fd, 1, RESCAN_PAUSE_MS);
    return running_.load();
}

// Turns the offset into the relative time of the loss, adds the outage, then subtracts the new
// bridge's frame time. Lost at 20000 and back after 1500 ms with frame_time 300, the offset is
// 21200 and the clock goes on from 21500. On failure bridge stays null and the result is the plain
// stop time.
std::uint32_t QxEventu::reconnect(Qx20Bridge *&bridge, std::uint32_t offset)
{
    QxTimer outage(*settings_.clock);
    offset += bridge->frame_time;
    qxevent_emit_lostcon(offset);
    std::string portName;
    {
        std::lock_guard lock(mutex_);
        // Released before reopening, because the port is held exclusively.
        bridge_.reset();
        portName = portName_;
    }
    bridge = nullptr;
    const auto keepScanning = [&] { return running_.load() && outage.msecs() <= settings_.rescanWithinMs; };
    FoundBridge found = openBridge(portName);
    while (!found.bridge && keepScanning()) {
        found = qxevent_detect_bridge(nullptr, keepScanning);
        if (!found.bridge && !(keepScanning() && pauseBeforeRescan()))
            break;
    }
    offset += outage.msecs();
    if (!found.bridge) {
        running_.store(false);
        return offset;
    }
    bridge = setBridge(std::move(found));
    qxevent_emit_restcon(offset);
    return offset - bridge->frame_time;
}

void QxEventu::qxevent_emit_start() const { receiver_.post(WM_QX_STARTED, 0); }

void QxEventu::qxevent_emit_time(std::uint32_t ms) const { receiver_.post(WM_QX_CLOCK, ms); }

void QxEventu::qxevent_emit_detection(std::uint32_t ms, int transponder, std::uint32_t duration) const
{
    receiver_.post(WM_QX_DETECTION, ms, detectionParam(transponder, duration));
}

void QxEventu::qxevent_emit_stop(std::uint32_t ms) const { receiver_.post(WM_QX_STOPPED, ms); }

void QxEventu::qxevent_emit_lostcon(std::uint32_t ms) const { receiver_.post(WM_QX_DISCONNECTED, ms); }

void QxEventu::qxevent_emit_restcon(std::uint32_t ms) const { receiver_.post(WM_QX_CONNECTED, ms); }

}  // namespace detector

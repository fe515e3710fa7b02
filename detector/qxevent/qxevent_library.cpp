/*
 * Runs the detection worker between connect and disconnect. Each pass samples the port, turns the
 * sampling into pulses and histograms, and gives passings_ one yes or no per transponder; its
 * callback posts the detections. Clock ticks, quality errors and slow passes are posted from the
 * same loop. The sampling and signal buffers are overwritten on each pass and used by the worker
 * alone.
 */
#include "qxevent_library.h"

#include "QxWorker.h"

#include <cstdio>

namespace detector {

QxEvent::QxEvent(QxParport &port, Clock &clock, bool raisePriority)
    : port_(port), timer_(clock), priority_(raisePriority),
      passings_([this](std::uint32_t first, int id, std::uint32_t duration) { qxevent_detection(first, id, duration); })
{
}

QxEvent::~QxEvent() { joinWorker(); }

void QxEvent::joinWorker()
{
    // The flag must fall before the join, or the loop would keep running and the join would wait
    // forever.
    running_.store(false);
    if (worker_.joinable())
        worker_.join();
}

int QxEvent::qx_init() { return port_.qx_parport_init(); }

int QxEvent::qxevent_connect(QxWindow *window)
{
    // One worker at most: a second connect replaces the first one's worker.
    joinWorker();
    if (qx_init() != 0) {
        std::fputs("This program need inpout32.dll to be installed\n", stderr);
        return 0;
    }
    // Timer and receiver change while no worker runs, because the loop uses both from its own
    // thread.
    timer_.reset();
    receiver_.set(window);
    return startWorker(worker_, running_, [this] { qxevent_detection_loop(); }) ? 1 : 0;
}

int QxEvent::qxevent_disconnect()
{
    // Waiting for the worker's last pass (one sampling) keeps it from posting to a receiver the host frees next.
    joinWorker();
    return 1;
}

bool QxEvent::qx_sample()
{
    qx_sampling_get(*sampling_, port_, timer_.clock(), priority_);
    return qx_detector_signal_from_sampling(*sampling_, *signal_) > 0;
}

bool QxEvent::qx_check(int id) const { return qx_detector_check_for_frequency(*signal_, qx_freq(id)); }

void QxEvent::qxevent_detection_loop()
{
    passings_.clear();
    std::uint32_t now = get_time_msecs();
    qxevent_start(now);
    std::uint32_t nextClock = now + QX_CLOCK_MSECS;
    while (running_.load()) {
        const std::uint32_t previous = now;
        now = get_time_msecs();
        if (now >= nextClock) {
            qxevent_time(now);
            // Counting on from the due time keeps late ticks from adding up: one due at 60000 but
            // sent at 60012 leaves the next due at 120000.
            nextClock += QX_CLOCK_MSECS;
        }
        qx_sample();
        if (!qx_sampling_quality(*sampling_))
            qxevent_error(now, qx_sampling_quality_encode(*sampling_));
        // The difference is the length of the pass before this one; 40 ms is still accepted, 41 ms
        // is reported.
        if (qx_sampling_alarm(now - previous))
            qxevent_alarm(now, now - previous);
        // A sampling of poor quality is reported above but still evaluated here.
        for (int id = qx_min_transponder_id(); id <= qx_max_transponder_id(); ++id)
            passings_.update(id, qx_check(id), now);
    }
    qxevent_stop(now);
}

void QxEvent::qxevent_start(std::uint32_t ms) const { receiver_.post(WM_QX_STARTED, ms); }

void QxEvent::qxevent_time(std::uint32_t ms) const { receiver_.post(WM_QX_CLOCK, ms); }

void QxEvent::qxevent_detection(std::uint32_t ms, int id, std::uint32_t duration) const
{
    receiver_.post(WM_QX_DETECTION, ms, detectionParam(id, duration));
}

void QxEvent::qxevent_stop(std::uint32_t ms) const { receiver_.post(WM_QX_STOPPED, ms); }

void QxEvent::qxevent_alarm(std::uint32_t ms, std::uint32_t loopMs) const { receiver_.post(WM_QX_ALARM, ms, loopMs); }

void QxEvent::qxevent_error(std::uint32_t ms, std::int64_t quality) const
{
    receiver_.post(WM_QX_ERROR, ms, static_cast<std::intptr_t>(quality));
}

}  // namespace detector

#pragma once

#include "QxPost.h"
#include "TransponderPassings.h"
#include "qx_detector.h"
#include "qx_parport.h"
#include "qx_sampling.h"
#include "qx_timer.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

namespace detector {

// The parallel-port detector: connecting starts a worker that samples the port, finds the transponders by their
// pulse frequency and posts detector messages; disconnecting ends it. Times are ms since connect.
class QxEvent {
public:
    explicit QxEvent(QxParport &port, Clock &clock = steadyClock(), bool raisePriority = true);
    ~QxEvent();
    QxEvent(const QxEvent &) = delete;
    QxEvent &operator=(const QxEvent &) = delete;

    int qxevent_connect(QxWindow *window);
    int qxevent_disconnect();

private:
    int qx_init();
    bool qx_sample();
    bool qx_check(int id) const;
    std::uint32_t get_time_msecs() const { return timer_.msecs(); }
    void qxevent_detection_loop();
    void joinWorker();

    void qxevent_start(std::uint32_t ms) const;
    void qxevent_time(std::uint32_t ms) const;
    void qxevent_detection(std::uint32_t ms, int id, std::uint32_t duration) const;
    void qxevent_stop(std::uint32_t ms) const;
    void qxevent_alarm(std::uint32_t ms, std::uint32_t loopMs) const;
    void qxevent_error(std::uint32_t ms, std::int64_t quality) const;

    QxParport &port_;
    QxTimer timer_;
    SamplingPriority priority_;
    // Large and reused: nothing is allocated per pass.
    std::unique_ptr<QxSampling> sampling_ = std::make_unique<QxSampling>();
    std::unique_ptr<QxSignal> signal_ = std::make_unique<QxSignal>();
    TransponderPassings passings_;
    QxReceiver receiver_;
    std::atomic<bool> running_{false};
    std::thread worker_;
};

}  // namespace detector

/*
 * Turns device frames into passings and status events. Each good sampling is checked per
 * transponder: enough pulse pairs start or extend its run, too few end the run as a passing.
 * qx20bridge_getevents keeps reading until a frame yields an event or the read returns something
 * other than a sampling. The runs live in the bridge, so a passing can span several calls.
 */
#include "qx20bridge.h"

namespace detector {

namespace {

class EventSink {
public:
    explicit EventSink(Qx20Events &events) : events_(events) {}

    void add(int kind, std::uint32_t time, int transponder = 0, std::uint32_t duration = 0)
    {
        if (count_ < events_.size())
            events_[count_++] = Qx20Event{kind, time, transponder, duration};
    }
    void passing(Qx20Run &run, int transponder, std::uint32_t duration)
    {
        add(QX20_EVENT_PASSING, run.first, transponder, duration);
        // Length 0 marks the run as closed; the next sighting then sets first anew.
        run.length = 0;
    }
    int count() const { return static_cast<int>(count_); }

private:
    Qx20Events &events_;
    std::size_t count_ = 0;
};

void trackSightings(Qx20Bridge &bridge, EventSink &sink)
{
    const std::uint32_t now = bridge.frame_time;
    for (int t = 1; t <= QX20_TRANSPONDERS; ++t) {
        Qx20Run &run = bridge.runs[t];
        const int minimum = qx20tx_min_number_of_pulses(QX20_WINDOW_US, t);
        if (bridge.sampling.pairs[t] >= minimum) {
            run.last = now;
            if (++run.length == 1) {
                run.first = now;
            } else {
                // Sightings at 1000 and 1500 ms give 500 + 7 = 507 ms. A run is split once its
                // sightings lie 993 ms apart, as that makes 1000.
                const std::uint32_t duration = run.last - run.first + QX20_WINDOW_MS;
                if (duration > QX20_MAX_PASSING_MS)
                    sink.passing(run, t, duration);
            }
        } else if (run.length > 0) {
            sink.passing(run, t, run.last - run.first + QX20_WINDOW_MS);
        }
    }
}

int eventKindFor(int code)
{
    switch (code) {
    case QX20_FRAME_ERROR:
    case QX20_BAD_HEADER:
        return QX20_EVENT_FRAME_ERROR;
    case QX20_READ_FAILED:
        return QX20_EVENT_READ_FAILURE;
    case QX20_NO_DEVICE:
        return QX20_EVENT_CLOSED;
    case QX20_READ_PING:
        return QX20_EVENT_PING;
    default:
        return -1;  // stopped: nothing to report
    }
}

}  // namespace

std::unique_ptr<Qx20Bridge> qx20bridge_connect(const std::string &devicePath, const Qx20DeviceOptions &options)
{
    auto device = qx20dev_open(devicePath, options);
    if (!device)
        return nullptr;
    auto bridge = std::make_unique<Qx20Bridge>();
    qx20dev_read(device.get(), bridge->sampling);
    if (qx20dev_read(device.get(), bridge->sampling) < 0)
        return nullptr;
    bridge->device = std::move(device);
    bridge->frame_time = bridge->sampling.time_ms;
    return bridge;
}

int qx20bridge_getevents(Qx20Bridge *bridge, Qx20Events &events)
{
    EventSink sink(events);
    if (!bridge || !bridge->device) {
        sink.add(QX20_EVENT_CLOSED, 0);
        return sink.count();
    }
    int code = qx20dev_read(bridge->device.get(), bridge->sampling);
    while (code >= 1 && sink.count() == 0) {
        bridge->frame_time = bridge->sampling.time_ms;
        trackSightings(*bridge, sink);
        // With events in hand no further frame is read, because the return below would lose that
        // read's code.
        if (sink.count() == 0)
            code = qx20dev_read(bridge->device.get(), bridge->sampling);
    }
    if (sink.count() > 0)
        return sink.count();
    bridge->last_code_error = code;
    const int kind = eventKindFor(code);
    if (kind == QX20_EVENT_PING) {
        bridge->frame_time = bridge->sampling.time_ms;
        sink.add(QX20_EVENT_PING, bridge->frame_time);
    } else if (kind >= 0) {
        sink.add(kind, 0);
    }
    // A ping, a failure and a stop all close the open runs, after the event that names the cause.
    // A stop adds no event of its own, so the result can be 0.
    for (int t = 1; t <= QX20_TRANSPONDERS; ++t) {
        Qx20Run &run = bridge->runs[t];
        if (run.length > 0)
            sink.passing(run, t, run.last - run.first + QX20_WINDOW_MS);
    }
    return sink.count();
}

}  // namespace detector

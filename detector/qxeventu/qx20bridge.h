#pragma once

#include "qx20dev.h"
#include "qx20tx.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace detector {

// What one bridge call reports to the worker.
enum Qx20EventKind : int {
    QX20_EVENT_CLOSED = 0,        // no bridge or no device
    QX20_EVENT_READ_FAILURE = 1,  // a byte did not arrive
    QX20_EVENT_FRAME_ERROR = 2,   // a bad header or a broken sampling
    QX20_EVENT_PING = 3,          // time = ping time
    QX20_EVENT_PASSING = 4,       // time = first seen, transponder, duration
};

struct Qx20Event {
    int kind = QX20_EVENT_CLOSED;
    std::uint32_t time = 0;
    int transponder = 0;
    std::uint32_t duration = 0;
};

// One call yields at most 30 events (29 passings and a ping or a failure).
inline constexpr std::size_t QX20_EVENT_BUFFER = 31;
using Qx20Events = std::array<Qx20Event, QX20_EVENT_BUFFER>;

// A passing is split after this long in the loop; the next sighting starts a new one.
inline constexpr std::uint32_t QX20_MAX_PASSING_MS = 999;
// A passing lasts from its first sighting to the end of its last sampling window.
inline constexpr std::uint32_t QX20_WINDOW_MS = 7;

struct Qx20Run {
    int length = 0;  // consecutive samplings in which the transponder was seen
    std::uint32_t first = 0;
    std::uint32_t last = 0;
};

struct Qx20Bridge {
    std::unique_ptr<Qx20Device> device;
    std::uint32_t frame_time = 0;
    Qx20Sampling sampling;
    int last_code_error = 0;
    std::array<Qx20Run, QX20_TRANSPONDERS + 1> runs{};  // index 1 to 29
};

// Opens the port and reads two frames: the first may have been entered in mid-frame, the second must be good.
std::unique_ptr<Qx20Bridge> qx20bridge_connect(const std::string &devicePath, const Qx20DeviceOptions &options);

// Reads frames until something happens and fills the buffer; returns the number of events.
int qx20bridge_getevents(Qx20Bridge *bridge, Qx20Events &events);

}  // namespace detector

#pragma once

#include <QtGlobal>

namespace timing {

// The high-resolution counter the decoders stamp with. The timing program injects its own performance counter;
// tests drive a fake one by hand.
class TDecoderClock {
public:
    virtual ~TDecoderClock() = default;
    virtual qint64 Counter() const = 0;
    virtual qint64 Frequency() const = 0;  // counts per second

    // Milliseconds from one counter reading to another, rounded to the nearest.
    qint64 MillisecondsBetween(qint64 from, qint64 to) const;
};

// A monotonic counter in nanoseconds: unaffected by wall-clock steps.
class SteadyDecoderClock : public TDecoderClock {
public:
    qint64 Counter() const override;
    qint64 Frequency() const override { return 1000000000; }
    static SteadyDecoderClock &Instance();
};

}  // namespace timing

#pragma once

#include <QtGlobal>

namespace timing {

class TDecoderClock;

// Binary lap counters whose records carry no start marker (or only a length) lose the record boundaries when a
// byte is lost. A device sends each record in one burst, so a partial record still waiting when the line has been
// silent for longer than a burst takes to arrive cannot be completed by what arrives next: dropping it puts the cut
// back on a boundary. Silence is measured from the end of the previous chunk's handling, so a slow event handler
// does not count.
class RecordSilence {
public:
    // For a device whose burst length or delivery is not known: a second.
    static constexpr qint64 SilenceMs = 1000;

    explicit RecordSilence(qint64 silenceMs = SilenceMs) : silenceMs_(silenceMs) {}

    // True when no chunk was handled within the silence before now (nor any before).
    bool Silent(const TDecoderClock &clock) const;
    // True when bytes held from before now have waited through a silence.
    bool PartialIsStale(const TDecoderClock &clock, bool holdingBytes) const;
    void ChunkHandled(const TDecoderClock &clock);

private:
    qint64 silenceMs_;
    qint64 lastChunkEnd_ = 0;
    bool seenChunk_ = false;
};

}  // namespace timing

#pragma once

#include <QtGlobal>

namespace timing {

class TDecoderClock;

// Binary lap counters whose records carry no start marker (or only a length) lose the record boundaries when a
// byte is lost. A device sends each record in one burst of a few milliseconds, so a partial record still waiting
// when the line has been silent for a second cannot be completed by what arrives next: dropping it puts the cut back
// on a boundary. Silence is measured from the end of the previous chunk's handling, so a slow event handler does
// not count.
class RecordSilence {
public:
    static constexpr qint64 SilenceMs = 1000;

    // True when bytes held from before now have waited through a silence.
    bool PartialIsStale(const TDecoderClock &clock, bool holdingBytes) const;
    void ChunkHandled(const TDecoderClock &clock);

private:
    qint64 lastChunkEnd_ = 0;
    bool seenChunk_ = false;
};

}  // namespace timing

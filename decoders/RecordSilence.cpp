#include "RecordSilence.h"

#include "DecoderClock.h"

namespace timing {

bool RecordSilence::PartialIsStale(const TDecoderClock &clock, bool holdingBytes) const
{
    return holdingBytes && seenChunk_ && clock.MillisecondsBetween(lastChunkEnd_, clock.Counter()) >= SilenceMs;
}

void RecordSilence::ChunkHandled(const TDecoderClock &clock)
{
    lastChunkEnd_ = clock.Counter();
    seenChunk_ = true;
}

}  // namespace timing

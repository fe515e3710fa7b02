/*
 * Tells from the decoder clock how long the line has been quiet; ChunkHandled has to run after
 * each chunk, because both tests measure from it.
 */
#include "RecordSilence.h"

#include "DecoderClock.h"

namespace timing {

bool RecordSilence::Silent(const TDecoderClock &clock) const
{
    return !seenChunk_ || clock.MillisecondsBetween(lastChunkEnd_, clock.Counter()) >= silenceMs_;
}

bool RecordSilence::PartialIsStale(const TDecoderClock &clock, bool holdingBytes) const
{
    return holdingBytes && seenChunk_ && Silent(clock);
}

void RecordSilence::ChunkHandled(const TDecoderClock &clock)
{
    lastChunkEnd_ = clock.Counter();
    seenChunk_ = true;
}

}  // namespace timing

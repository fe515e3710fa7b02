/*
 * Cuts an unmarked byte stream into records of recordSize_ bytes for the subclass. Each chunk
 * passes the silence check and BeginChunk, joins Buffer, and is then aligned and cut until less
 * than one record remains.
 */
#include "FixedRecordDecoder.h"

namespace timing {

void FixedRecordDecoder::ParseChunk(const QByteArray &chunk)
{
    if (!Accepting()) {
        ClearBuffer();
        return;
    }
    const bool afterPause = silence_.PartialIsStale(Clock(), true);
    DropPartialAfterSilence(silence_, routine_);
    const QByteArray bytes = BeginChunk(chunk);
    if (waitingForSilence_) {
        // A pause, or the device starting afresh (BeginChunk took bytes off the front), puts the cut back on a
        // record boundary.
        if (!afterPause && bytes.size() == chunk.size()) {
            ClearBuffer();
            silence_.ChunkHandled(Clock());
            return;
        }
        waitingForSilence_ = false;
    }
    Buffer += bytes;
    for (;;) {
        if (Accepting())
            Align();
        // Accepting is asked again because Align or the previous record may have changed the
        // answer. With records of 8 bytes and 19 buffered, two are handled and 3 bytes wait.
        if (!Accepting() || Buffer.size() < recordSize_)
            break;
        const QByteArray record = Buffer.first(recordSize_);
        Buffer.remove(0, recordSize_);
        bool plausible = true;
        DispatchFrame(routine_, [&] { plausible = HandleRecord(record); });
        if (!plausible) {
            ClearBuffer();
            if (resyncAfterSilence_) {
                waitingForSilence_ = true;
                break;
            }
        }
    }
    if (!Accepting())
        ClearBuffer();
    silence_.ChunkHandled(Clock());
}

}  // namespace timing

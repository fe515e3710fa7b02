#include "FixedRecordDecoder.h"

namespace timing {

void FixedRecordDecoder::ParseChunk(const QByteArray &chunk)
{
    if (!Accepting()) {
        ClearBuffer();
        return;
    }
    DropPartialAfterSilence(silence_, routine_);
    Buffer += BeginChunk(chunk);
    for (;;) {
        if (Accepting())
            Align();
        if (!Accepting() || Buffer.size() < recordSize_)
            break;
        const QByteArray record = Buffer.first(recordSize_);
        Buffer.remove(0, recordSize_);
        bool plausible = true;
        DispatchFrame(routine_, [&] { plausible = HandleRecord(record); });
        if (!plausible)
            ClearBuffer();
    }
    if (!Accepting())
        ClearBuffer();
    silence_.ChunkHandled(Clock());
}

}  // namespace timing

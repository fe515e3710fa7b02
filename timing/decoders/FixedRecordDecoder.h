#pragma once

#include "RecordSilence.h"
#include "uDecoderProtocol.h"

namespace timing {

// Shared part of the lap counters that send fixed-size binary records with no start marker (Kyosho IC Tag,
// Speed Transponder): each chunk is appended to Buffer and records are cut from its front. Without a marker a lost
// byte would shift every later record, so two things put the cut back on a record boundary:
// - a partial record left over when the line then stays silent is dropped before the next chunk (RecordSilence);
// - a record that fails a plausibility check drops what is buffered, and cutting starts again with the next chunk;
//   or, with `resyncAfterSilence`, only once the line has been silent (RecordSilence::SilenceMs): bytes that keep
//   coming without a pause after a bad record are noise or a shifted stream, not records.
class FixedRecordDecoder : public TDecoder {
protected:
    FixedRecordDecoder(qsizetype recordSize, const char *routine, bool resyncAfterSilence = false)
        : recordSize_(recordSize), routine_(routine), resyncAfterSilence_(resyncAfterSilence)
    {
    }

    void ParseChunk(const QByteArray &chunk) override;

    // False: the decoder drops everything it receives (and what it holds).
    virtual bool Accepting() const { return true; }
    // Sees each chunk first and gives the bytes to append.
    virtual QByteArray BeginChunk(const QByteArray &chunk) { return chunk; }
    // Before each cut: may drop bytes from the front of Buffer (what cannot begin the awaited record).
    virtual void Align() {}
    // One record. False when it failed a check (the subclass reports why).
    virtual bool HandleRecord(const QByteArray &record) = 0;

private:
    qsizetype recordSize_;
    const char *routine_;
    bool resyncAfterSilence_;
    bool waitingForSilence_ = false;
    RecordSilence silence_;
};

}  // namespace timing

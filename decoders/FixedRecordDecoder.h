#pragma once

#include "RecordSilence.h"
#include "uDecoderProtocol.h"

#include <optional>
#include <vector>

namespace timing {

// Shared part of the lap counters that send fixed-size binary records with no start marker (Kyosho IC Tag,
// Speed Transponder): each chunk is appended to Buffer and records are cut from its front. Without a marker a lost
// byte would shift every later record, so two things put the cut back on a record boundary:
// - a partial record left over when the line then stays silent is dropped before the next chunk (RecordSilence);
// - a record that fails a plausibility check: by default what is buffered is dropped and cutting starts again with
//   the next chunk; with AfterBadRecord::Realign only the bad record goes (see RealignPoint), so that no record
//   behind it is lost.
class FixedRecordDecoder : public TDecoder {
protected:
    enum class AfterBadRecord { DropBuffered, Realign };

    FixedRecordDecoder(qsizetype recordSize, const char *routine, AfterBadRecord after = AfterBadRecord::DropBuffered)
        : recordSize_(recordSize), routine_(routine), after_(after)
    {
    }

    void ParseChunk(const QByteArray &chunk) override;

    // False: the decoder drops everything it receives (and what it holds).
    virtual bool Accepting() const { return true; }
    // Sees each chunk first and gives the bytes to append.
    virtual QByteArray BeginChunk(const QByteArray &chunk) { return chunk; }
    // Before each cut: may drop bytes from the front of Buffer (what cannot begin the awaited record).
    virtual void Align() {}
    // With AfterBadRecord::Realign: why a record cannot be one the device sent (empty when it can). Checked
    // before HandleRecord, which sees only records that pass.
    virtual QString Implausible(const QByteArray & /*record*/) const { return {}; }
    // With AfterBadRecord::Realign: reports the bytes dropped for a bad record, and why.
    virtual void ReportSkipped(const QByteArray & /*skipped*/, const QString & /*why*/) {}
    // One record. False when it failed a check (the subclass reports why).
    virtual bool HandleRecord(const QByteArray &record) = 0;

private:
    void CutRecords();
    // Where cutting goes on after the bad record at the front of Buffer: a device sends a record in one burst, so
    // a chunk that began inside the bad record, and from which the received bytes are whole records with a
    // plausible first one, starts a record (the bytes before it were a fragment: a lost byte, a glitch of the
    // line). Otherwise the next record: the bad one was whole. Empty while such a chunk has not yet brought a
    // whole record.
    std::optional<qsizetype> RealignPoint() const;
    void DropFront(qsizetype count);
    // Bytes went from the front of Buffer.
    void ShiftChunkStarts(qsizetype removed);

    qsizetype recordSize_;
    const char *routine_;
    AfterBadRecord after_;
    // Offsets in Buffer (above 0) at which a received chunk began.
    std::vector<qsizetype> chunkStarts_;
    RecordSilence silence_;
};

}  // namespace timing

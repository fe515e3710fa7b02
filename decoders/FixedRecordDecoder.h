#pragma once

#include "RecordSilence.h"
#include "uDecoderProtocol.h"

#include <optional>
#include <vector>

namespace timing {

// Shared part of the lap counters that send fixed-size binary records with no start marker (Kyosho IC Tag,
// Speed Transponder): each chunk is appended to Buffer and records are cut from its front. Without a marker a lost
// or extra byte would shift every later record; Boundaries says how the cut is put back on a record boundary.
class FixedRecordDecoder : public TDecoder {
protected:
    enum class Boundaries {
        // Records are cut from wherever Buffer starts. A partial record left over when the line then stays silent
        // for fragmentLifeMs is dropped before the next chunk; a record that fails HandleRecord drops what is
        // buffered, and cutting starts again with the next chunk.
        FromBufferStart,
        // The device sends each record whole, in one burst, and the port splits a burst only where its delivery
        // falls, the rest following within fragmentLifeMs. So:
        // - a chunk that arrives with nothing waiting after a silence of fragmentLifeMs starts a burst and ends on
        //   a record boundary: the bytes before its first whole record are dropped (unless only the cut from its
        //   start passes Implausible: bytes after the burst). A chunk that follows sooner continues the stream
        //   where the previous one left it, on a boundary, and may end inside a record;
        // - a partial record that waited longer than fragmentLifeMs was not completed by its burst and is dropped;
        // - a record that fails Implausible is skipped by itself (see RealignPoint), so no record behind it is lost.
        WholeBursts,
    };

    FixedRecordDecoder(qsizetype recordSize, const char *routine, Boundaries boundaries = Boundaries::FromBufferStart,
                       qint64 fragmentLifeMs = RecordSilence::SilenceMs)
        : recordSize_(recordSize), routine_(routine), boundaries_(boundaries), silence_(fragmentLifeMs)
    {
    }

    void ParseChunk(const QByteArray &chunk) override;

    // False: the decoder drops everything it receives (and what it holds).
    virtual bool Accepting() const { return true; }
    // Sees each chunk first and gives the bytes to append.
    virtual QByteArray BeginChunk(const QByteArray &chunk) { return chunk; }
    // Before each cut: may drop bytes from the front of Buffer (what cannot begin the awaited record).
    virtual void Align() {}
    // With Boundaries::WholeBursts: why a record cannot be one the device sent (empty when it can). Checked
    // before HandleRecord, which sees only records that pass.
    virtual QString Implausible(const QByteArray & /*record*/) const { return {}; }
    // With Boundaries::WholeBursts: reports the bytes dropped for a bad record, and why.
    virtual void ReportSkipped(const QByteArray & /*skipped*/, const QString & /*why*/) {}
    // One record. False when it failed a check (the subclass reports why).
    virtual bool HandleRecord(const QByteArray &record) = 0;

private:
    void CutRecords();
    // With Boundaries::WholeBursts, for a chunk that starts a burst: how many bytes precede its first whole record.
    qsizetype BytesBeforeRecords(const QByteArray &chunk) const;
    bool AllPlausible(const QByteArray &bytes, qsizetype from) const;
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
    Boundaries boundaries_;
    // Offsets in Buffer (above 0) at which a received chunk began.
    std::vector<qsizetype> chunkStarts_;
    RecordSilence silence_;
};

}  // namespace timing

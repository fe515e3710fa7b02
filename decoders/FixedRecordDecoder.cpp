/*
 * Cuts a byte stream into records of recordSize_ bytes and passes them to HandleRecord. ParseChunk
 * gathers bytes in Buffer and CutRecords takes records off its front. With WholeBursts,
 * implausible records trigger a search for the true boundary among the remembered chunk starts.
 * Those are offsets into Buffer, so bytes removed from the front must shift them too.
 */
#include "FixedRecordDecoder.h"

#include <algorithm>

namespace timing {

namespace {

QString HexText(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

}  // namespace

void FixedRecordDecoder::ParseChunk(const QByteArray &chunk)
{
    if (!Accepting()) {
        ClearBuffer();
        return;
    }
    DropPartialAfterSilence(silence_, routine_);
    const bool burstStarts = silence_.Silent(Clock());
    QByteArray bytes = BeginChunk(chunk);
    if (Buffer.isEmpty()) {
        chunkStarts_.clear();
        const qsizetype before =
            boundaries_ == Boundaries::WholeBursts && burstStarts ? BytesBeforeRecords(bytes) : 0;
        if (before > 0) {
            const QString text = QStringLiteral("%1: bytes %2 before the first whole record of a chunk dropped")
                                     .arg(QLatin1String(routine_), HexText(bytes.first(before)));
            bytes.remove(0, before);
            Log(4, text);
            ReportError(text);
        }
    } else if (!bytes.isEmpty()) {
        // Noted before the append: the old size is the offset where this chunk will begin.
        chunkStarts_.push_back(Buffer.size());
    }
    Buffer += bytes;
    CutRecords();
    if (!Accepting())
        ClearBuffer();
    silence_.ChunkHandled(Clock());
}

void FixedRecordDecoder::CutRecords()
{
    for (;;) {
        if (Accepting()) {
            // Align may remove leading bytes itself; the change in size tells how far to move the
            // chunk starts.
            const qsizetype before = Buffer.size();
            Align();
            ShiftChunkStarts(before - Buffer.size());
        }
        if (!Accepting() || Buffer.size() < recordSize_)
            break;
        if (boundaries_ == Boundaries::WholeBursts) {
            const QString why = Implausible(Buffer.first(recordSize_));
            if (!why.isEmpty()) {
                const std::optional<qsizetype> resume = RealignPoint();
                // Too few bytes to judge the candidate boundary, so the buffer is kept until more
                // arrive.
                if (!resume)
                    break;
                ReportSkipped(Buffer.first(*resume), why);
                DropFront(*resume);
                continue;
            }
        }
        const QByteArray record = Buffer.first(recordSize_);
        DropFront(recordSize_);
        bool plausible = true;
        DispatchFrame(routine_, [&] { plausible = HandleRecord(record); });
        if (!plausible) {
            ClearBuffer();
            chunkStarts_.clear();
        }
    }
}

qsizetype FixedRecordDecoder::BytesBeforeRecords(const QByteArray &chunk) const
{
    // With 11-byte records, a 24-byte chunk has 2 extra bytes. They are cut from the front unless
    // records read from offset 2 fail the check and those from offset 0 pass.
    const qsizetype extra = chunk.size() % recordSize_;
    if (chunk.size() < recordSize_ || extra == 0)
        return 0;  // whole records, or a partial one that waits for the rest of its burst
    // Extra bytes before the records (a stray byte, the end of a record whose start was lost) or after them (an
    // idle line after the burst): only the record check can tell, and only when one cut fails it and the other
    // passes. Otherwise the chunk is taken to end on a record boundary.
    if (!AllPlausible(chunk, extra) && AllPlausible(chunk, 0))
        return 0;
    return extra;
}

bool FixedRecordDecoder::AllPlausible(const QByteArray &bytes, qsizetype from) const
{
    for (qsizetype at = from; at + recordSize_ <= bytes.size(); at += recordSize_)
        if (!Implausible(bytes.sliced(at, recordSize_)).isEmpty())
            return false;
    return true;
}

// Looks for a chunk start inside the bad first record. With 11-byte records, 5 leftover bytes and
// a new 11-byte chunk, the start at 5 leaves exactly one record and is chosen if plausible. If no
// start fits, one whole record is skipped.
std::optional<qsizetype> FixedRecordDecoder::RealignPoint() const
{
    for (const qsizetype start : chunkStarts_) {
        if (start >= recordSize_)
            break;
        const qsizetype rest = Buffer.size() - start;
        if (rest < recordSize_)
            return std::nullopt;
        if (rest % recordSize_ == 0 && Implausible(Buffer.mid(start, recordSize_)).isEmpty())
            return start;
    }
    return recordSize_;
}

void FixedRecordDecoder::DropFront(qsizetype count)
{
    Buffer.remove(0, count);
    ShiftChunkStarts(count);
}

void FixedRecordDecoder::ShiftChunkStarts(qsizetype removed)
{
    if (removed <= 0)
        return;
    for (qsizetype &start : chunkStarts_)
        start -= removed;
    // A start at or before the front is no longer a place to resume from.
    std::erase_if(chunkStarts_, [](qsizetype start) { return start <= 0; });
}

}  // namespace timing

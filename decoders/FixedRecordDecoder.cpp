#include "FixedRecordDecoder.h"

#include <algorithm>

namespace timing {

void FixedRecordDecoder::ParseChunk(const QByteArray &chunk)
{
    if (!Accepting()) {
        ClearBuffer();
        return;
    }
    DropPartialAfterSilence(silence_, routine_);
    const QByteArray bytes = BeginChunk(chunk);
    if (Buffer.isEmpty())
        chunkStarts_.clear();
    else if (!bytes.isEmpty())
        chunkStarts_.push_back(Buffer.size());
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
            const qsizetype before = Buffer.size();
            Align();
            ShiftChunkStarts(before - Buffer.size());
        }
        if (!Accepting() || Buffer.size() < recordSize_)
            break;
        if (after_ == AfterBadRecord::Realign) {
            const QString why = Implausible(Buffer.first(recordSize_));
            if (!why.isEmpty()) {
                const std::optional<qsizetype> resume = RealignPoint();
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
    std::erase_if(chunkStarts_, [](qsizetype start) { return start <= 0; });
}

}  // namespace timing

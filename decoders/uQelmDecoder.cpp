/*
 * Cuts a byte stream into clock and passing records and reports their times relative to TimeBase.
 * Synchronise finds the first trustworthy boundary and sets TimeBase; ParseRecord then takes one
 * record per call by its leading byte, which is both kind and length. After an unknown byte,
 * Realign searches for the boundaries again while TimeBase stays as it is.
 */
#include "uQelmDecoder.h"

#include "ByteOrder.h"
#include "TextConversion.h"

namespace timing {

namespace {

bool IsRecordStart(char byte)
{
    return quint8(byte) == TQelmDecoder::ClockRecord || quint8(byte) == TQelmDecoder::PassingRecord;
}

}  // namespace

TQelmDecoder::TQelmDecoder() : SyncedRecordDecoder("TQelmDecoder.ProcessData") {}

TQelmDecoder::Step TQelmDecoder::ParseRecord()
{
    if (realigning_ && Realign() == Step::Wait)
        return Step::Wait;
    const quint8 kind = quint8(Buffer[0]);
    if (kind != ClockRecord && kind != PassingRecord) {
        const QString text =
            QStringLiteral("%1: unknown record byte %2, looking for the next record")
                .arg(QLatin1String(Routine()))
                .arg(kind, 2, 16, QLatin1Char('0'));
        Log(4, text);
        ReportError(text);
        // The unknown byte stays in Buffer; Realign skips it on the next call.
        realigning_ = true;
        return Step::Consumed;
    }
    if (Buffer.size() < kind)
        return Step::Wait;
    // Copied and removed before the handler runs, so Buffer already starts at the next record.
    const QByteArray record = Buffer.first(kind);
    Buffer.remove(0, kind);
    if (kind == ClockRecord)
        DispatchFrame(Routine(), [&] { HandleClock(record); });
    else
        DispatchFrame(Routine(), [&] { HandlePassing(record); });
    return Step::Consumed;
}

TQelmDecoder::Step TQelmDecoder::Synchronise()
{
    for (;;) {
        const qsizetype start = Buffer.indexOf(char(ClockRecord));
        if (start < 0) {
            ClearBuffer();  // nothing here can begin a clock record
            return Step::Wait;
        }
        Buffer.remove(0, start);
        // Nine bytes are needed: the clock record and the first byte of the next.
        if (Buffer.size() < ClockRecord + 1)
            return Step::Wait;
        if (IsRecordStart(Buffer[ClockRecord])) {
            Synced = true;
            TimeBase = LittleEndian32(Buffer, 1);
            if (OnReadyToStart)
                OnReadyToStart(*this, 0);
            return Step::Consumed;  // the same record is then decoded as a clock record, at time 0
        }
        // A false start: only one byte is dropped, since the real record may begin within the
        // bytes just examined.
        Buffer.remove(0, 1);
    }
}

// Back on the boundaries once a record start is followed, right after the record, by another record start.
TQelmDecoder::Step TQelmDecoder::Realign()
{
    for (;;) {
        qsizetype start = 0;
        while (start < Buffer.size() && !IsRecordStart(Buffer[start]))
            ++start;
        Buffer.remove(0, start);
        if (Buffer.isEmpty())
            return Step::Wait;
        const qsizetype length = quint8(Buffer[0]);
        if (Buffer.size() < length + 1)
            return Step::Wait;
        if (IsRecordStart(Buffer[length])) {
            realigning_ = false;
            return Step::Consumed;
        }
        // As above, one byte at a time, so no start inside a rejected record is missed.
        Buffer.remove(0, 1);
    }
}

void TQelmDecoder::HandleClock(const QByteArray &record)
{
    if (!OnClock)
        return;
    const quint32 clock = LittleEndian32(record, 1);
    // Unsigned subtraction survives a roll-over of the device clock: base 0xFFFFFF00 and clock
    // 0x00000100 give 512 ms.
    OnClock(*this, 0, quint8(record[5]), MsToDays(qint32(clock - TimeBase)));
}

void TQelmDecoder::HandlePassing(const QByteArray &record)
{
    if (!OnPassing)
        return;
    const quint32 clock = LittleEndian32(record, 1);
    const quint8 b8 = quint8(record[7]);
    const quint8 b9 = quint8(record[8]);
    // Low byte first: 0x34, 0x12 is 0x1234, or 4660.
    const QString transponder = QString::number(quint8(record[5]) | quint8(record[6]) << 8);
    // Each of the two bytes packs a 5-bit and a 3-bit value: b8 = 0x55 gives 10 + 43 = 53 and 5.
    OnPassing(*this, 0, transponder, qint32(clock - TimeBase), (b8 >> 3) + 43, b8 & 7, b9 >> 3, b9 & 7);
}

}  // namespace timing

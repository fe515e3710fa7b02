/*
 * Turns tag records into detections timed by the PC's counter. StartCommand and StopCommand raise
 * a waiting flag, and BeginChunk then looks for the acknowledgement, discards what came before it
 * and, for a start, takes TimeBase again. Implausible judges a record by its tag and hit count,
 * and HandleRecord reports it with the time since TimeBase unless it repeats the record before it.
 */
#include "uKyoshoIC.h"

#include "DecoderClock.h"

#include <algorithm>
#include <limits>

namespace timing {

namespace {

const QByteArray StartBytes = QByteArray::fromHex("31040134");
const QByteArray StopBytes = QByteArray::fromHex("320331");

}  // namespace

TKyoshoDecoder::TKyoshoDecoder()
    : FixedRecordDecoder(RecordSize, "TKyoshoDecoder.ProcessData", Boundaries::WholeBursts, FragmentLifeMs)
{
}

TLineSettings TKyoshoDecoder::Line()
{
    return TLineSettings{BaudRate, 8, Parity::None, 1, false, false};
}

void TKyoshoDecoder::SetupPort(TDecoderPort *port)
{
    if (port)
        port->Configure(port->Name(), Line());
}

QByteArray TKyoshoDecoder::StartCommand()
{
    // Set already here, so that a passing read before the acknowledgement has a base to count
    // from.
    TimeBase = Clock().Counter();
    WaitingStart = true;
    return StartBytes;
}

QByteArray TKyoshoDecoder::StopCommand()
{
    WaitingStop = true;
    return StopBytes;
}

QByteArray TKyoshoDecoder::BuildRequest(const QString &request) const
{
    const QString name = SplitRequest(request).name;
    if (name == u"start")
        return StartBytes;
    if (name == u"stop")
        return StopBytes;
    return {};
}

QByteArray TKyoshoDecoder::BeginChunk(const QByteArray &chunk)
{
    previous_.clear();
    // Searched for only while a request is open, since a binary record may hold the same byte
    // value.
    const qsizetype ack = (WaitingStart || WaitingStop) ? chunk.indexOf(Acknowledge) : -1;
    if (ack < 0)
        return chunk;
    // The reader starts afresh after its acknowledgement: nothing received before it belongs to a record.
    ClearBuffer();
    // With both flags up, one acknowledgement settles the start and leaves the stop waiting.
    if (WaitingStart) {
        WaitingStart = false;
        TimeBase = Clock().Counter();
        if (OnClockReset)
            OnClockReset(*this, 0);
    } else {
        WaitingStop = false;
    }
    return chunk.mid(ack + 1);
}

qint32 TKyoshoDecoder::ElapsedMs() const
{
    if (!TimeBase)
        return 0;  // never started: no race to time against
    const TDecoderClock &clock = Clock();
    const qint64 frequency = clock.Frequency();
    if (frequency <= 0)
        return 0;
    // Truncated to whole milliseconds.
    const qint64 ms = qint64(static_cast<long double>(clock.Counter() - *TimeBase) * 1000.0L / frequency);
    // At a frequency of 1000000, a difference of 2500000 counts gives 2500 ms. The clamp turns a
    // negative difference into 0 and keeps a very long one from wrapping in 32 bits.
    return qint32(std::clamp<qint64>(ms, 0, std::numeric_limits<qint32>::max()));
}

QString TKyoshoDecoder::Implausible(const QByteArray &record) const
{
    const QByteArray tag = record.mid(2, 4);
    // A line held low or left idle reads as all zero or all one bits; no tag carries either identity.
    if (tag == QByteArray(4, '\0') || tag == QByteArray(4, '\xFF'))
        return QStringLiteral("no tag identity");
    // A record is sent for a detection: at least one hit.
    if (quint8(record[6]) == 0)
        return QStringLiteral("no hits");
    return {};
}

void TKyoshoDecoder::ReportSkipped(const QByteArray &skipped, const QString &why)
{
    const QString text = QStringLiteral("Kyosho record implausible (%1): bytes %2 skipped")
                             .arg(why, QString::fromLatin1(skipped.toHex(' ').toUpper()));
    Log(4, text);
    ReportError(text);
}

bool TKyoshoDecoder::HandleRecord(const QByteArray &record)
{
    const QString transponder = QString::fromLatin1(record.mid(2, 4).toHex().toUpper());
    // Only the directly preceding record of the chunk counts: tags A, A, B, A are reported as A,
    // B, A.
    const bool repeated = transponder == previous_;
    previous_ = transponder;
    if (repeated || !OnDetection)
        return true;
    TDetection passing;
    passing.Transponder = transponder;
    passing.TimeMs = ElapsedMs();
    // The cast keeps counts above 127 positive where char is signed.
    passing.Hits = quint8(record[6]);
    OnDetection(*this, passing);
    return true;
}

}  // namespace timing

/*
 * Decodes lines of hexadecimal digits into detections timed in race milliseconds, which are the
 * device's time minus Offset. Start arms the decoder and settles Offset from the last line seen,
 * or leaves that to the first line when PC sync is on. HandleLine then feeds each clock reading
 * through DeviceMs, which needs them in order of arrival to count roll-overs.
 */
#include "uParsiDecoder.h"

#include "DecoderClock.h"
#include "Exception.h"
#include "TextConversion.h"

namespace timing {

namespace {

// The short form is 6 transponder digits, 8 clock digits and CR LF. The long form adds one byte
// that is not read and five digit pairs from position 15.
constexpr qsizetype ShortLine = 16;  // with CR LF
constexpr qsizetype LongLine = 27;
constexpr qint64 QuarterClockRange = qint64(1) << 32;

}  // namespace

TParsiDecoder::TParsiDecoder() : ArmedLineDecoder("TParsiDecoder.ProcessData") {}

TLineSettings TParsiDecoder::Line()
{
    return TLineSettings{115200, 8, Parity::None, 1, false, false};
}

void TParsiDecoder::SetupPort(TDecoderPort *port, const QString &portName)
{
    Port = port;
    if (Port)
        Port->Configure(portName, Line());
    Buffer.clear();
    Armed = false;
    PrevCR = false;
}

void TParsiDecoder::Reset()
{
    Offset = 0;
    LastFrameCounter = 0;
    LastMs = 0;
    // -1 means no reading yet, so the first one cannot count as a roll-over.
    lastQuarters_ = -1;
    wraps_ = 0;
}

void TParsiDecoder::Start(bool pcSync)
{
    PcSync = pcSync;
    const qint64 now = Clock().Counter();
    if (PcSync) {
        StartCounter = now;
        // Zero skips the estimate below and tells HandleLine to fix Offset at the next line.
        LastMs = 0;
    }
    // Estimates the device's time now: last line at 50,000 ms, start 2,000 ms later, Offset
    // 52,000.
    if (LastMs > 0)
        Offset = LastMs + Clock().MillisecondsBetween(LastFrameCounter, now);
    Armed = true;
    Buffer.clear();
}

QByteArray TParsiDecoder::StopCommand()
{
    Armed = false;
    return {};
}

qint64 TParsiDecoder::DeviceMs(quint32 quarters)
{
    // The device counts quarter milliseconds in 32 bits and is never reset: it rolls over after about 12 days
    // (and turns negative, read as signed, after 6). Counting roll-overs keeps the time going up.
    if (lastQuarters_ >= 0 && lastQuarters_ - qint64(quarters) > QuarterClockRange / 2)
        ++wraps_;
    lastQuarters_ = quarters;
    // Example: 4,294,967,292 followed by 8 counts one roll-over, and the result goes from
    // 1,073,741,823 to 1,073,741,826 ms.
    return (qint64(quarters) + wraps_ * QuarterClockRange) / 4;
}

void TParsiDecoder::HandleLine(const QByteArray &bytes)
{
    // Taken before parsing, so that decoding time does not enter the offset.
    LastFrameCounter = Clock().Counter();
    const QByteArrayView line(bytes);
    try {
        TDetection passing;
        qint32 temperature = 0;
        if (line.size() == LongLine) {
            passing.Tag = HexPairOrDefault(line.sliced(15, 2));
            passing.Hits = HexPairOrDefault(line.sliced(17, 2));
            passing.Level = HexPairOrDefault(line.sliced(19, 2));
            passing.Battery = HexPairOrDefault(line.sliced(21, 2));
            temperature = HexPairOrDefault(line.sliced(23, 2));
        } else if (line.size() != ShortLine) {
            throw platform::Exception(QStringLiteral("Wrong frame length"));
        }
        passing.Transponder = QString::number(StrictHex(line.first(6), 24));
        const qint64 deviceMs = DeviceMs(static_cast<quint32>(StrictHex(line.sliced(6, 8), 32)));
        if (PcSync && LastMs == 0)
            Offset = deviceMs - Clock().MillisecondsBetween(StartCounter, LastFrameCounter);
        LastMs = deviceMs;
        passing.TimeMs = static_cast<qint32>(deviceMs - Offset);
        if (OnDetection)
            OnDetection(*this, passing);
        if (line.size() == LongLine && OnEnvironment)
            OnEnvironment(*this, passing.Tag, QStringLiteral("1"), QString::number(temperature));
    } catch (const platform::Exception &e) {
        ReportError(QStringLiteral("Transponder frame [%1]. Exception: %2").arg(DeviceText(bytes), e.message()));
    }
}

}  // namespace timing

/*
 * Reads the comma-separated text lines of a lap counter, each ended by CR LF. ParseChunk collects
 * a line in Buffer, and HandleLine eats it field by field through TakeField. StartCommand arms the
 * decoder, the next "T" line then sets TimeBase, and later times are reported relative to it.
 */
#include "uUlvoDecoder.h"

#include "Exception.h"
#include "TextConversion.h"

namespace timing {

TLineSettings TUlvoDecoder::Line()
{
    return TLineSettings{115200, 8, Parity::None, 1, false, false};
}

void TUlvoDecoder::SetupPort(TDecoderPort *port, const QString &portName)
{
    if (port)
        port->Configure(portName, Line());
    Synced = false;
}

QByteArray TUlvoDecoder::StartCommand()
{
    Synced = false;
    TimeBase = 0;
    Armed = true;
    return {};
}

QByteArray TUlvoDecoder::StopCommand()
{
    // Synced and TimeBase stay, so "T" lines still reach OnValue after a stop, while passings are
    // ignored.
    Armed = false;
    return {};
}

void TUlvoDecoder::ParseChunk(const QByteArray &chunk)
{
    for (char byte : chunk) {
        if (!AppendToFrame(byte)) {
            PrevCR = false;
            continue;
        }
        // PrevCR outlives the chunk, so a CR at the end of one chunk still pairs with an LF that
        // opens the next. Both bytes are in Buffer by now, hence the chop of two.
        if (PrevCR && byte == '\n') {
            Buffer.chop(2);
            DispatchFrame("TUlvoDecoder.ProcessData", [&] { HandleLine(); });
            Buffer.clear();
        }
        PrevCR = byte == '\r';
    }
}

QString TUlvoDecoder::TakeField()
{
    const qsizetype comma = Buffer.indexOf(',');
    QByteArray field;
    if (comma < 0) {
        field = Buffer;
        Buffer.clear();
    } else {
        field = Buffer.left(comma);
        Buffer.remove(0, comma + 1);
    }
    return DeviceText(field);
}

void TUlvoDecoder::HandleLine()
{
    // Kept whole for the error report, since TakeField removes what it reads from Buffer.
    const QString line = DeviceText(Buffer);
    try {
        const QString first = TakeField();
        if (first == u"T") {
            const QString time = TakeField();
            if (Synced) {
                // Milliseconds become a fraction of a day: with base 5000, time 48200 is 43.2 s,
                // or 0.0005.
                if (OnValue)
                    OnValue(*this, 0, double(StrictInt(time) - TimeBase) / 1000.0 / 86400.0);
            } else if (Armed) {
                // Converted before Synced is set, so a malformed time leaves the decoder waiting
                // for the next "T" line.
                const qint32 base = StrictInt(time);
                Synced = true;
                TimeBase = base;
                if (OnReadyToStart)
                    OnReadyToStart(*this, 0);
            }
        } else if (first == u"B" || first == u"L") {
            const QString value = TakeField();
            if (OnStatus)
                OnStatus(*this, 0, first, value);
        } else if (Armed) {
            StrictInt(first);  // the transponder must be a number; it is reported as received
            const qint32 time = StrictInt(TakeField());
            if (OnDetection) {
                TDetection passing;
                passing.Transponder = first;
                passing.TimeMs = time - TimeBase;
                OnDetection(*this, passing);
            }
        }
    } catch (const platform::EConvertError &) {
        ReportError(line);
    }
    Buffer.clear();
}

}  // namespace timing

/*
 * Splits the incoming bytes into CR LF lines and reports each line as a clock value, a status or a
 * passing. StartCommand arms the decoder and clears the time base, the next "T" line sets it, and
 * later clock values and passings are given relative to it. ParseChunk collects a line in Buffer
 * and HandleLine reads it there.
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

// Synced and TimeBase stay, so clock lines are still reported after a stop while passings are not.
QByteArray TUlvoDecoder::StopCommand()
{
    Armed = false;
    return {};
}

// PrevCR is a member so that a CR at the end of one chunk and the LF at the start of the next
// still end a line.
void TUlvoDecoder::ParseChunk(const QByteArray &chunk)
{
    for (char byte : chunk) {
        if (!AppendToFrame(byte)) {
            PrevCR = false;
            continue;
        }
        if (PrevCR && byte == '\n') {
            Buffer.chop(2);
            DispatchFrame("TUlvoDecoder.ProcessData", [&] { HandleLine(); });
            // Cleared only after the dispatch, because HandleLine works on views into Buffer.
            Buffer.clear();
        }
        PrevCR = byte == '\r';
    }
}

void TUlvoDecoder::HandleLine()
{
    // Fields are views into the line: the text before each comma, the last one the rest of the line.
    const QByteArrayView line(Buffer);
    qsizetype at = 0;
    auto takeField = [&] {
        const qsizetype comma = line.indexOf(',', at);
        const QByteArrayView field = comma < 0 ? line.sliced(at) : line.sliced(at, comma - at);
        // After the last field at equals the line size, so a further call yields an empty field.
        at = comma < 0 ? line.size() : comma + 1;
        return field;
    };
    try {
        const QByteArrayView first = takeField();
        if (first == "T") {
            const QByteArrayView time = takeField();
            if (Synced) {
                if (OnValue)
                    OnValue(*this, 0, double(StrictInt(time) - TimeBase) / 1000.0 / 86400.0);
            } else if (Armed) {
                // Converted before any state changes: a bad number leaves Synced false and a later
                // clock line can still set the base.
                const qint32 base = StrictInt(time);
                Synced = true;
                TimeBase = base;
                if (OnReadyToStart)
                    OnReadyToStart(*this, 0);
            }
        } else if (first == "B" || first == "L") {
            const QByteArrayView value = takeField();
            if (OnStatus)
                OnStatus(*this, 0, QString::fromLatin1(first), QString::fromLatin1(value));
        } else if (Armed) {
            StrictInt(first);  // the transponder must be a number; it is reported as received
            const qint32 time = StrictInt(takeField());
            if (OnDetection) {
                TDetection passing;
                passing.Transponder = QString::fromLatin1(first);
                // With a time base of 5000, the line "1234,65000" gives transponder "1234" at
                // 60000 ms.
                passing.TimeMs = time - TimeBase;
                OnDetection(*this, passing);
            }
        }
    } catch (const platform::EConvertError &) {
        ReportError(DeviceText(Buffer));
    }
}

}  // namespace timing

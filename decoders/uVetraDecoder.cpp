/*
 * Exchanges '#'...'$' frames with a lap counter. Passings arrive through HandleFrame, which
 * decodes the hexadecimal fields and lets UnwrapUnitTime extend the unit's clock; Start clears the
 * state for that. Reading and writing a transponder identity instead sends a request on the port
 * and waits for the answer.
 */
#include "uVetraDecoder.h"

#include "Exception.h"
#include "TextConversion.h"

namespace timing {

namespace {

constexpr qint64 UnitClockRange = 0x1000000;  // six hex digits
constexpr int ReplyWaitMs = 500;
constexpr int ReplyTailWaitMs = 100;

}  // namespace

TVetraDecoder::TVetraDecoder() : DelimitedFrameDecoder('#', '$', "TVetraDecoder.ProcessData") {}

bool TVetraDecoder::Start()
{
    if (!DelimitedFrameDecoder::Start())
        return false;
    // A leftover time from the previous run could make the first passing look like a roll-over.
    lastRaw_ = -1;
    wraps_ = 0;
    return true;
}

int TVetraDecoder::ReadTransponderId()
{
    if (!PortReady())
        return -3;
    Port->Write(BuildRequest(QStringLiteral("readid")));
    // Three bytes hold a whole short answer such as "#J$". An answer with an identity has two
    // more, fetched below: "#H2A$" gives 42.
    QByteArray reply = Port->ReadReply(ReplyWaitMs, 3);
    if (reply.size() < 3)
        return -3;
    if (reply[1] == 'H') {
        reply += Port->ReadReply(ReplyTailWaitMs, 2);
        return HexPairOrDefault(reply.mid(2, 2), 0);
    }
    return reply[1] == 'J' ? -1 : -3;
}

bool TVetraDecoder::WriteTransponderId(int id)
{
    if (id < 1 || id > 255 || !PortReady())
        return false;
    Port->Write(BuildRequest(QStringLiteral("writeid=%1").arg(id)));
    QByteArray reply = Port->ReadReply(ReplyWaitMs, 3);
    if (reply.size() < 3)
        return false;
    int value = -3;
    if (reply[1] == 'O') {
        reply += Port->ReadReply(ReplyTailWaitMs, 2);
        value = HexPairOrDefault(reply.mid(2, 2), 0);
    } else if (reply[1] == 'N') {
        value = -1;
    }
    // Succeeds only if the unit echoes the identity just written; -1 and -3 can never equal an id
    // of 1 to 255.
    return value == id;
}

QByteArray TVetraDecoder::BuildRequest(const QString &request) const
{
    const RequestParts r = SplitRequest(request);
    if (r.name == u"start")
        return "#S$";
    if (r.name == u"stop")
        return "#F$";
    if (r.name == u"readid")
        return "#G$";
    if (r.name == u"writeid") {
        bool ok = false;
        const int id = r.argument.toInt(&ok);
        if (!ok || id < 1 || id > 255)
            return {};
        // Two upper-case hexadecimal digits: id 10 becomes "#I0A$".
        return QStringLiteral("#I%1$").arg(id, 2, 16, QLatin1Char('0')).toUpper().toLatin1();
    }
    return {};
}

void TVetraDecoder::HandleFrame(const QByteArray &frame)
{
    if (frame.isEmpty())
        return;
    const QString text = DeviceText(frame);
    try {
        switch (frame[0]) {
        case 'P':
            if (OnRegisterCar) {
                // Two digits of identity, then six of time: "P2A0003E8" is transponder 42 at 1000
                // ms.
                const auto transponder = static_cast<quint16>(StrictHex(text.mid(1, 2), 16));
                const auto raw = static_cast<qint32>(StrictHex(text.mid(3, 6), 32));
                OnRegisterCar(*this, transponder, UnwrapUnitTime(raw));
            }
            return;
        case 'U':
            // This value goes out as received and does not touch the roll-over state.
            if (OnValue)
                OnValue(*this, 0, double(StrictHex(text.mid(1, 6), 32)));
            return;
        default:
            ReportMessage(text);
        }
    } catch (const platform::EConvertError &e) {
        ReportError(QStringLiteral("\"%1\". Error: %2").arg(text, e.message()));
    }
}

qint32 TVetraDecoder::UnwrapUnitTime(qint32 raw)
{
    // The unit's clock rolls over after 16777215 ms (4 h 39 min); a jump back by more than half the range is a
    // roll-over, so endurance races keep counting up.
    if (lastRaw_ >= 0 && lastRaw_ - raw > UnitClockRange / 2)
        ++wraps_;
    lastRaw_ = raw;
    // After 16777000 a raw 500 is a drop of 16776500, above half the range of 8388608, so the
    // result is 500 + 16777216 = 16777716. The sum is formed in 64 bits and fits the 32-bit result
    // for up to 127 roll-overs.
    return static_cast<qint32>(raw + wraps_ * UnitClockRange);
}

}  // namespace timing

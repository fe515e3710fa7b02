/*
 * Translates frames between '%' and '&' into callbacks and builds the matching text commands.
 * Received frames reach HandleFrame, which decides by the first letter, while CheckConnection
 * bypasses that path and reads its answer straight from the port.
 */
#include "uRicinoDecoder.h"

#include "Exception.h"
#include "TextConversion.h"

namespace timing {

namespace {

constexpr int ReplyWaitMs = 500;

}  // namespace

TRicinoDecoder::TRicinoDecoder() : DelimitedFrameDecoder('%', '&', "TRicinoDecoder.ProcessData") {}

// Returns -1 only for the exact reply "%A&"; a port that is not ready and a wrong or missing reply
// both give -3.
int TRicinoDecoder::CheckConnection()
{
    if (!PortReady())
        return -3;
    Port->Write(BuildRequest(QStringLiteral("check")));
    const QByteArray reply = Port->ReadReply(ReplyWaitMs, 3);
    return reply == "%A&" ? -1 : -3;
}

QByteArray TRicinoDecoder::BuildRequest(const QString &request) const
{
    const QString name = SplitRequest(request).name;
    if (name == u"start")
        return "%I&";
    if (name == u"stop")
        return "%F&";
    if (name == u"check")
        return "%C&";
    return {};
}

void TRicinoDecoder::HandleFrame(const QByteArray &frame)
{
    if (frame.isEmpty())
        return;
    const QString text = DeviceText(frame);
    try {
        switch (frame[0]) {
        case 'A':
            if (OnReadyToStart)
                OnReadyToStart(*this, 1);
            return;
        case 'L':
            if (OnRegisterCar) {
                // Two layouts are accepted: "L1F,3E8" splits at the comma, and "L1F3E8" takes two
                // digits for the transponder. Both give 31 and 1000 ms.
                const qsizetype comma = text.indexOf(u',');
                const QString transponder = comma >= 0 ? text.mid(1, comma - 1) : text.mid(1, 2);
                const QString time = comma >= 0 ? text.mid(comma + 1) : text.mid(3);
                const auto tx = static_cast<qint64>(StrictHex(transponder, 64));
                const auto ms = static_cast<qint32>(StrictHex(time, 32));
                OnRegisterCar(*this, tx, ms);
            }
            return;
        case 'T':
            if (OnValue)
                OnValue(*this, 0, double(StrictHex(text.mid(1), 64)));
            return;
        default:
            ReportMessage(text);
        }
    } catch (const platform::EConvertError &e) {
        // A malformed number is reported with its frame, and no event is raised for it.
        ReportError(QStringLiteral("\"%1\". Error: %2").arg(text, e.message()));
    }
}

}  // namespace timing

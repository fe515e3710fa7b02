/*
 * Drives a RiCino lap counter over a serial port: Start, Stop and CheckConnection write short
 * requests, and ParseChunk cuts the incoming bytes into frames. InFrame and Buffer carry a
 * half-received frame from one chunk to the next, and HandleFrame turns a finished frame into a
 * callback chosen by its first letter. Port has to be set before Open, which does nothing for a
 * missing or already open port.
 */
#include "uRicinoDecoder.h"

#include "Exception.h"
#include "TextConversion.h"

namespace timing {

namespace {

constexpr char FrameStart = '%';
constexpr char FrameEnd = '&';
constexpr int ReplyWaitMs = 500;

}  // namespace

TLineSettings TRicinoDecoder::Line()
{
    return TLineSettings{19200, 8, Parity::None, 1, false, false};
}

void TRicinoDecoder::SetupPort(TDecoderPort *port, const QString &portName)
{
    if (!port)
        throw platform::Exception(QStringLiteral("commport interface is null"));
    Port = port;
    Port->Configure(portName, Line());
}

void TRicinoDecoder::Open(const QString &portName)
{
    if (!Port || Port->IsOpen())
        return;
    SetupPort(Port, portName);
    Port->Open();
    // Forgets a frame left half-read by an earlier connection; otherwise the first new bytes would
    // be added to it.
    InFrame = false;
}

void TRicinoDecoder::Close()
{
    if (Port)
        Port->Close();
}

bool TRicinoDecoder::Start()
{
    if (!PortReady())
        return false;
    Port->Write(BuildRequest(QStringLiteral("start")));
    return true;
}

bool TRicinoDecoder::Stop()
{
    if (!PortReady())
        return false;
    Port->Write(BuildRequest(QStringLiteral("stop")));
    return true;
}

int TRicinoDecoder::CheckConnection()
{
    if (!PortReady())
        return -3;
    Port->Write(BuildRequest(QStringLiteral("check")));
    // The expected answer is three bytes long and is compared here, without passing through
    // HandleFrame.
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

void TRicinoDecoder::ParseChunk(const QByteArray &chunk)
{
    for (char byte : chunk) {
        if (!InFrame) {
            if (byte == FrameStart) {
                InFrame = true;
                Buffer.clear();
            }
            continue;
        }
        if (byte == FrameEnd) {
            InFrame = false;
            // InFrame and Buffer are reset before the dispatch, so the parser already waits for
            // the next '%' while the handlers run on their own copy.
            const QByteArray frame = Buffer;
            Buffer.clear();
            DispatchFrame("TRicinoDecoder.ProcessData", [&] { HandleFrame(frame); });
        } else if (byte == FrameStart) {
            Buffer.clear();  // a new frame begins: the unfinished one is lost, not glued to this one
        } else if (!AppendToFrame(byte)) {
            // A refused byte abandons the frame; what follows is skipped up to the next '%'.
            InFrame = false;
        }
    }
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
                // With a comma the fields may vary in length: "L1F,3E8" gives transponder 1F hex
                // (31) and time 3E8 hex (1000 ms). Without one the transponder is the two
                // characters after the letter, so "L1F3E8" reads the same.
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
        ReportError(QStringLiteral("\"%1\". Error: %2").arg(text, e.message()));
    }
}

}  // namespace timing

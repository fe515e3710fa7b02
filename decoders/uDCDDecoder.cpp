/*
 * Reads the text lines of a DCD lap counter and reports transponder passings relative to the
 * device time of a SYNC line. StartCommand arms the decoder and awaits a new SYNC; HandleLine then
 * picks the action by the word before the colon. Lines of another kind, or without a colon, are
 * ignored.
 */
#include "uDCDDecoder.h"

#include "Exception.h"
#include "TextConversion.h"

namespace timing {

namespace {

// The number from a 1-based position up to the CR LF, blanks around it allowed.
qint32 NumberFrom(const QString &line, int position)
{
    // The line still carries its CR LF, hence the 2. "SYNC: 1234" with CR LF is 12 long, so
    // position 7 leaves 12 - 2 - 6 = 4 characters, "1234".
    const qsizetype length = line.size() - 2 - (position - 1);
    // A line too short for the position becomes an empty text, which StrictInt rejects, so it ends
    // in the caller's error report.
    return StrictInt(length > 0 ? line.mid(position - 1, length).trimmed() : QString());
}

}  // namespace

TDCDDecoder::TDCDDecoder() : ArmedLineDecoder("TDCDDecoder.ProcessData") {}

TLineSettings TDCDDecoder::Line()
{
    return TLineSettings{115200, 8, Parity::None, 1, false, false};
}

void TDCDDecoder::SetupPort(TDecoderPort *port, const QString &portName)
{
    Port = port;
    if (Port)
        Port->Configure(portName, Line());
    Buffer.clear();
    Synced = false;
    Armed = false;
    PrevCR = false;
}

QByteArray TDCDDecoder::StartCommand()
{
    // Written straight to the port, which is why the function returns no bytes. This comes before
    // the state changes, so a write that throws leaves the decoder as it was.
    if (Port && Port->IsOpen())
        Port->Write(BuildRequest(QStringLiteral("start")));
    Synced = false;
    TimeBase = 0;
    Armed = true;
    Buffer.clear();
    return {};
}

QByteArray TDCDDecoder::StopCommand()
{
    Armed = false;
    return {};
}

QByteArray TDCDDecoder::BuildRequest(const QString &request) const
{
    return SplitRequest(request).name == u"start" ? QByteArray("1\r") : QByteArray();
}

void TDCDDecoder::HandleLine(const QByteArray &bytes)
{
    const QString line = DeviceText(bytes);
    const qsizetype colon = line.indexOf(u':');
    const QString kind = colon >= 0 ? line.left(colon) : QString();
    if (kind == u"ID") {
        qint32 time = 0;
        try {
            time = NumberFrom(line, 10);
        } catch (const platform::EConvertError &e) {
            ReportError(QStringLiteral("Transponder frame [%1]. Exception: %2").arg(line, e.message()));
            return;
        }
        if (OnDetection) {
            TDetection passing;
            passing.Transponder = line.mid(4, 4);
            // "ID: ABCD 5000" with a TimeBase of 1200 gives transponder "ABCD" at 3800 ms.
            passing.TimeMs = time - TimeBase;
            OnDetection(*this, passing);
        }
    } else if (kind == u"SYNC" && !Synced) {
        try {
            TimeBase = NumberFrom(line, 7);
        } catch (const platform::EConvertError &e) {
            ReportError(QStringLiteral("SYNC frame [%1]. Exception: %2").arg(line, e.message()));
            return;
        }
        // Set only after the number was read, so a bad SYNC line leaves the decoder waiting for
        // the next one. Once set, further SYNC lines cannot move TimeBase until StartCommand or
        // SetupPort clears it.
        Synced = true;
        if (OnSync)
            OnSync(*this, 0);
    }
}

}  // namespace timing

/*
 * Reports the character after a '#' as a passing, but only between StartCommand and StopCommand;
 * ProcessData discards chunks outside that span. InFrame remembers a '#' across chunks, and both
 * commands clear it so that an old marker cannot claim a new character.
 */
#include "uOrvidDecoder.h"

namespace timing {

void TOrvidDecoder::SetupPort(TDecoderPort *port)
{
    if (port) {
        TLineSettings line;
        const QString name = ParseLineDescription(PortSetup, line);
        port->Configure(name, line);
    }
    Running = false;
}

QByteArray TOrvidDecoder::StartCommand()
{
    Running = true;
    InFrame = false;
    if (OnReadyToStart)
        OnReadyToStart(*this, 0);
    return {};
}

QByteArray TOrvidDecoder::StopCommand()
{
    Running = false;
    InFrame = false;
    return {};
}

void TOrvidDecoder::ProcessData(const QByteArray &chunk)
{
    if (Running)
        TDecoder::ProcessData(chunk);
}

void TOrvidDecoder::ParseChunk(const QByteArray &chunk)
{
    for (char byte : chunk) {
        // A repeated marker just keeps waiting: "##3" gives one passing, "3".
        if (byte == '#') {
            InFrame = true;
        } else if (InFrame) {
            InFrame = false;
            DispatchFrame("TOrvidDecoder.ProcessData", [&] {
                if (OnDetection) {
                    TDetection passing;
                    passing.Transponder = QString(QChar::fromLatin1(byte));
                    OnDetection(*this, passing);
                }
            });
        }
    }
}

}  // namespace timing

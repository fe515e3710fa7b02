/*
 * Extracts frames between a start and an end character and writes named requests to a lent port.
 * SetupPort must come before Open, which does nothing without a port. InFrame and Buffer persist
 * between chunks, so a frame may arrive in pieces.
 */
#include "DelimitedFrameDecoder.h"

#include "Exception.h"

namespace timing {

DelimitedFrameDecoder::DelimitedFrameDecoder(char start, char end, const char *routine)
    : start_(start), end_(end), routine_(routine)
{
}

TLineSettings DelimitedFrameDecoder::Line()
{
    return TLineSettings{19200, 8, Parity::None, 1, false, false};
}

void DelimitedFrameDecoder::SetupPort(TDecoderPort *port, const QString &portName)
{
    if (!port)
        throw platform::Exception(QStringLiteral("commport interface is null"));
    Port = port;
    Port->Configure(portName, Line());
}

void DelimitedFrameDecoder::Open(const QString &portName)
{
    if (!Port || Port->IsOpen())
        return;
    SetupPort(Port, portName);
    Port->Open();
    // Reached only when opening succeeded; the rest of a frame from an earlier connection must not
    // join the new stream.
    InFrame = false;
}

void DelimitedFrameDecoder::Close()
{
    if (Port)
        Port->Close();
}

bool DelimitedFrameDecoder::Start()
{
    return WriteRequest(Port, QStringLiteral("start"));
}

bool DelimitedFrameDecoder::Stop()
{
    return WriteRequest(Port, QStringLiteral("stop"));
}

bool DelimitedFrameDecoder::WriteRequest(TDecoderPort *port, const QString &request)
{
    if (!port || !port->IsOpen())
        return false;
    port->Write(BuildRequest(request));
    return true;
}

void DelimitedFrameDecoder::ParseChunk(const QByteArray &chunk)
{
    for (char byte : chunk) {
        if (!InFrame) {
            if (byte == start_) {
                InFrame = true;
                Buffer.clear();
            }
            continue;
        }
        if (byte == end_) {
            // The state is reset before the handler runs, so the next frame starts fresh. With '%'
            // and '&' as delimiters, "x%L1%L2&" delivers only "L2".
            InFrame = false;
            const QByteArray frame = Buffer;
            Buffer.clear();
            DispatchFrame(routine_, [&] { HandleFrame(frame); });
        } else if (byte == start_) {
            Buffer.clear();  // a new frame begins: the unfinished one is lost, not glued to this one
        } else if (!AppendToFrame(byte)) {
            // A refused byte abandons the frame; what follows is ignored until the next start
            // character.
            InFrame = false;
        }
    }
}

}  // namespace timing

/*
 * Drives the arm, synchronise, parse cycle for length-prefixed records. ParseChunk appends to
 * Buffer and lets Synchronise, then ParseRecord, work on its front until one of them returns Wait.
 */
#include "SyncedRecordDecoder.h"

namespace timing {

namespace {

constexpr qsizetype MinBytes = 5;

}  // namespace

TLineSettings SyncedRecordDecoder::Line()
{
    return TLineSettings{38400, 8, Parity::None, 1, false, false};
}

void SyncedRecordDecoder::SetupPort(TDecoderPort *port, const QString &portName)
{
    if (port)
        port->Configure(portName, Line());
    Synced = false;
    Armed = false;
    Restart();
}

QByteArray SyncedRecordDecoder::StartCommand()
{
    Synced = false;
    TimeBase = 0;
    Armed = true;
    Restart();
    return {};
}

QByteArray SyncedRecordDecoder::StopCommand()
{
    Armed = false;
    return {};
}

void SyncedRecordDecoder::ParseChunk(const QByteArray &chunk)
{
    if (Armed)
        DropPartialAfterSilence(silence_, routine_);
    Buffer += chunk;
    for (;;) {
        // Tested on each pass, since a step may leave the decoder disarmed; the rest of the chunk
        // then goes too.
        if (!Armed) {
            ClearBuffer();
            break;
        }
        // A step that returns Consumed must have changed Buffer, Synced or Armed, or this loop
        // would not end.
        if (Buffer.size() < MinBytes || (Synced ? ParseRecord() : Synchronise()) == Step::Wait)
            break;
    }
    silence_.ChunkHandled(Clock());
}

}  // namespace timing

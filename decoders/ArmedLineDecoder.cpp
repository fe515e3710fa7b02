/*
 * Cuts incoming bytes into CR LF lines while armed; Armed is tested again before each byte, so a
 * line handler that disarms also drops the chunk's remainder.
 */
#include "ArmedLineDecoder.h"

namespace timing {

void ArmedLineDecoder::ProcessData(const QByteArray &chunk)
{
    if (Armed)
        TDecoder::ProcessData(chunk);
}

void ArmedLineDecoder::ParseChunk(const QByteArray &chunk)
{
    for (char byte : chunk) {
        if (!Armed) {
            ClearBuffer();
            return;
        }
        if (AppendCrLfLineByte(byte, PrevCR)) {
            const QByteArray line = Buffer;
            Buffer.clear();
            DispatchFrame(routine_, [&] { HandleLine(line); });
        }
    }
}

}  // namespace timing

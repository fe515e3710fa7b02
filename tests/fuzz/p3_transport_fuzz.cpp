// libFuzzer entry for the AMB P3 decoder fed by both of its transports: each chunk goes either to the TCP stream or
// as one UDP datagram, so that a datagram arriving in the middle of a stream record is exercised too. A passing
// never comes out before the race's start.

#include "uP3Decoder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    timing::TP3Decoder decoder;
    decoder.OnLog = [](int, const QString &) {};
    decoder.OnPassing = [](timing::TDecoder &, quint32, bool, const QString &, qint32 ms, qint32, qint32, bool,
                           double) {
        if (ms < 0)
            std::abort();
    };
    quint8 request[timing::TP3Decoder::RequestBufferSize];
    int requestSize = sizeof request;
    decoder.StartRace(request, requestSize);
    for (size_t at = 0; at < size;) {
        // Control byte: bit 0 chooses the transport, the rest the chunk's length.
        const bool datagram = data[at] & 1;
        const size_t n = std::min<size_t>(1 + (data[at] >> 1), size - at - 1);
        ++at;
        const QByteArray chunk(reinterpret_cast<const char *>(data + at), qsizetype(n));
        if (datagram)
            decoder.ProcessBytes(chunk);
        else
            decoder.ProcessText(chunk);
        at += n;
        if (decoder.IsBusy() || decoder.BufferedBytes() > timing::TDecoder::MaxFrameBytes)
            std::abort();
    }
    return 0;
}

// libFuzzer entry for one decoder: the protocol is the program's name after "fuzz_decoder_", so that one object
// serves every target. The first input byte chooses whether the decoder is armed and how the rest is cut into
// chunks; the first byte of each chunk also gives the milliseconds that pass before it arrives (0 to 63), so that
// what a decoder does after a silence is reached and a finding replays the same. A decoder must never crash, hang,
// stay busy or keep more than one frame.

#include "DecoderCatalog.h"
#include "DecoderClock.h"

#include <QFileInfo>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

const timing::DecoderProtocol *protocol = nullptr;

class FuzzClock : public timing::TDecoderClock {
public:
    qint64 Counter() const override { return now; }
    qint64 Frequency() const override { return 1000; }
    qint64 now = 0;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    const QString program = QFileInfo(QString::fromLocal8Bit(*argc > 0 ? (*argv)[0] : "")).fileName();
    const QString prefix = QStringLiteral("fuzz_decoder_");
    if (program.startsWith(prefix))
        protocol = timing::FindDecoderProtocol(program.mid(prefix.size()));
    if (!protocol)
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    FuzzClock clock;
    auto session = protocol->create();
    session->Decoder().SetClock(&clock);
    const bool armed = data[0] & 1;
    const size_t chunk = 1 + (data[0] >> 1);
    if (armed)
        session->Arm();
    qsizetype events = 0;
    session->Output = [&events](const QString &) { ++events; };
    for (size_t at = 1; at < size; at += chunk) {
        const size_t n = std::min(chunk, size - at);
        clock.now += data[at] & 0x3F;
        session->Feed(QByteArray(reinterpret_cast<const char *>(data + at), qsizetype(n)));
        if (session->Decoder().IsBusy() || session->Decoder().BufferedBytes() > timing::TDecoder::MaxFrameBytes)
            std::abort();
    }
    return 0;
}

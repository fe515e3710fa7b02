#pragma once

#include "DecoderPort.h"
#include "uDecoderProtocol.h"

namespace timing {

// U-Sec RcTimer: comma-separated CR LF lines (clock, battery, sensor level, passings on the device clock). The
// first clock line after the start becomes the time base.
class TUlvoDecoder : public TDecoder {
public:
    std::function<void(TDecoder &sender, qint32 tag, const QString &kind, const QString &value)> OnStatus;
    std::function<void(TDecoder &sender, qint32 value)> OnReadyToStart;

    static TLineSettings Line();
    void SetupPort(TDecoderPort *port, const QString &portName);
    QByteArray StartCommand() override;
    QByteArray StopCommand() override;

    bool Synced = false;
    bool Armed = false;
    bool PrevCR = false;
    qint32 TimeBase = 0;

protected:
    void ParseChunk(const QByteArray &chunk) override;

private:
    void HandleLine();
};

}  // namespace timing

#pragma once

#include "ArmedLineDecoder.h"
#include "DecoderPort.h"

namespace timing {

// Parsi lap counter: CR LF lines of hexadecimal digits (short and long form) stamped with the device's
// quarter-millisecond clock, which the timing program never resets. The race offset is fixed at the start.
class TParsiDecoder : public ArmedLineDecoder {
public:
    TParsiDecoder();

    std::function<void(TDecoder &sender, qint32 tag, const QString &kind, const QString &value)> OnEnvironment;

    static TLineSettings Line();
    void SetupPort(TDecoderPort *port, const QString &portName);
    void Reset();
    void Start(bool pcSync);
    QByteArray StopCommand() override;

    qint64 Offset = 0;  // device ms of race time 0
    TDecoderPort *Port = nullptr;
    qint64 LastFrameCounter = 0;
    qint64 LastMs = 0;  // device ms of the last line; 0 when none
    qint64 StartCounter = 0;
    bool PcSync = false;

protected:
    void HandleLine(const QByteArray &line) override;

private:
    qint64 DeviceMs(quint32 quarters);

    qint64 lastQuarters_ = -1;
    qint64 wraps_ = 0;
};

}  // namespace timing

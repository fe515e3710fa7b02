#pragma once

#include "ArmedLineDecoder.h"
#include "DecoderPort.h"

namespace timing {

// DCD TimeR: "KIND:" CR LF lines; SYNC gives the device time base after the start request, ID lines are passings.
class TDCDDecoder : public ArmedLineDecoder {
public:
    TDCDDecoder();

    std::function<void(TDecoder &sender, qint32 value)> OnSync;

    static TLineSettings Line();
    void SetupPort(TDecoderPort *port, const QString &portName);
    // Writes the start request to the port itself and returns empty.
    QByteArray StartCommand() override;
    QByteArray StopCommand() override;
    QByteArray BuildRequest(const QString &request) const override;

    bool Synced = false;
    qint32 TimeBase = 0;
    TDecoderPort *Port = nullptr;

protected:
    void HandleLine(const QByteArray &line) override;
};

}  // namespace timing

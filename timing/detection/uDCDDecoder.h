#pragma once

#include "DecoderPort.h"
#include "uDecoderProtocol.h"

namespace timing {

// DCD TimeR: "KIND:" CR LF lines; SYNC gives the device time base after the start request, ID lines are passings.
class TDCDDecoder : public TDecoder {
public:
    std::function<void(TDecoder &sender, qint32 value)> OnSync;

    static TLineSettings Line();
    void SetupPort(TDecoderPort *port, const QString &portName);
    // Writes the start request to the port itself and returns empty.
    QByteArray StartCommand() override;
    QByteArray StopCommand() override;
    void ProcessData(const QByteArray &chunk) override;
    QByteArray BuildRequest(const QString &request) const override;

    bool Synced = false;
    bool Armed = false;
    qint32 TimeBase = 0;
    TDecoderPort *Port = nullptr;
    bool PrevCR = false;

protected:
    void ParseChunk(const QByteArray &chunk) override;

private:
    void HandleLine(const QByteArray &line);
};

}  // namespace timing

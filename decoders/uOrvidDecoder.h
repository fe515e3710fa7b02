#pragma once

#include "DecoderPort.h"
#include "uDecoderProtocol.h"

namespace timing {

// Orvid lane device: '#' followed by one character per passing, no time stamp (the race window stamps it).
class TOrvidDecoder : public TDecoder {
public:
    std::function<void(TDecoder &sender, qint32 value)> OnReadyToStart;

    // Applies PortSetup ("port,baud,data bits,parity,stop bits") to the port.
    void SetupPort(TDecoderPort *port);
    QByteArray StartCommand() override;
    QByteArray StopCommand() override;
    void ProcessData(const QByteArray &chunk) override;

    bool Running = false;
    bool Enabled = false;
    bool InFrame = false;
    QString PortSetup = QStringLiteral("COM1,2400,8,N,1");

protected:
    void ParseChunk(const QByteArray &chunk) override;
};

}  // namespace timing

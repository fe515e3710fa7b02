#pragma once

#include "DecoderPort.h"
#include "uDecoderProtocol.h"

namespace timing {

// RiCino and the suite's own lap counter: ASCII frames '%' letter payload '&'.
class TRicinoDecoder : public TDecoder {
public:
    std::function<void(TDecoder &sender, qint64 transponder, qint32 timeMs)> OnRegisterCar;
    std::function<void(TDecoder &sender, qint32 value)> OnReadyToStart;

    static TLineSettings Line();

    void SetupPort(TDecoderPort *port, const QString &portName);
    void Open(const QString &portName);
    void Close();
    virtual bool Start();
    virtual bool Stop();
    // -1 when the unit answered "%A&" within the wait, -3 otherwise.
    virtual int CheckConnection();

    QByteArray BuildRequest(const QString &request) const override;

    bool InFrame = false;
    TDecoderPort *Port = nullptr;

protected:
    void ParseChunk(const QByteArray &chunk) override;
    bool PortReady() const { return Port && Port->IsOpen(); }

private:
    void HandleFrame(const QByteArray &frame);
};

}  // namespace timing

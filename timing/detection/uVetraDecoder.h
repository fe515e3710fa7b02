#pragma once

#include "DecoderPort.h"
#include "uDecoderProtocol.h"

namespace timing {

// Vetra lap counter: ASCII frames '#' letter payload '$' on the shared serial port, one-byte transponder
// identities, the unit's own 24-bit millisecond clock.
class TVetraDecoder : public TDecoder {
public:
    // One passing frame: identity and unit time. The unit time is unwrapped across the 24-bit roll-over.
    std::function<void(TDecoder &sender, quint16 transponder, qint32 timeMs)> OnRegisterCar;

    static TLineSettings Line();

    void SetupPort(TDecoderPort *port, const QString &portName);
    void Open(const QString &portName);
    void Close();
    bool Start();
    bool Stop();
    // Identity on the programming station: 0..255, -1 for "no transponder", -3 for no or another answer.
    int ReadTransponderId();
    bool WriteTransponderId(int id);

    QByteArray BuildRequest(const QString &request) const override;

    TDecoderPort *Port = nullptr;
    bool InFrame = false;

protected:
    void ParseChunk(const QByteArray &chunk) override;

private:
    void HandleFrame(const QByteArray &frame);
    qint32 UnwrapUnitTime(qint32 raw);
    bool PortReady() const { return Port && Port->IsOpen(); }

    qint64 lastRaw_ = -1;
    qint64 wraps_ = 0;
};

}  // namespace timing

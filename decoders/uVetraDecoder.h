#pragma once

#include "DelimitedFrameDecoder.h"

namespace timing {

// Vetra lap counter: ASCII frames '#' letter payload '$' on the shared serial port, one-byte transponder
// identities, the unit's own 24-bit millisecond clock.
class TVetraDecoder : public DelimitedFrameDecoder {
public:
    TVetraDecoder();

    // One passing frame: identity and unit time. The unit time is unwrapped across the 24-bit roll-over.
    std::function<void(TDecoder &sender, quint16 transponder, qint32 timeMs)> OnRegisterCar;

    bool Start() override;
    // Identity on the programming station: 0..255, -1 for "no transponder", -3 for no or another answer.
    int ReadTransponderId();
    bool WriteTransponderId(int id);

    QByteArray BuildRequest(const QString &request) const override;

protected:
    void HandleFrame(const QByteArray &frame) override;

private:
    qint32 UnwrapUnitTime(qint32 raw);

    qint64 lastRaw_ = -1;
    qint64 wraps_ = 0;
};

}  // namespace timing

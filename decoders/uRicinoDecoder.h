#pragma once

#include "DelimitedFrameDecoder.h"

namespace timing {

// RiCino and the suite's own lap counter: ASCII frames '%' letter payload '&'.
class TRicinoDecoder : public DelimitedFrameDecoder {
public:
    TRicinoDecoder();

    std::function<void(TDecoder &sender, qint64 transponder, qint32 timeMs)> OnRegisterCar;
    std::function<void(TDecoder &sender, qint32 value)> OnReadyToStart;

    // -1 when the unit answered "%A&" within the wait, -3 otherwise.
    virtual int CheckConnection();

    QByteArray BuildRequest(const QString &request) const override;

protected:
    void HandleFrame(const QByteArray &frame) override;
};

}  // namespace timing

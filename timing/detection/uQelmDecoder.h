#pragma once

#include "DecoderPort.h"
#include "RecordSilence.h"
#include "uDecoderProtocol.h"

namespace timing {

// Qelm lap counter: back-to-back binary records that start with their own length, 8-byte clock records and
// 10-byte passing records on the device's millisecond clock. After the start the first clock record followed by
// the start of another record gives the time base.
class TQelmDecoder : public TDecoder {
public:
    static constexpr quint8 ClockRecord = 0x08;
    static constexpr quint8 PassingRecord = 0x0A;

    std::function<void(TDecoder &sender, qint32 value)> OnReadyToStart;
    std::function<void(TDecoder &sender, qint32 tag, const QString &transponder, qint32 timeMs, qint32 batteryLevel,
                       qint32 engineTemp, qint32 crash, qint32 fetTemp)>
        OnPassing;
    std::function<void(TDecoder &sender, qint32 tag, qint32 battery, double time)> OnClock;

    static TLineSettings Line();
    void SetupPort(TDecoderPort *port, const QString &portName);
    QByteArray StartCommand() override;
    QByteArray StopCommand() override;

    bool Synced = false;
    bool Armed = false;
    quint32 TimeBase = 0;

protected:
    void ParseChunk(const QByteArray &chunk) override;

private:
    RecordSilence silence_;
    enum class Step { Consumed, Wait };
    void ParseFrames();
    Step Synchronise();
    Step Realign();
    void HandleClock(const QByteArray &record);
    void HandlePassing(const QByteArray &record);

    bool realigning_ = false;  // an unknown byte was met: looking for the record boundaries again
};

}  // namespace timing

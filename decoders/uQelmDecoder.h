#pragma once

#include "SyncedRecordDecoder.h"

namespace timing {

// Qelm lap counter: back-to-back binary records that start with their own length, 8-byte clock records and
// 10-byte passing records on the device's millisecond clock. After the start the first clock record followed by
// the start of another record gives the time base.
class TQelmDecoder : public SyncedRecordDecoder {
public:
    static constexpr quint8 ClockRecord = 0x08;
    static constexpr quint8 PassingRecord = 0x0A;

    TQelmDecoder();

    std::function<void(TDecoder &sender, qint32 value)> OnReadyToStart;
    std::function<void(TDecoder &sender, qint32 tag, const QString &transponder, qint32 timeMs, qint32 batteryLevel,
                       qint32 engineTemp, qint32 crash, qint32 fetTemp)>
        OnPassing;
    std::function<void(TDecoder &sender, qint32 tag, qint32 battery, double time)> OnClock;

protected:
    Step Synchronise() override;
    Step ParseRecord() override;
    void Restart() override { realigning_ = false; }

private:
    Step Realign();
    void HandleClock(const QByteArray &record);
    void HandlePassing(const QByteArray &record);

    bool realigning_ = false;  // an unknown byte was met: looking for the record boundaries again
};

}  // namespace timing

#pragma once

#include "SyncedRecordDecoder.h"
#include "uRobitronicUSB.h"

#include <memory>

namespace timing {

// Robitronic lap counter (also serving EasyLap): binary frames that start with their length, time frames and
// passing frames on the device's millisecond clock, over RS232 (the shared serial port) or the USB bridge. After
// the start a pair of time frames gives the time base.
class TRobitronicDecoder : public SyncedRecordDecoder {
public:
    enum ConnectionKind : quint8 { RS232 = 0, USB = 1, Network = 2 };
    static constexpr quint8 TimeFrame = 0x83;
    static constexpr quint8 PassingFrame = 0x84;

    explicit TRobitronicDecoder(platform::HidBackend &backend = platform::SystemHidBackend());
    ~TRobitronicDecoder() override;

    std::function<void(TDecoder &sender, qint32 value)> OnReadyToStart;

    static platform::HidUartConfig BridgeConfig();

    // Raises platform::Exception for the network kind.
    void SetConnectionType(quint8 type);
    bool Connected(const TDecoderPort *port) const;
    // Also forgets the serial number of the USB bridge.
    void SetupPort(TDecoderPort *port, const QString &portName);
    // USB only; raises platform::Exception when the bridge cannot be opened.
    void OpenUSB();
    void CloseUSB();
    QString SerialNumber() const;

    quint8 ConnectionType = RS232;
    std::unique_ptr<TRobitronicUSB> UsbLink;
    QString UsbSerial;

protected:
    Step Synchronise() override;
    Step ParseRecord() override;
    void Restart() override { skipping_ = false; }

private:
    void SkipGarbage();
    void HandleTime(const QByteArray &frame);
    void HandlePassing(const QByteArray &frame);

    bool skipping_ = false;  // garbage is being skipped (reported once per run)
};

}  // namespace timing

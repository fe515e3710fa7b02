#pragma once

#include "DecoderPort.h"
#include "RecordSilence.h"
#include "uDecoderProtocol.h"
#include "uRobitronicUSB.h"

#include <memory>

namespace timing {

// Robitronic lap counter (also serving EasyLap): binary frames that start with their length, time frames and
// passing frames on the device's millisecond clock, over RS232 (the shared serial port) or the USB bridge. After
// the start a pair of time frames gives the time base.
class TRobitronicDecoder : public TDecoder {
public:
    enum ConnectionKind : quint8 { RS232 = 0, USB = 1, Network = 2 };
    static constexpr quint8 TimeFrame = 0x83;
    static constexpr quint8 PassingFrame = 0x84;

    explicit TRobitronicDecoder(platform::HidBackend &backend = platform::SystemHidBackend());
    ~TRobitronicDecoder() override;

    std::function<void(TDecoder &sender, qint32 value)> OnReadyToStart;

    static TLineSettings Line();
    static platform::HidUartConfig BridgeConfig();

    // Raises platform::Exception for the network kind.
    void SetConnectionType(quint8 type);
    bool Connected(const TDecoderPort *port) const;
    void SetupPort(TDecoderPort *port, const QString &portName);
    // USB only; raises platform::Exception when the bridge cannot be opened.
    void OpenUSB();
    void CloseUSB();
    QString SerialNumber() const;

    QByteArray StartCommand() override;
    QByteArray StopCommand() override;

    bool Synced = false;
    bool Armed = false;
    quint32 TimeBase = 0;
    quint8 ConnectionType = RS232;
    std::unique_ptr<TRobitronicUSB> UsbLink;
    QString UsbSerial;

protected:
    void ParseChunk(const QByteArray &chunk) override;

private:
    RecordSilence silence_;
    enum class Step { Consumed, Wait };
    void ParseFrames();
    Step Synchronise();
    void SkipGarbage();
    void HandleTime(const QByteArray &frame);
    void HandlePassing(const QByteArray &frame);

    bool skipping_ = false;  // garbage is being skipped (reported once per run)
};

}  // namespace timing

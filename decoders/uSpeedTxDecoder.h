#pragma once

#include "DecoderPort.h"
#include "FixedRecordDecoder.h"

namespace timing {

// Speed Transponder lap counter: 4-byte records (a synchronisation record, then transponder, minutes, seconds and
// 4-ms steps since the device's reset). The decoder opens the shared port itself, with CTS flow control, and sends
// the race's minimum lap time and the reset command at the start.
class TSpeedTxDecoder : public FixedRecordDecoder {
public:
    static constexpr qsizetype RecordSize = 4;

    TSpeedTxDecoder();

    std::function<void(TDecoder &sender, qint32 value)> OnReadyToStart;
    std::function<void(TDecoder &sender, qint32 tag, const QString &transponder, qint32 timeMs)> OnPassing;

    // The port's line for a port name: 9600,8,N,1 with CTS output flow control and the RTS line on.
    static TLineSettings Line(const QString &portName, QString &deviceName);
    // Keeps the port and, unless simulating, configures and opens it (raises platform::Exception on failure).
    void Open(TDecoderPort *port, const QString &portName);
    void Send(const QByteArray &command);
    // Minimum lap time in days; sent as whole seconds in upper-case hexadecimal.
    void SendMinLap(double minLap);
    void Reset();
    QByteArray StopCommand() override;

    // "minlap=SECONDS" (decimal), "reset".
    QByteArray BuildRequest(const QString &request) const override;
    static QByteArray MinLapCommand(double minLap);

    bool Synced = false;
    bool Armed = false;
    bool Simulate = false;
    TDecoderPort *Port = nullptr;

protected:
    bool Accepting() const override { return Armed; }
    void Align() override;
    bool HandleRecord(const QByteArray &record) override;

private:
    bool CanSend() const { return Simulate || (Port && Port->IsOpen()); }
};

}  // namespace timing

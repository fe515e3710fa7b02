#pragma once

#include "uDecoderProtocol.h"

#include <QByteArrayView>

#include <optional>
#include <utility>
#include <vector>

namespace timing {

// AMB P3 network decoders: escaped binary records (0x8E .. 0x8F) carrying typed fields. Builds the three requests
// the timing program sends and turns received passing, status, version, network, start and error records into
// events. The race window carries the bytes: a TCP stream to the decoder and UDP datagrams for discovery, each
// with its own parse state.
class TP3Decoder : public TDecoder {
public:
    static constexpr quintptr StreamSource = 0;    // the TCP connection
    static constexpr quintptr DatagramSource = 1;  // discovery: every chunk is one whole datagram
    static constexpr int RequestBufferSize = 513;
    // A non-resent passing this far (µs) behind the decoder's latest clock means its clock restarted.
    static constexpr qint64 ClockRestartUs = 10'000'000;
    // A decoder clock beyond this (146,000 years of µs) is no clock: differences of two clocks, and of a clock and
    // the time base, stay far inside 64 bits below it.
    static constexpr quint64 MaxClockUs = quint64(1) << 62;

    std::function<void(TDecoder &sender, quint32 decoderId, bool autoAddress, quint8 mode, const QString &staticIp,
                       const QString &activeIp)>
        OnDecoderFound;
    std::function<void(TDecoder &sender, quint32 decoderId)> OnStatus;
    std::function<void(TDecoder &sender, quint32 decoderId)> OnVersion;
    std::function<void(TDecoder &sender, quint32 decoderId)> OnReadyToStart;
    std::function<void(TDecoder &sender, quint32 decoderId, bool resend, const QString &transponder, qint32 timeMs,
                       qint32 strength, qint32 hits, bool lowBattery, double voltage)>
        OnPassing;
    std::function<void(TDecoder &sender, quint32 decoderId, qint32 code, const QString &text)> OnError;

    // Request builders: `size` is the buffer's capacity on entry and the request's length on return. They raise
    // platform::Exception when the buffer is too small.
    static void StartFrame(quint8 *buffer, int &size, int fieldLen, quint16 tor);
    void StartRace(quint8 *buffer, int &size);  // also waits for the start reply
    static void GetVersionInfo(quint8 *buffer, int &size);
    static void GetNetworkInfo(quint8 *buffer, int &size);
    static QByteArray StartRaceRequest();
    static QByteArray VersionInfoRequest();
    static QByteArray NetworkInfoRequest();
    // "start" ("startrace"), "version" ("getversioninfo"), "network" ("getnetworkinfo").
    QByteArray BuildRequest(const QString &request) const override;

    // CRC of a whole record, its bytes 4-5 counted as 0; 0 for fewer than 6 bytes.
    static quint16 Crc16(const quint8 *record, int size);

    void AddBuffer(const quint8 *data, int count, quintptr source = StreamSource);
    void ProcessText(const QByteArray &text) { ProcessDataFrom(StreamSource, text); }
    void ProcessBytes(const QByteArray &datagram) { ProcessDataFrom(DatagramSource, datagram); }

    static QString DeviceTypeText(int type);
    static QString IpModeText(int mode);

    int FieldLenSize = 1;
    bool Escape = false;
    quint32 DecoderId = 0;
    quint32 ControllerValue = 0;
    quint64 RequestValue = 0;
    bool WaitingStart = false;
    // Decoder clock (µs) of race time 0. Signed: after a clock restart it may lie before the decoder's zero.
    qint64 TimeBase = 0;
    bool Started = false;
    qint32 Noise = 0;
    qint32 Temperature = 0;
    double Voltage = 0;
    QString DeviceType;
    QString Description;
    QString Version;
    double BuildDate = 0;
    quint16 Build = 0;

protected:
    void ParseChunk(const QByteArray &chunk) override;

private:
    using Fields = std::vector<std::pair<quint8, QByteArrayView>>;

    void Scan(const QByteArray &chunk, bool datagram);
    void RecordEnded(bool datagram);
    Fields ReadFields(const QByteArray &record, quint16 &tor);
    void Apply(quint16 tor, const Fields &fields);
    void ApplyPassing(const Fields &fields);
    void ApplyStatus(const Fields &fields);
    void ApplyVersion(const Fields &fields);
    void ApplyNetwork(const Fields &fields);
    void ApplyStart(const Fields &fields);
    void ApplyError(const Fields &fields);
    // Keeps the race time running across a restart of the decoder's clock: the race time now is the last one
    // seen plus the PC time since, and `clock` becomes that race time.
    void Rebase(quint64 clock, const QString &reason);
    void NoteClock(quint64 clock);

    bool baseKnown_ = false;
    std::optional<quint64> lastClock_;  // latest decoder clock seen (start reply or non-resent passing)
    qint64 lastCounter_ = 0;            // PC counter when it was seen
};

}  // namespace timing

#pragma once

#include "DecoderPort.h"
#include "uDecoderProtocol.h"

namespace timing {

// AMB transponder decoders on the shared serial port, CR LF records in two dialects chosen by DecoderKind:
// 3 (AMB decoder: SOH, type, TAB-separated fields) and 8 (AMB 9200: two-character type, fixed positions).
class TAMBDecoder : public TDecoder {
public:
    static constexpr quint8 KindAmb = 3;
    static constexpr quint8 Kind9200 = 8;

    TAMBDecoder();

    std::function<void(TDecoder &sender, qint32 value)> OnDecoderStarted;
    std::function<void(TDecoder &sender, qint32 value, qint32 noise)> OnStatus;

    static TLineSettings Line();
    void SetupPort(TDecoderPort *port);

    QByteArray WakeUpRecord() const;
    QByteArray SettingsRecord() const;
    QByteArray StartCommand() override;
    QByteArray StopCommand() override;
    QByteArray BuildRequest(const QString &request) const override;
    static QString BatteryText(int status);

    bool AfterCR = false;
    QString DecoderId;
    bool Synced = false;
    qint32 TimeBase = 0;

protected:
    void ParseChunk(const QByteArray &chunk) override;

private:
    void HandleKind3(const QByteArray &record);
    void HandleKind8(const QByteArray &record);
    void HandleKind8Passing(const QString &text);
    static QByteArray StartRecord(const QString &id);
    static QByteArray SettingsRecordFor(const QString &id);
};

}  // namespace timing

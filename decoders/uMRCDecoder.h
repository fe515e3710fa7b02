#pragma once

#include "DecoderPort.h"
#include "uDecoderProtocol.h"

#include <array>

namespace timing {

// Device information of the Mini Race Challenge controller (reply MSG_INIT_START).
struct TMRCDeviceInfo {
    std::array<qint32, 6> Values{};
    QString HardwareVersion;
    QString FirmwareVersion;
    QString MacId;
};

// Mini Race Challenge controller: LF-terminated command dialogue with start lights and countdowns; LAP records
// are passings on the device clock.
class TMRCDecoder : public TDecoder {
public:
    enum DeviceState { Aborted = 0, Connected = 1, Failed = 2, Disconnected = 3 };
    enum CountdownMode : quint8 { ModeNone = 0, ModeLightTest = 1, ModeCountdown = 2, ModeRaceStart = 3 };
    enum Lights { LightsNone = 0, LightsGo = 1, LightsStopped = 2, LightsPaused = 3, LightsBlinking = 4 };

    std::function<void(TDecoder &sender, const QString &transponder, qint32 timeMs)> OnRegisterCar;
    std::function<void(TDecoder &sender, const TMRCDeviceInfo &info)> OnDeviceInfo;
    std::function<void(TDecoder &sender, double deviceTime)> OnCountDown;
    std::function<void(TDecoder &sender, qint32 delayMs)> OnStartCountDown;

    static TLineSettings Line();
    static constexpr int InitTimeoutMs = 3000;

    void SetupPort(TDecoderPort *port, const QString &portName);
    // Opens the port when needed and runs the initialisation handshake, waiting up to 3 s for it. While waiting
    // only this port's data is processed (no general event pumping).
    void Open(const QString &portName);
    void Close();
    QString StateText() const;
    void Send(const QString &command);
    void StartCountdown(int seconds, bool test);
    bool TryStartCountdown(int seconds);
    void Stop();
    void AbortCountdown();
    void LightsStop();
    void LightsPause();
    void LightsResume();
    void LightsBlink(int onMs, int offMs);

    QByteArray BuildRequest(const QString &request) const override;

    qint32 State = Aborted;
    bool Running = false;
    bool LightsEnabled = false;
    bool InitComplete = false;
    quint8 Mode = ModeNone;
    TDecoderPort *Port = nullptr;
    qint32 TimeBase = 0;
    qint64 CountdownStart = 0;  // clock counter when the last countdown was sent
    int LightState = LightsNone;

    // Serial debug mode: commands are only logged.
    bool SerialDebug = false;
    // Delay between the accepted countdown and the lights (settings MRC/LightsStartDelay).
    qint32 LightsStartDelayMs = 2000;

protected:
    void ParseChunk(const QByteArray &chunk) override;

private:
    void HandleLine(const QString &line);
    void ApplyCommand(const QString &command, const QStringList &parameters);
    void SetLights(int state, const QString &command);
    bool PortReady() const { return Port && Port->IsOpen(); }
};

}  // namespace timing

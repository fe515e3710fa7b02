#pragma once

#include "HidUart.h"

#include <QByteArray>
#include <QString>
#include <QTimer>

#include <functional>

namespace timing {

// The Robitronic/EasyLap USB interface: a HID-to-UART bridge polled every 50 ms without blocking; what it
// received goes to OnData. Runs on the UI thread.
class TRobitronicUSB {
public:
    static constexpr quint16 VendorId = 0x10C4;
    static constexpr quint16 ProductId = 0x86B9;
    static constexpr int PollMs = 50;
    static constexpr quint32 ReadSize = 1000;

    explicit TRobitronicUSB(platform::HidBackend &backend = platform::SystemHidBackend());
    ~TRobitronicUSB();
    TRobitronicUSB(const TRobitronicUSB &) = delete;
    TRobitronicUSB &operator=(const TRobitronicUSB &) = delete;

    std::function<void(TRobitronicUSB &sender, const QByteArray &data)> OnData;

    // Opens the bridge with this serial number (any bridge when empty) and sets its UART. False on failure, with
    // LastStatus and LastError telling why.
    bool Open(const QString &serial, const platform::HidUartConfig &config);
    void Close();
    // One poll tick: reads what arrived and hands it to OnData. Read errors of a tick are ignored.
    void Poll();
    bool Polling() const { return timer_.isActive(); }

    static QString StatusText(platform::HidUartStatus status);

    bool IsOpen = false;
    quint8 PartNumber = 0;
    quint8 Version = 0;
    platform::HidUartStatus LastStatus = platform::HidUartStatus::Success;
    QString LastError;
    QString SerialNumber;
    platform::HidUartConfig Config;

private:
    platform::HidUartStatus Connect(const QString &serial, const platform::HidUartConfig &config, QString &found);
    void CloseBridge();

    platform::HidBackend &backend_;
    platform::HidUartDevice device_ = nullptr;
    QTimer timer_;
};

}  // namespace timing

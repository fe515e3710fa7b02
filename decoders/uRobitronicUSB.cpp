/*
 * Finds a HID-to-UART bridge by vendor, product and serial number, sets up its UART and turns the
 * bytes it receives into callbacks. Open drops an earlier link, lets Connect do the device work
 * and starts the timer only when that succeeded; from then on each tick runs Poll, which passes
 * the bytes to OnData. device_ ties the methods together: it is null while no bridge is held, and
 * both Poll and CloseBridge test it first.
 */
#include "uRobitronicUSB.h"

namespace timing {

using platform::HidUartStatus;

TRobitronicUSB::TRobitronicUSB(platform::HidBackend &backend) : backend_(backend)
{
    timer_.setInterval(PollMs);
    // The lambda captures this without a context object; that holds because timer_ is a member, so
    // the connection ends with the object.
    QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
}

TRobitronicUSB::~TRobitronicUSB()
{
    CloseBridge();
}

QString TRobitronicUSB::StatusText(HidUartStatus status)
{
    switch (status) {
    case HidUartStatus::Success:
        return QStringLiteral("Success");
    case HidUartStatus::DeviceNotFound:
        return QStringLiteral("Device not found");
    case HidUartStatus::InvalidHandle:
        return QStringLiteral("Invalid handle");
    case HidUartStatus::InvalidDeviceObject:
        return QStringLiteral("Invalid device object");
    case HidUartStatus::InvalidParameter:
        return QStringLiteral("Invalid parameter");
    case HidUartStatus::InvalidRequestLength:
        return QStringLiteral("Invalid request length");
    case HidUartStatus::ReadError:
        return QStringLiteral("Read error");
    case HidUartStatus::WriteError:
        return QStringLiteral("Write error");
    case HidUartStatus::ReadTimedOut:
        return QStringLiteral("Read timed out");
    case HidUartStatus::WriteTimedOut:
        return QStringLiteral("Write timed out");
    case HidUartStatus::DeviceIoFailed:
        return QStringLiteral("Device I/O failed");
    case HidUartStatus::DeviceAccessError:
        return QStringLiteral("Device access error");
    case HidUartStatus::DeviceNotSupported:
        return QStringLiteral("Device not supported");
    case HidUartStatus::UnknownError:
        return QStringLiteral("Unknown error");
    }
    return QStringLiteral("Unknown status");
}

// Stops at the first step that fails and returns its status. A failure after HidUart_Open leaves
// device_ set, so the caller has to release it, as Open does with CloseBridge.
HidUartStatus TRobitronicUSB::Connect(const QString &serial, const platform::HidUartConfig &config, QString &found)
{
    std::uint32_t count = 0;
    HidUartStatus status = platform::HidUart_GetNumDevices(count, VendorId, ProductId, backend_);
    if (status != HidUartStatus::Success)
        return status;
    // Stays the result when the loop finds no match, also with a count of zero.
    status = HidUartStatus::DeviceNotFound;
    for (std::uint32_t i = 0; i < count; ++i) {
        QString text;
        if (platform::HidUart_GetString(i, VendorId, ProductId, text, platform::HidUartString::SerialNumber,
                                        backend_) != HidUartStatus::Success)
            continue;
        // An empty serial accepts the first bridge whose serial number can be read.
        if (!serial.isEmpty() && serial != text)
            continue;
        found = text;
        status = platform::HidUart_Open(device_, i, VendorId, ProductId, backend_);
        // The first match ends the search even if it could not be opened, so the caller sees the
        // status of that attempt.
        break;
    }
    if (status != HidUartStatus::Success)
        return status;
    if ((status = platform::HidUart_GetPartNumber(device_, PartNumber, Version)) != HidUartStatus::Success)
        return status;
    if ((status = platform::HidUart_SetUartConfig(device_, config)) != HidUartStatus::Success)
        return status;
    platform::HidUartConfig actual;
    if ((status = platform::HidUart_GetUartConfig(device_, actual)) != HidUartStatus::Success)
        return status;
    // The settings are read back because a bridge running at another speed or format would deliver
    // unreadable bytes.
    if (actual != config)
        return HidUartStatus::InvalidParameter;
    // The zero read timeout keeps Poll from holding up the thread that runs the timer.
    return platform::HidUart_SetTimeouts(device_, 0, 2000);
}

bool TRobitronicUSB::Open(const QString &serial, const platform::HidUartConfig &config)
{
    Close();
    QString found;
    LastStatus = Connect(serial, config, found);
    if (LastStatus != HidUartStatus::Success) {
        CloseBridge();
        LastError = QStringLiteral("Failed to connect to %1: %2").arg(serial, StatusText(LastStatus));
        // What the system said (no HID library, no permission on the device node...) helps more than the code.
        const QString detail = platform::HidUart_LastErrorDetail();
        if (!detail.isEmpty())
            LastError += QStringLiteral(" (%1)").arg(detail);
        return false;
    }
    LastError.clear();
    IsOpen = true;
    // With an empty request the serial number found on the device is kept instead.
    SerialNumber = serial.isEmpty() ? found : serial;
    Config = config;
    timer_.start();
    return true;
}

void TRobitronicUSB::CloseBridge()
{
    if (device_)
        platform::HidUart_Close(device_);
    // Clearing the handle makes a second call harmless, for instance Close followed by the
    // destructor.
    device_ = nullptr;
}

void TRobitronicUSB::Close()
{
    timer_.stop();
    IsOpen = false;
    CloseBridge();
}

void TRobitronicUSB::Poll()
{
    if (!device_)
        return;
    std::uint8_t buffer[ReadSize];
    std::uint32_t count = 0;
    const HidUartStatus status = platform::HidUart_Read(device_, buffer, ReadSize, count);
    // A timed-out read is normal here, as fewer than ReadSize bytes are usually waiting; count
    // tells what did arrive.
    if (status != HidUartStatus::Success && status != HidUartStatus::ReadTimedOut)
        return;
    // QByteArray copies the bytes, so a handler may keep them after this stack buffer is gone.
    if (count > 0 && OnData)
        OnData(*this, QByteArray(reinterpret_cast<const char *>(buffer), qsizetype(count)));
}

}  // namespace timing

#pragma once

// HID-to-UART bridges (CP2110 class) over hidapi's hidraw backend: enumeration, open, UART configuration and
// non-blocking reads, with the status codes the bridge's callers test for. The HID device sits behind HidBackend
// so that tests replace it with an emulated bridge.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

enum class HidUartStatus : std::uint32_t {
    Success = 0x00,
    DeviceNotFound = 0x01,
    InvalidHandle = 0x02,
    InvalidDeviceObject = 0x03,
    InvalidParameter = 0x04,
    InvalidRequestLength = 0x05,
    ReadError = 0x10,
    WriteError = 0x11,
    ReadTimedOut = 0x12,
    WriteTimedOut = 0x13,
    DeviceIoFailed = 0x14,
    DeviceAccessError = 0x15,
    DeviceNotSupported = 0x16,
    UnknownError = 0xFF,
};

// UART settings as the bridge encodes them.
enum class HidUartDataBits : std::uint8_t { Five = 0, Six = 1, Seven = 2, Eight = 3 };
enum class HidUartParity : std::uint8_t { None = 0, Odd = 1, Even = 2, Mark = 3, Space = 4 };
enum class HidUartStopBits : std::uint8_t { Short = 0, Long = 1 };  // 1 stop bit; 1.5 or 2
enum class HidUartFlowControl : std::uint8_t { None = 0, RtsCts = 1 };

struct HidUartConfig {
    std::uint32_t baudRate = 9600;
    HidUartDataBits dataBits = HidUartDataBits::Eight;
    HidUartParity parity = HidUartParity::None;
    HidUartStopBits stopBits = HidUartStopBits::Short;
    HidUartFlowControl flowControl = HidUartFlowControl::None;

    bool operator==(const HidUartConfig &) const = default;
};

// Which text HidUart_GetString / HidUart_GetOpenedString give.
enum class HidUartString { SerialNumber, Product, Manufacturer, Path };

// Bridge requests over HID: feature reports carry settings, numbered input reports carry received bytes
// (report id = number of data bytes that follow, 1 to 63).
namespace hiduart_report {
constexpr std::uint8_t UartEnable = 0x41;
constexpr std::uint8_t Version = 0x46;      // part number, version
constexpr std::uint8_t UartConfig = 0x50;   // baud (4, big-endian), parity, flow control, data bits, stop bits
constexpr int UartConfigSize = 9;
constexpr int MaxDataPerReport = 63;
}  // namespace hiduart_report

struct HidDeviceInfo {
    QString path;
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    QString serialNumber;
    QString product;
    QString manufacturer;
};

// One opened HID device. Report buffers start with the report id. Results: bytes transferred, 0 for a read that
// timed out, -1 on failure (errorText() then says why).
class HidConnection {
public:
    virtual ~HidConnection() = default;
    virtual int getFeatureReport(std::uint8_t *data, std::size_t length) = 0;
    virtual int sendFeatureReport(const std::uint8_t *data, std::size_t length) = 0;
    virtual int readInputReport(std::uint8_t *data, std::size_t length, int timeoutMs) = 0;
    virtual QString errorText() const = 0;
};

// The HID devices of the machine (or of a test).
class HidBackend {
public:
    virtual ~HidBackend() = default;
    // False when HID devices cannot be reached at all (library missing or failing); `reason` says why.
    virtual bool available(QString &reason) = 0;
    virtual std::vector<HidDeviceInfo> enumerate(std::uint16_t vendorId, std::uint16_t productId) = 0;
    // Null when the device cannot be opened; `error` says why.
    virtual std::unique_ptr<HidConnection> open(const HidDeviceInfo &device, QString &error) = 0;
};

// hidapi (hidraw). When the program was built without hidapi or the library cannot start, it is not available.
HidBackend &SystemHidBackend();

struct HidUartDeviceObject;
using HidUartDevice = HidUartDeviceObject *;

// Number of bridges with the vendor and product id.
HidUartStatus HidUart_GetNumDevices(std::uint32_t &numDevices, std::uint16_t vendorId, std::uint16_t productId,
                                    HidBackend &backend = SystemHidBackend());
// A text of the bridge at `deviceNum` (0-based, in enumeration order) without opening it.
HidUartStatus HidUart_GetString(std::uint32_t deviceNum, std::uint16_t vendorId, std::uint16_t productId,
                                QString &text, HidUartString which, HidBackend &backend = SystemHidBackend());
// Opens the bridge at `deviceNum` and enables its UART. The handle stays valid until HidUart_Close.
HidUartStatus HidUart_Open(HidUartDevice &device, std::uint32_t deviceNum, std::uint16_t vendorId,
                           std::uint16_t productId, HidBackend &backend = SystemHidBackend());
// Closes and frees the handle; null is refused.
HidUartStatus HidUart_Close(HidUartDevice device);
HidUartStatus HidUart_GetOpenedString(HidUartDevice device, QString &text, HidUartString which);
HidUartStatus HidUart_GetPartNumber(HidUartDevice device, std::uint8_t &partNumber, std::uint8_t &version);
HidUartStatus HidUart_SetUartConfig(HidUartDevice device, const HidUartConfig &config);
HidUartStatus HidUart_GetUartConfig(HidUartDevice device, HidUartConfig &config);
// Read time-out 0 makes HidUart_Read return at once with what has arrived.
HidUartStatus HidUart_SetTimeouts(HidUartDevice device, std::uint32_t readTimeoutMs, std::uint32_t writeTimeoutMs);
HidUartStatus HidUart_GetTimeouts(HidUartDevice device, std::uint32_t &readTimeoutMs, std::uint32_t &writeTimeoutMs);
// Reads up to `numBytesToRead` (1 to 32768) received bytes. Fewer within the read time-out: ReadTimedOut with
// the bytes that did arrive in `buffer` and `numBytesRead`.
HidUartStatus HidUart_Read(HidUartDevice device, std::uint8_t *buffer, std::uint32_t numBytesToRead,
                           std::uint32_t &numBytesRead);

// Detail of the last failure of a HidUart_* call on this thread (what the system said), empty when none.
QString HidUart_LastErrorDetail();

}  // namespace platform

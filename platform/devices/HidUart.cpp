/*
 * Drives a serial port behind a USB HID bridge, with the HID access itself left to a HidBackend. A
 * bridge is chosen by its index in a fresh enumeration; HidUart_Open turns it into a handle that
 * the caller owns until HidUart_Close. Settings travel as feature reports, while received bytes
 * arrive in input reports that HidUart_Read gathers into the requested length. Operations end
 * through Ok or Fail, which also set the error detail that HidUart_LastErrorDetail returns.
 */
#include "HidUart.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstring>

#ifdef KOLVAR_HAVE_HIDAPI
#include <hidapi.h>
#endif

namespace platform {

// What a HidUartDevice handle points to. The info is copied at opening, so HidUart_GetOpenedString
// answers without asking the bridge again.
struct HidUartDeviceObject {
    HidDeviceInfo info;
    std::unique_ptr<HidConnection> connection;
    std::uint32_t readTimeoutMs = 1000;
    std::uint32_t writeTimeoutMs = 1000;
    QByteArray pending;  // bytes of an input report beyond what the last read asked for
};

namespace {

constexpr std::uint32_t MinBaud = 300;
constexpr std::uint32_t MaxBaud = 1000000;
constexpr std::uint32_t MaxReadRequest = 32768;

// One detail per thread: it must be fetched on the thread whose call failed and before its next
// call, since a success clears it and a new failure overwrites it.
thread_local QString lastErrorDetail;

HidUartStatus Fail(HidUartStatus status, const QString &detail = QString())
{
    lastErrorDetail = detail;
    return status;
}

HidUartStatus Ok()
{
    lastErrorDetail.clear();
    return HidUartStatus::Success;
}

// Devices of one vendor and product, or the reason there are none to look at.
HidUartStatus Enumerate(HidBackend &backend, std::uint16_t vendorId, std::uint16_t productId,
                        std::vector<HidDeviceInfo> &devices)
{
    QString reason;
    if (!backend.available(reason))
        return Fail(HidUartStatus::DeviceNotFound, reason);
    // An empty list still counts as success. HidUart_GetNumDevices then reports 0, while DeviceAt
    // turns it into DeviceNotFound with no detail.
    devices = backend.enumerate(vendorId, productId);
    return Ok();
}

// The bridge at `index` among those of one vendor and product.
HidUartStatus DeviceAt(HidBackend &backend, std::uint16_t vendorId, std::uint16_t productId, std::uint32_t index,
                       HidDeviceInfo &device)
{
    // The list is built anew for each lookup, so an index may mean another bridge once one has
    // been plugged in or removed.
    std::vector<HidDeviceInfo> devices;
    if (const HidUartStatus status = Enumerate(backend, vendorId, productId, devices);
        status != HidUartStatus::Success)
        return status;
    if (index >= devices.size())
        return Fail(HidUartStatus::DeviceNotFound);
    device = devices[index];
    return Ok();
}

QString TextOf(const HidDeviceInfo &info, HidUartString which)
{
    switch (which) {
    case HidUartString::SerialNumber:
        return info.serialNumber;
    case HidUartString::Product:
        return info.product;
    case HidUartString::Manufacturer:
        return info.manufacturer;
    case HidUartString::Path:
        return info.path;
    }
    return {};
}

bool ValidConfig(const HidUartConfig &c)
{
    // The enum fields are checked by their numeric codes because a cast can put any number in
    // them; a data bits field cast from 8, for instance, is refused. Both baud limits are accepted
    // values.
    return c.baudRate >= MinBaud && c.baudRate <= MaxBaud && std::uint8_t(c.dataBits) <= 3 &&
           std::uint8_t(c.parity) <= 4 && std::uint8_t(c.stopBits) <= 1 && std::uint8_t(c.flowControl) <= 1;
}

HidUartStatus IoFailure(const HidUartDeviceObject &device)
{
    return Fail(HidUartStatus::DeviceIoFailed, device.connection->errorText());
}

// Moves up to `wanted` bytes of `from` to the end of `out`.
void Take(QByteArray &from, QByteArray &out, qsizetype wanted)
{
    // Taking 3 bytes from 5 leaves the last 2 in `from`; asking for more than there is empties it.
    const qsizetype n = std::min(wanted, from.size());
    out.append(from.constData(), n);
    from.remove(0, n);
}

#ifdef KOLVAR_HAVE_HIDAPI

QString FromWide(const wchar_t *text)
{
    return text ? QString::fromWCharArray(text) : QString();
}

// Owns the hidapi handle, which must not be null, and closes it on destruction.
class HidapiConnection : public HidConnection {
public:
    explicit HidapiConnection(hid_device *device) : device_(device) {}
    ~HidapiConnection() override { hid_close(device_); }

    int getFeatureReport(std::uint8_t *data, std::size_t length) override
    {
        return hid_get_feature_report(device_, data, length);
    }
    int sendFeatureReport(const std::uint8_t *data, std::size_t length) override
    {
        return hid_send_feature_report(device_, data, length);
    }
    int readInputReport(std::uint8_t *data, std::size_t length, int timeoutMs) override
    {
        return hid_read_timeout(device_, data, length, timeoutMs);
    }
    QString errorText() const override { return FromWide(hid_error(device_)); }

private:
    hid_device *device_;
};

class HidapiBackend : public HidBackend {
public:
    ~HidapiBackend() override
    {
        if (started_)
            hid_exit();
    }

    bool available(QString &reason) override
    {
        // The library is started at the first request and the outcome is remembered, so a failed
        // start is not tried again and hid_exit runs only after a successful one.
        if (!started_ && !failed_) {
            started_ = hid_init() == 0;
            failed_ = !started_;
        }
        if (failed_)
            reason = QStringLiteral("HID library could not start: ") + FromWide(hid_error(nullptr));
        return started_;
    }

    std::vector<HidDeviceInfo> enumerate(std::uint16_t vendorId, std::uint16_t productId) override
    {
        std::vector<HidDeviceInfo> devices;
        hid_device_info *list = hid_enumerate(vendorId, productId);
        for (const hid_device_info *d = list; d; d = d->next) {
            devices.push_back({QString::fromLocal8Bit(d->path), d->vendor_id, d->product_id,
                               FromWide(d->serial_number), FromWide(d->product_string),
                               FromWide(d->manufacturer_string)});
        }
        // The texts have been copied into the vector by now, so the list of hidapi can be
        // released.
        hid_free_enumeration(list);
        return devices;
    }

    std::unique_ptr<HidConnection> open(const HidDeviceInfo &device, QString &error) override
    {
        // Opening by path reaches exactly the enumerated bridge, even when several share vendor
        // and product.
        hid_device *handle = hid_open_path(device.path.toLocal8Bit().constData());
        if (!handle) {
            error = QStringLiteral("%1: %2").arg(device.path, FromWide(hid_error(nullptr)));
            return nullptr;
        }
        return std::make_unique<HidapiConnection>(handle);
    }

private:
    bool started_ = false;
    bool failed_ = false;
};

#else

// Used when the build has no hidapi. Since available() refuses, Enumerate stops with
// DeviceNotFound and this reason, and HidUart_Open never gets as far as open().
class MissingBackend : public HidBackend {
public:
    bool available(QString &reason) override
    {
        reason = QStringLiteral("HID library not available in this build");
        return false;
    }
    std::vector<HidDeviceInfo> enumerate(std::uint16_t, std::uint16_t) override { return {}; }
    std::unique_ptr<HidConnection> open(const HidDeviceInfo &, QString &error) override
    {
        error = QStringLiteral("HID library not available in this build");
        return nullptr;
    }
};

#endif

}  // namespace

HidBackend &SystemHidBackend()
{
#ifdef KOLVAR_HAVE_HIDAPI
    // Built at the first call and destroyed at program end, where hid_exit runs; handles should be
    // closed before that.
    static HidapiBackend backend;
#else
    static MissingBackend backend;
#endif
    return backend;
}

HidUartStatus HidUart_GetNumDevices(std::uint32_t &numDevices, std::uint16_t vendorId, std::uint16_t productId,
                                    HidBackend &backend)
{
    numDevices = 0;
    std::vector<HidDeviceInfo> devices;
    const HidUartStatus status = Enumerate(backend, vendorId, productId, devices);
    numDevices = std::uint32_t(devices.size());
    return status;
}

HidUartStatus HidUart_GetString(std::uint32_t deviceNum, std::uint16_t vendorId, std::uint16_t productId,
                                QString &text, HidUartString which, HidBackend &backend)
{
    text.clear();
    HidDeviceInfo device;
    const HidUartStatus status = DeviceAt(backend, vendorId, productId, deviceNum, device);
    if (status == HidUartStatus::Success)
        text = TextOf(device, which);
    return status;
}

HidUartStatus HidUart_Open(HidUartDevice &device, std::uint32_t deviceNum, std::uint16_t vendorId,
                           std::uint16_t productId, HidBackend &backend)
{
    // Cleared first so that a failed opening leaves a null handle. Until release() the unique_ptr
    // owns the object, so an early return also closes the connection.
    device = nullptr;
    auto object = std::make_unique<HidUartDeviceObject>();
    if (const HidUartStatus status = DeviceAt(backend, vendorId, productId, deviceNum, object->info);
        status != HidUartStatus::Success)
        return status;
    QString error;
    object->connection = backend.open(object->info, error);
    if (!object->connection)
        return Fail(HidUartStatus::DeviceAccessError, error);
    // Received bytes reach the host only while the bridge's UART is enabled.
    const std::uint8_t enable[] = {hiduart_report::UartEnable, 0x01};
    if (object->connection->sendFeatureReport(enable, sizeof enable) < 0)
        return IoFailure(*object);
    device = object.release();
    return Ok();
}

HidUartStatus HidUart_Close(HidUartDevice device)
{
    if (!device)
        return Fail(HidUartStatus::InvalidDeviceObject);
    // Deleting the object closes its connection and discards bytes still pending. The caller's own
    // variable keeps the old pointer, which must not be used again.
    delete device;
    return Ok();
}

HidUartStatus HidUart_GetOpenedString(HidUartDevice device, QString &text, HidUartString which)
{
    text.clear();
    if (!device)
        return Fail(HidUartStatus::InvalidDeviceObject);
    text = TextOf(device->info, which);
    return Ok();
}

HidUartStatus HidUart_GetPartNumber(HidUartDevice device, std::uint8_t &partNumber, std::uint8_t &version)
{
    partNumber = version = 0;
    if (!device)
        return Fail(HidUartStatus::InvalidDeviceObject);
    std::uint8_t report[3] = {hiduart_report::Version, 0, 0};
    // The size is cast to int because a result of -1 compared with an unsigned size would become a
    // huge number and pass as a full report.
    if (device->connection->getFeatureReport(report, sizeof report) < int(sizeof report))
        return IoFailure(*device);
    partNumber = report[1];
    version = report[2];
    return Ok();
}

HidUartStatus HidUart_SetUartConfig(HidUartDevice device, const HidUartConfig &config)
{
    if (!device)
        return Fail(HidUartStatus::InvalidDeviceObject);
    if (!ValidConfig(config))
        return Fail(HidUartStatus::InvalidParameter);
    // The rate is sent with its high byte first: 115200 is 0x0001C200 and goes out as 00 01 C2 00.
    const std::uint32_t baud = config.baudRate;
    const std::uint8_t report[hiduart_report::UartConfigSize] = {
        hiduart_report::UartConfig,   std::uint8_t(baud >> 24),           std::uint8_t(baud >> 16),
        std::uint8_t(baud >> 8),      std::uint8_t(baud),                 std::uint8_t(config.parity),
        std::uint8_t(config.flowControl), std::uint8_t(config.dataBits), std::uint8_t(config.stopBits)};
    if (device->connection->sendFeatureReport(report, sizeof report) < 0)
        return IoFailure(*device);
    return Ok();
}

HidUartStatus HidUart_GetUartConfig(HidUartDevice device, HidUartConfig &config)
{
    if (!device)
        return Fail(HidUartStatus::InvalidDeviceObject);
    std::uint8_t report[hiduart_report::UartConfigSize] = {hiduart_report::UartConfig};
    if (device->connection->getFeatureReport(report, sizeof report) < int(sizeof report))
        return IoFailure(*device);
    // Reverses the byte order used by HidUart_SetUartConfig. The values are taken as reported,
    // without ValidConfig, and a failed request leaves `config` untouched.
    config.baudRate = std::uint32_t(report[1]) << 24 | std::uint32_t(report[2]) << 16 |
                      std::uint32_t(report[3]) << 8 | report[4];
    config.parity = HidUartParity(report[5]);
    config.flowControl = HidUartFlowControl(report[6]);
    config.dataBits = HidUartDataBits(report[7]);
    config.stopBits = HidUartStopBits(report[8]);
    return Ok();
}

HidUartStatus HidUart_SetTimeouts(HidUartDevice device, std::uint32_t readTimeoutMs, std::uint32_t writeTimeoutMs)
{
    if (!device)
        return Fail(HidUartStatus::InvalidDeviceObject);
    // Takes effect at the next HidUart_Read; nothing is sent to the bridge.
    device->readTimeoutMs = readTimeoutMs;
    device->writeTimeoutMs = writeTimeoutMs;
    return Ok();
}

HidUartStatus HidUart_GetTimeouts(HidUartDevice device, std::uint32_t &readTimeoutMs, std::uint32_t &writeTimeoutMs)
{
    if (!device)
        return Fail(HidUartStatus::InvalidDeviceObject);
    readTimeoutMs = device->readTimeoutMs;
    writeTimeoutMs = device->writeTimeoutMs;
    return Ok();
}

// Collects bytes until the request is filled, time runs out or the connection fails. Bytes
// gathered before a timeout or read error are still delivered, so numBytesRead matters even when
// the status is not Success.
HidUartStatus HidUart_Read(HidUartDevice device, std::uint8_t *buffer, std::uint32_t numBytesToRead,
                           std::uint32_t &numBytesRead)
{
    numBytesRead = 0;
    if (!device)
        return Fail(HidUartStatus::InvalidDeviceObject);
    if (!buffer)
        return Fail(HidUartStatus::InvalidParameter);
    if (numBytesToRead == 0 || numBytesToRead > MaxReadRequest)
        return Fail(HidUartStatus::InvalidRequestLength);

    QByteArray got;
    // Leftovers of the previous read come first to keep the byte order. If they suffice, the loop
    // is skipped and the bridge is not read.
    Take(device->pending, got, numBytesToRead);
    QElapsedTimer elapsed;
    elapsed.start();
    HidUartStatus status = HidUartStatus::Success;
    std::uint8_t report[1 + hiduart_report::MaxDataPerReport];
    while (got.size() < qsizetype(numBytesToRead)) {
        // The timeout covers the whole call and not each report: with 1000 ms set and 300 gone,
        // the next wait is 700. Once it is used up the wait is held at 0, because hidapi takes -1
        // as waiting without limit. Reports already queued are thus still collected, and a timeout
        // of 0 only polls.
        const qint64 left = qint64(device->readTimeoutMs) - elapsed.elapsed();
        const int n = device->connection->readInputReport(report, sizeof report, int(std::max<qint64>(left, 0)));
        if (n < 0) {
            status = Fail(HidUartStatus::ReadError, device->connection->errorText());
            break;
        }
        if (n == 0) {
            if (left <= 0)
                break;
            continue;
        }
        // Report id = number of data bytes; other reports carry no UART data.
        const int count = std::min<int>(report[0], n - 1);
        // The count is limited to what really arrived: id 10 in a read of 6 bytes gives 5 data
        // bytes.
        if (report[0] >= 1 && report[0] <= hiduart_report::MaxDataPerReport && count > 0) {
            QByteArray data(reinterpret_cast<const char *>(report + 1), count);
            Take(data, got, qsizetype(numBytesToRead) - got.size());
            // With 4 bytes still wanted and 10 in the report, 6 are kept for the next read. Bytes
            // remain only when the request is full, so the loop ends and the order holds.
            device->pending.append(data);
        }
    }
    // Runs after a read error too, since these bytes have already left the bridge's queue and
    // would otherwise be lost.
    std::memcpy(buffer, got.constData(), size_t(got.size()));
    numBytesRead = std::uint32_t(got.size());
    if (status != HidUartStatus::Success)
        return status;
    if (numBytesRead < numBytesToRead)
        return Fail(HidUartStatus::ReadTimedOut);
    return Ok();
}

QString HidUart_LastErrorDetail()
{
    return lastErrorDetail;
}

}  // namespace platform

/*
 * Stands in for the HID library with bridges that exist only in memory. A test adds a bridge to
 * the backend, the code under test finds it by enumerate and opens it by path, and the connection
 * then reads and changes the same FakeBridge the test still holds. Settings, queued bytes and
 * failure flags can therefore be inspected or switched while the connection is open.
 */
#pragma once

// An emulated HID-to-UART bridge behind the HID seam: it answers the bridge's feature reports, keeps the UART
// settings it was given and hands out queued received bytes as numbered input reports.

#include "HidUart.h"

#include <QList>

#include <deque>
#include <memory>

namespace hidtest {

// State of one bridge, shared by the test, the backend and its connections. It outlives a closed
// connection, so settings and unread reports are still there after a reopen.
struct FakeBridge {
    platform::HidDeviceInfo info;
    std::uint8_t partNumber = 0x0A;
    std::uint8_t version = 0x01;
    bool uartEnabled = false;
    // Only the first byte, the report id, is set; the rest start at zero.
    std::uint8_t uartConfig[platform::hiduart_report::UartConfigSize] = {platform::hiduart_report::UartConfig};
    std::deque<QByteArray> reports;  // input reports, report id first
    QList<QByteArray> featuresSent;
    bool openFails = false;
    bool featureFails = false;
    bool readFails = false;
    bool ignoreConfig = false;  // keeps its old UART settings (a bridge that refuses a setting)
    // Counted by the connection's constructor and destructor; opens equal to closes means that no
    // connection is still held.
    int opens = 0;
    int closes = 0;

    // Queues `bytes` as the bridge sends them: input reports of at most 63 bytes.
    void Receive(const QByteArray &bytes)
    {
        // 150 bytes become reports of 63, 63 and 24 bytes. The id put in front is the number of
        // data bytes, and an empty array queues nothing.
        for (qsizetype at = 0; at < bytes.size(); at += platform::hiduart_report::MaxDataPerReport) {
            const QByteArray part = bytes.mid(at, platform::hiduart_report::MaxDataPerReport);
            reports.push_back(QByteArray(1, char(part.size())) + part);
        }
    }
};

class FakeConnection : public platform::HidConnection {
public:
    explicit FakeConnection(std::shared_ptr<FakeBridge> bridge) : bridge_(std::move(bridge)) { ++bridge_->opens; }
    ~FakeConnection() override { ++bridge_->closes; }

    int getFeatureReport(std::uint8_t *data, std::size_t length) override
    {
        if (bridge_->featureFails || length == 0)
            return -1;
        if (data[0] == platform::hiduart_report::Version && length >= 3) {
            data[1] = bridge_->partNumber;
            data[2] = bridge_->version;
            return 3;
        }
        // A buffer too short for the whole report falls through to the failure below and is not
        // filled in part.
        if (data[0] == platform::hiduart_report::UartConfig && length >= sizeof bridge_->uartConfig) {
            std::copy(std::begin(bridge_->uartConfig), std::end(bridge_->uartConfig), data);
            return int(sizeof bridge_->uartConfig);
        }
        return -1;
    }

    int sendFeatureReport(const std::uint8_t *data, std::size_t length) override
    {
        if (bridge_->featureFails || length == 0)
            return -1;
        // Recorded before the report is interpreted, so ignored settings and unknown ids appear
        // too, while sends refused by featureFails do not.
        bridge_->featuresSent << QByteArray(reinterpret_cast<const char *>(data), qsizetype(length));
        if (data[0] == platform::hiduart_report::UartEnable && length >= 2)
            bridge_->uartEnabled = data[1] != 0;
        // With ignoreConfig the call still returns the full length, so the refusal shows only when
        // the settings are read back.
        if (data[0] == platform::hiduart_report::UartConfig && length >= sizeof bridge_->uartConfig &&
            !bridge_->ignoreConfig)
            std::copy(data, data + sizeof bridge_->uartConfig, bridge_->uartConfig);
        return int(length);
    }

    int readInputReport(std::uint8_t *data, std::size_t length, int) override
    {
        if (bridge_->readFails)
            return -1;
        // Returns 0 at once in place of waiting for the timeout. While the UART is disabled,
        // queued reports stay in the queue and are delivered after it is enabled.
        if (bridge_->reports.empty() || !bridge_->uartEnabled)
            return 0;
        const QByteArray report = bridge_->reports.front();
        bridge_->reports.pop_front();
        // A report longer than the buffer is cut, and its rest is lost because the report has
        // already left the queue.
        const std::size_t n = std::min<std::size_t>(length, std::size_t(report.size()));
        std::copy(report.constData(), report.constData() + n, data);
        return int(n);
    }

    QString errorText() const override { return QStringLiteral("fake bridge failure"); }

private:
    std::shared_ptr<FakeBridge> bridge_;
};

class FakeHidBackend : public platform::HidBackend {
public:
    bool available(QString &reason) override
    {
        if (!libraryPresent)
            reason = QStringLiteral("no HID library");
        return libraryPresent;
    }

    std::vector<platform::HidDeviceInfo> enumerate(std::uint16_t vendorId, std::uint16_t productId) override
    {
        std::vector<platform::HidDeviceInfo> found;
        for (const auto &b : bridges)
            if (b->info.vendorId == vendorId && b->info.productId == productId)
                found.push_back(b->info);
        return found;
    }

    std::unique_ptr<platform::HidConnection> open(const platform::HidDeviceInfo &device, QString &error) override
    {
        // The path alone identifies a bridge; ids and serial number are not compared.
        for (const auto &b : bridges) {
            if (b->info.path != device.path)
                continue;
            if (b->openFails) {
                error = QStringLiteral("%1: Permission denied").arg(device.path);
                return nullptr;
            }
            return std::make_unique<FakeConnection>(b);
        }
        error = QStringLiteral("%1: no such device").arg(device.path);
        return nullptr;
    }

    std::shared_ptr<FakeBridge> Add(const QString &serial, std::uint16_t vendorId = 0x10C4,
                                    std::uint16_t productId = 0x86B9)
    {
        auto b = std::make_shared<FakeBridge>();
        // Numbered by the bridges already present: the first gets /dev/hidraw0, the second
        // /dev/hidraw1. Paths stay distinct as long as none is removed from the list.
        b->info = {QStringLiteral("/dev/hidraw%1").arg(bridges.size()), vendorId, productId, serial,
                   QStringLiteral("Bridge"), QStringLiteral("Maker")};
        bridges.push_back(b);
        return b;
    }

    std::vector<std::shared_ptr<FakeBridge>> bridges;
    bool libraryPresent = true;
};

}  // namespace hidtest

// The HID-to-UART bridge layer against an emulated bridge: enumeration, open, UART settings on the wire, reads.

#include "HidUart.h"

#include "../../decoders/FakeCp2110.h"

#include "KolvarTest.h"

using namespace platform;

namespace {

constexpr std::uint16_t Vid = 0x10C4;
constexpr std::uint16_t Pid = 0x86B9;

class HidUartTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // TearDown closes any handle a test leaves open, so a test that closes it itself has to
        // set `device` back to null, or it would be closed twice.
        if (device)
            HidUart_Close(device);
    }

    HidUartStatus OpenFirst() { return HidUart_Open(device, 0, Vid, Pid, backend); }

    // `max` is passed on unchecked, so it must not exceed the 1000 bytes of the local buffer. The
    // result is cut to the count the read reports, not to `max`, so a short read gives a short
    // array.
    QByteArray ReadAll(std::uint32_t max, HidUartStatus &status)
    {
        std::uint8_t buffer[1000];
        std::uint32_t n = 0;
        status = HidUart_Read(device, buffer, max, n);
        return QByteArray(reinterpret_cast<const char *>(buffer), qsizetype(n));
    }

    // Lives as long as the test object, so the backend is still there when TearDown closes the
    // handle.
    hidtest::FakeHidBackend backend;
    HidUartDevice device = nullptr;
};

TEST_F(HidUartTest, CountsAndNamesOnlyTheBridgesOfTheVendorAndProduct)
{
    backend.Add(QStringLiteral("A1"));
    // A foreign device between the two bridges shows that indices count matches only: "B2" is
    // index 1 although it was added third, and index 2 is already past the end.
    backend.Add(QStringLiteral("other"), 0x1234, 0x5678);
    backend.Add(QStringLiteral("B2"));
    // Starting at 99 means a call that leaves the count untouched cannot pass.
    std::uint32_t count = 99;
    ASSERT_EQ(HidUart_GetNumDevices(count, Vid, Pid, backend), HidUartStatus::Success);
    EXPECT_EQ(count, 2u);

    QString text;
    EXPECT_EQ(HidUart_GetString(1, Vid, Pid, text, HidUartString::SerialNumber, backend), HidUartStatus::Success);
    EXPECT_EQ(text, QStringLiteral("B2"));
    EXPECT_EQ(HidUart_GetString(0, Vid, Pid, text, HidUartString::Product, backend), HidUartStatus::Success);
    EXPECT_EQ(text, QStringLiteral("Bridge"));
    EXPECT_EQ(HidUart_GetString(2, Vid, Pid, text, HidUartString::SerialNumber, backend),
              HidUartStatus::DeviceNotFound);
    // `text` still held "Bridge" from the call before, so this shows that a failed lookup clears
    // it.
    EXPECT_TRUE(text.isEmpty());
}

TEST_F(HidUartTest, MissingLibraryIsReportedNotFatal)
{
    backend.Add(QStringLiteral("A1"));
    // A bridge has been added, so the zero count below comes from the missing library and not from
    // an empty list.
    backend.libraryPresent = false;
    std::uint32_t count = 5;
    EXPECT_EQ(HidUart_GetNumDevices(count, Vid, Pid, backend), HidUartStatus::DeviceNotFound);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(HidUart_LastErrorDetail(), QStringLiteral("no HID library"));
    EXPECT_EQ(OpenFirst(), HidUartStatus::DeviceNotFound);
    EXPECT_EQ(device, nullptr);
}

TEST_F(HidUartTest, OpenEnablesTheUartAndCloseReleasesTheDevice)
{
    auto bridge = backend.Add(QStringLiteral("A1"));
    ASSERT_EQ(OpenFirst(), HidUartStatus::Success);
    ASSERT_NE(device, nullptr);
    EXPECT_TRUE(bridge->uartEnabled);
    QString serial;
    EXPECT_EQ(HidUart_GetOpenedString(device, serial, HidUartString::SerialNumber), HidUartStatus::Success);
    EXPECT_EQ(serial, QStringLiteral("A1"));
    std::uint8_t part = 0, version = 0;
    EXPECT_EQ(HidUart_GetPartNumber(device, part, version), HidUartStatus::Success);
    EXPECT_EQ(part, 0x0A);
    EXPECT_EQ(version, 0x01);

    EXPECT_EQ(HidUart_Close(device), HidUartStatus::Success);
    // The handle is gone after the close; null keeps TearDown from closing it again.
    device = nullptr;
    EXPECT_EQ(bridge->closes, 1);
}

TEST_F(HidUartTest, OpenFailuresGiveTheirStatusAndNoHandle)
{
    struct Case {
        const char *name;
        std::function<void(hidtest::FakeBridge &)> setUp;
        std::uint32_t index;
        HidUartStatus expected;
    };
    const Case cases[] = {
        {"index past the last bridge", [](hidtest::FakeBridge &) {}, 1, HidUartStatus::DeviceNotFound},
        {"no access to the device node", [](hidtest::FakeBridge &b) { b.openFails = true; }, 0,
         HidUartStatus::DeviceAccessError},
        {"bridge does not answer", [](hidtest::FakeBridge &b) { b.featureFails = true; }, 0,
         HidUartStatus::DeviceIoFailed},
    };
    for (const Case &c : cases) {
        // A new backend for each case keeps the faults and the open and close counts of one case
        // out of the next.
        hidtest::FakeHidBackend fresh;
        auto bridge = fresh.Add(QStringLiteral("A1"));
        c.setUp(*bridge);
        // Starts as a non-null dummy, so the null check below proves that the failing open cleared
        // the handle itself. The value is never used as a device.
        HidUartDevice opened = reinterpret_cast<HidUartDevice>(1);
        EXPECT_EQ(HidUart_Open(opened, c.index, Vid, Pid, fresh), c.expected) << c.name;
        EXPECT_EQ(opened, nullptr) << c.name;
        // Equal counts cover both ways to fail: the connection was never made, or it was made and
        // then closed again when the bridge did not answer.
        EXPECT_EQ(bridge->opens, bridge->closes) << c.name << ": connection leaked";
    }
    // Reads the detail left by the last case, so the case with the unanswering bridge has to stay
    // at the end of the table.
    EXPECT_TRUE(HidUart_LastErrorDetail().contains(QStringLiteral("fake bridge failure")));
}

TEST_F(HidUartTest, UartConfigGoesOutAsOneFeatureReportAndReadsBack)
{
    auto bridge = backend.Add(QStringLiteral("A1"));
    ASSERT_EQ(OpenFirst(), HidUartStatus::Success);
    // 38400 is 0x00009600, which gives the bytes 00 00 96 00 after the leading 50 in the report
    // below.
    const HidUartConfig config{38400, HidUartDataBits::Eight, HidUartParity::None, HidUartStopBits::Short,
                               HidUartFlowControl::None};
    ASSERT_EQ(HidUart_SetUartConfig(device, config), HidUartStatus::Success);
    // Baud rate big-endian, then parity, flow control, data bits, stop bits.
    EXPECT_EQ(bridge->featuresSent.last(), QByteArray::fromHex("5000009600 00 00 03 00"));
    HidUartConfig back;
    ASSERT_EQ(HidUart_GetUartConfig(device, back), HidUartStatus::Success);
    EXPECT_EQ(back, config);

    // Each field differs from the first configuration, so reading back old settings would fail.
    // 115200 is 0x0001C200, sent as 00 01 C2 00, and the last four bytes are Even 02, RtsCts 01,
    // Seven 02 and Long 01.
    const HidUartConfig odd{115200, HidUartDataBits::Seven, HidUartParity::Even, HidUartStopBits::Long,
                            HidUartFlowControl::RtsCts};
    ASSERT_EQ(HidUart_SetUartConfig(device, odd), HidUartStatus::Success);
    EXPECT_EQ(bridge->featuresSent.last(), QByteArray::fromHex("5000 01C2 00 02 01 02 01"));
    ASSERT_EQ(HidUart_GetUartConfig(device, back), HidUartStatus::Success);
    EXPECT_EQ(back, odd);
}

TEST_F(HidUartTest, OutOfRangeSettingsAreRefusedBeforeReachingTheBridge)
{
    auto bridge = backend.Add(QStringLiteral("A1"));
    ASSERT_EQ(OpenFirst(), HidUartStatus::Success);
    // Counted after the open, so that reports sent while opening do not matter; an equal count at
    // the end means neither refused configuration was sent.
    const qsizetype sent = bridge->featuresSent.size();
    HidUartConfig bad;
    bad.baudRate = 299;
    EXPECT_EQ(HidUart_SetUartConfig(device, bad), HidUartStatus::InvalidParameter);
    // Back to the defaults, so the parity is the only changed value; with 299 baud still set, the
    // refusal would say nothing about parity.
    bad = HidUartConfig{};
    bad.parity = HidUartParity(7);
    EXPECT_EQ(HidUart_SetUartConfig(device, bad), HidUartStatus::InvalidParameter);
    EXPECT_EQ(bridge->featuresSent.size(), sent);
}

TEST_F(HidUartTest, ReadGathersReportsAndKeepsWhatWasNotAskedFor)
{
    auto bridge = backend.Add(QStringLiteral("A1"));
    ASSERT_EQ(OpenFirst(), HidUartStatus::Success);
    // With a read timeout of zero, a read that cannot be filled returns what has arrived instead
    // of waiting for more.
    ASSERT_EQ(HidUart_SetTimeouts(device, 0, 2000), HidUartStatus::Success);

    QByteArray stream;
    for (int i = 0; i < 100; ++i)
        stream += char(i);
    bridge->Receive(stream);  // reports of 63 and 37 bytes
    HidUartStatus status;
    // 70 bytes take the whole first report and 7 bytes of the second. The other 30 have to be kept
    // for the next read, or the stream would lose them.
    EXPECT_EQ(ReadAll(70, status), stream.left(70));
    EXPECT_EQ(status, HidUartStatus::Success);
    EXPECT_EQ(ReadAll(1000, status), stream.mid(70));
    // A timeout status does not mean an empty result: 30 bytes were delivered here. Callers have
    // to look at the byte count as well as the status.
    EXPECT_EQ(status, HidUartStatus::ReadTimedOut) << "fewer bytes than asked for";
    EXPECT_TRUE(ReadAll(1000, status).isEmpty());
    EXPECT_EQ(status, HidUartStatus::ReadTimedOut);
}

TEST_F(HidUartTest, ReportsThatCarryNoUartDataAreSkipped)
{
    auto bridge = backend.Add(QStringLiteral("A1"));
    ASSERT_EQ(OpenFirst(), HidUartStatus::Success);
    HidUart_SetTimeouts(device, 0, 0);
    // The first byte of a data report is its length. 0x42 is 66, more than the 63 bytes a report
    // can carry, so this one is passed over. The next is cut to the 2 bytes present, and the zero
    // length adds nothing.
    bridge->reports.push_back(QByteArray::fromHex("4201020304"));  // not a data report
    bridge->reports.push_back(QByteArray::fromHex("05AABB"));      // says 5, carries 2
    bridge->reports.push_back(QByteArray::fromHex("00"));
    HidUartStatus status;
    EXPECT_EQ(ReadAll(10, status), QByteArray::fromHex("AABB"));
}

TEST_F(HidUartTest, CallsOnABadHandleOrRequestFailCleanly)
{
    std::uint8_t buffer[4];
    std::uint32_t n = 7;
    EXPECT_EQ(HidUart_Read(nullptr, buffer, 4, n), HidUartStatus::InvalidDeviceObject);
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(HidUart_Close(nullptr), HidUartStatus::InvalidDeviceObject);
    EXPECT_EQ(HidUart_SetTimeouts(nullptr, 0, 0), HidUartStatus::InvalidDeviceObject);

    auto bridge = backend.Add(QStringLiteral("A1"));
    ASSERT_EQ(OpenFirst(), HidUartStatus::Success);
    EXPECT_EQ(HidUart_Read(device, buffer, 0, n), HidUartStatus::InvalidRequestLength);
    // The buffer has 4 bytes, so the test relies on the length being refused before anything is
    // copied.
    EXPECT_EQ(HidUart_Read(device, buffer, 40000, n), HidUartStatus::InvalidRequestLength);
    bridge->readFails = true;
    EXPECT_EQ(HidUart_Read(device, buffer, 4, n), HidUartStatus::ReadError);
}

TEST(HidUartSystem, WithoutABridgeNothingIsFoundAndNothingFails)
{
    // The machine's own HID devices: on a build machine there is no such bridge (or no HID access at all).
    std::uint32_t count = 99;
    const HidUartStatus status = HidUart_GetNumDevices(count, 0x10C4, 0x86B9);
    // Where no HID library can be loaded the answer is DeviceNotFound, so both results pass, and
    // the count has to be zero in either case. With a matching bridge plugged in, this test fails.
    EXPECT_TRUE(status == HidUartStatus::Success || status == HidUartStatus::DeviceNotFound);
    EXPECT_EQ(count, 0u);
    HidUartDevice device = nullptr;
    EXPECT_EQ(HidUart_Open(device, 0, 0x10C4, 0x86B9), HidUartStatus::DeviceNotFound);
}

}  // namespace

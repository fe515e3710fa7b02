// Robitronic/EasyLap: connection kinds, the USB bridge link end to end, frame parsing beyond the decoding tables.

#include "DetectionTestSupport.h"
#include "FakeCp2110.h"
#include "RecordingPort.h"
#include "uRobitronicDecoder.h"

#include "Exception.h"

using namespace timing;
using detectiontest::Recorder;
using platform::HidUartStatus;

namespace {

// Two time frames of 11 bytes (0B), with the times 1000 and 10000, low byte first. The decoder
// becomes ready after this pair, and the second time is the one subtracted from passings.
const QByteArray Sync = QByteArray::fromHex("0B0083E803000000000000" "0B00831027000000000000");  // base 10000
// The first byte, 0D, is the frame's length of 13. Transponder 5 passes at D4 30 = 12500, which is
// 2500 ms after the base of 10000; the last two bytes are 7 hits and level 15.
const QByteArray Passing5 = QByteArray::fromHex("0D008405000000D4300000070F");              // at 12500

// Runs the function and returns the message of the platform exception it throws, or an empty
// string if it throws nothing. Since the tests compare with full texts, a missing exception fails
// them; an exception of another type is not caught here.
QString ExceptionText(const std::function<void()> &f)
{
    try {
        f();
    } catch (const platform::Exception &e) {
        return e.message();
    }
    return {};
}

class RobitronicUsbTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        recorder.Attach(decoder);
        decoder.OnLog = [](int, const QString &) {};
        // Attach alone does not record the ready event, so it is added to the same list, which
        // keeps its order relative to the passings.
        decoder.OnReadyToStart = [this](TDecoder &, qint32) { recorder.lines << QStringLiteral("ready"); };
    }

    // Must stay above the decoder, which takes a reference to it when it is constructed.
    hidtest::FakeHidBackend backend;
    TRobitronicDecoder decoder{backend};
    Recorder recorder;
};

TEST_F(RobitronicUsbTest, BridgeIsOpenedConfiguredAndPolled)
{
    auto bridge = backend.Add(QStringLiteral("RB-0042"));
    decoder.SetConnectionType(TRobitronicDecoder::USB);
    // Over USB the answer comes from the bridge link, so no port is needed and null is passed.
    EXPECT_FALSE(decoder.Connected(nullptr));
    decoder.OpenUSB();
    EXPECT_TRUE(decoder.Connected(nullptr));
    EXPECT_EQ(decoder.UsbSerial, QStringLiteral("RB-0042"));
    EXPECT_EQ(decoder.SerialNumber(), QStringLiteral("RB-0042"));
    EXPECT_TRUE(decoder.UsbLink->Polling());
    // The baud rate goes high byte first, unlike the times in the frames: 00 00 96 00 is 38400.
    EXPECT_EQ(bridge->featuresSent.last(), QByteArray::fromHex("5000009600 00 00 03 00")) << "38400 8N1, no flow";

    decoder.StartCommand();
    // A passing frame split over two reads of the bridge is decoded after the second.
    bridge->Receive(Sync + Passing5.left(6));
    decoder.UsbLink->Poll();
    // Both time frames are complete but only 6 of the passing's 13 bytes have come, so the decoder
    // is ready and holds the rest back until the next read.
    EXPECT_EQ(recorder.lines, QStringList{"ready"});
    bridge->Receive(Passing5.mid(6));
    decoder.UsbLink->Poll();
    EXPECT_EQ(recorder.lines, (QStringList{"ready", "passing 5 2500 tag=0 hits=7 level=15 battery=0"}));

    decoder.CloseUSB();
    EXPECT_TRUE(decoder.UsbSerial.isEmpty());
    EXPECT_FALSE(decoder.UsbLink->IsOpen);
    EXPECT_FALSE(decoder.UsbLink->Polling());
    // Equal counts mean that each open of the bridge was matched by a close.
    EXPECT_EQ(bridge->opens, bridge->closes);
}

TEST_F(RobitronicUsbTest, OpenFailuresRaiseTheStatusAndItsText)
{
    // No bridge has been added yet, so the first attempt finds no device. The number in the
    // message is the status, followed by the link's own error text.
    decoder.SetConnectionType(TRobitronicDecoder::USB);
    EXPECT_EQ(ExceptionText([&] { decoder.OpenUSB(); }),
              QStringLiteral("Error connection Robitronic USB interface: 1. Failed to connect to : Device not found"));

    auto bridge = backend.Add(QStringLiteral("RB-1"));
    // This failure comes after the bridge has been opened, so the link has to close it again; the
    // counts below check that.
    bridge->ignoreConfig = true;  // the read-back differs from what was set
    EXPECT_EQ(ExceptionText([&] { decoder.OpenUSB(); }),
              QStringLiteral("Error connection Robitronic USB interface: 4. Failed to connect to : Invalid parameter"));
    EXPECT_FALSE(decoder.UsbLink->IsOpen);
    EXPECT_EQ(bridge->opens, bridge->closes) << "a failed open leaves the bridge closed";

    // The status is 1 again, as for a missing device; only the ending of the text tells the two
    // cases apart.
    backend.libraryPresent = false;
    EXPECT_EQ(ExceptionText([&] { decoder.OpenUSB(); }),
              QStringLiteral("Error connection Robitronic USB interface: 1. Failed to connect to : Device not found "
                             "(no HID library)"));
}

TEST_F(RobitronicUsbTest, BridgeIsChosenBySerialNumber)
{
    // A second bridge comes first in the list, so taking the first one found would fail the test.
    backend.Add(QStringLiteral("A"));
    auto wanted = backend.Add(QStringLiteral("B"));
    TRobitronicUSB link(backend);
    ASSERT_TRUE(link.Open(QStringLiteral("B"), TRobitronicDecoder::BridgeConfig()));
    EXPECT_EQ(wanted->opens, 1);
    EXPECT_EQ(link.SerialNumber, QStringLiteral("B"));
    EXPECT_EQ(link.PartNumber, 0x0A);
    link.Close();
    // The failure returns false instead of throwing; the reason stays in LastStatus and LastError.
    // It is OpenUSB of the decoder that turns such a failure into an exception.
    EXPECT_FALSE(link.Open(QStringLiteral("C"), TRobitronicDecoder::BridgeConfig()));
    EXPECT_EQ(link.LastStatus, HidUartStatus::DeviceNotFound);
    EXPECT_EQ(link.LastError, QStringLiteral("Failed to connect to C: Device not found"));
}

TEST_F(RobitronicUsbTest, ReadErrorsOfATickAreIgnored)
{
    auto bridge = backend.Add(QStringLiteral("A"));
    decoder.SetConnectionType(TRobitronicDecoder::USB);
    decoder.OpenUSB();
    decoder.StartCommand();
    bridge->Receive(Sync);
    // The bytes are already waiting when the read fails. The failed poll must neither throw nor
    // report anything, and the next poll must still find the whole pair.
    bridge->readFails = true;
    decoder.UsbLink->Poll();
    EXPECT_TRUE(recorder.lines.isEmpty());
    bridge->readFails = false;
    decoder.UsbLink->Poll();
    EXPECT_EQ(recorder.lines, QStringList{"ready"});
}

TEST(RobitronicUSB, StatusTexts)
{
    // The last entry is a value outside the named ones: it gets the fallback text, which differs
    // from that of UnknownError.
    const std::pair<HidUartStatus, const char *> cases[] = {
        {HidUartStatus::Success, "Success"},
        {HidUartStatus::DeviceNotFound, "Device not found"},
        {HidUartStatus::InvalidHandle, "Invalid handle"},
        {HidUartStatus::InvalidDeviceObject, "Invalid device object"},
        {HidUartStatus::InvalidParameter, "Invalid parameter"},
        {HidUartStatus::InvalidRequestLength, "Invalid request length"},
        {HidUartStatus::ReadError, "Read error"},
        {HidUartStatus::WriteError, "Write error"},
        {HidUartStatus::ReadTimedOut, "Read timed out"},
        {HidUartStatus::WriteTimedOut, "Write timed out"},
        {HidUartStatus::DeviceIoFailed, "Device I/O failed"},
        {HidUartStatus::DeviceAccessError, "Device access error"},
        {HidUartStatus::DeviceNotSupported, "Device not supported"},
        {HidUartStatus::UnknownError, "Unknown error"},
        {HidUartStatus(0x42), "Unknown status"},
    };
    for (const auto &[status, text] : cases)
        EXPECT_EQ(TRobitronicUSB::StatusText(status), QString::fromLatin1(text));
}

TEST(Robitronic, ConnectionKinds)
{
    hidtest::FakeHidBackend backend;
    TRobitronicDecoder decoder(backend);
    RecordingPort port;
    decoder.SetupPort(&port, QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(port.LineUsed, (TLineSettings{38400, 8, Parity::None, 1, false, false}));
    EXPECT_TRUE(decoder.Connected(&port));
    // Over RS232 the answer follows the port's own state.
    port.Close();
    EXPECT_FALSE(decoder.Connected(&port));
    EXPECT_TRUE(decoder.SerialNumber().isEmpty());

    // Arms the decoder so that the check below can show it being disarmed. The refused kind throws
    // and leaves RS232 in place, but the arming is lost all the same.
    decoder.StartCommand();
    EXPECT_EQ(ExceptionText([&] { decoder.SetConnectionType(TRobitronicDecoder::Network); }),
              QStringLiteral("Robitronic only supports RS232/USB connection Types"));
    EXPECT_EQ(decoder.ConnectionType, TRobitronicDecoder::RS232);
    EXPECT_FALSE(decoder.Armed) << "a change of kind disarms";
    decoder.OpenUSB();  // nothing to open over RS232
    EXPECT_FALSE(decoder.UsbLink->IsOpen);
}

TEST(Robitronic, StopDisarmsAndARestartWaitsForANewPair)
{
    TRobitronicDecoder decoder;
    Recorder r;
    r.Attach(decoder);
    decoder.StartCommand();
    decoder.ProcessData(Sync + Passing5);
    decoder.StopCommand();
    decoder.ProcessData(Passing5);
    // Bytes that arrive while disarmed are discarded, not kept for the next start.
    EXPECT_EQ(decoder.BufferedBytes(), 0);
    decoder.StartCommand();
    decoder.ProcessData(Passing5);  // no pair yet: not a passing
    // The one passing is that of the first chunk. The base of 10000 does not outlive the stop and
    // restart, so the last frame has nothing to be timed against.
    EXPECT_EQ(r.lines.filter("passing").size(), 1);
}

TEST(Robitronic, BytesWithoutATimeFrameDoNotPileUp)
{
    TRobitronicDecoder decoder;
    decoder.StartCommand();
    decoder.ProcessData(QByteArray(5000, '\x42'));
    // No byte here can begin a frame, so nothing is kept.
    EXPECT_EQ(decoder.BufferedBytes(), 0);
    // 0B is how a time frame begins, so some bytes may be held back, but fewer than the 22 of a
    // whole pair.
    decoder.ProcessData(QByteArray(30, '\x0B'));
    EXPECT_LT(decoder.BufferedBytes(), 22);
}

TEST(Robitronic, PartialFrameBeforeASilenceIsDropped)
{
    detectiontest::FakeClock clock;
    TRobitronicDecoder decoder;
    decoder.SetClock(&clock);
    Recorder r;
    r.Attach(decoder);
    decoder.OnLog = [](int, const QString &) {};
    decoder.StartCommand();
    // A stray FF and then three of a passing's 13 bytes.
    decoder.ProcessData(Sync + QByteArray::fromHex("FF0D0084"));  // the rest of the frame was lost
    clock.AdvanceMs(2000);
    decoder.ProcessData(Passing5);
    // The silence drops only the partial bytes and reports them. The time base survives, so the
    // next passing is still 12500 - 10000 = 2500, with no new pair.
    ASSERT_EQ(r.lines.size(), 2);
    EXPECT_TRUE(r.lines[0].contains("partial record FF 0D 00 84 dropped"));
    EXPECT_EQ(r.lines[1], "passing 5 2500 tag=0 hits=7 level=15 battery=0");
}

}  // namespace

/*
 * Checks the reader that turns the byte stream of the device into one record per call. A read
 * returns the number of stored entries for a sampling, or a code for a ping, a bad frame, a
 * timeout or a stop request. The same record is filled again by each read, so tests look at it
 * before the next one. Several tests send a damaged frame and then a good one to see that the
 * reader finds its way back into the stream.
 */
#include "BridgeFrames.h"
#include "PtyPair.h"
#include "StopSignal.h"
#include "qx20dev.h"

#include "KolvarTest.h"

#include <chrono>
#include <fstream>
#include <thread>

using namespace detector;
using detectortest::BridgeFrames;

namespace {

// The device gets the address of the stop signal, which is declared before it and so outlives it.
class Qx20DevTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pty.isOpen());
        device = qx20dev_open(pty.devicePath().toStdString(), {200, &stop});
        ASSERT_TRUE(device);
    }

    int read() { return qx20dev_read(device.get(), record); }

    testsupport::PtyPair pty;
    StopSignal stop;
    std::unique_ptr<Qx20Device> device;
    Qx20Sampling record;
};

TEST_F(Qx20DevTest, PingGivesItsTimeInMilliseconds)
{
    ASSERT_TRUE(pty.write(BridgeFrames::ping(1000) + BridgeFrames::ping(0xFFFFFFFF)));
    EXPECT_EQ(read(), QX20_READ_PING);
    EXPECT_EQ(record.time_ms, 4096u);
    EXPECT_EQ(record.n_entries, 0);
    // 0xFFFFFFFF x 4.096 = 17592186040 ms, computed in 64 bits and kept in 32.
    EXPECT_EQ(read(), QX20_READ_PING);
    // Only the low 32 bits stay: 17592186040 less four times 2^32 is 412316856.
    EXPECT_EQ(record.time_ms, static_cast<std::uint32_t>(17592186040ull));
}

TEST_F(Qx20DevTest, SamplingStoresCaptureTimesAndCountsPairsPerTransponder)
{
    const std::vector<std::uint16_t> captures = {BridgeFrames::captureAt(50), BridgeFrames::captureAt(731),
                                                 static_cast<std::uint16_t>(BridgeFrames::captureAt(1079) + 5)};
    ASSERT_TRUE(pty.write(BridgeFrames::sampling(250, captures)));
    // One entry more than captures were sent, because entry 0 is the start of the window at 0 us.
    EXPECT_EQ(read(), 4);
    EXPECT_EQ(record.time_ms, 1024u);
    EXPECT_EQ(record.time_us[0], 0u);
    EXPECT_EQ(record.time_us[1], 50u);
    EXPECT_EQ(record.time_us[2], 731u);
    EXPECT_EQ(record.time_us[3], 1079u);  // 5 ticks short of the next microsecond
    EXPECT_EQ(record.pairs[1], 1);        // 681 us
    EXPECT_EQ(record.pairs[29], 1);       // 348 us
    EXPECT_EQ(record.pairs[28], 0);
}

TEST_F(Qx20DevTest, SamplingKeepsTheFirst255CapturesAndCountsPairsAmongThem)
{
    // 300 captures 20 us apart: pairs 680 us apart are transponder 1's.
    ASSERT_TRUE(pty.write(BridgeFrames::sampling(1, BridgeFrames::pulseTrain(20, 300)) + BridgeFrames::ping(2)));
    EXPECT_EQ(read(), QX20_MAX_ENTRIES);
    EXPECT_EQ(record.time_us[255], BridgeFrames::FIRST_PULSE_US + 20 * 254);
    // 680 us are 34 steps of 20 us, so each of the 255 captures but the last 34 has a partner,
    // which makes 221 pairs. The window start adds none: its distances of 670 and 690 us lie on
    // either side of the band.
    EXPECT_EQ(record.pairs[1], 255 - 34);
    // The 45 captures beyond the limit were read and dropped up to the end marker, so the next
    // read starts at the ping.
    EXPECT_EQ(read(), QX20_READ_PING);
}

// The third capture is one tick later, but with 6 ticks to a microsecond it falls on the same
// time. The entries are 0, 100 and 781 us, and the pair of 681 us counts once instead of three
// times.
TEST_F(Qx20DevTest, EqualCapturesCountOnce)
{
    const std::uint16_t first = BridgeFrames::captureAt(100);
    ASSERT_TRUE(pty.write(BridgeFrames::sampling(1, {first, first, static_cast<std::uint16_t>(first + 1),
                                                     BridgeFrames::captureAt(781)})));
    EXPECT_EQ(read(), 3);
    EXPECT_EQ(record.pairs[1], 1);
}

TEST_F(Qx20DevTest, DecreasingCaptureIsAFrameError)
{
    ASSERT_TRUE(pty.write(BridgeFrames::sampling(1, {BridgeFrames::captureAt(500), BridgeFrames::captureAt(400)})));
    EXPECT_EQ(read(), QX20_FRAME_ERROR);
    // The capture stored before the error is discarded as well.
    EXPECT_EQ(record.n_entries, 0);
}

TEST_F(Qx20DevTest, HeaderInsideASamplingIsAFrameErrorAndStartsTheNextFrame)
{
    QByteArray cut = BridgeFrames::sampling(1, {BridgeFrames::captureAt(500)});
    cut.chop(2);  // no end marker
    ASSERT_TRUE(pty.write(cut + BridgeFrames::ping(7)));
    EXPECT_EQ(read(), QX20_FRAME_ERROR);
    // The header that broke the sampling is not thrown away, so the ping it belongs to is read
    // whole.
    EXPECT_EQ(read(), QX20_READ_PING);
    EXPECT_EQ(record.time_ms, BridgeFrames::msOf(7));
}

TEST_F(Qx20DevTest, EndlessSamplingIsCutAsAFrameError)
{
    // Equal captures add no entries, so a limit on stored entries would never stop this stream;
    // the limit on captures read has to.
    const std::vector<std::uint16_t> flat(QX20_MAX_CAPTURES + 1, BridgeFrames::captureAt(10));
    ASSERT_TRUE(pty.write(BridgeFrames::sampling(1, flat)));
    EXPECT_EQ(read(), QX20_FRAME_ERROR);
}

TEST_F(Qx20DevTest, StreamEnteredInMidFrameFallsIntoStep)
{
    // The extra byte shifts the words, and the first one reads as 0x1144, which is no header. It
    // costs one read, after which the ping comes through.
    ASSERT_TRUE(pty.write(QByteArray(1, '\x44') + BridgeFrames::ping(10)));
    EXPECT_EQ(read(), QX20_BAD_HEADER);
    EXPECT_EQ(read(), QX20_READ_PING);
    EXPECT_EQ(record.time_ms, BridgeFrames::msOf(10));
}

TEST_F(Qx20DevTest, MissingBytesAreAReadFailure)
{
    QByteArray partial = BridgeFrames::sampling(1, {BridgeFrames::captureAt(10)});
    // Takes away the end marker and half of the capture, so the read waits in the middle of a word
    // until its timeout.
    partial.chop(3);
    ASSERT_TRUE(pty.write(partial));
    EXPECT_EQ(read(), QX20_READ_FAILED);
    EXPECT_EQ(record.n_entries, 0);
    EXPECT_EQ(read(), QX20_READ_FAILED);  // nothing at all
}

TEST_F(Qx20DevTest, HangUpIsAReadFailure)
{
    pty.close();
    EXPECT_EQ(read(), QX20_READ_FAILED);
}

TEST_F(Qx20DevTest, StopWakesAWaitingRead)
{
    // The port takes one reader at a time, so the fixture's device must be closed before the
    // second one can open it.
    device.reset();
    auto slowDevice = qx20dev_open(pty.devicePath().toStdString(), {60000, &stop});
    ASSERT_TRUE(slowDevice);
    // The delay lets the read below start waiting first. With a timeout of 60000 it is the stop
    // request that ends it.
    std::thread stopper([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        stop.request();
    });
    EXPECT_EQ(qx20dev_read(slowDevice.get(), record), QX20_READ_STOPPED);
    stopper.join();
}

TEST(Qx20DevOpen, RefusesWhatIsNoSerialPort)
{
    Qx20Sampling record;
    EXPECT_EQ(qx20dev_read(nullptr, record), QX20_NO_DEVICE);
    EXPECT_FALSE(qx20dev_open("/nonexistent/ttyUSB0", {}));
    // This path exists and can be opened, but it is not a terminal.
    EXPECT_FALSE(qx20dev_open("/dev/null", {}));
}

TEST(Qx20DevOpen, OnePortOneReader)
{
    testsupport::PtyPair pty;
    auto first = qx20dev_open(pty.devicePath().toStdString(), {});
    ASSERT_TRUE(first);
    EXPECT_FALSE(qx20dev_open(pty.devicePath().toStdString(), {}));
    // Closing the first reader frees the port again.
    first.reset();
    EXPECT_TRUE(qx20dev_open(pty.devicePath().toStdString(), {}));
}

}  // namespace

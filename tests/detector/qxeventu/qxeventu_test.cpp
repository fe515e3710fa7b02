/*
 * Runs the detector library in process against a pseudo-terminal that plays the bridge, and checks
 * the messages it posts to a window. Connect reads pings already queued on the port, start
 * launches a worker that drops old frames, and the first live ping then sets relative time 0.
 * Later frames carry the bridge's counter, from which the expected times of detections, clock,
 * loss, reconnection and stop are computed. Because the worker runs on its own thread, the tests
 * wait for a message or pause before they look at what was recorded.
 */
#include "BridgeFrames.h"
#include "MessageRecorder.h"
#include "PtyPair.h"
#include "qxeventu.h"

#include "KolvarTest.h"

#include <chrono>
#include <mutex>
#include <thread>

using namespace detector;
using detectortest::BridgeFrames;
using detectortest::Message;
using detectortest::MessageRecorder;

namespace {

// Kept short so that the tests run fast; goLive derives its pause from this value, so the two stay
// in step when it changes.
constexpr std::uint32_t FRESH_CALL_MS = 100;
constexpr std::uint32_t RESCAN_MS = 400;

void pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Holds one bridge port, one message recorder and one library object with shortened timings. A
// test that needs a running worker begins with startAt; the others call connect and start
// themselves.
class QxEventuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pty.isOpen());
        QxEventuSettings settings;
        settings.freshCallMs = FRESH_CALL_MS;
        settings.rescanWithinMs = RESCAN_MS;
        settings.byteTimeoutMs = 1000;
        // The worker calls this from its own thread when it searches for a lost port, so the list
        // is copied out under the lock that setScanList also takes.
        settings.scanPorts = [this] {
            std::lock_guard lock(scanMutex);
            return scanList;
        };
        library = std::make_unique<QxEventu>(settings);
    }

    std::string path() const { return pty.devicePath().toStdString(); }
    // A failed assertion here leaves only this helper; the test that called it goes on and is
    // marked as failed.
    void write(const QByteArray &bytes) { ASSERT_TRUE(pty.write(bytes)); }
    void setScanList(std::vector<std::string> ports)
    {
        std::lock_guard lock(scanMutex);
        scanList = std::move(ports);
    }

    // Connects, starts and sends the first live ping at `count`: relative time 0.
    void startAt(std::uint32_t count)
    {
        // The two pings have to be queued first: connect runs on this thread and succeeds only if
        // a bridge answers on the port.
        write(BridgeFrames::ping(0) + BridgeFrames::ping(1));
        ASSERT_EQ(library->qxevent_connect(recorder.window(), path().c_str()), 1);
        ASSERT_EQ(library->qxevent_start(), 1);
        goLive(count);
    }

    // The worker drops what was queued before it started, until a bridge call waits for live data.
    void goLive(std::uint32_t count)
    {
        // 250 ms, well beyond the 100 ms a bridge call must wait before data counts as live. A
        // ping sent too early would be dropped as stale and no started message would come.
        pause(2 * FRESH_CALL_MS + 50);
        // Counted before the ping goes out, so that after a second start the wait is not satisfied
        // by the first worker's message.
        const std::size_t started = recorder.messagesOf(WM_QX_STARTED).size();
        write(BridgeFrames::ping(count));
        ASSERT_TRUE(recorder.waitFor(WM_QX_STARTED, started + 1));
    }

    // Both counts become whole milliseconds before the subtraction, as each count is rounded down
    // by itself. Two counts, 8.192 ms, can therefore come out as 8 or 9.
    static std::uint32_t relative(std::uint32_t count, std::uint32_t liveCount)
    {
        return BridgeFrames::msOf(count) - BridgeFrames::msOf(liveCount);
    }

    testsupport::PtyPair pty;
    MessageRecorder recorder;
    std::mutex scanMutex;
    std::vector<std::string> scanList;
    // Declared last and so destroyed first, while the port, the recorder and the scan list that
    // its callback reaches through this fixture still exist.
    std::unique_ptr<QxEventu> library;
};

TEST_F(QxEventuTest, CallsWithoutABridgeFail)
{
    char name[64] = "unchanged";
    EXPECT_EQ(library->qxevent_port_name(name), 0);
    EXPECT_STREQ(name, "unchanged");
    EXPECT_EQ(library->qxevent_stop(), 0);
    EXPECT_EQ(library->qxevent_disconnect(), 0);
    EXPECT_EQ(library->qxevent_connect(recorder.window(), "/nonexistent/ttyUSB7"), 0);
    EXPECT_EQ(library->qxevent_port_name(name), 0);
    EXPECT_TRUE(recorder.messages().empty());
}

TEST_F(QxEventuTest, StartWithoutABridgeStopsAtOnce)
{
    write(BridgeFrames::ping(0) + BridgeFrames::ping(1));
    ASSERT_EQ(library->qxevent_connect(recorder.window(), path().c_str()), 1);
    ASSERT_EQ(library->qxevent_disconnect(), 1);
    // Start reports success although the bridge is gone; the lack of it shows only in the stopped
    // message at time 0, with no started message before it.
    EXPECT_EQ(library->qxevent_start(), 1);
    ASSERT_TRUE(recorder.waitFor(WM_QX_STOPPED));
    EXPECT_EQ(recorder.messages(), (std::vector<Message>{{WM_QX_STOPPED, 0, 0}}));
    // The worker has ended by itself, so there is nothing left to stop.
    EXPECT_EQ(library->qxevent_stop(), 0);
}

TEST_F(QxEventuTest, ScanTakesTheFirstPortWhereABridgeAnswers)
{
    testsupport::PtyPair garbage, silent;
    ASSERT_TRUE(garbage.write(QByteArray(64, '\x5A')));
    ASSERT_TRUE(pty.write(BridgeFrames::ping(3) + BridgeFrames::ping(4)));
    // The order matters: a path that does not open and a port with noise must both be passed over
    // before the bridge is reached. The silent port stands behind it and must not be chosen.
    setScanList({"/nonexistent/ttyUSB0", garbage.devicePath().toStdString(), path(), silent.devicePath().toStdString()});
    ASSERT_EQ(library->qxevent_connect(recorder.window(), nullptr), 1);
    char name[49] = {};
    ASSERT_EQ(library->qxevent_port_name(name), 1);
    EXPECT_EQ(name, path());

    // Connecting again without a port keeps the open bridge.
    MessageRecorder other;
    EXPECT_EQ(library->qxevent_connect(other.window(), nullptr), 1);
    EXPECT_EQ(library->qxevent_connect(other.window(), path().c_str()), 1);
    EXPECT_EQ(library->qxevent_disconnect(), 1);
    EXPECT_EQ(library->qxevent_port_name(name), 0);
    EXPECT_EQ(library->qxevent_disconnect(), 0);
}

TEST_F(QxEventuTest, ScanWithoutBridgeFails)
{
    testsupport::PtyPair garbage;
    ASSERT_TRUE(garbage.write(QByteArray(64, '\x5A')));
    setScanList({"/nonexistent/ttyUSB0", garbage.devicePath().toStdString(), "/nonexistent/ttyS0"});
    EXPECT_EQ(library->qxevent_connect(recorder.window(), nullptr), 0);
    char name[49] = {};
    EXPECT_EQ(library->qxevent_port_name(name), 0);
}

TEST_F(QxEventuTest, PortNamesLongerThanTheCallersBufferAreRefused)
{
    const std::string longName = "/dev/serial/by-id/usb-Bridge_Controller_0001-if00-port0";
    // Makes sure the 55 characters really exceed the limit, should that constant ever be raised.
    ASSERT_GT(longName.size(), QxEventu::MAX_PORT_NAME);
    EXPECT_EQ(library->qxevent_connect(recorder.window(), longName.c_str()), 0);
}

TEST_F(QxEventuTest, StaleFramesAreDroppedAndStartedComesWithLiveData)
{
    write(BridgeFrames::ping(0) + BridgeFrames::ping(1));
    ASSERT_EQ(library->qxevent_connect(recorder.window(), path().c_str()), 1);
    // Queued before the start: a whole passing that must not be reported.
    QByteArray stale;
    // Samplings at counts 2 to 10 make a passing of 40 - 8 + 7 = 39 ms. That is long enough to be
    // reported, so its absence can only come from being dropped as stale.
    for (std::uint32_t c = 2; c < 12; c += 2)
        stale += BridgeFrames::sampling(c, BridgeFrames::transponder(3));
    write(stale + BridgeFrames::sampling(12) + BridgeFrames::ping(13));
    ASSERT_EQ(library->qxevent_start(), 1);
    EXPECT_EQ(library->qxevent_start(), 0);  // one worker at most
    goLive(1000);
    EXPECT_EQ(library->qxevent_stop(), 1);
    ASSERT_TRUE(recorder.waitFor(WM_QX_STOPPED));
    EXPECT_EQ(library->qxevent_stop(), 0);
    // The stop carries time 0 because the live ping, which set the origin, is also the last frame
    // read.
    EXPECT_EQ(recorder.messages(), (std::vector<Message>{{WM_QX_STARTED, 0, 0}, {WM_QX_STOPPED, 0, 0}}));
}

TEST_F(QxEventuTest, DetectionsCarryRelativeTimeTransponderAndDuration)
{
    const std::uint32_t live = 1000;
    startAt(live);
    // The sampling without pulses at 1008 ends the passing, and the ping at 1010 moves the
    // bridge's time on beyond it.
    write(BridgeFrames::sampling(live + 2, BridgeFrames::transponder(7))
          + BridgeFrames::sampling(live + 4, BridgeFrames::transponder(7))
          + BridgeFrames::sampling(live + 6, BridgeFrames::transponder(7)) + BridgeFrames::sampling(live + 8)
          + BridgeFrames::ping(live + 10));
    ASSERT_TRUE(recorder.waitFor(WM_QX_DETECTION));
    const Message detection = recorder.messagesOf(WM_QX_DETECTION)[0];
    // A detection is dated by its first sampling, not by the moment it is complete: 4104 - 4096 =
    // 8.
    EXPECT_EQ(detection.wparam, relative(live + 2, live));
    EXPECT_EQ(detection.transponder(), 7);
    EXPECT_EQ(static_cast<std::uint32_t>(detection.duration()),
              BridgeFrames::msOf(live + 6) - BridgeFrames::msOf(live + 2) + 7);

    // Without this pause the stop could overtake the last ping and carry the time of an earlier
    // frame instead of 4136 - 4096 = 40.
    pause(50);
    EXPECT_EQ(library->qxevent_stop(), 1);
    ASSERT_TRUE(recorder.waitFor(WM_QX_STOPPED));
    EXPECT_EQ(recorder.messagesOf(WM_QX_STOPPED)[0].wparam, relative(live + 10, live));
}

TEST_F(QxEventuTest, PassingsOfFifteenMillisecondsOrLessAreDropped)
{
    // Counts 1001/1003 are 8 ms apart (15 ms passing), 1019/1021 are 9 ms apart (16 ms), 1030 alone is 7 ms.
    ASSERT_EQ(BridgeFrames::msOf(1003) - BridgeFrames::msOf(1001), 8u);
    ASSERT_EQ(BridgeFrames::msOf(1021) - BridgeFrames::msOf(1019), 9u);
    const std::uint32_t live = 1000;
    startAt(live);
    write(BridgeFrames::sampling(1001, BridgeFrames::transponder(3)) + BridgeFrames::sampling(1003, BridgeFrames::transponder(3))
          + BridgeFrames::sampling(1005) + BridgeFrames::sampling(1019, BridgeFrames::transponder(4))
          + BridgeFrames::sampling(1021, BridgeFrames::transponder(4)) + BridgeFrames::sampling(1023)
          + BridgeFrames::sampling(1030, BridgeFrames::transponder(5)) + BridgeFrames::sampling(1032)
          + BridgeFrames::ping(1040));
    ASSERT_TRUE(recorder.waitFor(WM_QX_DETECTION));
    // Leaves time for a detection of transponder 5, which comes last in the stream, to arrive if
    // it were wrongly reported.
    pause(100);
    EXPECT_EQ(recorder.messagesOf(WM_QX_DETECTION),
              (std::vector<Message>{{WM_QX_DETECTION, relative(1019, live), (4 << 16) | 16}}));
}

TEST_F(QxEventuTest, ClockEveryFiveThousandRelativeMilliseconds)
{
    // The live ping at count 1000 is 4096 ms exactly, so relative ms = floor(4.096 x (count - 1000)).
    const std::uint32_t live = 1000;
    startAt(live);
    // Counts 1220 and 2441 fall just short of the marks at 4997 and 9998 ms; 1221 and 2442 are the
    // first frames beyond them. The message carries the frame's own time, 5001 or 10002, and not
    // the round value.
    write(BridgeFrames::ping(live + 1220) + BridgeFrames::ping(live + 1221) + BridgeFrames::ping(live + 2441)
          + BridgeFrames::ping(live + 2442) + BridgeFrames::ping(live + 2443));
    ASSERT_TRUE(recorder.waitFor(WM_QX_CLOCK, 2));
    EXPECT_EQ(recorder.messagesOf(WM_QX_CLOCK),
              (std::vector<Message>{{WM_QX_CLOCK, 5001, 0}, {WM_QX_CLOCK, 10002, 0}}));
}

TEST_F(QxEventuTest, FrameErrorReconnectsOnTheSamePortWithoutATimeJump)
{
    const std::uint32_t live = 1000;
    startAt(live);
    // The second capture lies before the first, which makes the frame invalid.
    QByteArray broken = BridgeFrames::sampling(live + 101, {BridgeFrames::captureAt(500), BridgeFrames::captureAt(100)});
    broken.chop(2);  // ends at the bad capture: nothing of it is left in the stream
    write(BridgeFrames::ping(live + 100) + broken);
    ASSERT_TRUE(recorder.waitFor(WM_QX_DISCONNECTED));
    // The loss is dated by the last good frame, the ping at 1100: 4505 - 4096 = 409. The broken
    // sampling at 1101 does not count.
    const std::uint32_t lost = relative(live + 100, live);
    EXPECT_EQ(recorder.messagesOf(WM_QX_DISCONNECTED)[0].wparam, lost);

    const std::uint32_t next = 50000;  // the bridge's clock after the reconnection
    write(BridgeFrames::ping(next) + BridgeFrames::ping(next + 1));
    ASSERT_TRUE(recorder.waitFor(WM_QX_CONNECTED));
    // Taken from the bridge's new counter alone, this time would be 204800 - 4096 = 200704 ms. It
    // has to continue from the loss instead, with some room for the time the reconnection takes.
    const std::uint32_t connected = recorder.messagesOf(WM_QX_CONNECTED)[0].wparam;
    EXPECT_GE(connected, lost);
    EXPECT_LT(connected, lost + 1500);

    write(BridgeFrames::sampling(next + 3, BridgeFrames::transponder(9))
          + BridgeFrames::sampling(next + 5, BridgeFrames::transponder(9))
          + BridgeFrames::sampling(next + 7, BridgeFrames::transponder(9)) + BridgeFrames::sampling(next + 9)
          + BridgeFrames::ping(next + 11));
    ASSERT_TRUE(recorder.waitFor(WM_QX_DETECTION)) << testing::PrintToString(recorder.messages());
    // The second ping after the reconnection is the new reference, so the first sampling comes
    // 204812 - 204804 = 8 ms after the connected message's time.
    EXPECT_EQ(recorder.messagesOf(WM_QX_DETECTION)[0].wparam,
              connected + BridgeFrames::msOf(next + 3) - BridgeFrames::msOf(next + 1));
    pause(50);
    EXPECT_EQ(library->qxevent_stop(), 1);
    ASSERT_TRUE(recorder.waitFor(WM_QX_STOPPED));
    EXPECT_EQ(recorder.messagesOf(WM_QX_STOPPED)[0].wparam,
              connected + BridgeFrames::msOf(next + 11) - BridgeFrames::msOf(next + 1));
}

TEST_F(QxEventuTest, LostPortIsFoundAgainOnAnotherPort)
{
    testsupport::PtyPair other;
    // Queued before the loss, because the worker looks for a bridge on its own as soon as the
    // first port fails.
    ASSERT_TRUE(other.write(BridgeFrames::ping(7000) + BridgeFrames::ping(7001)));
    setScanList({"/nonexistent/ttyUSB0", other.devicePath().toStdString()});
    const std::uint32_t live = 1000;
    startAt(live);
    write(BridgeFrames::sampling(live + 50, BridgeFrames::transponder(21)));
    // The sampling must be read before the port closes, as the time of the loss is taken from it:
    // 4300 - 4096 = 204.
    pause(50);
    pty.close();

    ASSERT_TRUE(recorder.waitFor(WM_QX_CONNECTED));
    const std::uint32_t lost = relative(live + 50, live);
    const auto messages = recorder.messages();
    // Started, disconnected and connected only: the lone sampling of transponder 21 gives no
    // detection.
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[1], (Message{WM_QX_DISCONNECTED, lost, 0}));
    EXPECT_EQ(messages[2].msg, static_cast<unsigned>(WM_QX_CONNECTED));
    EXPECT_GE(messages[2].wparam, lost);
    char name[49] = {};
    ASSERT_EQ(library->qxevent_port_name(name), 1);
    EXPECT_EQ(name, other.devicePath().toStdString());

    ASSERT_TRUE(other.write(BridgeFrames::ping(7010)));
    pause(50);
    // Disconnect waits for the worker to end, so the stopped message can be read without waiting
    // for it.
    EXPECT_EQ(library->qxevent_disconnect(), 1);
    const auto stopped = recorder.messagesOf(WM_QX_STOPPED);
    ASSERT_EQ(stopped.size(), 1u);
    // Time runs on from ping 7001, the second one read while connecting: 28712 - 28676 = 36 ms
    // after the connected message.
    EXPECT_EQ(stopped[0].wparam, messages[2].wparam + BridgeFrames::msOf(7010) - BridgeFrames::msOf(7001));
}

TEST_F(QxEventuTest, LostPortNotFoundWithinTheRescanTimeStops)
{
    setScanList({"/nonexistent/ttyUSB0"});
    const std::uint32_t live = 1000;
    startAt(live);
    write(BridgeFrames::ping(live + 10));
    pause(50);
    pty.close();

    ASSERT_TRUE(recorder.waitFor(WM_QX_STOPPED));
    const auto messages = recorder.messages();
    ASSERT_EQ(messages.size(), 3u);
    const std::uint32_t lost = relative(live + 10, live);
    EXPECT_EQ(messages[1], (Message{WM_QX_DISCONNECTED, lost, 0}));
    EXPECT_EQ(messages[2].msg, static_cast<unsigned>(WM_QX_STOPPED));
    // With no frames coming in, the time goes on by the search itself: past 40 + 400 ms, with 2000
    // ms of slack for a slow machine.
    EXPECT_GT(messages[2].wparam, lost + RESCAN_MS);
    EXPECT_LT(messages[2].wparam, lost + RESCAN_MS + 2000);
    // The worker gave up by itself and the port is closed, so both calls find nothing to end.
    EXPECT_EQ(library->qxevent_stop(), 0);
    EXPECT_EQ(library->qxevent_disconnect(), 0);
}

TEST_F(QxEventuTest, DisconnectWhileRunningWaitsForTheWorker)
{
    startAt(1000);
    // No stop is needed first; disconnect ends the running worker as well as closing the port.
    EXPECT_EQ(library->qxevent_disconnect(), 1);
    // Posted before disconnect returned: the worker is gone, nothing more can arrive.
    EXPECT_EQ(recorder.messagesOf(WM_QX_STOPPED).size(), 1u);
    char name[49] = {};
    EXPECT_EQ(library->qxevent_port_name(name), 0);
}

TEST_F(QxEventuTest, StartAfterStopRunsOneWorkerAtATime)
{
    startAt(1000);
    EXPECT_EQ(library->qxevent_stop(), 1);
    // Called without waiting for the first stopped message. The second worker must still come
    // after the first has finished, which the order of the four messages proves.
    ASSERT_EQ(library->qxevent_start(), 1);
    goLive(2000);
    write(BridgeFrames::ping(2100));
    pause(50);
    EXPECT_EQ(library->qxevent_stop(), 1);
    ASSERT_TRUE(recorder.waitFor(WM_QX_STOPPED, 2));
    const auto messages = recorder.messages();
    ASSERT_EQ(messages.size(), 4u);
    EXPECT_EQ(messages[0].msg, static_cast<unsigned>(WM_QX_STARTED));
    EXPECT_EQ(messages[1].msg, static_cast<unsigned>(WM_QX_STOPPED));
    EXPECT_EQ(messages[2], (Message{WM_QX_STARTED, 0, 0}));
    // Relative time starts again at 0 with the second worker: 8601 - 8192 = 409, counted from ping
    // 2000 and not from ping 1000.
    EXPECT_EQ(messages[3], (Message{WM_QX_STOPPED, relative(2100, 2000), 0}));
}

TEST_F(QxEventuTest, ConnectingWithoutAPortWhileRunningOnlyChangesTheReceiver)
{
    startAt(1000);
    MessageRecorder other;
    // With no port named, the call leaves the running worker alone and only redirects its
    // messages. Naming another port is refused while it runs.
    EXPECT_EQ(library->qxevent_connect(other.window(), nullptr), 1);
    EXPECT_EQ(library->qxevent_connect(other.window(), "/dev/ttyUSB9"), 0);
    EXPECT_EQ(library->qxevent_stop(), 1);
    ASSERT_TRUE(other.waitFor(WM_QX_STOPPED));
    EXPECT_TRUE(recorder.messagesOf(WM_QX_STOPPED).empty());
}

}  // namespace

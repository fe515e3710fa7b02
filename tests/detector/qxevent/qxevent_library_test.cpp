/*
 * Runs the event library against a simulated port and reads what it posts to a recording window. A
 * test connects, waits until the wanted message has arrived, disconnects and only then looks at
 * the messages. That order matters: the worker posts while the test runs, and disconnect returns
 * after its last pass, so the record is complete from then on. Times are those of the simulated
 * clock, hence the checks allow for a sampling of about 7 ms rather than exact values.
 */
#include "MessageRecorder.h"
#include "SimulatedDetector.h"
#include "qxevent_library.h"

#include "KolvarTest.h"

using namespace detector;
using detectortest::Message;
using detectortest::MessageRecorder;
using detectortest::SimulatedDetector;

namespace {

// The library is declared last and so destroyed first, while the port and the recorder that its
// worker uses still exist.
class QxEventTest : public ::testing::Test {
protected:
    SimulatedDetector port;
    MessageRecorder recorder;
    QxEvent library{port, port, false};
};

TEST_F(QxEventTest, ConnectWithoutThePortFailsAndPostsNothing)
{
    port.setPresent(false);
    testing::internal::CaptureStderr();
    EXPECT_EQ(library.qxevent_connect(recorder.window()), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "This program need inpout32.dll to be installed\n");
    // Disconnect reports success even when no connection was made.
    EXPECT_EQ(library.qxevent_disconnect(), 1);
    EXPECT_TRUE(recorder.messages().empty());
}

TEST_F(QxEventTest, TransponderPassingsAreReportedInPieces)
{
    port.add({0x40, qx_freq(12), 100, 2600});
    ASSERT_EQ(library.qxevent_connect(recorder.window()), 1);
    ASSERT_TRUE(recorder.waitFor(WM_QX_DETECTION, 3, 30000));
    EXPECT_EQ(library.qxevent_disconnect(), 1);

    const auto messages = recorder.messages();
    // At least the start, three detections and the stop.
    ASSERT_GE(messages.size(), 5u);
    EXPECT_EQ(messages.front(), (Message{WM_QX_STARTED, 0, 0}));
    EXPECT_EQ(messages.back().msg, static_cast<unsigned>(WM_QX_STOPPED));
    const auto detections = recorder.messagesOf(WM_QX_DETECTION);
    ASSERT_EQ(detections.size(), 3u);
    for (const Message &d : detections)
        EXPECT_EQ(d.transponder(), 12);
    // Seen from the first sampling that holds enough of its pulses after 100 ms, in pieces of just over a second,
    // the last one ended by the third sampling without the transponder.
    EXPECT_GE(detections[0].wparam, 100u - 7u);
    EXPECT_LE(detections[0].wparam, 100u + 8u);
    // The pieces leave no gap: each starts where the one before it ended, so a piece from 100 that
    // lasts 1004 ms is followed by one from 1104. A piece is cut at the first sampling past one
    // second, which puts its length at most one sampling above 1000.
    for (int i = 0; i < 2; ++i) {
        EXPECT_GT(detections[i].duration(), 1000);
        EXPECT_LE(detections[i].duration(), 1008);
        EXPECT_EQ(detections[i + 1].wparam, detections[i].wparam + static_cast<std::uint32_t>(detections[i].duration()));
    }
    const std::uint32_t end = detections[2].wparam + static_cast<std::uint32_t>(detections[2].duration());
    EXPECT_GE(end, 2600u + 7u);
    EXPECT_LE(end, 2600u + 3 * 8u);
    EXPECT_TRUE(recorder.messagesOf(WM_QX_ERROR).empty());
    EXPECT_TRUE(recorder.messagesOf(WM_QX_ALARM).empty());
}

TEST_F(QxEventTest, ClockEverySixtySeconds)
{
    // Each read moves the simulated clock on by 3 us, so a minute of simulated time needs fewer
    // reads than with a finer step.
    SimulatedDetector fast(3000);
    QxEvent quick(fast, fast, false);
    ASSERT_EQ(quick.qxevent_connect(recorder.window()), 1);
    ASSERT_TRUE(recorder.waitFor(WM_QX_CLOCK, 1, 60000));
    quick.qxevent_disconnect();
    const auto clocks = recorder.messagesOf(WM_QX_CLOCK);
    ASSERT_EQ(clocks.size(), 1u);
    // The clock message goes out with the first sampling that ends after the full minute, so it
    // may be late by one sampling but never early.
    EXPECT_GE(clocks[0].wparam, 60000u);
    EXPECT_LE(clocks[0].wparam, 60000u + 8u);
}

TEST_F(QxEventTest, BusyMachineGivesErrorAndAlarm)
{
    // The simulated clock jumps by 50 ms once, at 500 ms, which is a gap both too long for a good
    // sampling and above the alarm limit of 40 ms.
    port.stallOnce(500, 50);
    ASSERT_EQ(library.qxevent_connect(recorder.window()), 1);
    ASSERT_TRUE(recorder.waitFor(WM_QX_ALARM, 1, 30000));
    library.qxevent_disconnect();

    const auto errors = recorder.messagesOf(WM_QX_ERROR);
    ASSERT_EQ(errors.size(), 1u);
    // The value packs the gap and the sample count: 150466 would be 15 us and 466 samples, and the
    // division drops the count.
    EXPECT_GE(errors[0].lparam / 10000, 50000);  // largest gap in us
    const auto alarms = recorder.messagesOf(WM_QX_ALARM);
    ASSERT_EQ(alarms.size(), 1u);
    // The alarm carries the time lost, the stall itself plus at most two samplings around it.
    EXPECT_GT(alarms[0].lparam, 40);
    EXPECT_LE(alarms[0].lparam, 50 + 2 * 8);
    EXPECT_GE(alarms[0].wparam, 550u);
}

TEST_F(QxEventTest, ConnectingAgainReplacesTheWorker)
{
    ASSERT_EQ(library.qxevent_connect(recorder.window()), 1);
    ASSERT_TRUE(recorder.waitFor(WM_QX_STARTED));
    MessageRecorder other;
    ASSERT_EQ(library.qxevent_connect(other.window()), 1);
    // Checked without waiting, because the second connect has to end the first worker before it
    // returns.
    EXPECT_EQ(recorder.messagesOf(WM_QX_STOPPED).size(), 1u);
    ASSERT_TRUE(other.waitFor(WM_QX_STARTED));
    // The second recorder is destroyed at the end of this test, before the library, so the worker
    // must be gone by then.
    EXPECT_EQ(library.qxevent_disconnect(), 1);
    // Disconnect waited for the worker's last pass.
    EXPECT_EQ(other.messagesOf(WM_QX_STOPPED).size(), 1u);
    EXPECT_EQ(recorder.messagesOf(WM_QX_STARTED).size(), 1u);
}

}  // namespace

/*
 * Plays the bridge device on one end of a pseudo terminal while the code under test reads the
 * other. Single samplings, each a snapshot of the pulses in one window, are joined to passings
 * with a start, a transponder and a duration. A passing stays open while samplings go on showing
 * the transponder, and is closed by a sampling without it, a ping, a failure or its own length.
 * Tests therefore write whole sequences of frames first and then fetch events call by call. Device
 * counts are units of 4.096 ms, cut to whole milliseconds.
 */
#include "BridgeFrames.h"
#include "PtyPair.h"
#include "qx20bridge.h"

#include "KolvarTest.h"

using namespace detector;
using detectortest::BridgeFrames;

namespace {

// The fields of a passing event that tests compare, with times in ms; kept apart from the event so
// that lists of passings can be compared as a whole.
struct Passing {
    std::uint32_t first;
    int transponder;
    std::uint32_t duration;
    bool operator==(const Passing &) const = default;
};

// Lets a failed comparison print the passings in readable form.
std::ostream &operator<<(std::ostream &out, const Passing &p)
{
    return out << "{" << p.first << ", tx " << p.transponder << ", " << p.duration << " ms}";
}

// Every test starts from a connected bridge whose current time is that of count 1. Both pings are
// written before connecting because connect itself reads two frames and fails without a good
// second one. The bridge is declared after the terminal and so closed before it.
class Qx20BridgeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pty.isOpen());
        ASSERT_TRUE(pty.write(BridgeFrames::ping(0) + BridgeFrames::ping(1)));
        bridge = qx20bridge_connect(pty.devicePath().toStdString(), {300, nullptr});
        ASSERT_TRUE(bridge);
    }

    std::vector<Qx20Event> getEvents()
    {
        // The array is reused by each call and only its first n entries belong to this one, so
        // they are copied out.
        const int n = qx20bridge_getevents(bridge.get(), events);
        return {events.begin(), events.begin() + n};
    }

    // Reads until a ping or a failure and keeps every passing on the way.
    std::vector<Passing> passingsUntilPingOrFailure()
    {
        std::vector<Passing> passings;
        // A call may bring no event at all, so the loop goes on; the limit keeps a test from
        // hanging if no end ever comes.
        for (int calls = 0; calls < 1000; ++calls) {
            bool end = false;
            for (const Qx20Event &e : getEvents()) {
                if (e.kind == QX20_EVENT_PASSING)
                    passings.push_back({e.time, e.transponder, e.duration});
                else
                    end = true;
            }
            // Leaves only after all events of the call are taken, since a ping comes before the
            // passings that it closes.
            if (end)
                break;
        }
        return passings;
    }

    void write(const QByteArray &bytes) { ASSERT_TRUE(pty.write(bytes)); }

    testsupport::PtyPair pty;
    std::unique_ptr<Qx20Bridge> bridge;
    Qx20Events events;
};

TEST_F(Qx20BridgeTest, ConnectTakesTheSecondFrameAsCurrent)
{
    EXPECT_EQ(bridge->frame_time, BridgeFrames::msOf(1));
    for (int t = 1; t <= QX20_TRANSPONDERS; ++t)
        EXPECT_EQ(bridge->runs[t].length, 0);
}

TEST_F(Qx20BridgeTest, PassingLastsFromFirstSightingToTheEndOfTheLastWindow)
{
    // Frames at 77 and 86 ms (counts 19 and 21): 9 ms apart, so 16 ms in the loop.
    write(BridgeFrames::sampling(19, BridgeFrames::transponder(4)) + BridgeFrames::sampling(21, BridgeFrames::transponder(4))
          + BridgeFrames::sampling(23) + BridgeFrames::ping(25));
    // The empty sampling at count 23 closes the passing and ends this call, so the ping behind it
    // is left for the next one. The duration is 86 - 77 ms plus the 7 ms of the last window.
    const auto events = getEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, QX20_EVENT_PASSING);
    EXPECT_EQ((Passing{events[0].time, events[0].transponder, events[0].duration}), (Passing{77, 4, 16}));
    EXPECT_EQ(bridge->frame_time, BridgeFrames::msOf(23));
    const auto ping = getEvents();
    ASSERT_EQ(ping.size(), 1u);
    EXPECT_EQ(ping[0].kind, QX20_EVENT_PING);
    EXPECT_EQ(ping[0].time, BridgeFrames::msOf(25));
}

// First and last sighting are the same here, which leaves just the window length. No ping follows,
// so the helper ends on the read failure after the timeout.
TEST_F(Qx20BridgeTest, OneSamplingIsASevenMillisecondPassing)
{
    write(BridgeFrames::sampling(30, BridgeFrames::transponder(29)) + BridgeFrames::sampling(32));
    EXPECT_EQ(passingsUntilPingOrFailure(), (std::vector<Passing>{{BridgeFrames::msOf(30), 29, 7}}));
}

// Each cut comes at the first sampling that takes the duration past 999 ms. From 409 ms on, the
// sampling at 1400 gives 991 + 7 = 998 and keeps the passing open; the next one at 1409 gives 1007
// and closes it.
TEST_F(Qx20BridgeTest, LongPresenceIsSplitIntoPassingsOfJustOverASecond)
{
    // A sampling every 8.192 ms for about 2.5 s, then one without the transponder.
    const std::uint32_t firstCount = 100, lastCount = firstCount + 2 * 305;
    QByteArray stream;
    for (std::uint32_t c = firstCount; c <= lastCount; c += 2)
        stream += BridgeFrames::sampling(c, BridgeFrames::transponder(17));
    stream += BridgeFrames::sampling(lastCount + 2) + BridgeFrames::ping(lastCount + 4);
    write(stream);

    const auto passings = passingsUntilPingOrFailure();
    ASSERT_EQ(passings.size(), 3u);
    EXPECT_EQ(passings[0].first, BridgeFrames::msOf(firstCount));
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(passings[i].transponder, 17);
        EXPECT_GT(passings[i].duration, 999u);
        EXPECT_LE(passings[i].duration, 999u + 9u);
        // The next piece starts at the sampling after the one that closed this piece.
        const std::uint32_t lastSeen = passings[i].first + passings[i].duration - 7;
        // Samplings are 8.192 ms apart and times are cut to whole ms, so the step is 8 or 9.
        // Taking 7 off the end of a piece gives the time of its last sampling.
        EXPECT_GE(passings[i + 1].first - lastSeen, 8u);
        EXPECT_LE(passings[i + 1].first - lastSeen, 9u);
    }
    // The last piece is closed by the missing transponder, not by its length, and still ends at
    // the last sighting.
    EXPECT_LT(passings[2].duration, 1000u);
    EXPECT_EQ(passings[2].first + passings[2].duration - 7, BridgeFrames::msOf(lastCount));
}

TEST_F(Qx20BridgeTest, PingEndsAPassingAtTheLastSamplingSeen)
{
    write(BridgeFrames::sampling(40, BridgeFrames::transponder(11)) + BridgeFrames::sampling(42, BridgeFrames::transponder(11))
          + BridgeFrames::ping(43));
    // One call returns both: first the ping that was read, then the passing it closed. The passing
    // ends with the window of the sampling at count 42 (172 - 163 + 7 = 16 ms), not at the time of
    // the ping.
    const auto events = getEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, QX20_EVENT_PING);
    EXPECT_EQ(events[0].time, BridgeFrames::msOf(43));
    EXPECT_EQ(events[1].kind, QX20_EVENT_PASSING);
    EXPECT_EQ(events[1].time, BridgeFrames::msOf(40));
    EXPECT_EQ(events[1].duration, BridgeFrames::msOf(42) - BridgeFrames::msOf(40) + 7);
    EXPECT_EQ(bridge->frame_time, BridgeFrames::msOf(43));
}

// A passing that is open when reading fails must not be lost: the failure is reported first and
// the passing follows in the same call.
TEST_F(Qx20BridgeTest, FailuresAreReportedAndCloseOpenPassings)
{
    struct Case {
        const char *name;
        QByteArray tail;
        int kind;
    };
    QByteArray broken = BridgeFrames::sampling(60, {BridgeFrames::captureAt(500), BridgeFrames::captureAt(100)});
    // The empty tail sends nothing after the sampling, so that the read runs into its timeout.
    const Case cases[] = {
        {"decreasing capture", broken, QX20_EVENT_FRAME_ERROR},
        {"unknown header", QByteArray("\x22\x22\x22\x22", 4), QX20_EVENT_FRAME_ERROR},
        {"silence", QByteArray(), QX20_EVENT_READ_FAILURE},
    };
    std::uint32_t count = 50;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        write(BridgeFrames::sampling(count, BridgeFrames::transponder(2)) + c.tail);
        const auto events = getEvents();
        ASSERT_EQ(events.size(), 2u);
        EXPECT_EQ(events[0].kind, c.kind);
        EXPECT_EQ(events[1].kind, QX20_EVENT_PASSING);
        EXPECT_EQ(events[1].transponder, 2);
        EXPECT_EQ(events[1].time, BridgeFrames::msOf(count));
        // Let the stream settle on a frame boundary for the next case.
        write(BridgeFrames::ping(count + 1));
        while (getEvents()[0].kind != QX20_EVENT_PING) {
        }
        // Keeps the device clock running forward from case to case.
        count += 20;
    }
}

// A null bridge is a valid argument and gives exactly one event, so callers need no check of their
// own.
TEST_F(Qx20BridgeTest, NoBridgeIsAClosedEvent)
{
    const int n = qx20bridge_getevents(nullptr, events);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(events[0].kind, QX20_EVENT_CLOSED);
}

// Exactly the minimum number of pulse pairs is a sighting, one fewer is not; at both edges of the band.
TEST_F(Qx20BridgeTest, MinimumPulsePairsHoldAtTheBandEdges)
{
    struct Edge {
        int transponder;
        std::uint32_t period;
    };
    // Some periods sit on both sides of a border between neighbours: 597 us still belongs to
    // transponder 6 and 596 to 7, 352 to 28 and 351 to 29.
    const Edge edges[] = {{1, 688}, {1, 673}, {6, 610}, {6, 597}, {7, 596}, {12, 517},
                          {22, 416}, {26, 369}, {28, 352}, {29, 351}, {29, 344}};
    std::uint32_t count = 100;
    for (const Edge &edge : edges) {
        const int minimum = qx20tx_min_number_of_pulses(QX20_WINDOW_US, edge.transponder);
        for (int pairs : {minimum, minimum - 1}) {
            SCOPED_TRACE(testing::Message() << "tx " << edge.transponder << " period " << edge.period << " pairs " << pairs);
            // A train of n pulses has n - 1 neighbouring pairs, hence one pulse more than pairs.
            // The ping closes the passing, so a sighting shows up in the same call.
            write(BridgeFrames::sampling(count, BridgeFrames::pulseTrain(edge.period, pairs + 1))
                  + BridgeFrames::ping(count + 1));
            bool seen = false;
            // Only the transponder under test counts, because a train also has pairs at multiples
            // of its period: every second pulse of a 344 us train is 688 us apart, which lies in
            // the band of transponder 1.
            for (const Qx20Event &e : getEvents())
                seen |= e.kind == QX20_EVENT_PASSING && e.transponder == edge.transponder;
            EXPECT_EQ(seen, pairs >= minimum);
            count += 10;
        }
    }
}

// The first frame may be bad but the second must not be. A good ping followed by an unknown
// header, a silent port and a missing device all give no bridge.
TEST(Qx20BridgeConnect, NeedsAGoodSecondFrame)
{
    testsupport::PtyPair pty;
    ASSERT_TRUE(pty.write(BridgeFrames::ping(0) + QByteArray("\x22\x22\x22\x22\x22\x22", 6)));
    EXPECT_FALSE(qx20bridge_connect(pty.devicePath().toStdString(), {200, nullptr}));

    testsupport::PtyPair silent;
    EXPECT_FALSE(qx20bridge_connect(silent.devicePath().toStdString(), {100, nullptr}));
    EXPECT_FALSE(qx20bridge_connect("/nonexistent/ttyACM0", {100, nullptr}));
}

TEST(Qx20BridgeConnect, FirstFrameMayBeEnteredInMidFrame)
{
    testsupport::PtyPair pty;
    // The odd byte spoils the first frame only. The ping is then read as the second one, and its
    // count 5 becomes the current time of 20 ms.
    ASSERT_TRUE(pty.write(QByteArray(1, '\x44') + BridgeFrames::ping(5)));
    auto bridge = qx20bridge_connect(pty.devicePath().toStdString(), {200, nullptr});
    ASSERT_TRUE(bridge);
    EXPECT_EQ(bridge->frame_time, BridgeFrames::msOf(5));
}

}  // namespace

// AMB P3: request bytes and builder errors, separate stream and datagram state, the time base across stale
// passings, resends and clock restarts, record values.

#include "DetectionTestSupport.h"
#include "P3Frames.h"
#include "uP3Decoder.h"

#include "Exception.h"

#include <tuple>

using namespace timing;
using namespace p3test;

namespace {

// Checks P3 requests byte by byte, then feeds device records in and compares what the callbacks
// report. Device times are in microseconds, hence this constant, while race times come out in
// milliseconds relative to TimeBase. A race begins with StartRace, which sets WaitingStart,
// followed by a start reply that supplies the base. ProcessText takes the stream and ProcessBytes
// the datagrams, and the two must not disturb each other. Much of the rest is about when the base
// may move: on a new start or a restarted device clock, but not on a late or resent passing.
constexpr quint64 Second = 1000000;

// Callbacks append text to one list, so a single comparison checks both the values and the order
// of events. Log output goes to a list of its own, which keeps it out of those comparisons.
class P3Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        decoder.SetClock(&clock);
        decoder.OnPassing = [this](TDecoder &, quint32 id, bool resend, const QString &tx, qint32 ms, qint32 strength,
                                   qint32 hits, bool lowBattery, double voltage) {
            lines << QStringLiteral("passing %1 %2 id=%3 resend=%4 strength=%5 hits=%6 low=%7 volts=%8")
                         .arg(tx)
                         .arg(ms)
                         .arg(id, 0, 16)
                         .arg(int(resend))
                         .arg(strength)
                         .arg(hits)
                         .arg(int(lowBattery))
                         .arg(voltage);
        };
        decoder.OnReadyToStart = [this](TDecoder &, quint32) { lines << QStringLiteral("ready"); };
        decoder.OnDecoderFound = [this](TDecoder &, quint32, bool, quint8, const QString &staticIp,
                                        const QString &activeIp) { lines << "found " + staticIp + " " + activeIp; };
        decoder.OnMessage = [this](TDecoder &, const QString &text, MessageKind) { lines << text; };
        decoder.OnLog = [this](int level, const QString &text) { log << QStringLiteral("%1 %2").arg(level).arg(text); };
    }

    // Brings the decoder into a race whose device clock reads clockUs at the start. The request
    // bytes are thrown away, but StartRace must still come first: it sets WaitingStart, and
    // outside a race a start reply that was not asked for is ignored.
    void Start(quint64 clockUs)
    {
        quint8 buffer[TP3Decoder::RequestBufferSize];
        // In and out value: the buffer's capacity on entry, the length of the finished frame on
        // return.
        int size = sizeof buffer;
        decoder.StartRace(buffer, size);
        decoder.ProcessText(StartReply(clockUs));
    }

    detectiontest::FakeClock clock;
    TP3Decoder decoder;
    QStringList lines;
    QStringList log;
};

TEST(P3Requests, StartRaceIsByteExactWithItsCrc)
{
    quint8 buffer[TP3Decoder::RequestBufferSize];
    int size = sizeof buffer;
    TP3Decoder decoder;
    decoder.StartRace(buffer, size);
    ASSERT_EQ(size, 13);
    EXPECT_TRUE(decoder.WaitingStart);
    QByteArray bytes(reinterpret_cast<const char *>(buffer), size);
    // The CRC is stored low byte first, so 0x66FE lies in the frame as FE 66. The casts to quint8
    // keep a byte of 0x80 or more from being sign-extended into the upper half.
    const quint16 stored = quint8(bytes[4]) | quint8(bytes[5]) << 8;
    // The CRC is computed with its own two bytes at zero, so they are cleared before the frame is
    // compared and the CRC worked out again.
    bytes[4] = bytes[5] = 0;
    EXPECT_EQ(bytes, QByteArray::fromHex("8E020000000000002400 0100 8F"));
    EXPECT_EQ(stored, TP3Decoder::Crc16(reinterpret_cast<const quint8 *>(bytes.constData()), size));
    // The fixed number catches a change in Crc16 itself, which the comparison above would miss
    // because builder and test would change together.
    EXPECT_EQ(stored, 0x66FE);
}

// The capacities come in pairs around the exact frame length, such as 12 and 13 for the start
// request: one byte less must throw, the exact size must succeed and be reported back. StartFrame
// alone needs 10 bytes, and with enough room it still refuses a field length of 2.
TEST(P3Requests, BuildersRefuseSmallBuffersAndTakeExactOnes)
{
    quint8 buffer[TP3Decoder::RequestBufferSize];
    struct Case {
        int capacity;
        std::function<void(int &)> build;
        const char *error;  // empty: succeeds with `capacity` bytes
    };
    TP3Decoder decoder;
    const Case cases[] = {
        {9, [&](int &s) { TP3Decoder::StartFrame(buffer, s, 1, 0x24); }, "P3Decoder.StartFrame: buffer too small (9)"},
        {10, [&](int &s) { TP3Decoder::StartFrame(buffer, s, 2, 0x24); }, "P3Decoder.StartFrame: Invalid field len (2)"},
        {12, [&](int &s) { decoder.StartRace(buffer, s); }, "P3Decoder.StartRace: Buffer too small"},
        {13, [&](int &s) { decoder.StartRace(buffer, s); }, ""},
        {22, [&](int &s) { TP3Decoder::GetVersionInfo(buffer, s); }, "P3Decoder.GetVersionInfo: Buffer too small"},
        {23, [&](int &s) { TP3Decoder::GetVersionInfo(buffer, s); }, ""},
        {18, [&](int &s) { TP3Decoder::GetNetworkInfo(buffer, s); }, "P3Decoder.GetNetworkInfo: Buffer too small"},
        {19, [&](int &s) { TP3Decoder::GetNetworkInfo(buffer, s); }, ""},
    };
    for (const Case &c : cases) {
        int size = c.capacity;
        // Stays empty when nothing is thrown, which is what the succeeding cases expect.
        QString error;
        try {
            c.build(size);
        } catch (const platform::Exception &e) {
            error = e.message();
        }
        EXPECT_EQ(error, QString::fromLatin1(c.error)) << c.capacity;
        if (!*c.error) {
            EXPECT_EQ(size, c.capacity);
        }
    }
    int size = 10;
    // The record type goes in low byte first, so 0x0102 ends the ten bytes as 02 01.
    TP3Decoder::StartFrame(buffer, size, 4, 0x0102);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(buffer), size), QByteArray::fromHex("8E020000000001000201"));
    // Five bytes end inside the CRC field at offsets 4 and 5; for such a short frame the result is
    // 0.
    EXPECT_EQ(TP3Decoder::Crc16(buffer, 5), 0);
    EXPECT_FALSE(decoder.BuildRequest(QStringLiteral("start")).isEmpty());
}

TEST_F(P3Test, BuildingARequestByNameLeavesTheStateAlone)
{
    // The same bytes as a real start, but built without setting WaitingStart. The reply that
    // follows therefore starts nothing and reports no ready.
    EXPECT_EQ(decoder.BuildRequest(QStringLiteral("startrace")), TP3Decoder::StartRaceRequest());
    EXPECT_FALSE(decoder.WaitingStart);
    decoder.ProcessText(StartReply(Second));
    EXPECT_TRUE(lines.isEmpty()) << "a start reply not asked for";
}

TEST_F(P3Test, StreamAndDatagramsKeepTheirOwnPartialRecords)
{
    Start(Second);
    const QByteArray passing = Passing(77, 3 * Second);
    // Twelve bytes are the ten-byte header and the first two of the body, so the stream side has
    // to hold an unfinished record while the datagram is handled.
    decoder.ProcessText(passing.left(12));
    // A discovery answer arrives in the middle of the TCP record, with an escape pending at its end.
    decoder.ProcessBytes(Record(0x16, Field(0x02, QByteArray::fromHex("C0A80105"))) + "\x8D");
    decoder.ProcessText(passing.mid(12));
    EXPECT_EQ(lines, (QStringList{"ready", "found 192.168.1.5 ",
                                  "passing 77 2000 id=12345678 resend=0 strength=90 hits=4 low=0 volts=12.3"}));
}

TEST_F(P3Test, DatagramsCarryOnlyDiscoveryAnswers)
{
    quint8 buffer[TP3Decoder::RequestBufferSize];
    int size = sizeof buffer;
    decoder.StartRace(buffer, size);
    decoder.ProcessBytes(StartReply(Second));  // anyone on the network could send it
    decoder.ProcessBytes(Passing(5, 2 * Second));
    EXPECT_TRUE(lines.isEmpty());
    // The datagram reply must not use up the pending start, or the reply on the stream would no
    // longer count as asked for.
    EXPECT_TRUE(decoder.WaitingStart);
    EXPECT_EQ(log.size(), 2);
    decoder.ProcessText(StartReply(Second));
    EXPECT_EQ(lines, QStringList{"ready"});
}

TEST_F(P3Test, FirstPassingIsTimedFromTheStartReply)
{
    Start(5 * Second);
    // The fraction is cut off, not rounded: 1234567 microseconds give 1234 ms, where rounding
    // would give 1235.
    decoder.ProcessText(Passing(1, 5 * Second + 1234567));
    EXPECT_EQ(lines.last(), "passing 1 1234 id=12345678 resend=0 strength=90 hits=4 low=0 volts=12.3");
}

TEST_F(P3Test, StaleAndResentPassingsDoNotMoveTheTimeBase)
{
    Start(10 * Second);
    decoder.ProcessText(Passing(1, 9 * Second));                  // from before the start
    decoder.ProcessText(Passing(2, 4 * Second, /*resend*/ 2));     // resent, long before the start
    // In the flags value, 2 marks a resend and 1 a low battery. A resend from within the race
    // still counts: 12 s minus the base of 10 s gives 2000 ms.
    decoder.ProcessText(Passing(3, 12 * Second, /*resend*/ 2 | 1)); // resent during the race, low battery
    decoder.ProcessText(Passing(4, 13 * Second));
    // Had either dropped passing moved the base, passing 4 would no longer come out at 13 - 10 = 3
    // s.
    EXPECT_EQ(decoder.TimeBase, qint64(10 * Second));
    EXPECT_EQ(lines, (QStringList{"ready", "P3Decoder: passing of 1 from before the race start dropped",
                                  "P3Decoder: passing of 2 from before the race start dropped (resend)",
                                  "passing 3 2000 id=12345678 resend=1 strength=90 hits=4 low=1 volts=12.3",
                                  "passing 4 3000 id=12345678 resend=0 strength=90 hits=4 low=0 volts=12.3"}));
}

TEST_F(P3Test, ClockRestartKeepsTheRaceTimeGoing)
{
    Start(1000 * Second);
    clock.AdvanceMs(60000);
    decoder.ProcessText(Passing(1, 1060 * Second));
    // The decoder is power-cycled: its clock starts again from near zero while the race goes on.
    clock.AdvanceMs(10000);
    // The device clock falls from 1060 s to 3 s, which is the 1057 s in the message. Race time is
    // then taken from the PC clock, 60000 + 10000 = 70000 ms, and the base is set to match: 3 - 70
    // = -67 s, so it must be able to go negative.
    decoder.ProcessText(Passing(2, 3 * Second));
    clock.AdvanceMs(1000);
    decoder.ProcessText(Passing(3, 4 * Second));
    // Stops the test here if a line is missing, since the checks below index into the list.
    ASSERT_EQ(lines.size(), 5);
    EXPECT_TRUE(lines[1].startsWith("passing 1 60000 "));
    EXPECT_EQ(lines[2], "P3Decoder: decoder clock went back 1057 s; time base moved, race time goes on at 70000 ms");
    EXPECT_TRUE(lines[3].startsWith("passing 2 70000 "));
    EXPECT_TRUE(lines[4].startsWith("passing 3 71000 "));
    // The next passing, at 4 s, is ahead of the moved base and must not move it again: 4 + 67 = 71
    // s.
    EXPECT_EQ(log.filter("time base moved").size(), 1);
}

TEST_F(P3Test, StartReplyNotAskedForDuringARaceRebases)
{
    Start(500 * Second);
    clock.AdvanceMs(30000);
    // With a race running and no start pending, this reply is taken as a restarted device clock,
    // not as a new race. The 30000 ms already run are kept, so a passing 2 s later comes out at
    // 32000 ms.
    decoder.ProcessText(StartReply(Second / 5));
    clock.AdvanceMs(2000);
    decoder.ProcessText(Passing(8, Second / 5 + 2 * Second));
    EXPECT_TRUE(lines.last().startsWith("passing 8 32000 ")) << lines.join('|').toStdString();
}

TEST_F(P3Test, ANewStartTakesTheNewTimeBase)
{
    Start(10 * Second);
    decoder.ProcessText(Passing(1, 11 * Second));
    // Start goes through StartRace, so this reply is asked for and replaces the base outright.
    // Race time begins again, and 101 - 100 s gives 1000 ms just as 11 - 10 s did.
    Start(100 * Second);
    decoder.ProcessText(Passing(1, 101 * Second));
    EXPECT_EQ(lines.filter("passing 1 1000 ").size(), 2);
}

TEST_F(P3Test, FirstPassingWithoutAStartClockSetsTheBase)
{
    // A start reply without its clock field, or with a clock of 0: the time base is unknown until a passing.
    const std::pair<const char *, QByteArray> replies[] = {
        {"no clock field", Record(0x24, QByteArray())},
        {"clock 0", StartReply(0)},
    };
    for (const auto &[name, reply] : replies) {
        // A new decoder for each case, so that no base is carried over from the one before.
        TP3Decoder fresh;
        fresh.SetClock(&clock);
        QStringList seen;
        fresh.OnPassing = [&seen](TDecoder &, quint32, bool, const QString &tx, qint32 ms, qint32, qint32, bool,
                                  double) { seen << QStringLiteral("%1 %2").arg(tx).arg(ms); };
        quint8 buffer[TP3Decoder::RequestBufferSize];
        int size = sizeof buffer;
        fresh.StartRace(buffer, size);
        fresh.ProcessText(reply);
        // The race counts as started even though the reply gave no usable clock; only the base is
        // left open.
        EXPECT_TRUE(fresh.Started) << name;
        fresh.ProcessText(Passing(1, 7 * Second));
        fresh.ProcessText(Passing(2, 8 * Second));
        EXPECT_EQ(seen, (QStringList{"1 0", "2 1000"})) << name;
        // The base lies one microsecond before the first passing. That passing is 1 microsecond
        // into the race and is cut to 0 ms; the second, at 1000001 microseconds, is cut to 1000.
        EXPECT_EQ(fresh.TimeBase, qint64(7 * Second) - 1) << name;
    }
}

// A device time with its top bit set is no time: taken as the time base, it made every later passing's race time
// wrap round to a negative one.
TEST_F(P3Test, ADecoderTimeOutOfRangeIsNoTime)
{
    constexpr quint64 TopBit = quint64(1) << 63;
    // The start reply, then what a passing at TopBit + 7 s and two at 7 s and 8 s give.
    const std::tuple<const char *, QByteArray, QStringList> casos[] = {
        {"start clock known", StartReply(5 * Second), {"drop 1", "2 2000", "3 3000"}},
        {"start clock 0: the first passing gives the base", StartReply(0), {"drop 1", "2 0", "3 1000"}},
        {"start clock out of range", StartReply(TopBit + 5 * Second), {"drop 1", "2 0", "3 1000"}},
    };
    for (const auto &[caso, reply, expected] : casos) {
        TP3Decoder fresh;
        fresh.SetClock(&clock);
        QStringList seen;
        fresh.OnPassing = [&seen](TDecoder &, quint32, bool, const QString &tx, qint32 ms, qint32, qint32, bool,
                                  double) { seen << QStringLiteral("%1 %2").arg(tx).arg(ms); };
        fresh.OnMessage = [&seen](TDecoder &, const QString &text, MessageKind) {
            // Only the out-of-range message is recorded, so other messages do not upset the
            // comparison.
            if (text.contains("passing of 1 with a decoder time out of range dropped"))
                seen << "drop 1";
        };
        quint8 buffer[TP3Decoder::RequestBufferSize];
        int size = sizeof buffer;
        fresh.StartRace(buffer, size);
        fresh.ProcessText(reply);
        // Comes first on purpose: while the base is open, this is the passing that would be taken
        // for it.
        fresh.ProcessText(Passing(1, TopBit + 7 * Second));
        fresh.ProcessText(Passing(2, 7 * Second));
        fresh.ProcessText(Passing(3, 8 * Second));
        EXPECT_EQ(seen, expected) << caso;
    }
}

TEST_F(P3Test, StatusAndVersionValues)
{
    int statuses = 0, versions = 0;
    decoder.OnStatus = [&](TDecoder &, quint32) { ++statuses; };
    decoder.OnVersion = [&](TDecoder &, quint32) { ++versions; };
    // The temperature is a signed 16-bit value, so FFFB must read as -5 and not 65531, and the
    // voltage is sent in tenths: 121 is 12.1. Field 0x81 is two bytes long here where four are
    // expected, so DecoderId keeps its 0.
    decoder.ProcessText(Record(0x02, Field(0x01, Le(17, 2)) + Field(0x07, Le(quint16(-5), 2)) + Field(0x0C, Le(121, 1)) +
                                         Field(0x81, Le(99, 2))));
    EXPECT_EQ(decoder.Noise, 17);
    EXPECT_EQ(decoder.Temperature, -5);
    EXPECT_DOUBLE_EQ(decoder.Voltage, 12.1);
    EXPECT_EQ(decoder.DecoderId, 0u) << "a general field of another length is skipped";
    // The explicit length of 5 carries the zero byte and the x behind it into the record; the
    // version text must end at the zero.
    decoder.ProcessText(Record(0x03, Field(0x01, Le(20, 1)) + Field(0x02, "Box") + Field(0x03, QByteArray("4.1\0x", 5)) +
                                         Field(0x04, Le(86400, 4)) + Field(0x08, Le(812, 2)) + Field(0x81, Le(7, 4))));
    EXPECT_EQ(decoder.DeviceType, QStringLiteral("ChipX"));
    EXPECT_EQ(decoder.Description, QStringLiteral("Box"));
    EXPECT_EQ(decoder.Version, QStringLiteral("4.1"));
    // The build date arrives as seconds since 1970 and is kept as a day count in which 1 January
    // 1970 is 25569; 86400 seconds add one day.
    EXPECT_DOUBLE_EQ(decoder.BuildDate, 25570.0);
    EXPECT_EQ(decoder.Build, 812);
    EXPECT_EQ(decoder.DecoderId, 7u);
    EXPECT_EQ(statuses, 1);
    EXPECT_EQ(versions, 1);
}

TEST(P3Texts, DeviceTypesAndAddressModes)
{
    const std::pair<int, const char *> types[] = {{16, "AMBrc"}, {17, "AMBMX"}, {18, "TranX"}, {19, "TranX Pro"},
                                                  {20, "ChipX"}, {21, "Unkown device"}, {0, "Unkown device"}};
    for (const auto &[type, text] : types)
        EXPECT_EQ(TP3Decoder::DeviceTypeText(type), QString::fromLatin1(text));
    // Modes 0 and 4 lie just outside the named range of 1 to 3 at either end.
    const std::pair<int, const char *> modes[] = {{1, "Static"}, {2, "DHCP"}, {3, "APIPA"}, {0, "Unknown"}, {4, "Unknown"}};
    for (const auto &[mode, text] : modes)
        EXPECT_EQ(TP3Decoder::IpModeText(mode), QString::fromLatin1(text));
}

}  // namespace

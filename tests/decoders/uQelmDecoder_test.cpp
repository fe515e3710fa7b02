// Qelm: arming, telemetry of a passing, clock records, recovery of the record boundaries.

#include "DetectionTestSupport.h"
#include "RecordingPort.h"
#include "uQelmDecoder.h"

using namespace timing;

namespace {

// An 8-byte clock record: E8 03 00 00 is 1000, low byte first, and 5A is a battery of 90. The
// first clock becomes time zero, so it is reported as 0 ms and later passings count from 1000.
const QByteArray Clock1000 = QByteArray::fromHex("08E80300005A0000");

// The callbacks, apart from the log, write into one list, so the tests check the order of events
// too, and an unexpected message breaks an exact comparison.
class QelmTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        decoder.SetClock(&clock);
        decoder.OnPassing = [this](TDecoder &, qint32, const QString &tx, qint32 ms, qint32 battery, qint32 engine,
                                   qint32 crash, qint32 fet) {
            lines << QStringLiteral("passing %1 %2 battery=%3 engine=%4 crash=%5 fet=%6")
                         .arg(tx)
                         .arg(ms)
                         .arg(battery)
                         .arg(engine)
                         .arg(crash)
                         .arg(fet);
        };
        decoder.OnClock = [this](TDecoder &, qint32, qint32 battery, double time) {
            // The time arrives as a fraction of a day; 86400000 turns it into milliseconds.
            lines << QStringLiteral("clock %1 %2").arg(battery).arg(time * 86400000.0);
        };
        decoder.OnReadyToStart = [this](TDecoder &, qint32) { lines << QStringLiteral("ready"); };
        decoder.OnMessage = [this](TDecoder &, const QString &text, MessageKind) { lines << text; };
        decoder.OnLog = [](int, const QString &) {};
    }

    // Declared before the decoder that is given its address, so it is destroyed after it.
    detectiontest::FakeClock clock;
    TQelmDecoder decoder;
    QStringList lines;
};

TEST_F(QelmTest, SetupPortSetsTheLineAndDisarms)
{
    RecordingPort port;
    // Arms first; otherwise the check for a disarmed decoder would prove nothing.
    decoder.StartCommand();
    decoder.SetupPort(&port, QStringLiteral("/dev/ttyS0"));
    EXPECT_EQ(port.LineUsed, (TLineSettings{38400, 8, Parity::None, 1, false, false}));
    EXPECT_FALSE(decoder.Armed);
}

TEST_F(QelmTest, PassingCarriesTheTelemetryOfItsTransponder)
{
    EXPECT_TRUE(decoder.StartCommand().isEmpty());
    // Transponder 0x0201; byte 8 = 10101 011 (battery 21 + 43, engine 3); byte 9 = 00110 101 (crash 6, FET 5).
    decoder.ProcessData(Clock1000 + QByteArray::fromHex("0A6E05000001 02AB35 00"));
    // The passing's time 6E 05 is 1390, less the clock's 1000 gives 390 ms.
    EXPECT_EQ(lines, (QStringList{"ready", "clock 90 0", "passing 513 390 battery=64 engine=3 crash=6 fet=5"}));
}

TEST_F(QelmTest, NothingCountsBeforeTheStartOrAfterTheStop)
{
    decoder.ProcessData(Clock1000 + QByteArray::fromHex("0AE20400002C013A1100"));
    EXPECT_TRUE(lines.isEmpty());
    EXPECT_EQ(decoder.BufferedBytes(), 0);
    decoder.StartCommand();
    // Both records carry the time 1000, so both report 0.
    decoder.ProcessData(Clock1000 + Clock1000);
    decoder.StopCommand();
    decoder.ProcessData(QByteArray::fromHex("0AE20400002C013A1100"));
    EXPECT_EQ(lines, (QStringList{"ready", "clock 90 0", "clock 90 0"}));
}

TEST_F(QelmTest, PassingSplitOverChunksIsDecodedAtItsTenthByte)
{
    decoder.StartCommand();
    decoder.ProcessData(Clock1000 + QByteArray::fromHex("0A"));
    const QByteArray rest = QByteArray::fromHex("E20400002C013A1100");
    // With the 0A already sent, these eight bytes make nine of the ten, so only the ready and
    // clock lines exist.
    for (char byte : rest.left(8))
        decoder.ProcessData(QByteArray(1, byte));
    EXPECT_EQ(lines.size(), 2);
    decoder.ProcessData(rest.right(1));
    EXPECT_EQ(lines.last(), "passing 300 250 battery=50 engine=2 crash=2 fet=1");
}

TEST_F(QelmTest, BytesWithoutAClockRecordDoNotPileUp)
{
    decoder.StartCommand();
    decoder.ProcessData(QByteArray(5000, '\x55'));
    EXPECT_LT(decoder.BufferedBytes(), 9);
    decoder.ProcessData(Clock1000 + Clock1000);
    EXPECT_EQ(lines.first(), "ready");
}

TEST_F(QelmTest, PartialRecordBeforeASilenceIsDropped)
{
    decoder.StartCommand();
    decoder.ProcessData(Clock1000 + QByteArray::fromHex("0AE2040000"));
    // Without the drop, the next five bytes would complete the old record and give transponder
    // E20A with a wrong time.
    clock.AdvanceMs(1500);
    decoder.ProcessData(QByteArray::fromHex("0AE20400002C013A1100"));
    EXPECT_EQ(lines.last(), "passing 300 250 battery=50 engine=2 crash=2 fet=1");
}

}  // namespace

// Speed Transponder: port set-up, start commands, simulation, synchronisation and record checks.

#include "DetectionTestSupport.h"
#include "RecordingPort.h"
#include "uSpeedTxDecoder.h"

using namespace timing;

namespace {

// The port starts closed, so each test decides whether and how it is opened. Log entries keep
// their level in front and go to a list of their own, apart from the events.
class SpeedTxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        decoder.SetClock(&clock);
        decoder.OnPassing = [this](TDecoder &, qint32, const QString &tx, qint32 ms) {
            lines << QStringLiteral("passing %1 %2").arg(tx).arg(ms);
        };
        decoder.OnReadyToStart = [this](TDecoder &, qint32) { lines << QStringLiteral("ready"); };
        decoder.OnMessage = [this](TDecoder &, const QString &text, MessageKind) { lines << text; };
        decoder.OnLog = [this](int level, const QString &text) { log << QStringLiteral("%1 %2").arg(level).arg(text); };
    }

    detectiontest::FakeClock clock;
    RecordingPort port{false};
    TSpeedTxDecoder decoder;
    QStringList lines;
    QStringList log;
};

TEST_F(SpeedTxTest, OpenSetsTheLineWithFlowControlAndOpensThePort)
{
    // Arms the decoder first, so that the last check shows Open disarming it.
    decoder.Reset();
    decoder.Open(&port, QStringLiteral("/dev/ttyUSB1"));
    EXPECT_TRUE(port.IsOpen());
    EXPECT_EQ(port.Name(), QStringLiteral("/dev/ttyUSB1"));
    EXPECT_EQ(port.LineUsed, (TLineSettings{9600, 8, Parity::None, 1, true, true}));
    EXPECT_FALSE(decoder.Armed) << "opening disarms";
}

TEST_F(SpeedTxTest, StartSendsTheMinimumLapInHexadecimalSecondsThenTheReset)
{
    decoder.Open(&port, QStringLiteral("/dev/ttyUSB1"));
    // The lap goes in as a fraction of a day and is rounded to whole seconds, then written in at
    // least two hexadecimal digits: 5.4 gives 05, 5.6 gives 06, 20 gives 14, and 300 needs three
    // digits, 12C.
    const std::pair<double, QByteArray> cases[] = {
        {5.4, "S05\r"}, {5.6, "S06\r"}, {20, "S14\r"}, {300, "S12C\r"}, {0, "S00\r"},
    };
    for (const auto &[seconds, expected] : cases) {
        port.Written.clear();
        decoder.SendMinLap(seconds / 86400.0);
        EXPECT_EQ(port.Written, expected) << seconds;
    }
    port.Written.clear();
    decoder.Reset();
    EXPECT_EQ(port.Written, QByteArray("RES\r"));
    EXPECT_TRUE(decoder.Armed);
}

TEST_F(SpeedTxTest, ClosedPortSendsNothingButResetStillArms)
{
    // The port is assigned without Open, so it stays closed.
    decoder.Port = &port;
    decoder.SendMinLap(10 / 86400.0);
    decoder.Reset();
    EXPECT_TRUE(port.Written.isEmpty());
    EXPECT_TRUE(decoder.Armed);
}

TEST_F(SpeedTxTest, SimulationOnlyLogsTheCommands)
{
    // Must be set before Open, which then leaves the port closed.
    decoder.Simulate = true;
    decoder.Open(&port, QStringLiteral("/dev/ttyUSB1"));
    EXPECT_FALSE(port.IsOpen());
    decoder.SendMinLap(5.4 / 86400.0);
    decoder.Reset();
    EXPECT_TRUE(port.Written.isEmpty());
    EXPECT_EQ(log, (QStringList{"6 SpeedTransponder Send S05\r", "6 SpeedTransponder Send RES\r"}));
}

TEST_F(SpeedTxTest, RecordsSplitOverChunksAndStop)
{
    decoder.Reset();
    // The four bytes 90 00 00 00 synchronise and are split over two chunks; the 07 behind them
    // already starts a record. Record 07 01 02 19 is transponder 7 at 1 minute and 2 seconds,
    // 62000 ms, and the last byte adds 100.
    decoder.ProcessData(QByteArray::fromHex("9000"));
    decoder.ProcessData(QByteArray::fromHex("000007"));
    decoder.ProcessData(QByteArray::fromHex("010219"));
    EXPECT_EQ(lines, (QStringList{"ready", "passing 7 62100"}));
    decoder.StopCommand();
    EXPECT_FALSE(decoder.Synced);
    decoder.ProcessData(QByteArray::fromHex("07010219"));
    EXPECT_EQ(lines.size(), 2) << "disarmed";
    EXPECT_EQ(decoder.BufferedBytes(), 0);
}

TEST_F(SpeedTxTest, LostByteIsRecoveredAfterASilence)
{
    decoder.Reset();
    decoder.ProcessData(QByteArray::fromHex("90000000" "070102"));  // the last byte of the record was lost
    // Without the drop, the 09 that follows would complete the old record as 07 01 02 09 and shift
    // all later ones.
    clock.AdvanceMs(1200);
    decoder.ProcessData(QByteArray::fromHex("09010500"));
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], "ready");
    EXPECT_TRUE(lines[1].contains("partial record 07 01 02 dropped"));
    EXPECT_EQ(lines[2], "passing 9 65000");
}

TEST_F(SpeedTxTest, ImplausibleRecordIsLoggedAndTheNextChunkStartsAfresh)
{
    decoder.Reset();
    // 3C is 60 seconds, which is out of range. The trailing 09 01 is cleared along with it; if
    // kept, the next chunk would be read as 09 01 09 01. Synchronisation survives, as no new 90 00
    // 00 00 is sent.
    decoder.ProcessData(QByteArray::fromHex("90000000" "0701" "3C00" "0901"));
    decoder.ProcessData(QByteArray::fromHex("09010500"));
    EXPECT_EQ(lines, (QStringList{"ready", "Speed Transponder record 07 01 3C 00 out of range: buffer cleared",
                                  "passing 9 65000"}));
    EXPECT_EQ(log.size(), 1);
}

}  // namespace

// AMB serial, U-Sec, DCD and Orvid: state and commands beyond the decoding tables.

#include "DetectionTestSupport.h"
#include "RecordingPort.h"
#include "uAMBDecoder.h"
#include "uDCDDecoder.h"
#include "uOrvidDecoder.h"
#include "uUlvoDecoder.h"

using namespace timing;
using detectiontest::Recorder;

namespace {

// The first $ record sets DecoderId and fires OnDecoderStarted; the second, with 77, changes
// neither, so a repeated reply cannot rename a running decoder.
TEST(AMB, LearnsTheIdOnceAndBuildsItsRecordsWithIt)
{
    TAMBDecoder decoder;
    QList<qint32> started;
    decoder.OnDecoderStarted = [&](TDecoder &, qint32 value) { started << value; };
    EXPECT_EQ(decoder.WakeUpRecord(), QByteArray("\x01\r\n"));
    decoder.ProcessData("\x01$\t4242\r\n\x01$\t77\r\n");
    EXPECT_EQ(decoder.DecoderId, QStringLiteral("4242"));
    EXPECT_EQ(started, QList<qint32>{4242});
    EXPECT_EQ(decoder.SettingsRecord(), QByteArray("\x01?,4242,0,37,0,\r\n"));
    EXPECT_EQ(decoder.StartCommand(), QByteArray("\x01?,4242,0,11,\r\n"));
    // Start and stop share one record, so the bytes written do not tell which was meant.
    EXPECT_EQ(decoder.StopCommand(), decoder.StartCommand());
    // The same decoder, its id still known, returns no start record once its kind is 9200.
    decoder.DecoderKind = TAMBDecoder::Kind9200;
    EXPECT_TRUE(decoder.StartCommand().isEmpty());
}

TEST(AMB, PassingCarriesTagAndBattery)
{
    TAMBDecoder decoder;
    Recorder r;
    r.Attach(decoder);
    // The record stops at CR, so it stays incomplete until the LF arrives in the next call. Its
    // time field is in seconds: 12.5 becomes 12500 ms.
    decoder.ProcessData("\x01@\t7\t1\t4711\t12.5\t20\t101\t3\r");
    EXPECT_TRUE(r.lines.isEmpty());
    decoder.ProcessData("\n");
    EXPECT_EQ(r.lines, QStringList{QStringLiteral("passing 4711 12500 tag=7 hits=20 level=101 battery=3")});
    EXPECT_EQ(TAMBDecoder::BatteryText(2), QStringLiteral("Normal"));
    EXPECT_EQ(TAMBDecoder::BatteryText(3), QStringLiteral("Low"));
    EXPECT_EQ(TAMBDecoder::BatteryText(9), QStringLiteral("Unkown: 9"));
}

// Both handlers append to one list, because separate counters would not show which event came
// first.
TEST(AMB, Kind9200TimeRecordFiresStartedThenClockReset)
{
    TAMBDecoder decoder;
    decoder.DecoderKind = TAMBDecoder::Kind9200;
    QStringList order;
    decoder.OnDecoderStarted = [&](TDecoder &, qint32) { order << QStringLiteral("started"); };
    decoder.OnClockReset = [&](TDecoder &, qint32) { order << QStringLiteral("clock"); };
    decoder.ProcessData("##TIM010203\r\n");
    EXPECT_TRUE(decoder.Synced);
    // The six digits read as hhmmss: 01:02:03 is 3723 s, so the time base is 3723000 ms.
    EXPECT_EQ(decoder.TimeBase, (3600 + 2 * 60 + 3) * 1000);
    EXPECT_EQ(order, (QStringList{QStringLiteral("started"), QStringLiteral("clock")}));
}

TEST(Ulvo, StartAndStopArmAndDisarm)
{
    TUlvoDecoder decoder;
    Recorder r;
    r.Attach(decoder);
    QStringList status;
    int ready = 0;
    decoder.OnStatus = [&](TDecoder &, qint32, const QString &kind, const QString &value) { status << kind + value; };
    decoder.OnReadyToStart = [&](TDecoder &, qint32) { ++ready; };
    RecordingPort port;
    decoder.SetupPort(&port, QStringLiteral("p"));
    EXPECT_EQ(port.LineUsed.BaudRate, 115200);

    // There is nothing to send here; the call matters for its side effect of arming the decoder,
    // which the T record then relies on.
    EXPECT_TRUE(decoder.StartCommand().isEmpty());
    decoder.ProcessData("T,5000\r\n");
    EXPECT_EQ(decoder.TimeBase, 5000);
    EXPECT_EQ(ready, 1);
    decoder.StopCommand();
    // While armed, the first line would be a passing at 6234 - 5000 = 1234 ms. The L line still
    // reaches OnStatus, so stopping mutes passings but not status.
    decoder.ProcessData("17,6234\r\nL,3\r\n");
    EXPECT_TRUE(r.lines.isEmpty()) << "disarmed";
    EXPECT_EQ(status, QStringList{QStringLiteral("L3")});

    decoder.StartCommand();  // a new start takes a new time base
    // 9500 - 9000 gives 500 ms; had the base of the first start survived, the result would be
    // 4500.
    decoder.ProcessData("T,9000\r\n17,9500\r\n");
    EXPECT_EQ(ready, 2);
    EXPECT_EQ(r.lines, QStringList{QStringLiteral("passing 17 500 tag=0 hits=0 level=0 battery=0")});
}

TEST(DCD, StartRequestGoesToThePortAndArms)
{
    RecordingPort port;
    TDCDDecoder decoder;
    decoder.SetupPort(&port, QStringLiteral("p"));
    EXPECT_EQ(port.LineUsed.BaudRate, 115200);
    decoder.ProcessData("SYNC: 1\r\n");
    EXPECT_EQ(decoder.BufferedBytes(), 0) << "nothing is queued before the start";
    // The request is written straight to the port and the returned command is empty, so SetupPort
    // has to come before StartCommand.
    EXPECT_TRUE(decoder.StartCommand().isEmpty());
    EXPECT_EQ(port.Written, QByteArray("1\r"));
    EXPECT_TRUE(decoder.Armed);
    decoder.ProcessData("SYNC: 50000\r\n");
    EXPECT_EQ(decoder.TimeBase, 50000);
    decoder.StopCommand();
    EXPECT_FALSE(decoder.Armed);
}

// The decoder is armed and the text is a whole record apart from its ending. The bytes left in the
// buffer show that it is waiting for more input, not that it threw the line away.
TEST(DCD, LoneLfDoesNotEndALine)
{
    RecordingPort port;
    TDCDDecoder decoder;
    decoder.SetupPort(&port, QStringLiteral("p"));
    decoder.StartCommand();
    Recorder r;
    r.Attach(decoder);
    decoder.ProcessData("ID: 0042 51234\n");
    EXPECT_TRUE(r.lines.isEmpty());
    EXPECT_GT(decoder.BufferedBytes(), 0);
}

TEST(Orvid, SetupAppliesTheDescriptionAndStartFiresReady)
{
    RecordingPort port;
    TOrvidDecoder decoder;
    // The fields are device, baud rate, data bits, parity and stop bits, in that order.
    decoder.PortSetup = QStringLiteral("/dev/ttyUSB3,4800,7,E,2");
    decoder.SetupPort(&port);
    EXPECT_EQ(port.Name(), QStringLiteral("/dev/ttyUSB3"));
    EXPECT_EQ(port.LineUsed, (TLineSettings{4800, 7, Parity::Even, 2, false, false}));

    int ready = 0;
    decoder.OnReadyToStart = [&](TDecoder &, qint32) { ++ready; };
    Recorder r;
    r.Attach(decoder);
    // Each record is sent in a different state: #1 before the start, #2 while armed, #3 after the
    // stop. Only #2 is reported, with time 0 because the record carries no time.
    decoder.ProcessData("#1");
    decoder.StartCommand();
    EXPECT_EQ(ready, 1);
    decoder.ProcessData("#2");
    decoder.StopCommand();
    decoder.ProcessData("#3");
    EXPECT_EQ(r.lines, QStringList{QStringLiteral("passing 2 0 tag=0 hits=0 level=0 battery=0")});
}

TEST(Orvid, DefaultDescription)
{
    // ParseLineDescription returns the port name and fills the line settings through its second
    // argument.
    TLineSettings line;
    EXPECT_EQ(ParseLineDescription(TOrvidDecoder().PortSetup, line), QStringLiteral("COM1"));
    EXPECT_EQ(line, (TLineSettings{2400, 8, Parity::None, 1, false, false}));
}

}  // namespace

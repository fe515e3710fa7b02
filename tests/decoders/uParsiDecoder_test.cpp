// Parsi and CronoNet: time bases taken from the PC counter, the device clock and reading stamps.

#include "DetectionTestSupport.h"
#include "Exception.h"
#include "RecordingPort.h"
#include "uCronoNetDecoder.h"
#include "uParsiDecoder.h"

using namespace timing;
using detectiontest::FakeClock;

namespace {

// Checks how two decoders turn device times into race times. The Parsi tests feed lines whose
// clock counts quarter milliseconds; a detection's time is that count divided by 4, less Offset,
// and the tests differ in where Offset comes from. The CronoNet tests record HTTP requests in
// place of sending them and feed text from several clients, whose readings share one time base.
class ParsiFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        decoder.SetClock(&clock);
        decoder.SetupPort(&port, QStringLiteral("p"));
        decoder.OnDetection = [this](TDecoder &, const TDetection &p) { times.push_back(p.TimeMs); };
    }
    static QByteArray Line(quint32 quarters)
    {
        // The time is eight upper-case hex digits padded with zeros: 40000 quarters, or 10000 ms,
        // become 00009C40.
        return "00000A" + QByteArray::number(quarters, 16).rightJustified(8, '0').toUpper() + "\r\n";
    }

    FakeClock clock;
    RecordingPort port;
    TParsiDecoder decoder;
    std::vector<qint32> times;
};

TEST_F(ParsiFixture, PcSynchronisedStartTakesTheOffsetFromTheFirstLine)
{
    decoder.Start(true);
    clock.AdvanceMs(2000);
    // Hex 7530 is 30000 quarters, or 7500 ms. The PC clock says 2000 ms have passed since the
    // start, so the start lay at 5500 on the device clock.
    decoder.ProcessData("00000A00007530\r\n");
    EXPECT_EQ(decoder.Offset, 5500);
    decoder.ProcessData("00000A00009C40\r\n");
    EXPECT_EQ(times, (std::vector<qint32>{2000, 4500}));
}

TEST_F(ParsiFixture, StartExtrapolatesTheLastLineSeen)
{
    decoder.Start(false);
    decoder.ProcessData(Line(40000));  // 10000 ms on the device clock
    decoder.StopCommand();
    clock.AdvanceMs(1500);
    decoder.Start(false);
    // The offset is known before any new line arrives: the last line's 10000 ms plus the 1500 ms
    // gone by since.
    EXPECT_EQ(decoder.Offset, 11500);
    clock.AdvanceMs(300);
    decoder.ProcessData(Line(4 * 11800));
    EXPECT_EQ(times.back(), 300);
}

TEST_F(ParsiFixture, ResetReportsOnTheDeviceClock)
{
    decoder.Start(false);
    decoder.ProcessData(Line(40000));
    decoder.StopCommand();
    decoder.Reset();
    decoder.Start(false);
    // Reset forgets the last line, so there is nothing to extrapolate from and times stay on the
    // device clock: 40004 / 4 = 10001.
    EXPECT_EQ(decoder.Offset, 0);
    decoder.ProcessData(Line(40004));
    EXPECT_EQ(times.back(), 10001);
}

TEST_F(ParsiFixture, DeviceClockRollOverKeepsCountingUp)
{
    decoder.Start(false);
    decoder.ProcessData(Line(0xFFFFFFF0));
    // The 32-bit count wraps between these lines. From FFFFFFF0 to 00000010 is 32 quarters, so the
    // time must grow by 8 ms.
    decoder.ProcessData(Line(0x00000010));
    ASSERT_EQ(times.size(), 2u);
    EXPECT_EQ(qint64(times[1]) - times[0], 8) << "32 quarter milliseconds later";
}

TEST_F(ParsiFixture, NotArmedIgnoresEverything)
{
    decoder.ProcessData(Line(40000));
    EXPECT_TRUE(times.empty());
    // The bytes are dropped and not kept, so nothing received before a start can be read after it.
    EXPECT_EQ(decoder.BufferedBytes(), 0);
}

class FakeHttp : public TCronoNetHttp {
public:
    void Get(const QString &url, const QByteArray &authorization) override
    {
        if (fail)
            throw platform::Exception(QStringLiteral("connection refused"));
        requests << url + QStringLiteral(" ") + QString::fromLatin1(authorization);
    }
    QStringList requests;
    bool fail = false;
};

TEST(CronoNet, StartClearsTheReaderAndAsksForTheMarker)
{
    FakeHttp http;
    TCrononetDecoder decoder;
    decoder.Http = &http;
    decoder.Host = QStringLiteral("reader");
    decoder.User = QStringLiteral("user");
    decoder.Password = QStringLiteral("secret");
    // Set beforehand to show that Start clears an old base.
    decoder.TimeBase = 5;
    EXPECT_TRUE(decoder.Start());
    // The reader is cleared before the marker is asked for. The authorization is the Base64 form
    // of user and password joined by a colon.
    EXPECT_EQ(http.requests, (QStringList{QStringLiteral("http://reader:8080/clear Basic dXNlcjpzZWNyZXQ="),
                                          QStringLiteral("http://reader:8080/step?id=66666 Basic dXNlcjpzZWNyZXQ=")}));
    EXPECT_FALSE(decoder.TimeBase.has_value());
    http.fail = true;
    EXPECT_THROW(decoder.Start(), platform::Exception);
}

TEST(CronoNet, EachClientKeepsItsOwnPartialLine)
{
    TCrononetDecoder decoder;
    QStringList seen;
    decoder.OnRegisterCar = [&](TDecoder &, const QString &tx, qint32 ms) { seen << QStringLiteral("%1@%2").arg(tx).arg(ms); };
    decoder.ClientConnected(1);
    decoder.ClientConnected(2);
    EXPECT_EQ(decoder.Client, quintptr(2));
    decoder.ProcessData(1, "x,AB0000001,2024-05-01 10:00:");
    // This line is complete first, so its time becomes the base and reads 0. Client 1's reading is
    // a second earlier and comes out as -1000, because both clients share the base.
    decoder.ProcessData(2, "x,AB0000002,2024-05-01 10:00:02.000\n");
    decoder.ProcessData(1, "01.000\n");
    EXPECT_EQ(seen, (QStringList{QStringLiteral("00002@0"), QStringLiteral("00001@-1000")}));

    decoder.ProcessData(2, "x,AB0000002,2024-05-01 10:");
    // Must discard the half line, or the next data from client 2 would be joined to it and spoil
    // the reading.
    decoder.ClientDisconnected(2);
    EXPECT_FALSE(decoder.Client.has_value());
    decoder.ProcessData(2, "x,AB0000003,2024-05-01 10:00:03.000\n");
    EXPECT_EQ(seen.last(), QStringLiteral("00003@1000")) << "a reconnected client starts a fresh line";
}

}  // namespace

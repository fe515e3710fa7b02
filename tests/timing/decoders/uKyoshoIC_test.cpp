// Kyosho IC Tag: acknowledgement, time base on the PC counter, duplicate records, silence realignment.

#include "DetectionTestSupport.h"
#include "RecordingPort.h"
#include "uKyoshoIC.h"

using namespace timing;
using detectiontest::Recorder;

namespace {

// Byte 6 holds the hits, here 5, after the transponder in bytes 2 to 5; TagB differs in its last
// transponder byte and has 3 hits.
const QByteArray TagA = QByteArray::fromHex("0102A1B2C3D405FFFFFFFF");
const QByteArray TagB = QByteArray::fromHex("0102A1B2C3D503FFFFFFFF");

class KyoshoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The decoder takes its time from this clock, so time passes only where a test calls
        // AdvanceMs.
        decoder.SetClock(&clock);
        recorder.Attach(decoder);
        // Set after Attach, so this empty handler is the one that stays.
        decoder.OnLog = [](int, const QString &) {};
    }

    detectiontest::FakeClock clock;
    TKyoshoDecoder decoder;
    Recorder recorder;
};

TEST_F(KyoshoTest, StartCommandAndLine)
{
    // The last byte is the XOR of those before it: 31 ^ 04 ^ 01 = 34, and for the stop 32 ^ 03 =
    // 31.
    EXPECT_EQ(decoder.StartCommand(), QByteArray::fromHex("31040134"));
    EXPECT_TRUE(decoder.WaitingStart);
    EXPECT_EQ(decoder.StopCommand(), QByteArray::fromHex("320331"));
    EXPECT_TRUE(decoder.WaitingStop);
    RecordingPort port;
    decoder.SetupPort(&port);
    EXPECT_EQ(port.LineUsed, (TLineSettings{38400, 8, Parity::None, 1, false, false}));
}

TEST_F(KyoshoTest, AcknowledgementResetsTheClockBeforeTheRecordOfTheSameChunk)
{
    decoder.StartCommand();
    clock.AdvanceMs(700);  // the acknowledgement, not the command, is time 0
    // Two other bytes come before the 5F and are skipped. The record behind it gets time 0, so the
    // clock has to be reset before the rest of the chunk is decoded.
    decoder.ProcessData(QByteArray::fromHex("77785F") + TagA);
    EXPECT_FALSE(decoder.WaitingStart);
    clock.AdvanceMs(1234);
    decoder.ProcessData(TagB);
    EXPECT_EQ(recorder.lines, (QStringList{"clock 0", "passing A1B2C3D4 0 tag=0 hits=5 level=0 battery=0",
                                           "passing A1B2C3D5 1234 tag=0 hits=3 level=0 battery=0"}));
}

TEST_F(KyoshoTest, AcknowledgementOfTheStopFiresNothing)
{
    decoder.StopCommand();
    decoder.ProcessData(QByteArray::fromHex("5F") + TagA);
    EXPECT_FALSE(decoder.WaitingStop);
    EXPECT_EQ(recorder.lines, QStringList{"passing A1B2C3D4 0 tag=0 hits=5 level=0 battery=0"});
}

TEST_F(KyoshoTest, IdenticalRecordsAreOneWithinAChunkAndTwoAcrossChunks)
{
    // The comparison with the previous record ends with the ProcessData call; the same bytes in a
    // later call are a new passing.
    decoder.ProcessData(TagA + TagA);
    EXPECT_EQ(recorder.lines.size(), 1);
    decoder.ProcessData(TagA);
    EXPECT_EQ(recorder.lines.size(), 2);
}

TEST_F(KyoshoTest, TenBytesWaitForTheEleventh)
{
    decoder.ProcessData(TagA.left(10));
    EXPECT_TRUE(recorder.lines.isEmpty());
    EXPECT_EQ(decoder.BufferedBytes(), 10);
    decoder.ProcessData(TagA.right(1));
    EXPECT_EQ(recorder.lines.size(), 1);
}

TEST_F(KyoshoTest, PartialRecordBeforeASilenceIsDroppedSoTheNextRecordIsWhole)
{
    decoder.ProcessData(TagA.left(6));  // the rest was lost on the line
    clock.AdvanceMs(1500);
    // Had the six old bytes stayed, the first five of TagB would have completed them to eleven: a
    // false passing of A1B2C3D4 with 1 hit, and every later record shifted.
    decoder.ProcessData(TagB);
    ASSERT_EQ(recorder.lines.size(), 2);
    EXPECT_TRUE(recorder.lines[0].startsWith("error TKyoshoDecoder.ProcessData: partial record 01 02 A1 B2 C3 D4"));
    EXPECT_EQ(recorder.lines[1], "passing A1B2C3D5 0 tag=0 hits=3 level=0 battery=0");
}

TEST_F(KyoshoTest, SlowHandlerIsNoSilence)
{
    // A passing handler that takes long (a database write) must not make the rest of a record look stale.
    decoder.OnDetection = [this](TDecoder &, const TDetection &p) {
        recorder.lines << p.Transponder;
        clock.AdvanceMs(3000);
    };
    decoder.ProcessData(TagA + TagB.left(4));
    // By the clock these bytes come 3000 ms after the call that brought the first four began.
    // Measuring the silence from the start of that call would drop them.
    decoder.ProcessData(TagB.mid(4));
    EXPECT_EQ(recorder.lines, (QStringList{"A1B2C3D4", "A1B2C3D5"}));
}

}  // namespace

namespace {

TEST_F(KyoshoTest, ARecordThatCannotBeADetectionSilencesTheLineUntilItPauses)
{
    struct Case {
        const char *why;
        QByteArray record;
    };
    const Case cases[] = {
        {"no hits", QByteArray::fromHex("0102A1B2C3D400FFFFFFFF")},
        {"no tag identity", QByteArray::fromHex("010200000000050FFFFFFF")},
        {"no tag identity", QByteArray::fromHex("0102FFFFFFFF05FFFFFFFF")},
    };
    for (const Case &c : cases) {
        recorder.lines.clear();
        clock.AdvanceMs(2000);
        // TagA is well formed but shares the chunk with the bad record, so it is lost too.
        decoder.ProcessData(c.record + TagA);
        clock.AdvanceMs(100);
        decoder.ProcessData(TagB);  // no pause yet: still dropped
        clock.AdvanceMs(1500);
        decoder.ProcessData(TagB);
        // One error and one passing: the chunks dropped in between add no error of their own.
        ASSERT_EQ(recorder.lines.size(), 2) << c.why;
        EXPECT_TRUE(recorder.lines[0].startsWith("error Kyosho record")) << recorder.lines[0].toStdString();
        EXPECT_TRUE(recorder.lines[0].contains(QLatin1String(c.why))) << recorder.lines[0].toStdString();
        EXPECT_EQ(recorder.lines[1], "passing A1B2C3D5 0 tag=0 hits=3 level=0 battery=0") << c.why;
    }
}

TEST_F(KyoshoTest, TheStartAcknowledgementEndsTheWaitForAPause)
{
    decoder.ProcessData(QByteArray::fromHex("0102A1B2C3D400FFFFFFFF"));
    decoder.StartCommand();
    clock.AdvanceMs(10);
    // Only 10 ms have passed, far too short for a pause, so it is the 5F that lets TagA through.
    decoder.ProcessData(QByteArray::fromHex("5F") + TagA);
    EXPECT_EQ(recorder.lines.mid(1), (QStringList{"clock 0", "passing A1B2C3D4 0 tag=0 hits=5 level=0 battery=0"}));
}

TEST_F(KyoshoTest, ALineFullOfNoiseGivesHardlyAnyPassing)
{
    // One megabyte of noise in chunks of 64 bytes, one every millisecond: the line never pauses.
    quint32 state = 12345;
    QByteArray noise(1 << 20, Qt::Uninitialized);
    for (char &b : noise) {
        // The fixed seed gives the same noise in each run. The product wraps at 32 bits, and the
        // top byte is used because the low bits of such a generator repeat after short periods.
        state = state * 1664525u + 1013904223u;
        b = char(state >> 24);
    }
    int passings = 0;
    decoder.OnDetection = [&](TDecoder &, const TDetection &) { ++passings; };
    for (qsizetype i = 0; i < noise.size(); i += 64) {
        decoder.ProcessData(noise.mid(i, 64));
        clock.AdvanceMs(1);
    }
    // 1048576 / 11 gives 95325 possible records, so the limit lets through about 2 percent.
    EXPECT_LT(passings, 2000) << "of " << noise.size() / TKyoshoDecoder::RecordSize << " records";
}

}  // namespace

// Kyosho IC Tag: acknowledgement, time base on the PC counter, duplicate records, silence realignment.

#include "DetectionTestSupport.h"
#include "RecordingPort.h"
#include "uKyoshoIC.h"

using namespace timing;
using detectiontest::Recorder;

namespace {

const QByteArray TagA = QByteArray::fromHex("0102A1B2C3D405FFFFFFFF");
const QByteArray TagB = QByteArray::fromHex("0102A1B2C3D503FFFFFFFF");

class KyoshoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        decoder.SetClock(&clock);
        recorder.Attach(decoder);
        decoder.OnLog = [](int, const QString &) {};
    }

    detectiontest::FakeClock clock;
    TKyoshoDecoder decoder;
    Recorder recorder;
};

TEST_F(KyoshoTest, StartCommandAndLine)
{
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
    decoder.ProcessData(TagA.left(5));
    decoder.ProcessData(TagA.mid(5) + TagB.left(4));
    decoder.ProcessData(TagB.mid(4));
    EXPECT_EQ(recorder.lines, (QStringList{"A1B2C3D4", "A1B2C3D5"}));
}

}  // namespace

namespace {

// Chunks as the port delivers them, 5 ms apart (cars passing on a busy line, and bursts the port split).
struct RealignCase {
    const char *name;
    QList<QByteArray> chunks;
    QStringList passings;  // transponders, in order
    int errors;
};

const QByteArray TagC = QByteArray::fromHex("010212345678070FFFFFFF");
const QByteArray ZeroTag = QByteArray::fromHex("01020000000005FFFFFFFF");
const QByteArray OnesTag = QByteArray::fromHex("0102FFFFFFFF05FFFFFFFF");
const QByteArray NoHits = QByteArray::fromHex("0102A1B2C3D400FFFFFFFF");

QByteArray Idle(int n, char byte) { return QByteArray(n, byte); }

// A decoder on a clock driven by hand, and the transponders and errors it reported.
struct Replay {
    Replay()
    {
        decoder.SetClock(&clock);
        decoder.OnLog = [](int, const QString &) {};
        decoder.OnDetection = [this](TDecoder &, const TDetection &p) { passings << p.Transponder; };
        decoder.OnMessage = [this](TDecoder &, const QString &text, MessageKind) { errors << text; };
    }
    void Deliver(qint64 pauseMs, const QByteArray &chunk)
    {
        clock.AdvanceMs(pauseMs);
        decoder.ProcessData(chunk);
    }

    detectiontest::FakeClock clock;
    TKyoshoDecoder decoder;
    QStringList passings, errors;
};

TEST(KyoshoRealign, NoPassingBehindABadRecordIsLost)
{
    const RealignCase cases[] = {
        {"zero tag, then a record per chunk", {ZeroTag, TagA, TagB, TagC}, {"A1B2C3D4", "A1B2C3D5", "12345678"}, 1},
        {"all-ones tag, then records in the same chunk", {OnesTag + TagA + TagB, TagC},
         {"A1B2C3D4", "A1B2C3D5", "12345678"}, 1},
        {"no hits, then the same tag again", {NoHits, TagA, TagA}, {"A1B2C3D4", "A1B2C3D4"}, 1},
        {"two bad records in a row", {ZeroTag + NoHits + TagA, TagB}, {"A1B2C3D4", "A1B2C3D5"}, 2},
        {"bad record split across chunks", {ZeroTag.left(6), ZeroTag.mid(6) + TagA, TagB},
         {"A1B2C3D4", "A1B2C3D5"}, 1},
        {"bad record split, its end alone in a chunk", {ZeroTag.left(6), ZeroTag.mid(6), TagA},
         {"A1B2C3D4"}, 1},
        {"good record split across chunks after a bad one",
         {ZeroTag.left(8), ZeroTag.mid(8) + TagA.left(4), TagA.mid(4) + TagB},
         {"A1B2C3D4", "A1B2C3D5"}, 1},
        {"idle-line bytes in a chunk of their own", {TagA, Idle(6, '\xFF'), TagB, TagC},
         {"A1B2C3D4", "A1B2C3D5", "12345678"}, 1},
        {"idle-line bytes at the end of a chunk", {TagA + Idle(7, '\xFF'), TagB + TagC},
         {"A1B2C3D4", "A1B2C3D5", "12345678"}, 1},
        {"idle-line bytes, then a burst the port split", {TagA, Idle(8, '\0'), TagB.left(5), TagB.mid(5) + TagC},
         {"A1B2C3D4", "A1B2C3D5", "12345678"}, 1},
        {"port opened in the middle of a record", {Idle(9, '\0'), TagA, TagB}, {"A1B2C3D4", "A1B2C3D5"}, 1},
    };
    for (const RealignCase &c : cases) {
        Replay r;
        for (const QByteArray &chunk : c.chunks)
            r.Deliver(5, chunk);
        EXPECT_EQ(r.passings, c.passings) << c.name;
        EXPECT_EQ(r.errors.size(), c.errors) << c.name << ": " << r.errors.join(u'|').toStdString();
        for (const QString &e : r.errors)
            EXPECT_TRUE(e.startsWith(u"Kyosho record implausible (")) << c.name << ": " << e.toStdString();
        EXPECT_LT(r.decoder.BufferedBytes(), TKyoshoDecoder::RecordSize) << c.name;
    }
}

TEST_F(KyoshoTest, ASkippedRecordNamesWhyAndTheBytesItDropped)
{
    decoder.ProcessData(NoHits + TagA);
    decoder.ProcessData(TagA + Idle(6, '\0'));
    decoder.ProcessData(TagB);
    EXPECT_EQ(recorder.lines,
              (QStringList{"error Kyosho record implausible (no hits): bytes 01 02 A1 B2 C3 D4 00 FF FF FF FF skipped",
                           "passing A1B2C3D4 0 tag=0 hits=5 level=0 battery=0",
                           "passing A1B2C3D4 0 tag=0 hits=5 level=0 battery=0",
                           "error Kyosho record implausible (no tag identity): bytes 00 00 00 00 00 00 skipped",
                           "passing A1B2C3D5 0 tag=0 hits=3 level=0 battery=0"}));
}

TEST_F(KyoshoTest, AStartAcknowledgementAfterABadRecordStillResetsTheClock)
{
    decoder.ProcessData(NoHits);
    decoder.StartCommand();
    clock.AdvanceMs(10);
    decoder.ProcessData(QByteArray::fromHex("5F") + TagA);
    EXPECT_EQ(recorder.lines.mid(1), (QStringList{"clock 0", "passing A1B2C3D4 0 tag=0 hits=5 level=0 battery=0"}));
}

TEST_F(KyoshoTest, ALineFullOfNoiseKeepsNoMoreThanARecordWaiting)
{
    // One megabyte of noise in chunks of 64 bytes, one every millisecond: the line never pauses.
    quint32 state = 12345;
    QByteArray noise(1 << 20, Qt::Uninitialized);
    for (char &b : noise) {
        state = state * 1664525u + 1013904223u;
        b = char(state >> 24);
    }
    decoder.OnDetection = nullptr;
    decoder.OnMessage = nullptr;
    for (qsizetype i = 0; i < noise.size(); i += 64) {
        decoder.ProcessData(noise.mid(i, 64));
        ASSERT_LT(decoder.BufferedBytes(), 2 * TKyoshoDecoder::RecordSize);
        clock.AdvanceMs(1);
    }
}

}  // namespace

namespace {

// Records whose second byte is zero: cut one byte late, each still reads as a passing (of "00123456", ...).
const QByteArray RecA = QByteArray::fromHex("0100123456780503FFFFFF");
const QByteArray RecB = QByteArray::fromHex("0100876543210503FFFFFF");
const QByteArray RecC = QByteArray::fromHex("01000A0B0C0D0503FFFFFF");

// How the serial reader handed the bytes over.
struct Delivery {
    qint64 pauseMs;  // before this chunk
    QByteArray bytes;
};

struct ChunkingCase {
    const char *name;
    QList<Delivery> chunks;
    QStringList passings;  // transponders, in order
    QStringList dropped;   // bytes each error names, in order
};

void PrintTo(const ChunkingCase &c, std::ostream *os) { *os << c.name; }

// The decoding tool's form of the same delivery.
QString ToolChunks(const QList<Delivery> &chunks)
{
    QString text;
    for (const Delivery &d : chunks) {
        if (!text.isEmpty())
            text += d.pauseMs > 0 ? QStringLiteral(" ~%1 ").arg(d.pauseMs) : QStringLiteral(" | ");
        text += QString::fromLatin1(d.bytes.toHex(' '));
    }
    return text;
}

class KyoshoChunkings : public ::testing::TestWithParam<ChunkingCase> {};

TEST_P(KyoshoChunkings, GiveEveryRecordsTagAndNoOther)
{
    const ChunkingCase &c = GetParam();
    Replay r;
    for (const Delivery &d : c.chunks)
        r.Deliver(d.pauseMs, d.bytes);
    EXPECT_EQ(r.passings, c.passings);
    EXPECT_EQ(r.errors.size(), c.dropped.size()) << r.errors.join(u'|').toStdString();
    for (qsizetype i = 0; i < std::min(r.errors.size(), c.dropped.size()); ++i)
        EXPECT_TRUE(r.errors[i].contains(c.dropped[i])) << r.errors[i].toStdString();

    // The same delivery replayed through the decoding tool.
    const QStringList lines = detectiontest::RunLapdecode(
        {QStringLiteral("--proto"), QStringLiteral("kyosho"), QStringLiteral("--armed"), QStringLiteral("--hex"),
         ToolChunks(c.chunks)});
    QStringList tool;
    for (const QString &tx : c.passings)
        tool << QStringLiteral("passing tx=%1 ms=- hits=5 strength=-").arg(tx);
    EXPECT_EQ(lines.filter(QStringLiteral("passing")), tool);
    EXPECT_EQ(lines.filter(QStringLiteral("error")).size(), c.dropped.size()) << lines.join(u'|').toStdString();
}

// A USB serial adapter may hold back the end of a record for one latency period (16 ms by default on common chips),
// and a busy PC wakes the reader late.
constexpr qint64 AdapterLatencyMs = 16;
constexpr qint64 LateReaderMs = 40;

const ChunkingCase kChunkings[] = {
    {"StrayByteBeforeThreeRecordsInOneChunk", {{0, QByteArray(1, '\0') + RecA + RecB + RecC}},
     {"12345678", "87654321", "0A0B0C0D"}, {"00"}},
    {"StrayByteAloneThenThreeRecords", {{0, QByteArray(1, '\0')}, {100, RecA + RecB + RecC}},
     {"12345678", "87654321", "0A0B0C0D"}, {"00"}},
    {"FiveByteFragmentThenTwoRecordsInOneChunk", {{0, RecC.right(5) + RecA + RecB}}, {"12345678", "87654321"},
     {"05 03 FF FF FF"}},
    {"RecordSplitAcrossTwoChunksInTime", {{0, RecA.left(5)}, {AdapterLatencyMs + 1, RecA.mid(5)}}, {"12345678"}, {}},
    {"SplitRecordThenTheNextInOneChunkReadLate", {{0, RecA.left(5)}, {LateReaderMs, RecA.mid(5) + RecB}},
     {"12345678", "87654321"}, {}},
    // The reader read in the middle of a stream of bursts: the chunk ends inside a record, not after stray bytes.
    {"ChunkRightAfterAnotherEndsInsideARecord", {{0, RecA}, {5, RecB + RecC.left(4)}, {1, RecC.mid(4)}},
     {"12345678", "87654321", "0A0B0C0D"}, {}},
    // The start of that record was lost: its end must not make a record of the next one's start.
    {"FragmentThatWaitedTooLongThenASplitRecord", {{0, RecC.right(4)}, {100, RecA.left(7)}, {1, RecA.mid(7)}},
     {"12345678"}, {"03 FF FF FF"}},
};

INSTANTIATE_TEST_SUITE_P(Deliveries, KyoshoChunkings, ::testing::ValuesIn(kChunkings),
                         [](const ::testing::TestParamInfo<ChunkingCase> &info) { return info.param.name; });

}  // namespace

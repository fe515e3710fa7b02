// Random and truncated streams: no crash, no hang, bounded memory, and the split of a stream into chunks never
// changes what it decodes to.

#include "DecoderCatalog.h"
#include "DetectionTestSupport.h"

#include <random>

using namespace timing;

namespace {

struct DecodeRun {
    std::unique_ptr<DecoderSession> session;
    QStringList lines;
};

DecodeRun Start(const DecoderProtocol &p, bool armed)
{
    DecodeRun run{p.create(), {}};
    if (armed)
        run.session->Arm();
    run.session->Output = [lines = &run.lines](const QString &line) { lines->append(line); };
    return run;
}

QByteArray RandomBytes(std::mt19937 &rng, int size, const QByteArray &alphabet)
{
    QByteArray bytes(size, '\0');
    std::uniform_int_distribution<int> pick(0, alphabet.isEmpty() ? 255 : int(alphabet.size()) - 1);
    for (char &b : bytes)
        b = alphabet.isEmpty() ? char(pick(rng)) : alphabet[pick(rng)];
    return bytes;
}

}  // namespace

namespace timing {
void PrintTo(const DecoderProtocol &p, std::ostream *os) { *os << p.name.toStdString(); }
}  // namespace timing

namespace {

class EveryProtocol : public ::testing::TestWithParam<DecoderProtocol> {};

TEST_P(EveryProtocol, RandomStreamsStayBounded)
{
    const DecoderProtocol &p = GetParam();
    // Pure noise, and noise made of the protocol's own characters (which reaches deeper into the parsers).
    const QByteArray alphabets[] = {QByteArray(), p.sample + QByteArray("\r\n\x01\t,:#$%&@"),
                                    QByteArray("0123456789ABCDEF\r\n")};
    for (bool armed : {false, true}) {
        for (const QByteArray &alphabet : alphabets) {
            std::mt19937 rng(20240501u);
            DecodeRun run = Start(p, armed);
            detectiontest::FakeClock clock;
            run.session->Decoder().SetClock(&clock);
            std::uniform_int_distribution<int> size(1, 700);
            for (int i = 0; i < 300; ++i) {
                run.session->Feed(RandomBytes(rng, size(rng), alphabet));
                ASSERT_LE(run.session->Decoder().BufferedBytes(), TDecoder::MaxFrameBytes) << p.name.toStdString();
                ASSERT_FALSE(run.session->Decoder().IsBusy());
            }
            // After the noise a clean stream still decodes as on a fresh decoder in the same state (line
            // protocols may lose the line the noise hit; binary protocols without markers find the record
            // boundaries again after a silence).
            DecodeRun fresh = Start(p, armed);
            fresh.session->Feed(p.sample);
            run.lines.clear();
            run.session->Feed("\r\n\n");
            clock.AdvanceMs(2000);
            run.session->Feed(p.sample + p.sample);
            EXPECT_EQ(run.lines.filter(QStringLiteral("passing")).isEmpty(),
                      fresh.lines.filter(QStringLiteral("passing")).isEmpty())
                << p.name.toStdString();
        }
    }
}

TEST_P(EveryProtocol, AnySplitOfAStreamDecodesTheSame)
{
    const DecoderProtocol &p = GetParam();
    const QByteArray stream = p.sample + p.sample + p.sample;
    // A clock that stands still: the result must not depend on how long the feeding takes.
    detectiontest::FakeClock clock;
    DecodeRun whole = Start(p, true);
    whole.session->Decoder().SetClock(&clock);
    whole.session->Feed(stream);
    ASSERT_FALSE(whole.lines.isEmpty());

    std::mt19937 rng(7u);
    for (int trial = 0; trial < 50; ++trial) {
        DecodeRun split = Start(p, true);
        split.session->Decoder().SetClock(&clock);
        std::uniform_int_distribution<int> step(1, 9);
        for (qsizetype at = 0; at < stream.size();) {
            const qsizetype n = std::min<qsizetype>(step(rng), stream.size() - at);
            split.session->Feed(stream.mid(at, n));
            at += n;
        }
        ASSERT_EQ(split.lines, whole.lines) << p.name.toStdString() << " trial " << trial;
    }
}

TEST_P(EveryProtocol, TruncatedStreamsNeverFailAndLoseAtMostTheCutFrame)
{
    const DecoderProtocol &p = GetParam();
    DecodeRun whole = Start(p, true);
    whole.session->Feed(p.sample);
    const int events = int(whole.lines.size());
    for (qsizetype cut = 0; cut <= p.sample.size(); ++cut) {
        DecodeRun run = Start(p, true);
        run.session->Feed(p.sample.left(cut));
        EXPECT_LE(run.lines.size(), events);
        EXPECT_LE(run.session->Decoder().BufferedBytes(), p.sample.size());
    }
}

INSTANTIATE_TEST_SUITE_P(Catalog, EveryProtocol, ::testing::ValuesIn(DecoderProtocols()),
                         [](const ::testing::TestParamInfo<DecoderProtocol> &info) {
                             return info.param.name.toStdString();
                         });

// Framed protocols: garbage in the middle of a frame costs that frame only.
TEST(Resynchronisation, GarbageCostsOnlyTheFrameItHit)
{
    const std::pair<const char *, QByteArray> cases[] = {
        {"vetra", detectiontest::Bytes("#P0A00C350$#P0B0\xff\x00#P0C00C350$")},
        {"ricino", detectiontest::Bytes("%L0A00C350&%L0B,0\x00\x01%L0C,1&")},
        {"amb", "\x01@\t1\t1\t10\t1\t1\t1\t2\r\n\x01@\t1\t1\t11\t1\xff\x01@\t1\t1\t12\t1\t1\t1\t2\r\n"},
        // Start reply; passings of 10, 11 (cut by garbage and the next start byte) and 12.
        {"p3", QByteArray::fromHex("8E020000000000002400010840420F00000000008F"
                                   "8E0200000000000001000304" "0A000000" "040880841E0000000000" "8F"
                                   "8E0200000000000001000304" "0B00" "FFFF8D"
                                   "8E0200000000000001000304" "0C000000" "040880841E0000000000" "8F")},
    };
    for (const auto &[proto, bytes] : cases) {
        DecodeRun run = Start(*FindDecoderProtocol(QString::fromLatin1(proto)), true);
        run.session->Feed(bytes);
        const QStringList passings = run.lines.filter(QStringLiteral("passing"));
        ASSERT_EQ(passings.size(), 2) << proto << ": " << run.lines.join(u'|').toStdString();
        EXPECT_FALSE(passings.join(u' ').contains(QStringLiteral("tx=11"))) << proto;
    }
}

}  // namespace

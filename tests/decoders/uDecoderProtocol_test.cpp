// The receive queue and frame dispatch that every decoder shares.

#include "DetectionTestSupport.h"
#include "uRicinoDecoder.h"
#include "uVetraDecoder.h"

#include <stdexcept>

using namespace timing;

namespace {

// The defaulted comparison lets a test check a whole vector of passings, order included, in one
// EXPECT_EQ.
struct SeenPassing {
    quint16 tx;
    qint32 ms;
    bool operator==(const SeenPassing &) const = default;
};

// Records what the decoder reports. onPassing runs after the passing is stored, so a hook can tell
// by passings.size() which passing it is in, and a hook that throws does not lose the entry.
class VetraFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        decoder.OnRegisterCar = [this](TDecoder &, quint16 tx, qint32 ms) {
            passings.push_back({tx, ms});
            if (onPassing)
                onPassing();
        };
        decoder.OnMessage = [this](TDecoder &, const QString &text, MessageKind kind) {
            messages << text;
            kinds.push_back(kind);
        };
        decoder.OnLog = [](int, const QString &) {};
    }

    TVetraDecoder decoder;
    std::vector<SeenPassing> passings;
    QStringList messages;
    std::vector<MessageKind> kinds;
    std::function<void()> onPassing;
};

TEST_F(VetraFixture, FrameSplitOverThreeChunksFiresOnceAfterTheLast)
{
    // Put together, the frame is transponder 0A (10) and time 00C350 (50000 ms); it fires only
    // when the closing $ arrives.
    decoder.ProcessData("#P0A");
    decoder.ProcessData("00C3");
    EXPECT_TRUE(passings.empty());
    decoder.ProcessData("50$");
    EXPECT_EQ(passings, (std::vector<SeenPassing>{{10, 50000}}));
}

TEST_F(VetraFixture, ChunkArrivingDuringAHandlerIsParsedAfterTheCurrentChunk)
{
    // The size check makes the hook feed its chunk once only. That call returns with the frame
    // still queued, so the order is 0A, 0B from the running chunk, then 0C.
    onPassing = [this] {
        if (passings.size() == 1) {
            decoder.ProcessData("#P0C000001$");  // re-entry, as when a handler pumps events
            EXPECT_EQ(passings.size(), 1u) << "parsed recursively";
            EXPECT_TRUE(decoder.IsBusy());
        }
    };
    decoder.ProcessData("#P0A000001$#P0B000001$");
    ASSERT_EQ(passings.size(), 3u);
    EXPECT_EQ(passings[0].tx, 10);
    EXPECT_EQ(passings[1].tx, 11);
    EXPECT_EQ(passings[2].tx, 12);
    EXPECT_FALSE(decoder.IsBusy());
}

TEST_F(VetraFixture, ThrowingHandlerDoesNotMakeTheDecoderDeaf)
{
    onPassing = [this] {
        if (passings.size() == 1)
            throw std::runtime_error("lap processor failed");
    };
    // The handler throws on 0A. The exception turns into an Error message and the loop goes on to
    // 0B, so both passings are recorded.
    decoder.ProcessData("#P0A000001$#P0B000002$");
    EXPECT_FALSE(decoder.IsBusy());
    ASSERT_EQ(passings.size(), 2u) << "the next frame of the same chunk is still decoded";
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("lap processor failed")));
    EXPECT_EQ(kinds[0], MessageKind::Error);

    decoder.ProcessData("#P0C000003$");
    EXPECT_EQ(passings.size(), 3u);
}

// Here the handler that throws is the one for messages, called for the unknown frame X1. Passing
// 0A behind it in the chunk is lost, but the busy state is cleared and the next chunk yields 0B.
TEST_F(VetraFixture, ThrowingMessageHandlerCostsOnlyTheRestOfItsChunk)
{
    decoder.OnMessage = [](TDecoder &, const QString &, MessageKind) { throw std::runtime_error("log full"); };
    decoder.ProcessData("#X1$#P0A000001$");
    EXPECT_FALSE(decoder.IsBusy());
    decoder.ProcessData("#P0B000002$");
    EXPECT_EQ(passings, (std::vector<SeenPassing>{{11, 2}}));
}

TEST_F(VetraFixture, UnassignedEventsAreSkipped)
{
    // Clears the handler set in SetUp; the P and U frames then pass silently, and X1 behind them
    // is still reported.
    decoder.OnRegisterCar = nullptr;
    decoder.OnValue = nullptr;
    decoder.ProcessData("#P0A000001$#U000001$#X1$");
    EXPECT_EQ(messages, QStringList{QStringLiteral("X1")});
}

TEST_F(VetraFixture, OverlongFrameIsDroppedAndTheBufferStaysBounded)
{
    decoder.ProcessData("#P" + QByteArray(5000, '0'));
    EXPECT_LE(decoder.BufferedBytes(), TDecoder::MaxFrameBytes);
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_EQ(kinds.back(), MessageKind::Error);
    // The leading 0$ is the tail of the dropped frame. It must yield no passing of its own, nor
    // swallow the good frame after it.
    decoder.ProcessData("0$#P0A00C350$");
    EXPECT_EQ(passings, (std::vector<SeenPassing>{{10, 50000}}));
}

TEST_F(VetraFixture, UnitClockRollOverKeepsCountingUp)
{
    // The time field has six hex digits, so it wraps at 0x1000000. Going from FFFF00 to 00000A is
    // a step back and adds one full turn, giving 16777226; 000100 is a step forward, so it keeps
    // that turn and adds no second one.
    decoder.ProcessData("#P01FFFF00$#P0100000A$#P01000100$");
    ASSERT_EQ(passings.size(), 3u);
    EXPECT_EQ(passings[0].ms, 0xFFFF00);
    EXPECT_EQ(passings[1].ms, 0x1000000 + 0x0A);
    EXPECT_EQ(passings[2].ms, 0x1000000 + 0x100);
}

TEST(DecoderFramework, ClearBufferDropsAPartialFrame)
{
    TRicinoDecoder decoder;
    QStringList seen;
    decoder.OnRegisterCar = [&](TDecoder &, qint64 tx, qint32) { seen << QString::number(tx); };
    // Had this start survived ClearBuffer, the next chunk would complete it as a passing of
    // transponder 10. Instead C350& has no start character and is ignored, leaving only 0B.
    decoder.ProcessData("%L0A00");
    decoder.ClearBuffer();
    decoder.ProcessData("C350&%L0B,1&");
    EXPECT_EQ(seen, QStringList{QStringLiteral("11")});
}

TEST(DecoderFramework, RequestsSplitIntoNameAndArgument)
{
    // The name comes back trimmed and in lower case; hasArgument is false because there is no
    // equals sign.
    const RequestParts plain = SplitRequest(QStringLiteral(" Start "));
    EXPECT_EQ(plain.name, QStringLiteral("start"));
    EXPECT_FALSE(plain.hasArgument);
    const RequestParts withArgument = SplitRequest(QStringLiteral("writeid=12"));
    EXPECT_EQ(withArgument.name, QStringLiteral("writeid"));
    EXPECT_EQ(withArgument.argument, QStringLiteral("12"));
}

}  // namespace

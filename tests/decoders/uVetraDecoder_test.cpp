// Vetra and RiCino commands and the blocking exchanges of the programming station / connection check.

#include "DetectionTestSupport.h"
#include "Exception.h"
#include "RecordingPort.h"
#include "uKolvarLanDecoder.h"
#include "uRicinoDecoder.h"
#include "uVetraDecoder.h"

using namespace timing;

namespace {

TEST(Vetra, SetupPortWithoutPortRaises)
{
    TVetraDecoder decoder;
    try {
        decoder.SetupPort(nullptr, QStringLiteral("COM1"));
        // Reached only if SetupPort returns normally.
        FAIL() << "no exception";
    } catch (const platform::Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("commport interface is null"));
    }
}

TEST(Vetra, OpenConfiguresTheLineAndStartWritesTheStartFrame)
{
    RecordingPort port(false);
    TVetraDecoder decoder;
    decoder.Port = &port;
    EXPECT_FALSE(decoder.Start()) << "closed port";
    // Set by hand to stand for a half-received frame, which Open must forget.
    decoder.InFrame = true;
    decoder.Open(QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(port.Name(), QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(port.LineUsed, (TLineSettings{19200, 8, Parity::None, 1, false, false}));
    EXPECT_FALSE(decoder.InFrame);
    EXPECT_TRUE(decoder.Start());
    EXPECT_TRUE(decoder.Stop());
    // The start frame appears once, so the refused Start on the closed port wrote nothing.
    EXPECT_EQ(port.Written, QByteArray("#S$#F$"));
}

// An answer from the station and the value that ReadTransponderId must return for it: the id, or a
// negative code.
struct IdCase {
    QByteArray reply;
    int expected;
};

// GoogleTest finds this by the type's namespace, so it must stay beside IdCase; failures then show
// the reply as text.
void PrintTo(const IdCase &c, std::ostream *os) { *os << '"' << c.reply.toStdString() << "\" -> " << c.expected; }

class VetraReadId : public ::testing::TestWithParam<IdCase> {};

TEST_P(VetraReadId, InterpretsTheAnswer)
{
    RecordingPort port;
    TVetraDecoder decoder;
    decoder.SetupPort(&port, QStringLiteral("p"));
    port.Replies = GetParam().reply;
    EXPECT_EQ(decoder.ReadTransponderId(), GetParam().expected);
    EXPECT_EQ(port.Written, QByteArray("#G$"));
}

// The digits after H are hexadecimal, so 2A is 42; digits that cannot be read give 0. J gives -1,
// while another letter or an answer without one gives -3. The closing $ is not required: #H2 still
// gives 2.
INSTANTIATE_TEST_SUITE_P(Answers, VetraReadId,
                         ::testing::Values(IdCase{"#H2A$", 42}, IdCase{"#HZZ$", 0}, IdCase{"#J$", -1},
                                           IdCase{"#Q$", -3}, IdCase{"#H2", 2},
                                           IdCase{"#", -3}, IdCase{"", -3}));

TEST(Vetra, WriteTransponderIdChecksRangeAndEcho)
{
    RecordingPort port;
    TVetraDecoder decoder;
    decoder.SetupPort(&port, QStringLiteral("p"));
    // Ids run from 1 to 255, the range of two hexadecimal digits. Others are refused before
    // anything is written.
    EXPECT_FALSE(decoder.WriteTransponderId(0));
    EXPECT_FALSE(decoder.WriteTransponderId(256));
    EXPECT_TRUE(port.Written.isEmpty());

    port.Replies = "#OFF$";
    EXPECT_TRUE(decoder.WriteTransponderId(255));
    EXPECT_EQ(port.Written, QByteArray("#IFF$"));

    // 0B is 11, not the 12 that was sent, so the write counts as failed although an answer came.
    port.Replies = "#O0B$";
    EXPECT_FALSE(decoder.WriteTransponderId(12)) << "another id echoed";
    port.Replies = "#N$";
    EXPECT_FALSE(decoder.WriteTransponderId(12));
    port.Replies = "#";
    EXPECT_FALSE(decoder.WriteTransponderId(12));
}

TEST(Ricino, CheckConnectionWantsExactlyTheAcknowledgement)
{
    RecordingPort port;
    TRicinoDecoder decoder;
    decoder.SetupPort(&port, QStringLiteral("p"));
    EXPECT_EQ(port.LineUsed.BaudRate, 19200);
    port.Replies = "%A&";
    // Success is -1 here, not 0 or a positive value. An answer cut short and one with bytes in
    // front both give -3.
    EXPECT_EQ(decoder.CheckConnection(), -1);
    port.Replies = "%A";
    EXPECT_EQ(decoder.CheckConnection(), -3);
    port.Replies = "xx%A&";
    EXPECT_EQ(decoder.CheckConnection(), -3);
    EXPECT_EQ(port.Written, QByteArray("%C&%C&%C&"));
    EXPECT_TRUE(decoder.Start());
    EXPECT_TRUE(decoder.Stop());
    EXPECT_EQ(port.Written.right(6), QByteArray("%I&%F&"));
}

TEST(Ricino, ClosedPortStartsNothing)
{
    RecordingPort port(false);
    TRicinoDecoder decoder;
    decoder.SetupPort(&port, QStringLiteral("p"));
    EXPECT_FALSE(decoder.Start());
    // A closed port gives the same -3 as a wrong answer, but without writing the request.
    EXPECT_EQ(decoder.CheckConnection(), -3);
    EXPECT_TRUE(port.Written.isEmpty());
}

TEST(KolvarLan, CommandsGoToTheSocketWithoutWaiting)
{
    RecordingPort socket;
    TKolvarLanDecoder decoder;
    EXPECT_FALSE(decoder.Start()) << "no socket";
    decoder.Socket = &socket;
    EXPECT_TRUE(decoder.Start());
    // The return value of 0 says only that the request was sent. The acknowledgement comes in
    // later through ProcessData and is reported by OnReadyToStart with the value 1.
    EXPECT_EQ(decoder.CheckConnection(), 0);
    EXPECT_TRUE(decoder.Stop());
    EXPECT_EQ(socket.Written, QByteArray("%I&%C&%F&"));

    int ready = 0;
    decoder.OnReadyToStart = [&](TDecoder &, qint32 value) { ready = value; };
    decoder.ProcessData("%A&");
    EXPECT_EQ(ready, 1);
}

}  // namespace

/*
 * Checks the manager's pipe at two levels: the message framing on its own, then a running server
 * with clients on real local sockets. The framing tests turn text into a byte count plus UTF-16
 * body and feed such bytes to a reader in pieces of various sizes. The server tests pass a
 * recorder's callbacks to the server, connect clients by name and compare the recorded event
 * strings, in which the first client has handle 1. Server and clients share one thread, so a test
 * has to run the event loop through the wait helpers before it looks at what arrived.
 */
#include "LiveTestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QtEndian>

#include <cstring>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace timing;
using livetest::PipeClient;
using livetest::WaitUntil;

namespace {

// Only the count, so a test can announce a length that the encoder would refuse or that the bytes
// sent after it do not fill.
QByteArray Header(quint32 length)
{
    QByteArray h(4, Qt::Uninitialized);
    qToLittleEndian<quint32>(length, h.data());
    return h;
}

// A client socket of the system's own, connected to the pipe: it reads only when asked. -1 on failure.
int RawClient(const QString &name)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(PipeServer::SocketPath(name));
    // A path as long as the field is refused too: one byte must stay zero after the copy to end
    // the string, and the zeroed structure supplies it.
    if (fd < 0 || std::size_t(path.size()) >= sizeof address.sun_path)
        return -1;
    std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
    if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The bytes come in the machine's own order, so they match the little-endian frames on a
// little-endian machine. The array is a copy and does not depend on `text` afterwards.
QByteArray Utf16(const QString &text)
{
    return QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------------
// Framing

TEST(PipeFrame, CountIsLittleEndianBytesOfTheUtf16Text)
{
    const auto frame = EncodePipeMessage(QStringLiteral("Update:3:57"));
    // The frame is an optional: the check must come before the dereference below.
    ASSERT_TRUE(frame);
    // 11 characters make 22 bytes, hex 16, in the lowest byte of the count.
    EXPECT_EQ(*frame, QByteArray::fromHex("16000000") + Utf16(QStringLiteral("Update:3:57")));
    // No byte-order mark and no terminator; characters outside Latin-1 keep their two bytes.
    const auto accented = EncodePipeMessage(QStringLiteral("Error:Ñ"));
    // Skips the 4-byte count and takes the last character: Ñ is U+00D1, so D1 comes before 00.
    EXPECT_EQ(accented->mid(4).right(2), QByteArray::fromHex("d100"));
    // An empty text is a valid frame with count zero, not a refusal.
    EXPECT_EQ(*EncodePipeMessage(QString()), QByteArray::fromHex("00000000"));
}

TEST(PipeFrame, MessagesAboveTheLimitAreNotFramed)
{
    // UTF-16 text has an even byte count, so these two lengths are the nearest ones on either side
    // of the 65535 limit.
    EXPECT_TRUE(EncodePipeMessage(QString(32767, QLatin1Char('a'))));  // 65534 bytes
    EXPECT_FALSE(EncodePipeMessage(QString(32768, QLatin1Char('a'))));  // 65536 bytes
}

TEST(PipeFrame, ReaderRebuildsMessagesFromAnyChunks)
{
    const QByteArray stream = *EncodePipeMessage(QStringLiteral("race:/tmp/a:b/x.rcf")) +
                              *EncodePipeMessage(QStringLiteral("Update:1:2"));
    // The first frame is 4 + 38 bytes and the second 4 + 20, 66 in all. Chunks of 1 and 3 split
    // the count itself, chunks of 7 bring the count with one and a half characters, and the last
    // size delivers both messages in one call.
    for (int chunk : {1, 3, 7, int(stream.size())}) {
        PipeMessageReader reader;
        QStringList messages;
        for (qsizetype i = 0; i < stream.size(); i += chunk)
            ASSERT_TRUE(reader.Append(stream.mid(i, chunk), messages));
        EXPECT_EQ(messages, (QStringList{"race:/tmp/a:b/x.rcf", "Update:1:2"})) << "chunks of " << chunk;
        EXPECT_EQ(reader.Pending(), 0);
    }
}

TEST(PipeFrame, TextEndsAtTheFirstZeroCharacterAndAnOddByteIsDropped)
{
    struct Case {
        QByteArray body;
        QString text;
    };
    // The second body has 13 bytes: six characters and one left over. The empty body still yields
    // one message, an empty one.
    const Case cases[] = {
        {Utf16(QStringLiteral("race:a")) + QByteArray(2, '\0') + Utf16(QStringLiteral("junk")), "race:a"},
        {Utf16(QStringLiteral("race:b")) + QByteArray("x"), "race:b"},
        {QByteArray(), ""},
    };
    for (const Case &c : cases) {
        PipeMessageReader reader;
        QStringList messages;
        ASSERT_TRUE(reader.Append(Header(quint32(c.body.size())) + c.body, messages));
        EXPECT_EQ(messages, QStringList{c.text});
    }
}

TEST(PipeFrame, AnOversizedCountBreaksTheStreamForGood)
{
    PipeMessageReader reader;
    QStringList messages;
    // Eight bytes of the body are enough: the count alone causes the refusal, without waiting for
    // the rest.
    EXPECT_FALSE(reader.Append(Header(65536) + QByteArray(8, 'a'), messages));
    // A well-formed frame is refused as well, because after a bad count the reader cannot tell
    // where the next message begins.
    EXPECT_FALSE(reader.Append(*EncodePipeMessage(QStringLiteral("race:x")), messages));
    EXPECT_TRUE(messages.isEmpty());
    // The largest allowed count is accepted and waits for its bytes.
    PipeMessageReader limit;
    EXPECT_TRUE(limit.Append(Header(65535), messages));
    // The four bytes of the count are still held and counted as pending until the body is
    // complete.
    EXPECT_EQ(limit.Pending(), 4);
}

// ---------------------------------------------------------------------------------------------------------------
// Server

namespace {

// Puts the callbacks of one server into a single list, so that a test can compare the order across
// kinds of event and not just their number.
struct Recorder {
    QStringList events;
    // The callbacks keep a pointer to this recorder: it must outlive the server and must not be
    // moved while the server runs.
    PipeServer::Events Events()
    {
        return {[this](PipeHandle h) { events << QStringLiteral("connect %1").arg(h); },
                [this](PipeHandle h) { events << QStringLiteral("disconnect %1").arg(h); },
                [this](PipeHandle h, const QString &m) { events << QStringLiteral("message %1 %2").arg(h).arg(m); },
                [this](PipeHandle h, int code, const QString &) {
                    // Keeps the code and drops the message text, so the tests do not depend on its
                    // wording.
                    events << QStringLiteral("error %1 %2").arg(h).arg(code);
                }};
    }
};

// Each test gets a fresh fixture. The server is a local of the test body and is destroyed before
// these members, so its last callbacks still find the recorder.
class PipeServerTest : public ::testing::Test {
protected:
    livetest::RuntimeFolder runtime;
    Recorder recorder;
};

}  // namespace

TEST_F(PipeServerTest, DeliversConnectMessagesAndDisconnectInOrder)
{
    PipeServer server(recorder.Events());
    ASSERT_TRUE(server.Activate(QStringLiteral("KOLVAR")));
    PipeClient client;
    ASSERT_TRUE(client.Connect(QStringLiteral("KOLVAR")));
    client.Send(QStringLiteral("race:/x.rcf"));
    client.Send(QStringLiteral("autorace:/y.rcf"));
    // One connect and two messages. Waiting for them before the close leaves the disconnect as the
    // fourth event.
    ASSERT_TRUE(WaitUntil([&] { return recorder.events.size() >= 3; }));
    client.Close();
    ASSERT_TRUE(WaitUntil([&] { return recorder.events.size() >= 4; }));
    EXPECT_EQ(recorder.events, (QStringList{"connect 1", "message 1 race:/x.rcf", "message 1 autorace:/y.rcf",
                                            "disconnect 1"}));
}

TEST_F(PipeServerTest, SendsFramesToTheClientAndRefusesUnknownHandlesAndLongTexts)
{
    PipeServer server(recorder.Events());
    ASSERT_TRUE(server.Activate(QStringLiteral("KOLVAR")));
    PipeClient client;
    ASSERT_TRUE(client.Connect(QStringLiteral("KOLVAR")));
    // The client's connect can succeed before the server has accepted it, and until then handle 1
    // is unknown to Send.
    ASSERT_TRUE(WaitUntil([&] { return server.IsConnected(1); }));
    EXPECT_TRUE(server.Send(1, QStringLiteral("Update:4:9")));
    EXPECT_FALSE(server.Send(2, QStringLiteral("Update:4:9")));
    // 40000 characters are 80000 bytes, above the frame limit.
    EXPECT_FALSE(server.Send(1, QString(40000, QLatin1Char('x'))));
    ASSERT_TRUE(client.WaitFor(1));
    // Gives a refused text time to show up, had it been sent after all.
    livetest::Settle();
    EXPECT_EQ(client.Received(), QStringList{"Update:4:9"});
}

TEST_F(PipeServerTest, SecondServerOfTheSameNameServesNothingWhileTheFirstDoes)
{
    PipeServer first(recorder.Events());
    ASSERT_TRUE(first.Activate(QStringLiteral("KOLVAR")));
    Recorder other;
    PipeServer second(other.Events());
    QString error;
    EXPECT_FALSE(second.Activate(QStringLiteral("KOLVAR"), &error));
    EXPECT_FALSE(error.isEmpty());
    // The first keeps its clients.
    PipeClient client;
    ASSERT_TRUE(client.Connect(QStringLiteral("KOLVAR")));
    ASSERT_TRUE(WaitUntil([&] { return recorder.events.contains(QStringLiteral("connect 1")); }));
    EXPECT_TRUE(other.events.isEmpty());
    // Once the first ends, the name is free again.
    first.Close();
    // The same object can be activated after its earlier failure.
    EXPECT_TRUE(second.Activate(QStringLiteral("KOLVAR")));
}

TEST_F(PipeServerTest, SocketLeftByACrashedProgramIsReplaced)
{
    // A file at the socket's path that nobody serves, and no lock holder.
    QFile stale(PipeServer::SocketPath(QStringLiteral("KOLVAR")));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    PipeServer server(recorder.Events());
    ASSERT_TRUE(server.Activate(QStringLiteral("KOLVAR")));
    PipeClient client;
    EXPECT_TRUE(client.Connect(QStringLiteral("KOLVAR")));
}

TEST_F(PipeServerTest, OnlyTheOwnerMayUseTheSocket)
{
    PipeServer server(recorder.Events());
    ASSERT_TRUE(server.Activate(QStringLiteral("KOLVAR")));
    const QFileInfo info(PipeServer::SocketPath(QStringLiteral("KOLVAR")));
    // Masks out the owner's bits and requires the group and other read and write bits to be clear.
    EXPECT_EQ(info.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
              QFile::Permissions());
    QLocalSocket socket;
    socket.connectToServer(info.filePath());
    ASSERT_TRUE(socket.waitForConnected(2000));
    EXPECT_TRUE(PeerIsSameUser(socket));
}

TEST_F(PipeServerTest, OversizedFrameEndsThatClientWithAnError)
{
    PipeServer server(recorder.Events());
    ASSERT_TRUE(server.Activate(QStringLiteral("KOLVAR")));
    PipeClient client;
    ASSERT_TRUE(client.Connect(QStringLiteral("KOLVAR")));
    // Announces 1048576 bytes and sends 16, so the server has to act on the count and not on the
    // amount received.
    client.SendRaw(Header(1u << 20) + QByteArray(16, 'a'));
    ASSERT_TRUE(WaitUntil([&] { return recorder.events.contains(QStringLiteral("disconnect 1")); }));
    EXPECT_EQ(recorder.events, (QStringList{"connect 1", "error 1 -1", "disconnect 1"}));
    EXPECT_TRUE(WaitUntil([&] { return !client.Connected(); }));
}

// A client that leaves with a message half sent: what it sent whole is delivered, the half is reported.
TEST_F(PipeServerTest, AClientThatLeavesInTheMiddleOfAMessageIsReported)
{
    PipeServer server(recorder.Events());
    ASSERT_TRUE(server.Activate(QStringLiteral("KOLVAR")));
    PipeClient client;
    ASSERT_TRUE(client.Connect(QStringLiteral("KOLVAR")));
    // The second frame announces 40 bytes and brings 12, so 28 are missing when the client closes.
    client.SendRaw(*EncodePipeMessage(QStringLiteral("race:/x.rcf")) + Header(40) + Utf16(QStringLiteral("race:/")));
    client.Close();
    ASSERT_TRUE(WaitUntil([&] { return recorder.events.contains(QStringLiteral("disconnect 1")); }));
    EXPECT_EQ(recorder.events, (QStringList{"connect 1", "message 1 race:/x.rcf", "error 1 -4", "disconnect 1"}));
}

// What waits for a client that does not read is capped: that client is disconnected with an error, and a client
// that reads gets every message.
TEST_F(PipeServerTest, AClientThatDoesNotReadIsDisconnectedAndOneThatReadsGetsEverything)
{
    PipeServer server(recorder.Events());
    ASSERT_TRUE(server.Activate(QStringLiteral("KOLVAR")));
    PipeClient reading;
    ASSERT_TRUE(reading.Connect(QStringLiteral("KOLVAR")));
    // A peer of another program: connected, never reads.
    const int idle = RawClient(QStringLiteral("KOLVAR"));
    ASSERT_GE(idle, 0);
    // A failed ASSERT returns from the test at once; the guard closes the descriptor on that path
    // too.
    auto closeIdle = qScopeGuard([&] { ::close(idle); });
    // The reading client connected first and has handle 1; the idle one has handle 2.
    ASSERT_TRUE(WaitUntil([&] { return server.IsConnected(1) && server.IsConnected(2); }));

    // Far more than the cap and what the system's socket buffers hold.
    const int messages = int(4 * PipeServer::MaxUnsentBytes / MaxPipeMessageBytes);
    // Twice this length stays at least 20 bytes below the limit, so a refusal below cannot come
    // from the size of the text.
    const QString text(MaxPipeMessageBytes / 2 - 10, QLatin1Char('u'));
    int refused = 0;
    for (int i = 0; i < messages; ++i) {
        ASSERT_TRUE(server.Send(1, text)) << i;
        // Which send is the first to be refused depends on the system's socket buffers, so the
        // refusals are counted and not tied to a position.
        if (!server.Send(2, text))
            ++refused;
        // Waiting after each send runs the event loop and lets the reading client empty its queue,
        // which keeps it below the cap.
        ASSERT_TRUE(reading.WaitFor(i + 1)) << i;
    }
    EXPECT_EQ(reading.Received().size(), messages);
    EXPECT_GE(refused, 1);
    EXPECT_FALSE(server.IsConnected(2));
    ASSERT_TRUE(WaitUntil([&] { return recorder.events.contains(QStringLiteral("disconnect 2")); }));
    EXPECT_TRUE(recorder.events.contains(QStringLiteral("error 2 -5")));
    EXPECT_FALSE(recorder.events.contains(QStringLiteral("disconnect 1")));
}

// A client that goes while answers are being written to it: the writes fail quietly, the program goes on, and the
// client's end is reported.
TEST_F(PipeServerTest, AClientThatLeavesWhileItsAnswersAreWrittenIsOnlyDisconnected)
{
    PipeServer server(recorder.Events());
    ASSERT_TRUE(server.Activate(QStringLiteral("KOLVAR")));
    const int leaving = RawClient(QStringLiteral("KOLVAR"));
    ASSERT_GE(leaving, 0);
    ASSERT_TRUE(WaitUntil([&] { return server.IsConnected(1); }));
    const QString text(MaxPipeMessageBytes / 2 - 10, QLatin1Char('a'));
    server.Send(1, text);
    // The client reads the start of the answer and leaves.
    ASSERT_TRUE(WaitUntil([&] {
        // Polls for 1 ms at a time, so that the event loop gets its turn between polls and the
        // server can write.
        pollfd readable{leaving, POLLIN, 0};
        return ::poll(&readable, 1, 0) > 0;
    }));
    char start[64];
    // Takes at most 64 bytes of a much longer frame, so the rest is still unread when the
    // descriptor is closed.
    ASSERT_GT(::read(leaving, start, sizeof start), 0);
    ::close(leaving);
    // The result of Send is ignored, since the server may notice the departure during any of these
    // rounds; the loop stops once the handle is gone.
    for (int i = 0; i < 8 && server.IsConnected(1); ++i) {
        server.Send(1, text);
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(WaitUntil([&] { return recorder.events.contains(QStringLiteral("disconnect 1")); }));
    EXPECT_FALSE(server.IsConnected(1));
}

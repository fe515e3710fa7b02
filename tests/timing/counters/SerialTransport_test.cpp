// Vetra and RiCino end to end: a pseudo-terminal stands in for the unit, QSerialPort carries the bytes.

#include "DetectionTestSupport.h"
#include "Exception.h"
#include "PtyPair.h"
#include "SerialTransport.h"
#include "uRicinoDecoder.h"
#include "uVetraDecoder.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <thread>

using namespace timing;
using testsupport::PtyPair;

namespace {

// Polls `done` while pumping Qt events, because the serial data callbacks need the event loop. The
// condition is called many times, so it must tolerate repetition.
bool WaitUntil(const std::function<bool()> &done, int timeoutMs = 3000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    // Asked once more, so a condition met during the last pass still counts after the deadline.
    return done();
}

// The unit's side of an exchange: waits for the request, answers after `delayMs`.
std::thread Answer(PtyPair &pty, QByteArray expected, QByteArray reply, int delayMs, QByteArray *seen)
{
    // The strings are copied, but `pty` and `seen` belong to the caller: join the thread before
    // reading `seen` or leaving the test.
    return std::thread([&pty, expected, reply, delayMs, seen] {
        QByteArray got;
        QDeadlineTimer deadline(3000);
        // Stops after 3 s even if the request is short. The reply is sent anyway, and the caller's
        // check on `seen` reveals the mismatch.
        while (got.size() < expected.size() && !deadline.hasExpired())
            got += pty.read(100);
        *seen = got;
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        pty.write(reply);
    });
}

// The Vetra callback gives a 16-bit transponder and the RiCino one a 64-bit one; the wider field
// holds both. The defaulted comparison lets EXPECT_EQ compare whole vectors.
struct Passing {
    qint64 tx;
    qint32 ms;
    bool operator==(const Passing &) const = default;
};

TEST(SerialEndToEnd, VetraPassingsStartAndProgrammingStation)
{
    PtyPair pty;
    ASSERT_TRUE(pty.isOpen());
    SerialTransport transport;
    TVetraDecoder decoder;
    std::vector<Passing> passings;
    decoder.OnRegisterCar = [&](TDecoder &, quint16 tx, qint32 ms) { passings.push_back({tx, ms}); };
    transport.OnData = [&](const QByteArray &chunk) { decoder.ProcessData(chunk); };
    // The callbacks and the port are in place before Open, so no early bytes are missed.
    decoder.Port = &transport;
    decoder.Open(pty.devicePath());
    ASSERT_TRUE(transport.IsOpen());

    QByteArray seen;
    // ReadTransponderId blocks until it has an answer, so the unit must reply from another thread.
    // The reply carries the id in hexadecimal: 2A is 42.
    std::thread unit = Answer(pty, "#G$", "#H2A$", 50, &seen);
    EXPECT_EQ(decoder.ReadTransponderId(), 42);
    unit.join();
    EXPECT_EQ(seen, QByteArray("#G$"));

    ASSERT_TRUE(decoder.Start());
    EXPECT_EQ(pty.read(), QByteArray("#S$"));

    // Two stray bytes come before the first frame, and that frame is split between two writes; the
    // decoder must skip the former and join the latter. 0A and 00C350 give transponder 10 at 50000
    // ms, 0B and 00C351 give 11 at 50001. Bytes() is used because a plain C string would end at
    // the leading zero.
    pty.write(detectiontest::Bytes("\x00\xff#P0A00C3"));
    pty.write("50$#P0B00C351$");
    ASSERT_TRUE(WaitUntil([&] { return passings.size() == 2; }));
    EXPECT_EQ(passings, (std::vector<Passing>{{10, 50000}, {11, 50001}}));

    ASSERT_TRUE(decoder.Stop());
    EXPECT_EQ(pty.read(), QByteArray("#F$"));
    decoder.Close();
    EXPECT_FALSE(transport.IsOpen());
}

TEST(SerialEndToEnd, VetraWithoutAnswerIsNotConnected)
{
    PtyPair pty;
    ASSERT_TRUE(pty.isOpen());
    SerialTransport transport;
    TVetraDecoder decoder;
    decoder.Port = &transport;
    decoder.Open(pty.devicePath());
    // The port opens but nobody replies, which is reported as -3.
    EXPECT_EQ(decoder.ReadTransponderId(), -3);
}

TEST(SerialEndToEnd, RicinoCheckStartAndPassings)
{
    PtyPair pty;
    ASSERT_TRUE(pty.isOpen());
    SerialTransport transport;
    TRicinoDecoder decoder;
    std::vector<Passing> passings;
    decoder.OnRegisterCar = [&](TDecoder &, qint64 tx, qint32 ms) { passings.push_back({tx, ms}); };
    transport.OnData = [&](const QByteArray &chunk) { decoder.ProcessData(chunk); };
    decoder.Port = &transport;
    decoder.Open(pty.devicePath());

    QByteArray seen;
    std::thread unit = Answer(pty, "%C&", "%A&", 50, &seen);
    // Here -1 means that the unit acknowledged; silence gives -3, as in the late answer test
    // below.
    EXPECT_EQ(decoder.CheckConnection(), -1);
    unit.join();
    EXPECT_EQ(seen, QByteArray("%C&"));

    ASSERT_TRUE(decoder.Start());
    EXPECT_EQ(pty.read(), QByteArray("%I&"));
    // The transponder may be set off by a comma or run straight into the six time digits.
    // 1A2B,00C350 gives 6699 at 50000 ms; 0A00C360, split over two writes, gives 10 at 50016.
    pty.write("%L1A2B,00C350&%L0A00C3");
    pty.write("60&");
    ASSERT_TRUE(WaitUntil([&] { return passings.size() == 2; }));
    EXPECT_EQ(passings, (std::vector<Passing>{{6699, 50000}, {10, 50016}}));
    ASSERT_TRUE(decoder.Stop());
    EXPECT_EQ(pty.read(), QByteArray("%F&"));
}

TEST(SerialEndToEnd, RicinoLateAcknowledgementCountsAsNoAnswer)
{
    PtyPair pty;
    ASSERT_TRUE(pty.isOpen());
    SerialTransport transport;
    TRicinoDecoder decoder;
    int acks = 0;
    decoder.OnReadyToStart = [&](TDecoder &, qint32) { ++acks; };
    transport.OnData = [&](const QByteArray &chunk) { decoder.ProcessData(chunk); };
    decoder.Port = &transport;
    decoder.Open(pty.devicePath());

    QByteArray seen;
    // The 700 ms delay outlasts the wait in CheckConnection, while the 50 ms used above falls
    // within it.
    std::thread unit = Answer(pty, "%C&", "%A&", 700, &seen);
    EXPECT_EQ(decoder.CheckConnection(), -3);
    unit.join();
    // The late answer is not lost: it reaches the decoder as an ordinary frame.
    EXPECT_TRUE(WaitUntil([&] { return acks == 1; }));
}

TEST(SerialEndToEnd, OpeningAMissingDeviceRaises)
{
    SerialTransport transport;
    transport.Configure(QStringLiteral("/dev/kolvar-no-such-port"), TVetraDecoder::Line());
    EXPECT_THROW(transport.Open(), platform::Exception);
    // Writing to a port that never opened raises too, rather than dropping the bytes.
    EXPECT_THROW(transport.Write("#S$"), platform::Exception);
}

TEST(SerialEndToEnd, WindowsPortNamesMapToDevices)
{
    // COM numbers start at 1 and ttyS numbers at 0, so COM12 becomes ttyS11. Case is ignored, and
    // a device path passes through unchanged.
    EXPECT_EQ(SerialTransport::DevicePath(QStringLiteral("COM1")), QStringLiteral("/dev/ttyS0"));
    EXPECT_EQ(SerialTransport::DevicePath(QStringLiteral("com12")), QStringLiteral("/dev/ttyS11"));
    EXPECT_EQ(SerialTransport::DevicePath(QStringLiteral("/dev/ttyUSB0")), QStringLiteral("/dev/ttyUSB0"));
}

}  // namespace

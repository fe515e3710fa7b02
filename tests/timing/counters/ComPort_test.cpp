/*
 * Drives a real TComPort over a pseudo-terminal pair, with the test writing and reading at the
 * device's end. The fixture's handlers gather the received bytes, note which thread brought them
 * and list the open, close and error events in order, and the tests compare those records with
 * what they did to the device. Bytes arrive some time after they are written, so a test polls with
 * EsperarHasta or uses a call of the port that waits by itself.
 */
#include "ComPort.h"

#include "Exception.h"
#include "LapCounterTestSupport.h"
#include "PtyPair.h"

#include <QThread>

#include <atomic>
#include <mutex>

using namespace timing;
using lapcountertest::EsperarHasta;
using lapcountertest::Procesar;

namespace {

class PuertoSerie : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pty.isOpen());
        puerto.Configure(pty.devicePath(), TLineSettings{115200, 8, Parity::None, 1, false, false});
        puerto.OnRxChar = [this](const QByteArray &chunk) {
            // With reader delivery this handler runs on the port's thread while the test polls
            // Recibido(), so both take the lock.
            const std::lock_guard lock(mutex);
            recibido += chunk;
            // This flag starts true and one chunk off the main thread clears it for good; enLector
            // works the other way and one chunk off the main thread sets it.
            enVentana = enVentana && QThread::currentThread() == qApp->thread();
            enLector = enLector || QThread::currentThread() != qApp->thread();
        };
        puerto.OnAfterOpen = [this] { eventos << QStringLiteral("open"); };
        puerto.OnAfterClose = [this] { eventos << QStringLiteral("close"); };
        puerto.OnError = [this](const QString &, bool fatal) { eventos << (fatal ? QStringLiteral("fatal") : QStringLiteral("error")); };
    }
    QByteArray Recibido()
    {
        const std::lock_guard lock(mutex);
        return recibido;
    }

    testsupport::PtyPair pty;
    TComPort puerto;
    std::mutex mutex;
    QByteArray recibido;
    bool enVentana = true;
    bool enLector = false;
    QStringList eventos;
};

TEST_F(PuertoSerie, BytesReachTheWindowsThreadAndCommandsTheDevice)
{
    puerto.Open();
    EXPECT_TRUE(puerto.IsOpen());
    EXPECT_EQ(eventos, QStringList{"open"});
    pty.write("SYNC: 1\r\n");
    ASSERT_TRUE(EsperarHasta([&] { return Recibido() == "SYNC: 1\r\n"; }));
    EXPECT_TRUE(enVentana);
    puerto.Write("1\r");
    EXPECT_EQ(pty.read(), "1\r");
    puerto.Close();
    EXPECT_FALSE(puerto.IsOpen());
    EXPECT_EQ(eventos, (QStringList{"open", "close"}));
}

TEST_F(PuertoSerie, OpeningAnOpenPortChangesNothing)
{
    puerto.Open();
    puerto.Open();
    EXPECT_EQ(eventos, QStringList{"open"});
}

TEST_F(PuertoSerie, ReaderDeliveryRunsOnTheReaderThread)
{
    puerto.SetEntrega(TComPort::Entrega::Lector);
    puerto.Open();
    pty.write("abc");
    ASSERT_TRUE(EsperarHasta([&] { return Recibido() == "abc"; }));
    EXPECT_TRUE(enLector);
    std::atomic<bool> enHiloLector{false};
    puerto.EnLector([&] { enHiloLector = QThread::currentThread() != qApp->thread(); });
    // Checked with no wait, so EnLector has to run the callable to its end before it returns.
    EXPECT_TRUE(enHiloLector);
}

TEST_F(PuertoSerie, AnExchangeKeepsItsReplyFromTheDecoder)
{
    puerto.Open();
    pty.write("%A&%L01,000003E8&");
    // The device sent 16 bytes in one piece: the exchange takes the first 3 and the other 13 must
    // still reach OnRxChar.
    const QByteArray reply = puerto.ReadReply(500, 3);
    EXPECT_EQ(reply, "%A&");
    ASSERT_TRUE(EsperarHasta([&] { return Recibido() == "%L01,000003E8&"; })) << "the rest follows as usual";
}

TEST_F(PuertoSerie, AnExchangeWithoutAnswerGivesNothingAfterItsWait)
{
    puerto.Open();
    EXPECT_TRUE(puerto.ReadReply(100, 3).isEmpty());
}

TEST_F(PuertoSerie, WaitingForDataDeliversIt)
{
    puerto.Open();
    pty.write("x");
    puerto.WaitForData(2000);
    // No polling here: the byte has to be delivered before WaitForData returns.
    EXPECT_EQ(Recibido(), "x");
}

TEST_F(PuertoSerie, APortThatCannotBeOpenedRaisesWithTheReason)
{
    puerto.Configure(QStringLiteral("/dev/ttyNOTHERE9"), TLineSettings{});
    try {
        puerto.Open();
        FAIL() << "opened";
    } catch (const platform::Exception &e) {
        EXPECT_TRUE(e.message().startsWith("/dev/ttyNOTHERE9: ")) << e.message();
    }
    EXPECT_FALSE(puerto.IsOpen());
    EXPECT_TRUE(eventos.isEmpty());
    EXPECT_THROW(puerto.Write("x"), platform::Exception);
}

TEST_F(PuertoSerie, ADeviceThatGoesAwayIsAFatalError)
{
    puerto.Open();
    pty.close();
    ASSERT_TRUE(EsperarHasta([&] { return eventos.contains("fatal"); }));
    EXPECT_EQ(eventos, (QStringList{"open", "fatal"}));
    EXPECT_FALSE(puerto.IsOpen()) << "closed as soon as the device is gone";
    // The loss has closed the port already, yet the first Close still reports "close"; the second
    // finds nothing left to report.
    puerto.Close();
    puerto.Close();
    EXPECT_EQ(eventos, (QStringList{"open", "fatal", "close"})) << "the lost port is reported closed once";
    EXPECT_THROW(puerto.Write("x"), platform::Exception);
}

}  // namespace

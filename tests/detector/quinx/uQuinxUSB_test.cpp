/*
 * Runs the USB detector class against a fake bridge library that is steered by environment
 * variables and logs each call it gets. The tests compare three things: the return values, the
 * fake's log, and the messages that reach the window. Connect and disconnect messages are sent and
 * so arrive before the call returns, while the worker's messages need the event loop to run.
 */
#include "uQuinxUSB.h"

#include "EventLoopWait.h"
#include "KolvarTest.h"
#include "ScriptedPrompt.h"
#include "TempDir.h"
#include "WindowMessages.h"

#include <QDir>
#include <QFile>
#include <QThread>

using namespace timing;
using testsupport::WaitUntil;

namespace {

// A window that keeps the messages it is sent or posted, with the thread each arrived on.
class VentanaQuinx : public QObject, public platform::WindowMessageHandler {
public:
    platform::LRESULT windowMessage(unsigned message, platform::WPARAM w, platform::LPARAM l) override
    {
        // The message number is written in hex and both parameters in decimal, so a detection of
        // transponder 42 for 15 ms at 1234 ms reads "403 1234 2752527".
        mensajes << QStringLiteral("%1 %2 %3").arg(message, 0, 16).arg(w).arg(l);
        // Once false it stays false, so a single message on the wrong thread is still seen at the
        // end.
        enHiloPrincipal = enHiloPrincipal && QThread::currentThread() == thread();
        return 0;
    }
    bool event(QEvent *e) override { return platform::HandleWindowMessage(this, e) || QObject::event(e); }

    QStringList mensajes;
    bool enHiloPrincipal = true;
};

class QuinxUSB : public ::testing::Test {
protected:
    void SetUp() override
    {
        qputenv("FAKE_QX_LOG", dir.file(QStringLiteral("calls.log")).toLocal8Bit());
        // The fake checks only whether this variable exists, so it has to be removed, not set to
        // some other value.
        qunsetenv("FAKE_QX_FAIL");
        qunsetenv("FAKE_QX_FOUND");
        detector.Window = &ventana;
    }
    void TearDown() override
    {
        // Disconnecting joins the fake's worker while the window it posts to still exists.
        detector.Disconnect();
        qunsetenv("FAKE_QX_LOG");
        qunsetenv("FAKE_QX_FAIL");
        qunsetenv("FAKE_QX_FOUND");
    }
    QStringList Llamadas() const
    {
        return QString::fromLocal8Bit(dir.read(QStringLiteral("calls.log"))).split(u'\n', Qt::SkipEmptyParts);
    }

    testsupport::TempDir dir;
    TQuinxLibrary libreria{QStringLiteral(FAKE_QXEVENTU_PATH)};
    VentanaQuinx ventana;
    // Declared last and so destroyed first, before the library and the window it refers to.
    TQuinxUSB detector{libreria};
};

TEST(Quinx, TheNullDetectorDoesNothing)
{
    TQuinx nulo;
    EXPECT_EQ(nulo.Connect(), 0);
    EXPECT_EQ(nulo.Disconnect(), 0);
    EXPECT_EQ(nulo.Start(), 0);
    nulo.Stop();
}

TEST_F(QuinxUSB, StartAndDisconnectBeforeAnyBindingFailWithoutLoading)
{
    TQuinxLibrary otra{QStringLiteral(FAKE_QXEVENTU_PATH)};
    TQuinxUSB sinConectar(otra);
    sinConectar.Window = &ventana;
    EXPECT_EQ(sinConectar.Start(), 0);
    EXPECT_EQ(sinConectar.Disconnect(), 0);
    // Neither call may load the library as a side effect; only connecting does that.
    EXPECT_FALSE(otra.Loaded());
    EXPECT_TRUE(ventana.mensajes.isEmpty());
}

TEST_F(QuinxUSB, ConnectingWithoutAPortStoresThePortTheLibraryFound)
{
    qputenv("FAKE_QX_FOUND", "/dev/ttyUSB7");
    EXPECT_EQ(detector.Connect(), 1);
    // Sent, not posted: the window has handled it before Connect returned.
    EXPECT_EQ(ventana.mensajes, QStringList{"408 0 0"});
    EXPECT_EQ(detector.PortName, "/dev/ttyUSB7");
    // The second connect uses the stored port, so the log shows neither another scan nor another
    // port_name call.
    EXPECT_EQ(detector.Connect(), 1);
    EXPECT_EQ(Llamadas(), (QStringList{"connect scan", "port_name", "connect /dev/ttyUSB7"}));
}

TEST_F(QuinxUSB, WorkerMessagesArriveOnTheWindowsThread)
{
    detector.PortName = QStringLiteral("/dev/ttyUSB0");
    ASSERT_EQ(detector.Connect(), 1);
    ASSERT_EQ(detector.Start(), 1);
    ASSERT_TRUE(WaitUntil([&] { return ventana.mensajes.size() >= 3; }));
    // The first message, skipped here, is the one Connect sent.
    EXPECT_EQ(ventana.mensajes.mid(1), (QStringList{"401 0 0", QStringLiteral("403 1234 %1").arg((42 << 16) | 15)}));
    detector.Stop();
    EXPECT_EQ(detector.Disconnect(), 1);
    // The stop message was posted earlier but still waits in the queue; the sent disconnect
    // overtakes it, and the wait below lets the stop message through.
    EXPECT_EQ(ventana.mensajes.last(), "407 0 0") << "the disconnect is sent before it returns";
    ASSERT_TRUE(WaitUntil([&] { return ventana.mensajes.contains("404 5000 0"); }));
    EXPECT_TRUE(ventana.enHiloPrincipal);
}

TEST_F(QuinxUSB, AFailedConnectSendsNothing)
{
    qputenv("FAKE_QX_FAIL", "1");
    detector.PortName = QStringLiteral("/dev/ttyUSB0");
    EXPECT_EQ(detector.Connect(), 0);
    EXPECT_TRUE(ventana.mensajes.isEmpty());
}

TEST_F(QuinxUSB, AMissingLibraryIsReportedAndFails)
{
    testsupport::ScriptedPrompt prompt;
    TQuinxLibrary ausente(dir.file(QStringLiteral("libqxeventu.so")));
    TQuinxUSB sinLibreria(ausente);
    sinLibreria.Window = &ventana;
    // Without a log the failure is still shown.
    EXPECT_EQ(sinLibreria.Connect(), 0);
    QStringList registro;
    sinLibreria.OnLog = [&](const QString &texto, int nivel) { registro << QStringLiteral("%1 %2").arg(nivel).arg(texto); };
    EXPECT_EQ(sinLibreria.Connect(), 0);
    // Both attempts show the error, but only the second had a log: level 4 repeats the shown text
    // and level 6 adds the path that was tried.
    ASSERT_EQ(prompt.shown.size(), 2);
    EXPECT_EQ(prompt.shown[1].kind, platform::PromptKind::Error);
    EXPECT_EQ(prompt.shown[1].text, "Error loading Quinx USB library (qxeventu.dll)");
    ASSERT_EQ(registro.size(), 2);
    EXPECT_EQ(registro[0], "4 Error loading Quinx USB library (qxeventu.dll)");
    EXPECT_TRUE(registro[1].startsWith("6 ") && registro[1].contains(dir.file(QStringLiteral("libqxeventu.so"))))
        << registro[1].toStdString();
    EXPECT_TRUE(ventana.mensajes.isEmpty());
}

TEST_F(QuinxUSB, TheLibraryIsLookedForOnlyAtItsPath)
{
    EXPECT_EQ(TQuinxLibrary::Program().Path(), QDir(QCoreApplication::applicationDirPath()).filePath("libqxeventu.so"));
    // A bare name is a file in the current folder: the system's libraries are not found by it.
    const QString antes = QDir::currentPath();
    QDir::setCurrent(dir.path());
    // A loader searching the system folders would find this name, so failing to load it shows that
    // only the current folder was tried.
    TQuinxLibrary sistema(QStringLiteral("libc.so.6"));
    EXPECT_FALSE(sistema.Load());
    QFile::copy(QStringLiteral(FAKE_QXEVENTU_PATH), dir.file(QStringLiteral("libcopia.so")));
    // The counterpart: a bare name does load when the file is in the current folder.
    TQuinxLibrary copia(QStringLiteral("libcopia.so"));
    EXPECT_TRUE(copia.Load());
    // The current folder belongs to the whole process, so it is put back for the tests that
    // follow.
    QDir::setCurrent(antes);
}

}  // namespace

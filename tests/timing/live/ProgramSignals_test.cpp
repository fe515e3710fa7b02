// The timing program as its own process: SIGTERM and SIGINT end it through the window's close.

#include "LiveTestSupport.h"
#include "ProgramFolder.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <csignal>
#include <unistd.h>

using livetest::PipeClient;
using livetest::WaitUntil;

namespace {

class ProgramProcess : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        binary = folder.Install(KOLVAR_PATH, process, runtime.path());
        ASSERT_FALSE(binary.isEmpty());
        ini = folder.dir.write(QStringLiteral("kolvar.ini"), livetest::ProgramFolder::SettingsText(""));
    }
    void TearDown() override
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }

    bool StartProgram()
    {
        process.start(binary, {});
        PipeClient client;
        return process.waitForStarted(5000) && WaitUntil([&] { return client.Connect(QStringLiteral("KOLVAR")); }, 20000);
    }

    QString Pipe() const { return runtime.path() + QStringLiteral("/KOLVAR"); }

    livetest::RuntimeFolder runtime;
    livetest::ProgramFolder folder;
    QString binary, ini;
    QProcess process;
};

}  // namespace

TEST_P(ProgramProcess, ASignalSavesTheSettingsAndRemovesThePipe)
{
    ASSERT_TRUE(StartProgram());
    ASSERT_TRUE(QFileInfo::exists(Pipe()));
    const QByteArray before = folder.dir.read(QStringLiteral("kolvar.ini"));
    ASSERT_FALSE(before.contains("[VUELTAS]"));

    ::kill(pid_t(process.processId()), GetParam());
    ASSERT_TRUE(process.waitForFinished(15000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_TRUE(folder.dir.read(QStringLiteral("kolvar.ini")).contains("[VUELTAS]")) << "the settings were saved";
    EXPECT_FALSE(QFileInfo::exists(Pipe()));
    EXPECT_FALSE(QFileInfo::exists(Pipe() + QStringLiteral("-pipe.lock")));
}

TEST_P(ProgramProcess, ASignalWhileARaceRunsIsRefused)
{
    ASSERT_TRUE(StartProgram());
    // A practice started by the manager runs at once.
    const QString rcf = folder.dir.write(QStringLiteral("practice.rcf"),
                                         "description: Libre\r\nduration: 600\r\ncars: 1\r\ncar: 1 0 26 0 Ana\r\n");
    PipeClient client;
    ASSERT_TRUE(client.Connect(QStringLiteral("KOLVAR")));
    client.Send(QStringLiteral("autorace:") + rcf);
    // Once the practice runs, a further order is refused: the answer says it runs.
    livetest::Settle(2000);
    client.Send(QStringLiteral("race:") + rcf);
    ASSERT_TRUE(client.WaitFor(1, 10000));
    ASSERT_TRUE(client.Received()[0].startsWith(QStringLiteral("Error:Hay una carrera en marcha"))) << client.Received()[0];

    ::kill(pid_t(process.processId()), GetParam());
    EXPECT_FALSE(process.waitForFinished(1500)) << "the race goes on";
    EXPECT_TRUE(QFileInfo::exists(Pipe()));
}

TEST_P(ProgramProcess, ASignalWhileTheProgramStartsEndsItWithoutLeavingItsNamesBehind)
{
    const QString runtimeDir = runtime.path() + QLatin1Char('/');
    // The pipe answers during start-up, while the splash still shows: the signal comes at once, or a little
    // later.
    for (const int afterMs : {0, 300, 1000}) {
        SCOPED_TRACE(afterMs);
        process.start(binary, {});
        ASSERT_TRUE(process.waitForStarted(5000));
        PipeClient client;
        ASSERT_TRUE(WaitUntil([&] { return client.Connect(QStringLiteral("KOLVAR")); }, 20000));
        client.Close();
        livetest::Settle(afterMs);
        ::kill(pid_t(process.processId()), GetParam());
        ASSERT_TRUE(process.waitForFinished(20000));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << "ended through its close, not by the signal";
        EXPECT_EQ(process.exitCode(), 0);
        for (const char *name : {"KOLVAR", "KOLVAR-pipe.lock", "kolvar-instance", "kolvar.lock"})
            EXPECT_FALSE(QFileInfo::exists(runtimeDir + QLatin1String(name))) << name;
    }
}

TEST_P(ProgramProcess, TheMonitorShownAtStartGoesWithTheWindow)
{
    folder.dir.write(QStringLiteral("kolvar.ini"), livetest::ProgramFolder::SettingsText("Mostrar=1\r\n"));
    ASSERT_TRUE(StartProgram());
    ::kill(pid_t(process.processId()), GetParam());
    ASSERT_TRUE(process.waitForFinished(15000)) << "the monitor kept the program running";
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_TRUE(folder.dir.read(QStringLiteral("kolvar.ini")).contains("Mostrar=1")) << "it opens again next time";
}

INSTANTIATE_TEST_SUITE_P(TimingProgram, ProgramProcess, ::testing::Values(SIGTERM, SIGINT));

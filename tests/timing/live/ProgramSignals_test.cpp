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

// How long the program may take to start or to end: a deadline only bounds a failure, and a machine busy with a
// build, or the sanitizer build, starts and closes it several times slower than an idle one.
constexpr int Plazo = 60000;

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
        return process.waitForStarted(Plazo) && WaitUntil([&] { return client.Connect(QStringLiteral("KOLVAR")); }, Plazo);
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
    ASSERT_TRUE(process.waitForFinished(Plazo));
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
    // Once the practice runs, a further order is refused: the answer says it runs. Until then an order of a file
    // that is no race file is refused for that, and changes nothing.
    const QString noCarrera = folder.dir.write(QStringLiteral("no-race.txt"), "x");
    ASSERT_TRUE(WaitUntil([&] {
        const qsizetype respuestas = client.Received().size();
        client.Send(QStringLiteral("race:") + noCarrera);
        return client.WaitFor(int(respuestas) + 1, Plazo) &&
               client.Received().last().startsWith(QStringLiteral("Error:Hay una carrera en marcha"));
    }, Plazo)) << client.Received().join(QLatin1Char('|'));
    client.Send(QStringLiteral("race:") + rcf);
    ASSERT_TRUE(client.WaitFor(int(client.Received().size()) + 1, Plazo));
    ASSERT_TRUE(client.Received().last().startsWith(QStringLiteral("Error:Hay una carrera en marcha"))) << client.Received().last();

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
        ASSERT_TRUE(process.waitForStarted(Plazo));
        PipeClient client;
        ASSERT_TRUE(WaitUntil([&] { return client.Connect(QStringLiteral("KOLVAR")); }, Plazo));
        client.Close();
        livetest::Settle(afterMs);
        ::kill(pid_t(process.processId()), GetParam());
        ASSERT_TRUE(process.waitForFinished(Plazo));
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
    ASSERT_TRUE(process.waitForFinished(Plazo)) << "the monitor kept the program running";
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_TRUE(folder.dir.read(QStringLiteral("kolvar.ini")).contains("Mostrar=1")) << "it opens again next time";
}

INSTANTIATE_TEST_SUITE_P(TimingProgram, ProgramProcess, ::testing::Values(SIGTERM, SIGINT));

#pragma once

// The real timing program beside the manager under test: started on the test's settings file in the test's runtime
// folder (where its lock file and pipe go), stopped at the end. And what the manager's log says of the pipe between
// them.

#include "EventLoopWait.h"
#include "RuntimeFolder.h"
#include "SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

#include <memory>
#include <string>

namespace testsupport {

class TimingProgram {
public:
    TimingProgram(QString program, const RuntimeFolder &runtime) : program_(std::move(program)), runtime_(runtime) {}
    ~TimingProgram() { Kill(); }
    TimingProgram(const TimingProgram &) = delete;
    TimingProgram &operator=(const TimingProgram &) = delete;

    // Started with `-ini` on the settings file; true once it holds its single-instance lock.
    bool Start(const QString &ini)
    {
        process_ = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The test's own platform: offscreen under CTest, on screen when run by hand under a display.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), qEnvironmentVariable("QT_QPA_PLATFORM", QStringLiteral("offscreen")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_.path());
        process_->setProcessEnvironment(environment);
        process_->start(program_, {QStringLiteral("-ini"), ini});
        return process_->waitForStarted() &&
               WaitUntil([] { return platform::SingleInstance::IsRunning(QStringLiteral("kolvar")); }, 60000);
    }
    // Ended at once, as a crash or a power cut would.
    void Kill()
    {
        if (!process_)
            return;
        process_->kill();
        process_->waitForFinished();
        process_.reset();
    }
    // Closed as the user closes it; true when it ended normally.
    bool Close()
    {
        if (!process_)
            return true;
        process_->terminate();
        const bool ended = process_->waitForFinished(30000) && process_->exitStatus() == QProcess::NormalExit;
        process_.reset();
        return ended;
    }
    QProcess &Process() { return *process_; }
    bool Running() const { return process_ && process_->state() == QProcess::Running; }
    std::string Errors() { return process_ ? process_->readAllStandardError().toStdString() : std::string(); }

private:
    QString program_;
    const RuntimeFolder &runtime_;
    std::unique_ptr<QProcess> process_;
};

// The bracketed texts of the manager's log lines (kolgest.log in the data folder) that begin with `start`.
inline QStringList ManagerLogTexts(const QString &dataFolder, const QString &start)
{
    QFile log(QDir(dataFolder).filePath(QStringLiteral("kolgest.log")));
    QStringList texts;
    if (!log.open(QIODevice::ReadOnly))
        return texts;
    const QRegularExpression line(QRegularExpression::escape(start) + QStringLiteral(" \\[(.*)\\]\r?$"));
    for (const QByteArray &l : log.readAll().split('\n')) {
        const QRegularExpressionMatch m = line.match(QString::fromUtf8(l));
        if (m.hasMatch())
            texts << m.captured(1);
    }
    return texts;
}

// The messages the manager received from the timing program, and the orders it sent, as its log shows them.
inline QStringList PipeReceived(const QString &dataFolder) { return ManagerLogTexts(dataFolder, QStringLiteral("Pipe received message:")); }
inline QStringList PipeSent(const QString &dataFolder) { return ManagerLogTexts(dataFolder, QStringLiteral("Pipe send:")); }

}  // namespace testsupport

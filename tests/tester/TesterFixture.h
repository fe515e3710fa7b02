#pragma once

// The tester's logic or window with a detector of the tests and a clock driven by hand.

#include "QxTestLogic.h"
#include "WindowMessages.h"
#include "uQuinx.h"

#include "qxevent.h"

#include <QCoreApplication>
#include <QStringList>

#include "KolvarTest.h"

namespace testertest {

// A detector that answers as the USB binding does: connect and disconnect send their message before they return,
// start and stop post theirs (unless told to keep silent).
class FakeDetector : public timing::TQuinx {
public:
    int connectResult = 1;
    int startResult = 1;
    bool answersStop = true;
    QString found = QStringLiteral("/dev/ttyUSB3");
    QStringList calls;

    int Connect() override
    {
        calls << QStringLiteral("connect %1").arg(PortName);
        if (connectResult == 1) {
            if (PortName.isEmpty())
                PortName = found;
            platform::SendMessage(Window, WM_QX_CONNECTED, 0, 0);
        }
        return connectResult;
    }
    int Disconnect() override
    {
        calls << QStringLiteral("disconnect");
        platform::SendMessage(Window, WM_QX_DISCONNECTED, 0, 0);
        return 1;
    }
    int Start() override
    {
        calls << QStringLiteral("start");
        if (startResult == 1)
            platform::PostMessage(Window, WM_QX_STARTED, 0, 0);
        return startResult;
    }
    void Stop() override
    {
        calls << QStringLiteral("stop");
        if (answersStop)
            platform::PostMessage(Window, WM_QX_STOPPED, 0, 0);
    }
};

// A time of day that moves only when the test says so.
struct ManualClock {
    QDateTime now{QDate(2024, 5, 18), QTime(10, 15, 30, 250)};
    tester::QxTestLogic::Clock Function()
    {
        return [this] { return now; };
    }
    void Advance(qint64 ms) { now = now.addMSecs(ms); }
};

// Delivers a detector message the way the library does: posted, then handled when the event loop runs.
inline void Post(QObject *window, unsigned message, platform::WPARAM w = 0, platform::LPARAM l = 0)
{
    platform::PostMessage(window, message, w, l);
    QCoreApplication::sendPostedEvents(window);
}

inline platform::LPARAM Detection(int transponder, int durationMs)
{
    return static_cast<platform::LPARAM>((transponder << 16) | durationMs);
}

inline QStringList Texts(const tester::QxTestLogic &logic)
{
    QStringList out;
    for (const tester::LogLine &line : logic.Lines())
        out << line.text;
    return out;
}

// The log's lines without their time: "<level> <text>".
inline QStringList Messages(const tester::QxTestLogic &logic)
{
    QStringList out;
    for (const tester::LogLine &line : logic.Lines().mid(1))
        out << QStringLiteral("%1 %2").arg(line.level).arg(line.text.mid(13).trimmed());
    return out;
}

}  // namespace testertest

#pragma once

// Waiting on the event loop in tests of sockets, pipes and timers.

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <functional>

namespace testsupport {

// Runs the event loop until the condition holds; false when the time ran out first.
inline bool WaitUntil(const std::function<bool()> &condition, int timeoutMs = 3000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Runs the event loop for a while: for checks that nothing arrives.
inline void Settle(int ms = 150)
{
    WaitUntil([] { return false; }, ms);
}

}  // namespace testsupport

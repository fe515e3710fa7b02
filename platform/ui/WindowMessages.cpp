/*
 * Carries Windows-style messages between Qt objects. PostMessage queues a message as an event,
 * which the receiver's event() hands to HandleWindowMessage; the handler's result is then dropped.
 * SendMessage skips the queue and returns the handler's result.
 */
#include "WindowMessages.h"

#include <QCoreApplication>
#include <QHash>
#include <QMutex>
#include <QThread>

namespace platform {

QEvent::Type WindowMessageEvent::EventType()
{
    // Registered on the first call and kept, so the event's constructor and the test in
    // HandleWindowMessage compare the same number.
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

bool PostMessage(QObject *window, unsigned message, WPARAM wParam, LPARAM lParam)
{
    if (!window)
        return false;
    QCoreApplication::postEvent(window, new WindowMessageEvent(message, wParam, lParam));
    return true;
}

LRESULT SendMessage(QObject *window, unsigned message, WPARAM wParam, LPARAM lParam)
{
    auto *handler = dynamic_cast<WindowMessageHandler *>(window);
    if (!handler)
        return 0;
    Q_ASSERT(window->thread() == QThread::currentThread());
    return handler->windowMessage(message, wParam, lParam);
}

bool HandleWindowMessage(WindowMessageHandler *handler, QEvent *event)
{
    if (event->type() != WindowMessageEvent::EventType())
        return false;
    auto *m = static_cast<WindowMessageEvent *>(event);
    if (handler)
        handler->windowMessage(m->message(), m->wParam(), m->lParam());
    return true;
}

unsigned RegisterWindowMessage(const QString &name)
{
    static QMutex mutex;
    static QHash<QString, unsigned> numbers;
    QMutexLocker lock(&mutex);
    const QString key = name.toUpper();
    auto it = numbers.constFind(key);
    if (it != numbers.cend())
        return *it;
    // Entries are not removed, so the table's size gives the next number: 0xC000 for the first
    // name, 0xC001 for the second.
    const unsigned number = 0xC000u + static_cast<unsigned>(numbers.size());
    numbers.insert(key, number);
    return number;
}

}  // namespace platform

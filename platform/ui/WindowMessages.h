#pragma once

#include <QEvent>
#include <QObject>
#include <QString>
#include <cstdint>

namespace platform {

using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

// A window message as a Qt event: the receiving object handles it in its event() through WindowMessageHandler.
class WindowMessageEvent : public QEvent {
public:
    WindowMessageEvent(unsigned message, WPARAM wParam, LPARAM lParam)
        : QEvent(EventType()), message_(message), wParam_(wParam), lParam_(lParam) {}

    static QEvent::Type EventType();

    unsigned message() const { return message_; }
    WPARAM wParam() const { return wParam_; }
    LPARAM lParam() const { return lParam_; }

private:
    unsigned message_;
    WPARAM wParam_;
    LPARAM lParam_;
};

// Objects that take window messages implement this and forward their event() to HandleWindowMessage.
class WindowMessageHandler {
public:
    virtual ~WindowMessageHandler() = default;
    virtual LRESULT windowMessage(unsigned message, WPARAM wParam, LPARAM lParam) = 0;
};

// Queues the message for the object's thread; safe from any thread. False when there is no receiver.
// The receiver must outlive the queued event or be destroyed on its own thread (Qt then drops the event).
bool PostMessage(QObject *window, unsigned message, WPARAM wParam, LPARAM lParam);

// Runs the receiver's handler before returning; only on the receiver's thread. 0 when there is no handler.
LRESULT SendMessage(QObject *window, unsigned message, WPARAM wParam, LPARAM lParam);

// For event(): handles a window-message event and gives true, or gives false for any other event.
bool HandleWindowMessage(WindowMessageHandler *handler, QEvent *event);

// A process-wide message number for a name, in the registered range (0xC000 to 0xFFFF); the same name gives the
// same number.
unsigned RegisterWindowMessage(const QString &name);

}  // namespace platform

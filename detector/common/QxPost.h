#pragma once

#include "qxevent.h"

#include <atomic>
#include <cstdint>

namespace detector {

// The receiver the host handed over at connect. Read by the worker, replaced by the caller's thread.
class QxReceiver {
public:
    void set(QxWindow *window) { window_.store(window); }
    QxWindow *get() const { return window_.load(); }

    void post(unsigned msg, std::uint32_t wparam, std::intptr_t lparam = 0) const
    {
        QxWindow *window = window_.load();
        if (window && window->post)
            window->post(window, msg, wparam, lparam);
    }

private:
    std::atomic<QxWindow *> window_{nullptr};
};

// Detection lparam: transponder in the high word, duration in ms in the low word.
inline std::intptr_t detectionParam(int transponder, std::uint32_t durationMs)
{
    return static_cast<std::intptr_t>((static_cast<std::uint32_t>(transponder) << 16) | (durationMs & 0xFFFFu));
}

}  // namespace detector

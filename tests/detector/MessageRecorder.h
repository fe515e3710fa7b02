/*
 * Collects messages posted from another thread so that a test can wait for them and inspect them.
 * The library gets the pointer from window() and posts through it; onPost finds the recorder
 * again, appends under the mutex and wakes the waiters. The recorder must outlive whatever still
 * posts to it.
 */
#pragma once

#include "qxevent.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <ostream>
#include <vector>

namespace detectortest {

struct Message {
    unsigned msg = 0;
    std::uint32_t wparam = 0;
    std::intptr_t lparam = 0;

    // The upper half of lparam holds the transponder and the lower 16 bits the duration: (42 <<
    // 16) | 15 gives 42 and 15.
    int transponder() const { return static_cast<int>(lparam >> 16); }
    int duration() const { return static_cast<int>(lparam & 0xFFFF); }
    bool operator==(const Message &) const = default;
};

inline std::ostream &operator<<(std::ostream &out, const Message &m)
{
    return out << "{0x" << std::hex << m.msg << std::dec << ", " << m.wparam << ", " << m.lparam << "}";
}

// A host receiver that keeps what a detector library posts from its worker thread.
class MessageRecorder {
public:
    MessageRecorder() { window_.owner = this; }

    QxWindow *window() { return &window_; }

    // Returns a copy, so the caller can go through it while more messages arrive.
    std::vector<Message> messages() const
    {
        std::lock_guard lock(mutex_);
        return messages_;
    }

    std::vector<Message> messagesOf(unsigned msg) const
    {
        std::vector<Message> found;
        for (const Message &m : messages())
            if (m.msg == msg)
                found.push_back(m);
        return found;
    }

    // Waits until `count` messages of this kind have arrived; false after the time-out.
    bool waitFor(unsigned msg, std::size_t count = 1, int timeoutMs = 5000) const
    {
        return waitUntil([&] { return countLocked(msg) >= count; }, timeoutMs);
    }

    // The condition runs with the mutex held. It must not call messages() or messagesOf(), which
    // would lock the same mutex again.
    bool waitUntil(const std::function<bool()> &done, int timeoutMs) const
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), done);
    }

private:
    struct Window : QxWindow {
        MessageRecorder *owner = nullptr;
    };

    // Runs on the posting thread. The cast is valid because window() hands out only window_, which
    // is a Window.
    static void onPost(QxWindow *self, unsigned msg, uintptr_t wparam, intptr_t lparam)
    {
        MessageRecorder *owner = static_cast<Window *>(self)->owner;
        {
            std::lock_guard lock(owner->mutex_);
            owner->messages_.push_back({msg, static_cast<std::uint32_t>(wparam), lparam});
        }
        owner->changed_.notify_all();
    }

    std::size_t countLocked(unsigned msg) const
    {
        std::size_t n = 0;
        for (const Message &m : messages_)
            n += m.msg == msg;
        return n;
    }

    Window window_{{&MessageRecorder::onPost}};
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<Message> messages_;
};

}  // namespace detectortest

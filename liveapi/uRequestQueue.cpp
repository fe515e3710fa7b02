/*
 * Hands queued requests from any thread to one worker: Push signals the condition variable, and
 * the dispatcher's loop takes the head and runs it outside the queue's lock, so that more work can
 * be queued meanwhile.
 */
#include "uRequestQueue.h"

#include <QDebug>

namespace manager {

void TRequestQueue::Push(std::unique_ptr<TRequest> request)
{
    if (!request)
        return;
    {
        std::lock_guard lock(mutex_);
        items_.push_back(std::move(request));
    }
    ready_.notify_one();
}

std::unique_ptr<TRequest> TRequestQueue::Pop()
{
    std::lock_guard lock(mutex_);
    if (items_.empty())
        return nullptr;
    std::unique_ptr<TRequest> head = std::move(items_.front());
    items_.pop_front();
    qDebug("FQUEUE POP");
    return head;
}

std::unique_ptr<TRequest> TRequestQueue::Pop(int ms)
{
    {
        std::unique_lock lock(mutex_);
        ready_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return !items_.empty() || woken_; });
        // The wake is used up here, under the lock. The block must end before Pop() locks again,
        // as std::mutex is not recursive.
        woken_ = false;
    }
    return Pop();
}

void TRequestQueue::Wake()
{
    {
        std::lock_guard lock(mutex_);
        woken_ = true;
    }
    ready_.notify_all();
}

bool TRequestQueue::Empty() const
{
    std::lock_guard lock(mutex_);
    return items_.empty();
}

// The thread starts during construction and reads terminated_ at once, so thread_ must stay the
// last member declared.
TRequestDispatcher::TRequestDispatcher(TRequestQueue &queue) : queue_(queue), thread_([this] { Execute(); }) {}

TRequestDispatcher::~TRequestDispatcher()
{
    Terminate();
    if (thread_.joinable())
        thread_.join();
}

void TRequestDispatcher::Terminate()
{
    terminated_ = true;
    queue_.Wake();
}

void TRequestDispatcher::Execute()
{
    while (!terminated_) {
        std::unique_ptr<TRequest> request = queue_.Pop(10);
        // A request popped after Terminate is dropped without running; an empty wait only loops to
        // test the flag again.
        if (!request || terminated_)
            continue;
        try {
            request->Execute();
        } catch (const std::exception &e) {
            qWarning("Queued request failed: %s", e.what());
        } catch (...) {
            qWarning("Queued request failed");
        }
    }
}

}  // namespace manager

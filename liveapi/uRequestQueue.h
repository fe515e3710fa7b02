#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace manager {

// A unit of work run on a dispatcher thread.
class TRequest {
public:
    virtual ~TRequest() = default;
    virtual void Execute() = 0;
};

// First in, first out; any thread may push, one dispatcher pops.
class TRequestQueue {
public:
    void Push(std::unique_ptr<TRequest> request);
    // The head, or none when the queue is empty.
    std::unique_ptr<TRequest> Pop();
    // Waits up to `ms` for a request or for Wake().
    std::unique_ptr<TRequest> Pop(int ms);
    void Wake();
    bool Empty() const;

private:
    mutable std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::unique_ptr<TRequest>> items_;
    bool woken_ = false;
};

// The worker thread of one queue: runs its requests one after another, in order. A request that fails never ends
// the thread. Destroying the dispatcher ends the thread after the request that runs; the others are not run.
class TRequestDispatcher {
public:
    explicit TRequestDispatcher(TRequestQueue &queue);
    ~TRequestDispatcher();
    TRequestDispatcher(const TRequestDispatcher &) = delete;
    TRequestDispatcher &operator=(const TRequestDispatcher &) = delete;

    void Terminate();

private:
    void Execute();

    TRequestQueue &queue_;
    std::atomic<bool> terminated_{false};
    std::thread thread_;
};

}  // namespace manager

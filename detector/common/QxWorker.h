#pragma once

#include <atomic>
#include <cstdio>
#include <system_error>
#include <thread>
#include <utility>

namespace detector {

// Sets the running flag and starts the worker; when no thread can be started, clears the flag again and says so
// on standard error. True when the worker runs.
template <typename Body>
bool startWorker(std::thread &worker, std::atomic<bool> &running, Body &&body)
{
    running.store(true);
    try {
        worker = std::thread(std::forward<Body>(body));
    } catch (const std::system_error &) {
        running.store(false);
        std::fputs("This program cannot start a new thread\n", stderr);
        return false;
    }
    return true;
}

}  // namespace detector

#pragma once

// The suite's USB detector bridge on the far end of a pseudo-terminal: the two frames read at connect, then bursts
// of pings whose clock follows real time (times `speed`), each burst after a quiet spell long enough for the
// library's start rule (a read that waited for live data), and the passings asked for as sampling frames with the
// transponder's pulse train. Bytes that nobody reads are dropped, as a device would lose them.

#include "BridgeFrames.h"
#include "PtyPair.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace testertest {

struct BridgeSettings {
    double speed = 1;   // device milliseconds per real millisecond
    int burstMs = 1300;
    int quietMs = 700;  // above the library's 499 ms: detection starts on the next burst
    int frameMs = 20;
};

class EmulatedBridge {
public:
    using Settings = BridgeSettings;

    explicit EmulatedBridge(Settings settings = {}) : settings_(settings)
    {
        pty_.write(detectortest::BridgeFrames::ping(0) + detectortest::BridgeFrames::ping(1));
        count_ = 1;
    }
    ~EmulatedBridge() { Stop(); }
    EmulatedBridge(const EmulatedBridge &) = delete;
    EmulatedBridge &operator=(const EmulatedBridge &) = delete;

    bool IsOpen() const { return pty_.isOpen(); }
    QString DevicePath() const { return pty_.devicePath(); }

    // Streams from a thread of its own, beginning with a quiet spell.
    void Run()
    {
        std::lock_guard lock(mutex_);
        if (thread_.joinable())
            return;
        state_ = State::Running;
        thread_ = std::thread([this] { Loop(); });
    }
    // A passing of the transponder (1 to 29) in the next burst.
    void Pass(int transponder)
    {
        std::lock_guard lock(mutex_);
        passings_.push_back(transponder);
    }
    // Sends nothing more; the port stays open.
    void Silence() { SetState(State::Silent); }
    // Closes the device's end: the bridge is gone.
    void Unplug()
    {
        Stop();
        pty_.close();
    }
    void Stop()
    {
        SetState(State::Stopped);
        if (thread_.joinable())
            thread_.join();
    }

private:
    enum class State { Idle, Running, Silent, Stopped };
    using Clock = std::chrono::steady_clock;

    void SetState(State state)
    {
        {
            std::lock_guard lock(mutex_);
            state_ = state;
        }
        wake_.notify_all();
    }

    std::uint32_t DeviceCount(Clock::time_point start) const
    {
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count() * settings_.speed;
        return 1 + static_cast<std::uint32_t>(ms / 4.096);
    }

    void Loop()
    {
        using namespace std::chrono;
        const Clock::time_point start = Clock::now();
        Clock::time_point burstEnd = start;
        std::unique_lock lock(mutex_);
        for (;;) {
            // Quiet, then a burst.
            wake_.wait_until(lock, burstEnd + milliseconds(settings_.quietMs), [this] { return state_ == State::Stopped; });
            if (state_ == State::Stopped)
                return;
            burstEnd = Clock::now() + milliseconds(settings_.burstMs);
            while (Clock::now() < burstEnd && state_ != State::Stopped) {
                if (state_ == State::Running) {
                    QByteArray bytes;
                    count_ = std::max(count_ + 1, DeviceCount(start));
                    bytes += detectortest::BridgeFrames::ping(count_);
                    while (!passings_.empty()) {
                        const int t = passings_.front();
                        passings_.pop_front();
                        for (int i = 0; i < 3; ++i)
                            bytes += detectortest::BridgeFrames::sampling(count_ += 2, detectortest::BridgeFrames::transponder(t));
                        bytes += detectortest::BridgeFrames::sampling(count_ += 2);
                    }
                    lock.unlock();
                    pty_.write(bytes, 0);
                    lock.lock();
                }
                wake_.wait_for(lock, milliseconds(settings_.frameMs), [this] { return state_ == State::Stopped; });
            }
            if (state_ == State::Stopped)
                return;
        }
    }

    Settings settings_;
    testsupport::PtyPair pty_;
    std::mutex mutex_;
    std::condition_variable wake_;
    State state_ = State::Idle;
    std::deque<int> passings_;
    std::uint32_t count_ = 0;
    std::thread thread_;
};

}  // namespace testertest

#pragma once

#include "QxPost.h"
#include "StopSignal.h"
#include "qx20bridge.h"
#include "qx_timer.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace detector {

struct QxEventuSettings {
    // A bridge call that blocked longer than this waited for live data: what came before is dropped at start.
    std::uint32_t freshCallMs = 499;
    // How long a lost bridge is looked for before detection ends.
    std::uint32_t rescanWithinMs = 4999;
    // WM_QX_CLOCK interval in relative ms.
    std::uint32_t clockIntervalMs = 5000;
    int byteTimeoutMs = 1500;
    // The ports to try, in order, when no port is named or the bridge was lost.
    std::function<std::vector<std::string>()> scanPorts = [] { return serialPortScan(); };
    Clock *clock = &steadyClock();

    static std::vector<std::string> serialPortScan();
};

// The USB bridge library: one bridge, one receiver, at most one worker thread that turns the bridge's frames into
// detector messages. The caller's thread runs the public operations; each returns 1 for success and 0 for failure.
class QxEventu {
public:
    // Port names longer than this are refused: the caller's buffer for the name in use holds 49 bytes.
    static constexpr std::size_t MAX_PORT_NAME = 48;

    explicit QxEventu(QxEventuSettings settings = {});
    ~QxEventu();
    QxEventu(const QxEventu &) = delete;
    QxEventu &operator=(const QxEventu &) = delete;

    int qxevent_connect(QxWindow *window, const char *port);
    int qxevent_port_name(char *buffer) const;
    int qxevent_start();
    int qxevent_stop();
    int qxevent_disconnect();

private:
    struct FoundBridge {
        std::unique_ptr<Qx20Bridge> bridge;
        std::string portName;
    };
    FoundBridge qxevent_detect_bridge(const char *port, const std::function<bool()> &keepScanning = {});
    FoundBridge openBridge(const std::string &portName);
    Qx20Bridge *setBridge(FoundBridge found);
    bool pauseBeforeRescan();
    void qxevent_get_reliable_event(Qx20Bridge *bridge, Qx20Events &events);
    void qxevent_detection_loop();
    std::uint32_t handleEvents(Qx20Bridge *&bridge, const Qx20Events &events, int count, std::uint32_t offset);
    std::uint32_t reconnect(Qx20Bridge *&bridge, std::uint32_t offset);
    void joinWorker();

    void qxevent_emit_start() const;
    void qxevent_emit_time(std::uint32_t ms) const;
    void qxevent_emit_detection(std::uint32_t ms, int transponder, std::uint32_t duration) const;
    void qxevent_emit_stop(std::uint32_t ms) const;
    void qxevent_emit_lostcon(std::uint32_t ms) const;
    void qxevent_emit_restcon(std::uint32_t ms) const;

    QxEventuSettings settings_;
    QxReceiver receiver_;
    std::atomic<bool> running_{false};
    StopSignal stop_;
    std::thread worker_;

    // The bridge and its port name: replaced by the worker on a reconnection, read by the caller's thread.
    mutable std::mutex mutex_;
    std::unique_ptr<Qx20Bridge> bridge_;
    std::string portName_;
};

}  // namespace detector

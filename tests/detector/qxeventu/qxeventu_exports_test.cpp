/*
 * Loads the shared library at run time and drives it through its five exported functions, with a
 * pseudo-terminal acting as the bridge and a recorder taking the posted messages. One test covers
 * the answers without a bridge; the other goes from connect and start through one passing to stop
 * and disconnect. No settings pass through these exports, so the waits have to suit the library's
 * own 499 ms limit.
 */
#include "BridgeFrames.h"
#include "MessageRecorder.h"
#include "PtyPair.h"

#include <dlfcn.h>
#include "KolvarTest.h"

#include <chrono>
#include <thread>

using detectortest::BridgeFrames;
using detectortest::Message;
using detectortest::MessageRecorder;

namespace {

// The shared library as a host binds it: by export name, through the function types of qxevent.h.
class QxEventuLibrary : public ::testing::Test {
protected:
    void SetUp() override
    {
        handle = dlopen(QXEVENTU_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        ASSERT_TRUE(handle) << dlerror();
        connect = bind<qxeventu_connect_fn>("qxevent_connect");
        portName = bind<qxeventu_port_name_fn>("qxevent_port_name");
        start = bind<qxeventu_start_fn>("qxevent_start");
        stop = bind<qxeventu_stop_fn>("qxevent_stop");
        disconnect = bind<qxeventu_disconnect_fn>("qxevent_disconnect");
    }

    // dlopen hands the next test the same loaded library, so a bridge left open here would carry
    // over. The pointer is null when SetUp failed before binding.
    void TearDown() override
    {
        if (disconnect)
            disconnect();
    }

    template <typename F>
    F bind(const char *name)
    {
        F f = reinterpret_cast<F>(dlsym(handle, name));
        EXPECT_TRUE(f) << name;
        return f;
    }

    void *handle = nullptr;
    qxeventu_connect_fn connect = nullptr;
    qxeventu_port_name_fn portName = nullptr;
    qxeventu_start_fn start = nullptr;
    qxeventu_stop_fn stop = nullptr;
    qxeventu_disconnect_fn disconnect = nullptr;
};

TEST_F(QxEventuLibrary, ExportsAnswerWithoutABridge)
{
    char name[49] = {};
    EXPECT_EQ(portName(name), 0);
    EXPECT_EQ(stop(), 0);
    EXPECT_EQ(disconnect(), 0);
    MessageRecorder recorder;
    EXPECT_EQ(connect(recorder.window(), "/nonexistent/ttyUSB3"), 0);
    EXPECT_EQ(connect(recorder.window(), std::string(200, 'x').c_str()), 0);
}

TEST_F(QxEventuLibrary, DetectsThroughTheExportsWithTheDefaultTiming)
{
    testsupport::PtyPair pty;
    MessageRecorder recorder;
    const std::string path = pty.devicePath().toStdString();
    // The pings must be waiting before connect is called, since this thread cannot send them while
    // it is inside that call.
    ASSERT_TRUE(pty.write(BridgeFrames::ping(0) + BridgeFrames::ping(1)));
    ASSERT_EQ(connect(recorder.window(), path.c_str()), 1);
    char name[49] = {};
    ASSERT_EQ(portName(name), 1);
    EXPECT_EQ(name, path);

    ASSERT_EQ(start(), 1);
    // Started only once a bridge call has waited more than 499 ms for live data.
    std::this_thread::sleep_for(std::chrono::milliseconds(350));
    // At 350 ms this ping still counts as stale. The 750 ms that follow exceed 499 even when
    // counted anew from here.
    ASSERT_TRUE(pty.write(BridgeFrames::ping(2)));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(recorder.messagesOf(WM_QX_STARTED).empty());
    std::this_thread::sleep_for(std::chrono::milliseconds(650));
    ASSERT_TRUE(pty.write(BridgeFrames::ping(1000)));
    ASSERT_TRUE(recorder.waitFor(WM_QX_STARTED));

    QByteArray passing;
    for (std::uint32_t count : {1002, 1004, 1006})
        passing += BridgeFrames::sampling(count, BridgeFrames::transponder(25));
    ASSERT_TRUE(pty.write(passing + BridgeFrames::sampling(1008) + BridgeFrames::ping(1010)));
    ASSERT_TRUE(recorder.waitFor(WM_QX_DETECTION)) << testing::PrintToString(recorder.messages());
    // Gives the worker time to read ping 1010, whose time the stopped message must carry.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(stop(), 1);
    ASSERT_TRUE(recorder.waitFor(WM_QX_STOPPED));
    EXPECT_EQ(disconnect(), 1);
    EXPECT_EQ(portName(name), 0);

    // From the first to the last sampling with pulses, plus the 7 ms window of the last: 4120 -
    // 4104 + 7 = 23.
    const std::uint32_t duration = BridgeFrames::msOf(1006) - BridgeFrames::msOf(1002) + 7;
    EXPECT_EQ(recorder.messages(),
              (std::vector<Message>{{WM_QX_STARTED, 0, 0},
                                    {WM_QX_DETECTION, BridgeFrames::msOf(1002) - BridgeFrames::msOf(1000),
                                     static_cast<std::intptr_t>((25u << 16) | duration)},
                                    {WM_QX_STOPPED, BridgeFrames::msOf(1010) - BridgeFrames::msOf(1000), 0}}));
}

}  // namespace

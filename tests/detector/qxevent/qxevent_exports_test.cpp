/*
 * Loads the built shared library at run time, looks up its functions by name and checks that
 * connect fails cleanly when there is no parallel port.
 */
#include "MessageRecorder.h"

#include <dlfcn.h>
#include "KolvarTest.h"
#include <unistd.h>

namespace {

// The shared library as a host binds it, on a machine without a parallel port.
TEST(QxEventLibrary, ConnectWithoutAParallelPortFails)
{
    // The expected failure depends on the device node being absent, so the test steps aside where
    // one exists.
    if (access("/dev/parport0", F_OK) == 0)
        GTEST_SKIP() << "this machine has a parallel port";
    void *handle = dlopen(QXEVENT_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_TRUE(handle) << dlerror();
    auto connect = reinterpret_cast<qxevent_connect_fn>(dlsym(handle, "qxevent_connect"));
    auto disconnect = reinterpret_cast<qxevent_disconnect_fn>(dlsym(handle, "qxevent_disconnect"));
    ASSERT_TRUE(connect && disconnect);
    // This name must not be found among the exported symbols.
    EXPECT_FALSE(dlsym(handle, "qxevent_start"));

    detectortest::MessageRecorder recorder;
    testing::internal::CaptureStderr();
    EXPECT_EQ(connect(recorder.window()), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "This program need inpout32.dll to be installed\n");
    EXPECT_EQ(disconnect(), 1);
    // A failed connect posts nothing, not even a stop message after disconnect.
    EXPECT_TRUE(recorder.messages().empty());
}

}  // namespace

// A fake USB detector bridge library. Behaviour:
//   FAKE_QX_LOG      file that receives one line per call ("connect <port>", "connect scan", "start", ...)
//   FAKE_QX_FAIL     when set, connect fails
//   FAKE_QX_FOUND    port reported after a scan (default /dev/ttyFAKE0)
// start posts WM_QX_STARTED and one WM_QX_DETECTION (transponder 42, 15 ms, at 1234 ms) from a worker thread;
// stop joins the worker and posts WM_QX_STOPPED (5000 ms).
#include "qxevent.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

namespace {

std::mutex mutex;
QxWindow *window = nullptr;
std::string port;
std::thread worker;

void Note(const std::string &line)
{
    if (const char *path = std::getenv("FAKE_QX_LOG")) {
        if (FILE *f = std::fopen(path, "a")) {
            std::fprintf(f, "%s\n", line.c_str());
            std::fclose(f);
        }
    }
}

void Post(unsigned msg, uintptr_t w, intptr_t l)
{
    if (window)
        window->post(window, msg, w, l);
}

void Join()
{
    if (worker.joinable())
        worker.join();
}

}  // namespace

extern "C" {

int qxevent_connect(QxWindow *w, const char *p)
{
    const std::lock_guard lock(mutex);
    Note(p ? std::string("connect ") + p : std::string("connect scan"));
    if (std::getenv("FAKE_QX_FAIL"))
        return 0;
    window = w;
    const char *found = std::getenv("FAKE_QX_FOUND");
    port = p ? p : (found ? found : "/dev/ttyFAKE0");
    return 1;
}

int qxevent_port_name(char *buffer)
{
    const std::lock_guard lock(mutex);
    Note("port_name");
    std::strncpy(buffer, port.c_str(), 48);
    buffer[48] = '\0';
    return 1;
}

int qxevent_start(void)
{
    const std::lock_guard lock(mutex);
    Note("start");
    if (!window)
        return 0;
    Join();
    worker = std::thread([] {
        Post(WM_QX_STARTED, 0, 0);
        Post(WM_QX_DETECTION, 1234, (42 << 16) | 15);
    });
    return 1;
}

int qxevent_stop(void)
{
    const std::lock_guard lock(mutex);
    Note("stop");
    Join();
    Post(WM_QX_STOPPED, 5000, 0);
    return 1;
}

int qxevent_disconnect(void)
{
    const std::lock_guard lock(mutex);
    Note("disconnect");
    Join();
    window = nullptr;
    return 1;
}

}

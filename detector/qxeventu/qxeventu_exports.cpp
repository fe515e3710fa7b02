// The C exports of the USB bridge library over one library-wide instance. Nothing may throw across them.
#include "qxevent.h"
#include "qxeventu.h"

namespace {

detector::QxEventu &library()
{
    static detector::QxEventu instance;
    return instance;
}

template <typename Call>
int guarded(Call call) noexcept
{
    try {
        return call();
    } catch (...) {
        return 0;
    }
}

}  // namespace

extern "C" {

int qxevent_connect(QxWindow *window, const char *port)
{
    return guarded([&] { return library().qxevent_connect(window, port); });
}

int qxevent_port_name(char *buffer)
{
    return guarded([&] { return library().qxevent_port_name(buffer); });
}

int qxevent_start(void)
{
    return guarded([] { return library().qxevent_start(); });
}

int qxevent_stop(void)
{
    return guarded([] { return library().qxevent_stop(); });
}

int qxevent_disconnect(void)
{
    return guarded([] { return library().qxevent_disconnect(); });
}

}

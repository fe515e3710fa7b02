// The C exports of the parallel-port library over one library-wide instance. Nothing may throw across them.
#include "qxevent.h"
#include "qxevent_library.h"

namespace {

struct Library {
    detector::SystemParport port;
    detector::QxEvent detector{port};
};

Library &library()
{
    static Library instance;
    return instance;
}

}  // namespace

extern "C" {

int qxevent_connect(QxWindow *window)
{
    try {
        return library().detector.qxevent_connect(window);
    } catch (...) {
        return 0;
    }
}

int qxevent_disconnect(void)
{
    try {
        return library().detector.qxevent_disconnect();
    } catch (...) {
        return 0;
    }
}

}

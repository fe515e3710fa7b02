/* The interface of the detector libraries qxeventu (USB bridge) and qxevent (parallel port) and of their hosts.
 *
 * Both libraries export C functions that return 1 for success and 0 for failure. They post the detector window
 * messages below to the receiver that the host hands over at connect; `post` is called from the library's worker
 * thread and must be safe there (a Qt host queues an event).
 *
 * The two libraries export `qxevent_connect` with different arguments. A translation unit declares one set:
 * by default the USB bridge library's, or the parallel-port library's when QXEVENT_PARALLEL_PORT is defined.
 * Hosts that bind a library at run time use the function pointer types, which are always declared. */
#ifndef QXEVENT_H
#define QXEVENT_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct QxWindow {
    void (*post)(struct QxWindow *self, unsigned msg, uintptr_t wparam, intptr_t lparam);
} QxWindow;

/* Detector window messages (WM_USER + 1 to WM_USER + 8). */
enum {
    WM_QX_STARTED = 0x401,      /* wparam: ms; detection has begun */
    WM_QX_CLOCK = 0x402,        /* wparam: ms; clock tick */
    WM_QX_DETECTION = 0x403,    /* wparam: ms of the first sighting; lparam: transponder << 16 | duration ms */
    WM_QX_STOPPED = 0x404,      /* wparam: ms at the end */
    WM_QX_ALARM = 0x405,        /* wparam: ms; lparam: ms the last detection pass took */
    WM_QX_ERROR = 0x406,        /* wparam: ms; lparam: sampling quality code */
    WM_QX_DISCONNECTED = 0x407, /* wparam: ms at the loss of the bridge */
    WM_QX_CONNECTED = 0x408     /* wparam: ms at the reconnection */
};

#if defined(QXEVENT_BUILDING_LIBRARY)
#define QXEVENT_API __attribute__((visibility("default")))
#else
#define QXEVENT_API
#endif

/* qxeventu: port is a device path ("/dev/ttyUSB0"), "COMn" (/dev/ttyS<n-1>) or null to scan the serial ports. */
typedef int (*qxeventu_connect_fn)(QxWindow *window, const char *port);
/* qxeventu: buffer of at least 49 bytes; receives the port name in use, ended by a zero byte. */
typedef int (*qxeventu_port_name_fn)(char *buffer);
typedef int (*qxeventu_start_fn)(void);
typedef int (*qxeventu_stop_fn)(void);
typedef int (*qxeventu_disconnect_fn)(void);
/* qxevent: connecting starts detection at once, disconnecting stops it. */
typedef int (*qxevent_connect_fn)(QxWindow *window);
typedef int (*qxevent_disconnect_fn)(void);

#if defined(QXEVENT_PARALLEL_PORT)
QXEVENT_API int qxevent_connect(QxWindow *window);
QXEVENT_API int qxevent_disconnect(void);
#else
QXEVENT_API int qxevent_connect(QxWindow *window, const char *port);
QXEVENT_API int qxevent_port_name(char *buffer);
QXEVENT_API int qxevent_start(void);
QXEVENT_API int qxevent_stop(void);
QXEVENT_API int qxevent_disconnect(void);
#endif

#ifdef __cplusplus
}
#endif

#endif /* QXEVENT_H */

#pragma once

#include <QObject>
#include <QString>

namespace timing {

// A detector that delivers window messages to `Window` instead of bytes. This base is the null detector that stands
// for the parallel-port variant of the suite's detector, which this program does not drive: every operation fails.
// Results: 1 success, 0 failure.
class TQuinx {
public:
    TQuinx() = default;
    virtual ~TQuinx();
    TQuinx(const TQuinx &) = delete;
    TQuinx &operator=(const TQuinx &) = delete;

    // Receives the detector's messages; set by the owner before Connect and Start. Lives on the UI thread.
    QObject *Window = nullptr;
    // Port to connect on; empty: the detector looks for itself, and a binding that found one stores it here.
    QString PortName;

    virtual int Connect() { return 0; }
    virtual int Disconnect() { return 0; }
    virtual int Start() { return 0; }
    virtual void Stop() {}
};

}  // namespace timing

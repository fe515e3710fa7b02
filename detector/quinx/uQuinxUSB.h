#pragma once

#include "uQuinx.h"

#include "qxevent.h"

#include <QString>

#include <functional>

namespace timing {

// The USB detector bridge library bound at run time: the file is looked for only at the given path (the program's
// own folder), never on the library search path. Bound once and never unloaded.
class TQuinxLibrary {
public:
    explicit TQuinxLibrary(QString path);
    TQuinxLibrary(const TQuinxLibrary &) = delete;
    TQuinxLibrary &operator=(const TQuinxLibrary &) = delete;

    // Loads the file and looks up the five exports; true when all five were found (at once when already bound).
    bool Load();
    bool Loaded() const { return handle_ != nullptr; }
    const QString &Path() const { return path_; }
    // Why the last Load failed.
    const QString &Error() const { return error_; }

    qxeventu_start_fn start = nullptr;
    qxeventu_stop_fn stop = nullptr;
    qxeventu_connect_fn connect = nullptr;
    qxeventu_disconnect_fn disconnect = nullptr;
    qxeventu_port_name_fn portName = nullptr;

    // The library beside the program file.
    static TQuinxLibrary &Program();
    static QString FileName();

private:
    QString path_;
    QString error_;
    void *handle_ = nullptr;
};

// The suite's USB detector through the bridge library. Connect and Disconnect send WM_QX_CONNECTED and
// WM_QX_DISCONNECTED to Window themselves (synchronously), so the window's handling runs in every case; the
// library's worker thread only posts. An empty PortName lets the library scan the usual serial devices; the port
// it found is stored in PortName.
class TQuinxUSB : public TQuinx {
public:
    explicit TQuinxUSB(TQuinxLibrary &library = TQuinxLibrary::Program());
    ~TQuinxUSB() override;

    // Receives the binding's own log lines (text, level 1 to 6); the host fills it with its log. Called on the
    // caller's thread.
    std::function<void(const QString &text, int level)> OnLog;

    int Connect() override;
    int Disconnect() override;
    int Start() override;
    void Stop() override;

    // Longest port name the library writes, its end byte included.
    static constexpr int PortNameBytes = 51;

private:
    struct Receiver : QxWindow {
        TQuinxUSB *owner = nullptr;
    };
    static void Post(QxWindow *self, unsigned msg, uintptr_t wparam, intptr_t lparam);

    TQuinxLibrary &library_;
    Receiver receiver_;
};

}  // namespace timing

/*
 * Binds the USB detector library at run time and passes calls and messages between it and the
 * window. Connect loads the library on first use; until that has happened, Start, Stop and
 * Disconnect do nothing. Detector messages arrive on the library's worker thread through Post,
 * which queues them for Window, while the connect and disconnect notices are sent directly by the
 * calling thread.
 */
#include "uQuinxUSB.h"

#include "Prompt.h"
#include "WindowMessages.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <dlfcn.h>

namespace timing {

namespace {

// A name that is not found gives a null pointer, which Load reports and the callers test before
// each call.
template <typename Fn>
Fn Export(void *handle, const char *name)
{
    return reinterpret_cast<Fn>(dlsym(handle, name));
}

}  // namespace

TQuinxLibrary::TQuinxLibrary(QString path) : path_(std::move(path)) {}

QString TQuinxLibrary::FileName()
{
    return QStringLiteral("libqxeventu.so");
}

TQuinxLibrary &TQuinxLibrary::Program()
{
    // Built on the first call, which must come after the application object exists, because the
    // folder is taken from it.
    static TQuinxLibrary library(QDir(QCoreApplication::applicationDirPath()).filePath(FileName()));
    return library;
}

bool TQuinxLibrary::Load()
{
    // A failed dlopen leaves the handle null, so the next Load tries again. A missing export keeps
    // the handle: Loaded is then true although Load returns false.
    if (!handle_) {
        // An absolute path: dlopen then looks nowhere else.
        const QString absolute = QDir::isAbsolutePath(path_) ? path_ : QDir::current().absoluteFilePath(path_);
        // RTLD_NOW makes unresolved symbols fail here and not at a later call.
        handle_ = dlopen(QFile::encodeName(absolute).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!handle_) {
            const char *reason = dlerror();
            error_ = reason ? QString::fromLocal8Bit(reason) : absolute;
            return false;
        }
        start = Export<qxeventu_start_fn>(handle_, "qxevent_start");
        stop = Export<qxeventu_stop_fn>(handle_, "qxevent_stop");
        connect = Export<qxeventu_connect_fn>(handle_, "qxevent_connect");
        disconnect = Export<qxeventu_disconnect_fn>(handle_, "qxevent_disconnect");
        portName = Export<qxeventu_port_name_fn>(handle_, "qxevent_port_name");
    }
    const bool all = start && stop && connect && disconnect && portName;
    if (!all)
        error_ = QStringLiteral("%1: an export is missing").arg(path_);
    return all;
}

TQuinxUSB::TQuinxUSB(TQuinxLibrary &library) : library_(library)
{
    // The library is handed the address of this member, so the object must stay in place while
    // connected.
    receiver_.post = &TQuinxUSB::Post;
    receiver_.owner = this;
}

TQuinxUSB::~TQuinxUSB()
{
    // The library must let go of receiver_ before it is destroyed. With the library bound,
    // Disconnect still sends to Window from here.
    Stop();
    Disconnect();
}

void TQuinxUSB::Post(QxWindow *self, unsigned msg, uintptr_t wparam, intptr_t lparam)
{
    // The library's worker thread: only queue.
    auto *receiver = static_cast<Receiver *>(self);
    platform::PostMessage(receiver->owner->Window, msg, wparam, lparam);
}

int TQuinxUSB::Connect()
{
    if (!library_.Load()) {
        const QString text = QStringLiteral("Error loading Quinx USB library (qxeventu.dll)");
        if (OnLog) {
            OnLog(text, 4);
            OnLog(library_.Error(), 6);
        }
        platform::ShowError(text);
        return 0;
    }
    if (!library_.connect)
        return 0;
    const QByteArray port = PortName.toLocal8Bit();
    // The local byte array keeps the port text alive during the call; null asks for a scan.
    const int result = library_.connect(&receiver_, PortName.isEmpty() ? nullptr : port.constData());
    if (result == 1 && PortName.isEmpty() && library_.portName) {
        char buffer[PortNameBytes] = {};
        library_.portName(buffer);
        buffer[PortNameBytes - 1] = '\0';
        PortName = QString::fromLocal8Bit(buffer);
    }
    // Sent after PortName is stored, so the window's handler can already read the port that was
    // found.
    if (result == 1)
        platform::SendMessage(Window, WM_QX_CONNECTED, 0, 0);
    return result;
}

int TQuinxUSB::Disconnect()
{
    if (!library_.Loaded() || !library_.disconnect)
        return 0;
    library_.disconnect();
    platform::SendMessage(Window, WM_QX_DISCONNECTED, 0, 0);
    return 1;
}

int TQuinxUSB::Start()
{
    if (!library_.Loaded() || !library_.start)
        return 0;
    return library_.start();
}

void TQuinxUSB::Stop()
{
    if (library_.Loaded() && library_.stop)
        library_.stop();
}

}  // namespace timing

/*
 * Carries SIGTERM and SIGINT from the signal handler to the Qt event loop: the handler writes the
 * signal number as one byte into a socket pair, and a notifier on the other end calls Read(),
 * which emits requested(). CloseOnRequest() ties that signal to the closing of a window. writeFd
 * is shared by the whole process and also marks that an object is already active.
 */
#include "TerminationSignals.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {

namespace {

// The write end of the socket pair; the handler may only do async-signal-safe work, so it writes one byte.
volatile sig_atomic_t writeFd = -1;

void OnSignal(int signal)
{
    const int fd = writeFd;
    if (fd < 0)
        return;
    const unsigned char byte = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
}

const int Signals[] = {SIGTERM, SIGINT};

}  // namespace

TerminationSignals::TerminationSignals(QObject *parent) : QObject(parent)
{
    // A second object stops here with a null notifier_, so its destructor leaves the first one's
    // handlers alone. The non-blocking ends keep the handler from hanging on a full buffer.
    if (writeFd >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, fds_) != 0)
        return;
    // Set before the handlers are installed, so that the first signal already finds its
    // descriptor.
    writeFd = fds_[1];
    notifier_ = new QSocketNotifier(fds_[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TerminationSignals::Read);
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int s : Signals)
        ::sigaction(s, &action, nullptr);
}

TerminationSignals::~TerminationSignals()
{
    if (!notifier_)
        return;
    // The default actions return before the descriptors close, so that no later signal writes to a
    // closed one.
    for (int s : Signals)
        std::signal(s, SIG_DFL);
    writeFd = -1;
    ::close(fds_[0]);
    ::close(fds_[1]);
}

void TerminationSignals::DismissModalWindows()
{
    // Each modal window runs its own event loop: reject or close the innermost, then the next.
    for (int vueltas = 0; vueltas < 64; ++vueltas) {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        if (auto *dialogo = qobject_cast<QDialog *>(modal))
            dialogo->reject();
        else
            modal->close();
        // A window may refuse to close; hiding it lets the next round reach the one beneath.
        if (QApplication::activeModalWidget() == modal)
            modal->hide();
    }
}

void TerminationSignals::CloseOnRequest(QWidget *window)
{
    QPointer<QWidget> ventana(window);
    const auto cerrar = [ventana] {
        DismissModalWindows();
        // After the dismissed boxes' own event loops have ended.
        QTimer::singleShot(0, ventana, [ventana] {
            // A refused close ends the request here and leaves the other windows open.
            if (!ventana || !ventana->close())
                return;
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->isVisible())
                    w->close();
        });
    };
    connect(this, &TerminationSignals::requested, window, cerrar);
    if (received_ != 0)
        QTimer::singleShot(0, window, cerrar);
}

void TerminationSignals::Read()
{
    unsigned char byte = 0;
    // Reads until the non-blocking socket is empty, so each queued byte gives its own requested().
    while (::read(fds_[0], &byte, 1) == 1) {
        received_ = byte;
        emit requested(byte);
    }
}

}  // namespace platform

#pragma once

// SIGTERM and SIGINT as a Qt signal on the thread that owns the object, so that a program ends through its own
// close path (saving what closing the window saves) instead of at once. Only one object may live at a time; the
// default actions come back when it goes.

#include <QObject>

class QSocketNotifier;
class QWidget;

namespace platform {

class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals &) = delete;
    TerminationSignals &operator=(const TerminationSignals &) = delete;

    // False when the handlers could not be installed (the default actions stay then).
    bool Active() const { return notifier_ != nullptr; }

    // Dismisses every box and dialog shown modally (as Escape would), innermost first, so that a window closed for a
    // termination request is not kept waiting by one.
    static void DismissModalWindows();
    // Each request dismisses the modal windows and then closes `window` as its close button would, so that its
    // close keeps what it keeps (and asks what it asks); once it has closed, every other window still shown (a
    // splash) closes too, so that the program ends. A request taken before this call (during start-up) counts.
    void CloseOnRequest(QWidget *window);

signals:
    void requested(int signal);

private:
    void Read();

    int fds_[2] = {-1, -1};
    int received_ = 0;  // the last request taken
    QSocketNotifier *notifier_ = nullptr;
};

}  // namespace platform

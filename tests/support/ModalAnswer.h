#pragma once

// Answers the program's own modal dialogs (those that are windows of the program, not message boxes): each time a
// modal dialog shows, the next scripted answer acts on it, typically by clicking one of its buttons.

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <deque>
#include <functional>

namespace testsupport {

class ModalAnswer {
public:
    using Action = std::function<void(QDialog &)>;

    ModalAnswer()
    {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
        timer_.start();
    }
    ModalAnswer(const ModalAnswer &) = delete;
    ModalAnswer &operator=(const ModalAnswer &) = delete;

    // The next dialog: `inspect` sees it as shown, then its button named `button` is clicked.
    void Click(const QString &button, Action inspect = {})
    {
        answers_.push_back([button, inspect](QDialog &d) {
            if (inspect)
                inspect(d);
            if (auto *b = d.findChild<QAbstractButton *>(button))
                b->click();
            else
                d.reject();
        });
    }
    void Then(Action action) { answers_.push_back(std::move(action)); }

    // Object names of the dialogs answered so far, in order.
    QStringList shown;

private:
    void Poll()
    {
        QWidget *w = QApplication::activeModalWidget();
        if (!w || !w->isVisible() || w == last_)
            return;
        last_ = w;
        shown << w->objectName();
        auto *d = qobject_cast<QDialog *>(w);
        if (!d) {
            w->close();
            QTimer::singleShot(0, &timer_, [this] { last_ = nullptr; });
            return;
        }
        if (answers_.empty()) {
            d->reject();
        } else {
            Action a = answers_.front();
            answers_.pop_front();
            a(*d);
        }
        // The same dialog object may show again: it is answered again once it closed.
        QTimer::singleShot(0, &timer_, [this] { last_ = nullptr; });
    }

    QTimer timer_;
    std::deque<Action> answers_;
    QWidget *last_ = nullptr;
};

}  // namespace testsupport

#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QString>
#include <QToolTip>
#include <QWidget>

namespace testsupport {

// Types the text into the widget a key at a time, as a user does.
inline void TypeText(QWidget *widget, const QString &text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

// The tooltip shown now; empty when none is.
inline QString ShownToolTip() { return QToolTip::isVisible() ? QToolTip::text() : QString(); }

}  // namespace testsupport

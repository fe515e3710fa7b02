#pragma once

#include <QGuiApplication>

namespace manager {

// The hourglass while a long operation runs, when there is a screen to show it on.
class CursorEspera {
public:
    CursorEspera()
    {
        if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
            activo_ = true;
        }
    }
    ~CursorEspera()
    {
        if (activo_)
            QGuiApplication::restoreOverrideCursor();
    }
    CursorEspera(const CursorEspera &) = delete;
    CursorEspera &operator=(const CursorEspera &) = delete;

private:
    bool activo_ = false;
};

}  // namespace manager

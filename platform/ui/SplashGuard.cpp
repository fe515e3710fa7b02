/*
 * Installs an application-wide event filter, owned by the splash, that watches Show events and
 * hides the splash when one reaches a different window that is modal.
 */
#include "SplashGuard.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace platform {

namespace {

class GuardaSplash : public QObject {
public:
    explicit GuardaSplash(QWidget *splash) : QObject(splash), splash_(splash) { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override
    {
        if (evento->type() == QEvent::Show && splash_ && splash_->isVisible() && objeto != splash_ &&
            objeto->isWidgetType()) {
            const auto *ventana = static_cast<QWidget *>(objeto);
            if (ventana->isWindow() && ventana->windowModality() != Qt::NonModal)
                splash_->hide();
        }
        // The event is never consumed, so the window being shown still receives it.
        return false;
    }

private:
    QPointer<QWidget> splash_;
};

}  // namespace

void HideSplashBeforeBoxes(QWidget *splash)
{
    if (splash && qApp)
        new GuardaSplash(splash);
}

}  // namespace platform

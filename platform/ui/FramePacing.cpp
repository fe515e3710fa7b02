#include "FramePacing.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <utility>

namespace platform {

SiguienteFrame::SiguienteFrame(std::function<void()> accion)
{
    timer_.setSingleShot(true);
    timer_.setInterval(IntervaloMs);
    QObject::connect(&timer_, &QTimer::timeout, std::move(accion));
}

void SiguienteFrame::Pedir()
{
    if (!timer_.isActive())
        timer_.start();
}

bool ConSitio(const QWidget *widget) { return widget->isVisible() && widget->width() > 0 && widget->height() > 0; }

namespace {

class FiltroSitio : public QObject {
public:
    FiltroSitio(QWidget *widget, QObject *contexto, std::function<void()> accion)
        : QObject(contexto), widget_(widget), accion_(std::move(accion))
    {
        widget->installEventFilter(this);
    }

    bool eventFilter(QObject *objeto, QEvent *event) override
    {
        if (objeto == widget_ && (event->type() == QEvent::Show || event->type() == QEvent::Resize) &&
            ConSitio(widget_))
            QTimer::singleShot(0, parent(), accion_);
        return false;
    }

private:
    QPointer<QWidget> widget_;
    std::function<void()> accion_;
};

}  // namespace

void AlTenerSitio(QWidget *widget, QObject *contexto, std::function<void()> accion)
{
    new FiltroSitio(widget, contexto, std::move(accion));
}

}  // namespace platform

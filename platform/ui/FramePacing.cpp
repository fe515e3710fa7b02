/*
 * Runs requested actions from timers, merging repeated requests into one call. On the
 * application's thread a request enters the list of one shared clock, whose single-shot timer
 * empties it in order. With another interval, or when built on another thread, the object keeps
 * its own timer and the clock takes no part. Separately, an event filter queues an action when its
 * widget is shown or resized with room.
 */
#include "FramePacing.h"

#include <QCoreApplication>
#include <QDebug>
#include <QEvent>
#include <QPointer>
#include <QThread>
#include <QWidget>

#include <atomic>
#include <utility>
#include <vector>

namespace platform {

// The frame shared by every request of the GUI thread: one timer, the actions in the order they were asked for.
class RelojFrames {
public:
    // The clock of the calling thread: only the application's thread has one.
    static RelojFrames *DelHilo()
    {
        // Made once and kept to the end: frames may be asked for until the program ends.
        static std::atomic<RelojFrames *> reloj = nullptr;
        RelojFrames *r = reloj.load();
        if (!r) {
            const QCoreApplication *app = QCoreApplication::instance();
            if (!app || QThread::currentThread() != app->thread())
                return nullptr;
            r = new RelojFrames;
            reloj.store(r);
        }
        // The timer belongs to the thread that made the clock; any other thread gets null.
        return r->timer_.thread() == QThread::currentThread() ? r : nullptr;
    }

    void Pedir(SiguienteFrame *f)
    {
        f->pendiente_ = true;
        pendientes_.push_back(f);
        // The first request sets the time and later ones do not push it back: requests at 0, 10
        // and 30 ms all run at about 40.
        if (!timer_.isActive())
            timer_.start();
    }

    // Both lists are searched because an owner may end while a frame is running, when its action
    // has already moved to `enCurso_`.
    void Quitar(SiguienteFrame *f)
    {
        std::erase(pendientes_, f);
        std::erase(enCurso_, f);
        f->pendiente_ = false;
        if (pendientes_.empty())
            timer_.stop();
    }

private:
    RelojFrames()
    {
        timer_.setSingleShot(true);
        timer_.setInterval(SiguienteFrame::IntervaloMs);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Frame(); });
    }

    void Frame()
    {
        // Appended, not assigned: an action that runs an event loop of its own may let the next
        // frame start in here, and that one then finishes what the outer frame had left, in order.
        enCurso_.insert(enCurso_.end(), pendientes_.begin(), pendientes_.end());
        pendientes_.clear();
        // One at a time from the list: an action may end another's owner, which leaves the list then.
        while (!enCurso_.empty()) {
            SiguienteFrame *f = enCurso_.front();
            enCurso_.erase(enCurso_.begin());
            // Lowered before the call, so an action that asks again joins the next frame.
            f->pendiente_ = false;
            f->accion_();
        }
    }

    QTimer timer_;
    std::vector<SiguienteFrame *> pendientes_;
    std::vector<SiguienteFrame *> enCurso_;
};

SiguienteFrame::SiguienteFrame(std::function<void()> accion) : accion_(std::move(accion))
{
    if (!RelojFrames::DelHilo())
        SetIntervalo(IntervaloMs);
}

SiguienteFrame::~SiguienteFrame()
{
    if (pendiente_)
        if (RelojFrames *reloj = RelojFrames::DelHilo())
            reloj->Quitar(this);
}

void SiguienteFrame::Pedir()
{
    if (propio_) {
        if (!propio_->isActive())
            propio_->start();
    } else if (!pendiente_) {
        if (RelojFrames *reloj = RelojFrames::DelHilo())
            reloj->Pedir(this);
        else
            qWarning("A frame can only be asked for on the thread it belongs to");
    }
}

void SiguienteFrame::Cancelar()
{
    if (propio_)
        propio_->stop();
    else if (pendiente_)
        if (RelojFrames *reloj = RelojFrames::DelHilo())
            reloj->Quitar(this);
}

bool SiguienteFrame::Pendiente() const { return propio_ ? propio_->isActive() : pendiente_; }

void SiguienteFrame::SetIntervalo(int ms)
{
    // A waiting request survives the change, but its wait starts again from zero with the new
    // interval.
    const bool pendiente = Pendiente();
    Cancelar();
    if (ms == IntervaloMs && RelojFrames::DelHilo()) {
        propio_.reset();
    } else {
        if (!propio_) {
            propio_ = std::make_unique<QTimer>();
            propio_->setSingleShot(true);
            QObject::connect(propio_.get(), &QTimer::timeout, [this] { accion_(); });
        }
        propio_->setInterval(ms);
    }
    if (pendiente)
        Pedir();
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
        // The filter sees the event before the widget does, so the action is left for the next
        // turn. With `parent()`, which is `contexto`, as its receiver, the call is dropped if that
        // object ends first.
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
    // `contexto` owns the filter and deletes it. A widget that already has room gets no call until
    // its next show or resize event.
    new FiltroSitio(widget, contexto, std::move(accion));
}

}  // namespace platform

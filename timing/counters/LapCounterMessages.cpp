/*
 * Carries lap-counter events from reader threads to the UI thread: a mutex-guarded queue holds the
 * passings, while a QObject receives window messages, offers them to `manejador` and forwards what
 * that declines.
 */
#include "LapCounterMessages.h"

#include <QThread>

namespace timing {

void TBuzonVueltas::Poner(TThreadLapData dato)
{
    const std::lock_guard lock(mutex_);
    datos_.push_back(std::move(dato));
}

std::optional<TThreadLapData> TBuzonVueltas::Tomar()
{
    const std::lock_guard lock(mutex_);
    if (datos_.empty())
        return std::nullopt;
    // Moved out first, because pop_front destroys the element the reference points to.
    TThreadLapData dato = std::move(datos_.front());
    datos_.pop_front();
    return dato;
}

std::size_t TBuzonVueltas::Pendientes() const
{
    const std::lock_guard lock(mutex_);
    return datos_.size();
}

platform::LRESULT TReceptorMensajes::windowMessage(unsigned message, platform::WPARAM wParam, platform::LPARAM lParam)
{
    if (manejador && manejador(message, wParam, lParam))
        return 0;
    // A message declined by the handler is dropped with result 0 when `Reenviar` is null.
    if (Reenviar)
        return platform::SendMessage(Reenviar, message, wParam, lParam);
    return 0;
}

void TReceptorMensajes::EnHiloVentana(std::function<void()> accion)
{
    if (QThread::currentThread() == thread())
        accion();
    else
        QMetaObject::invokeMethod(this, std::move(accion), Qt::QueuedConnection);
}

bool TReceptorMensajes::event(QEvent *e)
{
    if (platform::HandleWindowMessage(this, e))
        return true;
    return QObject::event(e);
}

}  // namespace timing

#include "moc_LapCounterMessages.cpp"

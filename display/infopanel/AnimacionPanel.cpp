/*
 * Counts down the row effects on one shared timer, which Arrancar starts and Tick stops. Each tick
 * repaints after the decrement, so the last repaint shows the effects ended.
 */
#include "AnimacionPanel.h"

#include <algorithm>

namespace timing {

AnimacionPanel::AnimacionPanel(int intervaloMs, std::function<void()> repintar) : repintar_(std::move(repintar))
{
    timer_.setInterval(intervaloMs);
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { Tick(); });
}

void AnimacionPanel::Arrancar(Efecto e, int pasos)
{
    contadores_[e] = std::max(contadores_[e], pasos);
    if (!timer_.isActive())
        timer_.start();
}

void AnimacionPanel::Titular(Efecto e, const void *coche, int pasos)
{
    if (titulares_[e] == coche)
        return;
    titulares_[e] = coche;
    Arrancar(e, pasos);
}

void AnimacionPanel::Tick()
{
    for (int &c : contadores_)
        if (c > 0)
            --c;
    if (repintar_)
        repintar_();
    // Tested after the repaint, so that an effect started by the repaint keeps the timer running.
    if (std::all_of(contadores_.begin(), contadores_.end(), [](int c) { return c == 0; }))
        timer_.stop();
}

}  // namespace timing

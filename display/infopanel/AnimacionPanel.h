#pragma once

// The row animations of a classification panel (the timing program's monitor and the viewer's): the fading frame
// after a passing and the blink of a new leader or a new fastest-lap holder. Each is a countdown of timer ticks;
// the timer runs while one is above zero and the panel repaints on every tick. A blinking row is hidden on the
// odd steps.

#include <QTimer>

#include <array>
#include <functional>

namespace timing {

class AnimacionPanel {
public:
    enum Efecto { Paso, Lider, Rapida };

    AnimacionPanel(int intervaloMs, std::function<void()> repintar);

    // Starts the effect's countdown at `pasos` ticks; one already further from its end is kept.
    void Arrancar(Efecto e, int pasos);
    // The car that holds the effect's role (the passing's, the leader, the fastest lap): a car that takes it from
    // another starts the countdown.
    void Titular(Efecto e, const void *coche, int pasos);
    bool EsTitular(Efecto e, const void *coche) const { return coche && titulares_[e] == coche; }
    void Soltar(Efecto e) { titulares_[e] = nullptr; }
    int Contador(Efecto e) const { return contadores_[e]; }
    // The odd steps of a blink hide the holder's row.
    bool Oculto(Efecto e) const { return contadores_[e] % 2 == 1; }

    // One tick: every countdown one step nearer its end, a repaint, and the timer stopped once all have ended.
    void Tick();
    bool Activa() const { return timer_.isActive(); }

private:
    std::array<int, 3> contadores_{};
    std::array<const void *, 3> titulares_{};
    std::function<void()> repintar_;
    QTimer timer_;
};

}  // namespace timing

#pragma once

#include "PerformanceCounter.h"

#include <cstdint>
#include <vector>

namespace timing {

// The race clock: race time in days from the performance counter, less the time spent paused, plus the time at
// which the clock started (a continued race) and the lap counter's correction in milliseconds.
class TRelojCarrera {
public:
    // `contadorInicio` is the race window's counter reading at the start (0 = stopped), which others read.
    TRelojCarrera(const platform::PerformanceClock &reloj, std::int64_t &contadorInicio);

    double TiempoInicial = 0;       // race time at which the clock starts
    std::int32_t DesfaseMs = 0;     // lap-counter correction, ms
    double TiempoPausa = 0;         // total time paused, days
    std::int64_t ContadorPausa = 0; // counter reading when the current pause began
    std::vector<double> InicioPausas; // race time at which each pause of the session began

    bool Iniciado() const { return contadorInicio_ > 0; }
    std::int64_t ContadorInicio() const { return contadorInicio_; }
    const platform::PerformanceClock &Base() const { return reloj_; }

    // The race time now (0 while stopped); every reading is kept for readers that must not touch the counter.
    double Leer();
    double UltimaLectura() const { return cache_; }
    // Whole milliseconds of the counter since the start plus the correction (truncated before the correction).
    std::int64_t CuentaMs() const;

    void Arrancar();
    void Detener();
    // Pause and resume: the pause counts only while the clock runs.
    void Pausar();
    void Reanudar();
    // Preparation of a session: no pause, no correction.
    void Reiniciar();
    // A pause began between the two race times (from included): a lap between them was not all driven.
    bool PausaEntre(double desde, double hasta) const;
    // The detector's clock in ms: the correction moves so that the clock's own reading (race time less the
    // initial time plus the pause) equals it.
    void SeguirDetector(std::int64_t ms);

private:
    std::int64_t MsDesde(std::int64_t contador) const;

    const platform::PerformanceClock &reloj_;
    std::int64_t &contadorInicio_;
    double cache_ = 0;
};

}  // namespace timing

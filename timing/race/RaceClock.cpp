#include "RaceClock.h"

#include "uGlobal.h"

namespace timing {

TRelojCarrera::TRelojCarrera(const platform::PerformanceClock &reloj, std::int64_t &contadorInicio)
    : reloj_(reloj), contadorInicio_(contadorInicio)
{
}

std::int64_t TRelojCarrera::MsDesde(std::int64_t contador) const
{
    const std::int64_t q = reloj_.frequency();
    if (q <= 0)
        return 0;
    const std::int64_t cuentas = reloj_.counter() - contador;
    // Whole seconds and the rest apart, so that a long race cannot overflow the product.
    return (cuentas / q) * 1000 + (cuentas % q) * 1000 / q;
}

std::int64_t TRelojCarrera::CuentaMs() const
{
    if (!Iniciado())
        return 0;
    return MsDesde(contadorInicio_) + DesfaseMs;
}

double TRelojCarrera::Leer()
{
    if (!Iniciado()) {
        cache_ = 0;
        return 0;
    }
    cache_ = double(CuentaMs()) / MsPorDia - TiempoPausa + TiempoInicial;
    return cache_;
}

void TRelojCarrera::Arrancar() { contadorInicio_ = reloj_.counter(); }

void TRelojCarrera::Detener() { contadorInicio_ = 0; }

void TRelojCarrera::Pausar()
{
    if (!Iniciado())
        return;
    InicioPausas.push_back(Leer());
    ContadorPausa = reloj_.counter();
}

void TRelojCarrera::Reanudar()
{
    if (Iniciado())
        TiempoPausa += double(MsDesde(ContadorPausa)) / MsPorDia;
}

void TRelojCarrera::Reiniciar()
{
    TiempoPausa = 0;
    ContadorPausa = 0;
    DesfaseMs = 0;
    InicioPausas.clear();
}

bool TRelojCarrera::PausaEntre(double desde, double hasta) const
{
    // In whole milliseconds: a lap's start comes back from its end less its time, which days do not give exactly.
    const std::int64_t d = TiempoAMs(desde), h = TiempoAMs(hasta);
    for (double inicio : InicioPausas) {
        const std::int64_t i = TiempoAMs(inicio);
        if (d <= i && i < h)
            return true;
    }
    return false;
}

void TRelojCarrera::SeguirDetector(std::int64_t ms)
{
    if (!Iniciado())
        return;
    const std::int64_t propio = TiempoAMs(Leer() - TiempoInicial + TiempoPausa);
    DesfaseMs += std::int32_t(ms - propio);
}

}  // namespace timing

/*
 * Gives the lap counters a narrow interface to race control, so that they depend on IRaceControl
 * and not on TCarrera. Calls go one way, from a counter through this link into the session.
 */
#pragma once

#include "LapCounterHost.h"

namespace timing {

class TCarrera;

// Race control as the lap counters reach it: the race clock and session state of TCarrera.
class TEnlaceCarrera : public IRaceControl {
public:
    explicit TEnlaceCarrera(TCarrera &carrera) : c_(carrera) {}

    bool CarreraIniciada() const override;
    double LeerTiempoCarrera() override;
    double TiempoInicial() const override;
    double TiempoPausa() const override;
    std::int64_t ContadorInicio() const override;
    void CorregirDesfaseMs(std::int64_t ms) override;
    void ArrancarReloj() override;
    void FinalizarCarrera(bool sinReinicio) override;
    bool Entrenamiento() const override;
    bool PreparandoEntrenamiento() const override;
    TListaCoches *Coches() override;
    bool CronoLemans() const override;
    void MarcarCronoLemans() override;
    std::int32_t TiempoMinimoVueltaMs() const override;
    void AsignarRuido(int ruido) override;
    void ReproducirAlarma(int id) override;

private:
    // Held by reference and not owned: the race control must outlive this link.
    TCarrera &c_;
};

}  // namespace timing

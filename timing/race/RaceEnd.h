#pragma once

namespace timing {

class TCarrera;

// The end of a race or practice session.
class TFinCarrera {
public:
    explicit TFinCarrera(TCarrera &carrera) : c_(carrera) {}

    // `sinReinicio`: no automatic preparation of the next session (the operator's stop).
    void FinalizarCarrera(bool sinReinicio);
    // Saves the session: race file, lap listing, laps and results in the database, exports. False when the
    // database refused the run (the operator was told; the files stay).
    bool GuardarResultados();

private:
    void DetenerDispositivos();
    void Locucion();
    void Restablecer();
    void SiguienteSesion(bool sinReinicio);

    TCarrera &c_;
};

}  // namespace timing

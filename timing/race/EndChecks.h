#pragma once

namespace timing {

class TCarrera;
class TCoche;

// When a car's race is over, finishing cars, the per-second checks and the remaining-time announcements.
class TComprobacionesFin {
public:
    explicit TComprobacionesFin(TCarrera &carrera) : c_(carrera) {}

    bool VerificarFinCarrera(TCoche &coche, double t);
    // Whether a remaining-time announcement is due for the car; `restante` gives the time to say.
    void AvisoFinCarrera(TCoche &coche, double &restante, bool &anunciar);
    void FinalizarCochesPendientes(bool todos, double t);
    void ComprobarFinCarrera();
    // Finishes a car at `hora` when `horaDada`, else at the race end time.
    void FinalizarCoche(TCoche &coche, bool horaDada, double hora);
    void TerminarCoche(TCoche &coche, double hora);
    // A car starts again from `referenciaSalida` (a new run of a practice per driver, a clock started by hand):
    // once finished, it no longer counts among the finished cars.
    void ReanudarCoche(TCoche &coche, double referenciaSalida);
    // The operator retires the selected car (after the question).
    void FinalizarPiloto(TCoche &coche);

private:
    // A car's finish up to the standings; returns its duration reference.
    double CerrarCoche(TCoche &coche, bool horaDada, double hora);
    // Every car that crossed the line has finished, the last of them more than `terminar` ago.
    bool SalidosTerminadosHace(double t, double terminar) const;
    // After the standings: the car's best result and its line in the log.
    void AnotarResultado(TCoche &coche, double ref);

    TCarrera &c_;
};

}  // namespace timing

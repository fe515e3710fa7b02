#pragma once

namespace timing {

class TCarrera;
class TCoche;

// From idle to a session about to start: checks, reset or continuation, displays, countdown; the start button.
class TPreparacionSesion {
public:
    explicit TPreparacionSesion(TCarrera &carrera) : c_(carrera) {}

    void PrepararCarrera(bool practica, bool preguntar, bool porPiloto);
    void BtnEntrenarClick() { PrepararCarrera(true, true, false); }
    void BtnInicioClick();
    void IniciarDetenerCarrera(bool preguntar);
    // `borrarVueltasRun`: the run's laps stored in VUELTA go too (a race started anew).
    void ReiniciarSesion(bool borrarVueltasRun);
    // The race's cars are gone (a new race definition): the clock, the leader, the leader's laps, the cars on
    // track and the fastest lap shown go with them.
    void OlvidarCoches();
    // The start question about unchecked cars: the question, the cars by number and name, and what the check is.
    QString TextoCochesSinVerificar() const;
    bool HayCochesSinVerificar() const;
    // Some car was seen by the detector since the marks were cleared: a check took place.
    bool HayCochesVerificados() const;
    void ReiniciarVerificacion();
    void VerificarTransponders(int &sinTransponder, int &repetidos);
    void VerificarFrecuencias(int &sinFrecuencia, int &repetidas);
    bool GuardarCarrera();

private:
    // A run of a meeting the manager has closed is not raced again here: its stored results gave the meeting's
    // points. False, with the operator told, for such a run.
    bool CarreraAbierta();
    bool ComprobarCarrera(bool preguntar);
    bool ComprobarCoches();
    bool DatosSesion();
    // The race goes on from its laps: the clock from the race time of its last stored passing, every car from its
    // total at its next passing. False, with the operator told, when some car's laps could not come back: the race
    // must be run again.
    bool ContinuarCarrera();
    // The car had completed the race before it stood: by its laps, or by its time over the duration.
    bool TerminoPorCarrera(const TCoche &coche) const;
    void Arranque(bool practica, bool preguntar);

    TCarrera &c_;
    bool leMansSinAlarmaAceptado_ = false;
};

}  // namespace timing

#pragma once

namespace timing {

class TCarrera;

// The session's states and the race clock's timer: countdown, start of the lap counter and of the clock,
// staggered start, relay windows, pause and resume.
class TControlSesion {
public:
    explicit TControlSesion(TCarrera &carrera) : c_(carrera) {}

    void TimerCronoTimer();
    void MostrarReloj(double t);
    void ArrancarReloj();
    void ArrancarDecodificadores();
    void BtnPausaClick();
    void TimerLanzadaTimer();
    void CalcularVentanaRelevo();
    void RegistrarVentanaRelevo();
    void ReiniciarCronoVetra();

private:
    bool CuentaAtrasFinEntreno(double t);
    void PasoCuentaAtras();
    void AlertaVetra();
    void Relevos(double t);
    void SoltarCoche(int posicion);
    // The cars on the track when a stopped race goes on.
    int CochesEnPistaContinuacion() const;

    TCarrera &c_;
};

}  // namespace timing

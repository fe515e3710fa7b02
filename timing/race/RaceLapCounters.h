#pragma once

#include "RaceServices.h"

namespace timing {

class TInterfacesContador;
class TStartLight;

// The lap-counter interfaces as race control starts, checks and stops them.
class TContadoresCarrera : public LapCounters {
public:
    explicit TContadoresCarrera(TInterfacesContador &interfaces) : c_(interfaces) {}

    // Families by their settings section, as race control names them.
    ArranqueContador Arrancar(const QString &familia) override;
    QString Comprobar() override;
    bool VerificaAntesDeSalida() const override;
    void CerrarContadorActivo() override;
    void Detener() override;
    void Pausar(bool enPausa) override;
    bool ReiniciarCronoVetra() override;
    void LucesTiempoCumplido() override;
    bool CuentaAtrasLuces(int segundos) override;
    void AbortarCuentaAtrasLuces() override;
    void SemaforoStop() override;
    bool SemaforoControlaSalida(bool esFinal) override;
    void SemaforoStart(bool esFinal) override;

    // The start-light box (none: nothing is sent and the race window's countdown starts the race).
    TStartLight *Semaforo = nullptr;

    // How long the session preparation waits for the AMB P3 decoder's connection.
    int EsperaAMBLanMs = 5000;
    // The pause between stopping and starting the Vetra clock.
    int PausaVetraMs = 1000;

private:
    // The interface's check before a session; the error text, empty when ready.
    QString ComprobarSerie(bool abierto, const char *error);
    // One device stop of the end of a race, in its own guard.
    void DetenerDispositivo(const char *texto, const char *fallo, const std::function<void()> &detener);

    TInterfacesContador &c_;
};

}  // namespace timing

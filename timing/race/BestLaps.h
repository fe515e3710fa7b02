#pragma once

#include <QString>

namespace timing {

class TCarrera;
class TClase;
class TCoche;

// Best laps of the session and records: what kind of best a new best lap is, its speech and its alarm.
class TMejoresVueltas {
public:
    explicit TMejoresVueltas(TCarrera &carrera) : c_(carrera) {}

    // A car improved its best lap of the session: keeps the session's and the classes' bests, stores records,
    // composes `texto` and may change `alarma` (2, 4, 11, 12).
    void MejorTiempo(TCoche *coche, QString &texto, TClase *clase, int &alarma);
    void MostrarVueltaRapida(TCoche &coche);
    void ComprobarPuestoVueltaRapida(TCoche &coche, double tiempo);
    void GuardarMejoresTiempos();
    void ActualizarMejoresPiloto(TCoche &coche, double tiempo);
    void ReiniciarVueltaRapidaSesion();

private:
    TCarrera &c_;
};

}  // namespace timing

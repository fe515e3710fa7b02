#pragma once

// Race control: the session of the race window from its preparation to its end. TCarrera owns the session state
// and the parts that act on it; the race window owns one and keeps its handler names as entry points.

#include "BestLaps.h"
#include "Classification.h"
#include "EndChecks.h"
#include "LapProcessor.h"
#include "OperatorCommands.h"
#include "RaceEnd.h"
#include "RaceListRows.h"
#include "RaceSession.h"
#include "RaceStateMachine.h"
#include "ReceptorVueltas.h"
#include "SessionStart.h"

namespace timing {

class TCarrera : public IReceptorVueltas {
public:
    TCarrera(const platform::PerformanceClock &reloj, std::int64_t &contadorInicio);
    ~TCarrera() override;
    TCarrera(const TCarrera &) = delete;
    TCarrera &operator=(const TCarrera &) = delete;

    TSesionCarrera S;
    TFilasCarrera Filas;
    TClasificacion Clasificacion;
    TMejoresVueltas Mejores;
    TComprobacionesFin Comprobaciones;
    TProcesadorVueltas Procesador;
    TControlSesion Control;
    TPreparacionSesion Preparacion;
    TFinCarrera Fin;
    TComandosOperador Comandos;

    // Every passing of every source; a failure is logged and the next passing is handled as usual.
    void Vuelta(const QString &origen, TCoche *coche, const QString &transponder, std::int64_t ms, TCoche *piloto,
                int impactos, int intensidad) override;

    // The race parameters of the settings (section CARRERA), as the race window's panel starts with them.
    void CargarParametros();
    // A race definition read from a race file: its rules become the session's (duration or laps, start mode,
    // classification, time to finish, minimum lap) and its cars get their rows.
    void AplicarDefinicion();
    // Base name of the race file (without extension); empty for a race defined nowhere.
    void AsignarFicheroCarrera(const QString &fichero);
    void AsignarDuracion(double duracion);
    void AsignarVueltasCarrera(int vueltas);
    // The classification mode; the standings follow.
    void CBClasificacionChange(int modo);
    void CBSalidaChange(int salida);
    void ETiempoTerminarChange(double segundos);
    void ETiempoMinimoChange(double segundos);
};

}  // namespace timing

/*
 * Joins the session state S with the parts that act on it and keeps the race parameters
 * consistent. Parameters come from the settings, from a race definition or from single changes on
 * the panel, and all three routes share the same setters. These convert seconds to days, reduce
 * modes to 0 or 1 and refresh what depends on the value. Passings enter through Vuelta, which
 * shields the caller from failures in the lap processor.
 */
#include "RaceControl.h"

#include "Exception.h"
#include "RoutineLine.h"
#include "uAjustes.h"
#include "uGlobal.h"

namespace timing {

// S is declared first in the class, so it is built before the parts that receive this object and
// destroyed after them.
TCarrera::TCarrera(const platform::PerformanceClock &reloj, std::int64_t &contadorInicio)
    : S(reloj, contadorInicio), Filas(*this), Clasificacion(*this), Mejores(*this), Comprobaciones(*this),
      Procesador(*this), Control(*this), Preparacion(*this), Fin(*this), Comandos(*this)
{
}

TCarrera::~TCarrera() = default;

void TCarrera::Vuelta(const QString &origen, TCoche *coche, const QString &transponder, std::int64_t ms,
                      TCoche *piloto, int impactos, int intensidad)
{
    // Steps the processor finished before the exception stay in effect; nothing is rolled back.
    try {
        Procesador.Vuelta(origen, coche, transponder, ms, piloto, impactos, intensidad);
    } catch (const std::exception &e) {
        S.Log(platform::RoutineLine("Vuelta", platform::ExceptionText(e)), 4);
    }
}

void TCarrera::CargarParametros()
{
    const TAjustesCarrera &a = Ajustes.Carrera;
    TParametrosCarrera &p = S.Param;
    p.CuentaAtras = a.CuentaAtras;
    p.TiempoSalidas = a.PausaSalidasLanzadas;
    p.AvisoSalida = a.AvisoSalida;
    // Seconds as text become days, the unit of race time: "90" gives 90 / 86400, about 0.00104.
    // Text that is not a number gives 0.
    p.TiempoTerminar = TextoAFloatDef(a.TerminarCarrera.valor.trimmed(), 0) / 86400.0;
    p.CronoLemans = a.LemansCronoPrimerCoche;
    p.AvisoAleatorio = a.AvisoSalidaAleatorio;
    p.CuentaVoz = Ajustes.General.CuentaAtrasVoz;
    // With the clock started by the first passing, that passing only starts the cars: it is no lap.
    p.PrimeraVuelta = a.CountFirstLapLeMans && !a.LemansCronoPrimerCoche;
    p.CompletarTodasVueltas = a.CountAllLaps;
    p.Salida = a.LeMans() ? 1 : 0;
    p.Clasificacion = a.ModoClasificacion;
    S.LeMans = p.Salida == 1;
    S.TipoDuracion = 0;
    AsignarDuracion(int(a.Duracion) / 86400.0);
    S.Config.SetTiempoMinimoVuelta(TextoAFloatDef(a.MinimoVuelta.valor.trimmed(), 0));
    // The best-lap rules must be in S.Config before CBClasificacionChange below, which copies them
    // into the lap rules.
    S.Config.BestLapCount = a.VueltasRapidasClasificacion;
    S.Config.BestLapMethod = a.VueltasRapidasMetodo;
    S.Config.BestLapConsecutive = a.VueltasRapidasConsecutivas;
    CBClasificacionChange(p.Clasificacion);
    Filas.AjustarFormatoTiempos();
}

void TCarrera::AplicarDefinicion()
{
    TConfiguracion &cfg = S.Config;
    S.TipoDuracion = cfg.ModoDuracion;
    // Mode 1 sets only the number of laps and leaves S.Duracion as it was.
    if (cfg.ModoDuracion == 1)
        AsignarVueltasCarrera(cfg.VueltasDuracion);
    else
        AsignarDuracion(cfg.duration);
    CBSalidaChange(cfg.lemans ? 1 : 0);
    S.Param.Clasificacion = cfg.classification;
    CBClasificacionChange(cfg.classification);
    // A definition without a time to finish keeps the one already in the parameters.
    if (cfg.TimeToFinish > 0)
        S.Param.TiempoTerminar = cfg.TimeToFinish;
    Filas.VaciarListaCoches();
    Filas.AgregarCoches();
    Filas.AjustarFormatoTiempos();
}

void TCarrera::AsignarFicheroCarrera(const QString &fichero)
{
    if (fichero.isEmpty()) {
        S.FicheroCarrera.clear();
        return;
    }
    // The dot counts as an extension only after the last separator. "races/heat.xml" has its dot
    // at 10 and its slash at 5 and becomes "races/heat"; in "races.old/heat" the dot at 5 belongs
    // to the folder, so the path stays whole.
    const qsizetype punto = fichero.lastIndexOf(QLatin1Char('.'));
    const qsizetype barra = std::max(fichero.lastIndexOf(QLatin1Char('/')), fichero.lastIndexOf(QLatin1Char('\\')));
    S.FicheroCarrera = punto > barra ? fichero.left(punto) : fichero;
}

void TCarrera::AsignarDuracion(double duracion)
{
    S.Duracion = duracion;
    // While a practice is being prepared its duration applies to the session only, so the race
    // definition keeps its own.
    if (!S.PreparandoEntrenamiento)
        S.Config.duration = duracion;
    // Best results and estimates belong to one duration, so they are cleared before those on
    // record are loaded again.
    for (TCoche *coche : S.Config.Coches) {
        coche->MejorResultadoVueltas = TSesionCarrera::SinVueltas;
        coche->MejorResultadoTiempo = 0;
        coche->MejorEstimacionVueltas = TSesionCarrera::SinVueltas;
        coche->MejorEstimacionTiempo = 0;
    }
    if (!S.Config.Coches.isEmpty())
        S.Pantallas->CargarMejoresHistoricos();
}

void TCarrera::AsignarVueltasCarrera(int vueltas) { S.VueltasCarrera = vueltas; }

void TCarrera::CBClasificacionChange(int modo)
{
    // Any mode other than 1 becomes 0. The rules are rebuilt before the standings are updated,
    // since these must follow the new mode.
    S.Param.Clasificacion = modo == 1 ? 1 : 0;
    S.Vueltas.Reglas = {S.Param.Clasificacion, S.Config.BestLapCount, S.Config.BestLapMethod,
                        S.Config.BestLapConsecutive};
    Clasificacion.ActualizarClasificacion();
}

void TCarrera::CBSalidaChange(int salida)
{
    // The start mode is held in three places, which are set together here; a value other than 1
    // means no Le Mans start.
    S.Param.Salida = salida == 1 ? 1 : 0;
    S.LeMans = S.Param.Salida == 1;
    S.Config.lemans = S.LeMans;
}

void TCarrera::ETiempoTerminarChange(double segundos)
{
    // 30 seconds become 30 / 86400, about 0.00035 days. The definition gets the same value, so
    // AplicarDefinicion finds it there later.
    S.Param.TiempoTerminar = segundos / 86400.0;
    S.Config.TimeToFinish = S.Param.TiempoTerminar;
}

void TCarrera::ETiempoMinimoChange(double segundos)
{
    // The new minimum is stored first, because the displays are then given the value read back
    // from the session.
    S.Config.SetTiempoMinimoVuelta(segundos);
    Filas.AjustarFormatoTiempos();
    S.Pantallas->AsignarTiempoMinimo(S.TiempoMinimoVuelta());
}

}  // namespace timing

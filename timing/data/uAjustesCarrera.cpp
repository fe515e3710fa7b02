/*
 * Moves the race and team-relay settings between the settings file and the model, then converts
 * them for race logic. Loading and saving keep the race controls and the relay keys in separate
 * steps. The apply step turns minutes and seconds into milliseconds or fractions of a day and
 * leaves the results in shared variables.
 */
#include "uAjustesCarrera.h"

#include "IniFile.h"

#include <cmath>

namespace timing {

void CargarCarrera(const TLectorAjustes &lector, TAjustesCarrera &a)
{
    lector.registrar(QStringLiteral("Opciones: Cargando configuración de carrera"), 6);
    lector.leerTodos(a.CuentaAtras, a.PausaSalidasLanzadas, a.AvisoSalida, a.TerminarCarrera,
                     a.LemansCronoPrimerCoche, a.MinimoVuelta, a.Duracion, a.ModoClasificacion,
                     a.VueltasRapidasClasificacion, a.VueltasRapidasMetodo, a.VueltasRapidasConsecutivas,
                     a.ModoSalida);
    // The race definition keeps only the Le Mans flag: any other value is a staggered start.
    a.ModoSalida = a.LeMans() ? 1 : 0;
}

void CargarRelevos(const TLectorAjustes &lector, TAjustesCarrera &a)
{
    lector.leerTodos(a.MaxTurnoEquipos, a.MargenTurnoEquipos, a.AvisoTurnoEquipos, a.PosicionVentanaTurno,
                     a.TurnoAviso, a.TurnoInicio, a.TurnoFin);
}

void GuardarCarrera(TEscritorAjustes &escritor, const TAjustesCarrera &a, bool carreraDelGestor)
{
    escritor.escribirTodos(a.CuentaAtras, a.PausaSalidasLanzadas, a.AvisoSalida, a.TerminarCarrera,
                           a.LemansCronoPrimerCoche, a.MinimoVuelta, a.Duracion);
    if (carreraDelGestor)
        return;
    // These two go through the ini directly so that 0 or 1 is stored: a ModoClasificacion of 5 is
    // saved as 1.
    escritor.ini().writeInteger(a.ModoSalida.seccion, a.ModoSalida.clave, a.LeMans() ? 1 : 0);
    escritor.ini().writeInteger(a.ModoClasificacion.seccion, a.ModoClasificacion.clave,
                                a.ModoClasificacion.valor == 0 ? 0 : 1);
    escritor.escribirTodos(a.VueltasRapidasClasificacion, a.VueltasRapidasMetodo, a.VueltasRapidasConsecutivas);
}

void GuardarRelevos(TEscritorAjustes &escritor, const TAjustesCarrera &a)
{
    escritor.escribirTodos(a.MaxTurnoEquipos, a.MargenTurnoEquipos, a.AvisoTurnoEquipos, a.PosicionVentanaTurno,
                           a.TurnoAviso, a.TurnoInicio, a.TurnoFin);
}

void AplicarCarrera(const TAjustesCarrera &a, const RegistroAjustes &registro)
{
    // Minutes to milliseconds, rounded to the nearest: 1.5 gives 90000.
    TiempoBorradoEntrenamientoMs = std::llround(ValorNumero(a.TiempoBorradoEntrenamiento, registro) * 60000.0);
    MinTiempoVueltaLecturaIndividual = a.MinTiempoVueltaLecturaIndividual.valor / 86400.0;
    // Minutes to days: 90 / 1440 = 0.0625. The margin and warning below already hold fractions of
    // a day.
    DuracionTurno = a.MaxTurnoEquipos.valor / 1440.0;
    MargenTurno = a.MargenTurnoEquipos.valor;
    AvisoTurno = a.AvisoTurnoEquipos.valor;
    // LemansCronoPrimerCoche overrules the first-lap option; as it defaults to true, the result
    // stays false until it is switched off.
    ContarPrimeraDeteccion = a.CountFirstLapLeMans.valor && !a.LemansCronoPrimerCoche.valor;
}

}  // namespace timing

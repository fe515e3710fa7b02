#pragma once

// Race and lap-processing settings: the defaults of the race controls (CARRERA), the race, practice and
// transponder-control keys of CONFIGURACION, and the team-relay keys.

#include "uAjustesValor.h"

#include <cstdint>

namespace timing {

struct TAjustesCarrera {
    // CARRERA: texts of the race window's edits and the race definition's rules.
    AjusteTexto CuentaAtras{"CARRERA", "CuentaAtras", "10"};
    AjusteTexto PausaSalidasLanzadas{"CARRERA", "PausaSalidasLanzadas", "3"};
    AjusteTexto AvisoSalida{"CARRERA", "AvisoSalida", "3"};
    AjusteTexto TerminarCarrera{"CARRERA", "TerminarCarrera", "120"};
    AjusteBool LemansCronoPrimerCoche{"CARRERA", "LemansCronoPrimerCoche", true};
    AjusteTexto MinimoVuelta{"CARRERA", "MinimoVuelta", "10"};
    AjusteEntero Duracion{"CARRERA", "Duracion", 300};  // seconds
    AjusteEntero ModoClasificacion{"CARRERA", "ModoClasificacion", 0};  // 0 laps then time, 1 best laps
    AjusteEntero VueltasRapidasClasificacion{"CARRERA", "VueltasRapidasClasificacion", 1};
    AjusteEntero VueltasRapidasMetodo{"CARRERA", "VueltasRapidasMetodo", 0};  // 0 sum, 1 mean
    AjusteBool VueltasRapidasConsecutivas{"CARRERA", "VueltasRapidasConsecutivas", false};
    AjusteEntero ModoSalida{"CARRERA", "ModoSalida", 0};  // 1 Le Mans, anything else staggered

    // CONFIGURACION
    AjusteEntero TiempoSiguienteCarrera{"CONFIGURACION", "TiempoSiguienteCarrera", 0};  // seconds
    AjusteBool ChkTiempoSiguienteCarrera{"CONFIGURACION", "ChkTiempoSiguienteCarrera", false};
    AjusteBool PracticaLemansContinua{"CONFIGURACION", "PracticaLemansContinua", false};
    AjusteBool IgnorarCochesNoRegistrados{"CONFIGURACION", "IgnorarCochesNoRegistrados", false};
    AjusteBool SoloPilotosActivos{"CONFIGURACION", "SoloPilotosActivos", true};
    AjusteNumero TiempoBorradoEntrenamiento{"CONFIGURACION", "TiempoBorradoEntrenamiento", "0", 0, false};  // min
    AjusteBool AvisoSalidaAleatorio{"CONFIGURACION", "AvisoSalidaAleatorio", true};
    AjusteBool IgnorarConflicoFreq{"CONFIGURACION", "IgnorarConflicoFreq", false};
    AjusteBool StartMinLapLastDetect{"CONFIGURACION", "StartMinLapLastDetect", true};
    AjusteBool CountFirstLapLeMans{"CONFIGURACION", "CountFirstLapLeMans", false};
    AjusteBool CountAllLaps{"CONFIGURACION", "CountAllLaps", false};
    AjusteBool ControlRuidoVuelta{"CONFIGURACION", "ControlRuidoVuelta", false};
    AjusteEntero ControlRuidoVueltaMs{"CONFIGURACION", "ControlRuidoVueltaMs", 1000};
    // Read, never written: they keep whatever the file holds.
    AjusteEntero TiempoResetEntreno{"CONFIGURACION", "TiempoResetEntreno", 5};
    AjusteEntero MinTiempoSalidaLecturaIndividual{"CONFIGURACION", "MinTiempoSalidaLecturaIndividual", 8};
    AjusteEntero MinTiempoVueltaLecturaIndividual{"CONFIGURACION", "MinTiempoVueltaLecturaIndividual", 12};
    AjusteEntero NumVueltasUltimaMedia{"CONFIGURACION", "NumVueltasUltimaMedia", 3};
    AjusteEntero NumPosicionIgnorarPrimreaDeteccion{"CONFIGURACION", "NumPosicionIgnorarPrimreaDeteccion", 0};
    AjusteBool RegistrarCambioTranspondersCarreras{"CONFIGURACION", "RegistrarCambioTranspondersCarreras", true};
    // Read as "CircuitoId"; names compare without case, and older files hold this spelling.
    AjusteEntero CircuitoId{"CONFIGURACION", "Circuitoid", 0};

    // Team relays.
    AjusteEntero MaxTurnoEquipos{"CONFIGURACION", "MaxTurnoEquipos", 0};  // minutes; 0 switches relays off
    AjusteHora MargenTurnoEquipos{"CONFIGURACION", "MargenTurnoEquipos", 60.0 / 86400};
    AjusteHora AvisoTurnoEquipos{"CONFIGURACION", "AvisoTurnoEquipos", 30.0 / 86400};
    AjusteEntero PosicionVentanaTurno{"CONFIGURACION", "PosicionVentanaTurno", 1};  // 0 start, 1 middle, 2 end
    AjusteTextoVoz TurnoAviso{"TEXTOS", "TurnoAviso", SharedText::DriverChangeIn};
    AjusteTextoVoz TurnoInicio{"TEXTOS", "TurnoInicio", SharedText::DriverChangeTimeStart};
    AjusteTextoVoz TurnoFin{"TEXTOS", "TurnoFin", SharedText::DriverChangeTimeEnd};

    bool LeMans() const { return ModoSalida.valor == 1; }
};

// Section CARRERA, and the relay keys.
void CargarCarrera(const TLectorAjustes &lector, TAjustesCarrera &a);
void CargarRelevos(const TLectorAjustes &lector, TAjustesCarrera &a);
// The race rules are written only for a race that the manager did not set up.
void GuardarCarrera(TEscritorAjustes &escritor, const TAjustesCarrera &a, bool carreraDelGestor);
void GuardarRelevos(TEscritorAjustes &escritor, const TAjustesCarrera &a);

// Values that race logic reads, converted by the apply step.
inline std::int64_t TiempoBorradoEntrenamientoMs = 0;
inline double MinTiempoVueltaLecturaIndividual = 12.0 / 86400;  // days
inline double DuracionTurno = 0;                                 // days
inline double MargenTurno = 60.0 / 86400;
inline double AvisoTurno = 30.0 / 86400;
// "Contar primera detección" of the race window as the apply step sets it.
inline bool ContarPrimeraDeteccion = false;

void AplicarCarrera(const TAjustesCarrera &a, const RegistroAjustes &registro);

}  // namespace timing

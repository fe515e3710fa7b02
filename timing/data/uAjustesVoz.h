#pragma once

// Speech settings: the announcement texts and their switches (TEXTOS), the speech options kept in CONFIGURACION,
// and the speech engine (SAPI51). Stage files of finals and heats override the texts for one race.

#include "uAjustesValor.h"

namespace timing {

// Everything a stage file may hold: the speech language, the CONFIGURACION speech options and the texts.
struct TTextosLocucion {
    AjusteTexto Idioma{"TEXTOS", "Idioma", ""};  // speech language name

    AjusteNumero TTSNumeroPuestosCambioLider{"CONFIGURACION", "TTSNumeroPuestosCambioLider", "3", 1};
    AjusteNumero TTSTiempoMaximoLectura{"CONFIGURACION", "TTSTiempoMaximoLectura", "999", 999, false};  // s
    AjusteBool TTSLeerClasificacionCambioLider{"CONFIGURACION", "TTSLeerClasificacionCambioLider", false};
    AjusteNumero TTSVueltaInicio{"CONFIGURACION", "TTSVueltaInicio", "8", 8};
    // One of the decimals list's entries, or empty when the stored text is none of them.
    AjusteTexto TTSDecimalesLectura{"CONFIGURACION", "TTSDecimalesLectura", "3"};
    AjusteBool TTSLeerClasificacionFinal{"CONFIGURACION", "TTSLeerClasificacionFinal", true};
    AjusteBool TTSLeerTiemposEntreno{"CONFIGURACION", "TTSLeerTiemposEntreno", true};
    AjusteBool TTSRecordTQ{"CONFIGURACION", "TTSRecordTQ", false};

    AjusteBool PreparadosOn{"TEXTOS", "PreparadosOn", true};
    AjusteTextoVoz Preparados{"TEXTOS", "Preparados", SharedText::AllCarsReady};
    AjusteBool LanzadaOn{"TEXTOS", "LanzadaOn", true};
    AjusteTextoVoz Lanzada{"TEXTOS", "Lanzada", SharedText::Start, true};
    AjusteBool PrimeroOn{"TEXTOS", "PrimeroOn", true};
    AjusteTextoVoz Primero{"TEXTOS", "Primero", SharedText::FirstPosition};
    AjusteBool MejorVueltaOn{"TEXTOS", "MejorVueltaOn", true};
    AjusteTextoVoz MejorVuelta{"TEXTOS", "MejorVuelta", SharedText::FastLap};
    AjusteBool MejorVueltaPersonalOn{"TEXTOS", "MejorVueltaPersonalOn", true};
    AjusteTextoVoz MejorVueltaPersonal{"TEXTOS", "MejorVueltaPersonal", SharedText::PersonalLap};
    AjusteBool RecordPersonalOn{"TEXTOS", "RecordPersonalOn", true};
    AjusteTextoVoz RecordPersonal{"TEXTOS", "RecordPersonal", SharedText::PersonalRecord};
    AjusteBool StopAndGoOn{"TEXTOS", "StopAndGoOn", true};
    AjusteTextoVoz StopAndGo{"TEXTOS", "StopAndGo", SharedText::StopAndGo, true};
    AjusteBool FinCarreraOn{"TEXTOS", "FinCarreraOn", true};
    AjusteTextoVoz FinCarrera{"TEXTOS", "FinCarrera", SharedText::RaceEndTrackClosed};
    AjusteBool FinEntrenoOn{"TEXTOS", "FinEntrenoOn", true};
    AjusteTextoVoz FinEntreno{"TEXTOS", "FinEntreno", SharedText::PracticeEndTrackClosed};
    AjusteBool FinCocheOn{"TEXTOS", "FinCocheOn", true};
    AjusteTextoVoz FinCoche{"TEXTOS", "FinCoche", SharedText::RaceEndFor, true};
    AjusteBool AlarmaFinOn{"TEXTOS", "AlarmaFinOn", true};
    AjusteTextoVoz AlarmaFin{"TEXTOS", "AlarmaFin", SharedText::ForFinal};
    AjusteBool RecordPistaOn{"TEXTOS", "RecordPistaOn", true};
    AjusteTextoVoz RecordPista{"TEXTOS", "RecordPista", SharedText::TrackRecord, true};
    AjusteTextoVoz EstimacionVueltas{"TEXTOS", "EstimacionVueltas", SharedText::EstimatedLaps, true};
    AjusteTextoVoz MejoraResultado{"TEXTOS", "MejoraResultado", SharedText::PersonalResultImproved};
    AjusteBool MejoraResultadoOn{"TEXTOS", "MejoraResultadoOn", false};
    AjusteTextoVoz MejoraEstimacion{"TEXTOS", "MejoraEstimacion", SharedText::EstimateImproved};
    AjusteBool MejoraEstimacionOn{"TEXTOS", "MejoraEstimacionOn", false};
    AjusteBool EstimacionVueltasOn{"TEXTOS", "EstimacionVueltasOn", true};
    AjusteBool LeerEstimacionPorValor{"TEXTOS", "LeerEstimacionPorValor", false};
    AjusteBool OmitirMinutosEstimacion{"TEXTOS", "OmitirMinutosEstimacion", false};
    AjusteBool LeerEstimacionPorVueltas{"TEXTOS", "LeerEstimacionPorVueltas", true};
    AjusteNumero EstimacionParaVueltas{"TEXTOS", "EstimacionParaVueltas", "5", 0};
    AjusteTextoVoz PasoPorMeta{"TEXTOS", "PasoPorMeta", SharedText::Detected};
    AjusteBool LeerVueltaTiempoMinimo{"TEXTOS", "LeerVueltaTiempoMinimo", false};
    AjusteTextoVoz VueltaTiempoMinimo{"TEXTOS", "VueltaTiempoMinimo", SharedText::MinimumTimeError};
    AjusteBool PasoPorMetaOn{"TEXTOS", "PasoPorMetaOn", false};
    AjusteTextoVoz Diferencia{"TEXTOS", "Diferencia", SharedText::AtTime, true};
    AjusteTextoVoz PistaAbierta{"TEXTOS", "PistaAbierta", SharedText::TrackOpenForDrivers};
    AjusteTextoVoz TiempoEntrenamiento{"TEXTOS", "TiempoEntrenamiento", SharedText::TrackOpenForPractice};
    AjusteBool LeerPistaAbierta{"TEXTOS", "LeerPistaAbierta", true};
    AjusteBool LeerTiempoEntreno{"TEXTOS", "LeerTiempoEntreno", true};
    AjusteEntero TipoLecturaClasificacion{"TEXTOS", "TipoLecturaClasificacion", 0};  // 0 pos, 1 int, 2 gap, 3 laps
    AjusteBool LeerClasificacionPorMinutos{"TEXTOS", "LeerClasificacionPorMinutos", false};
    AjusteEntero MinutosLeerClasificacion{"TEXTOS", "MinutosLeerClasificacion", 0};
    AjusteBool LeerTodasVueltasEntreno{"TEXTOS", "LeerTodasVueltasEntreno", false};
    AjusteBool LeerNombreEnTodas{"TEXTOS", "LeerNombreEnTodas", false};
};

struct TAjustesVoz {
    TTextosLocucion Textos;

    // SAPI51: the speech engine.
    AjusteBool Activar{"SAPI51", "Activar", false};
    AjusteTexto Locutor{"SAPI51", "Locutor", ""};  // voice name, kept even when no installed voice has it
    AjusteEntero Volumen{"SAPI51", "Volumen", 0};
    AjusteEntero Velocidad{"SAPI51", "Velocidad", 0};

    // How announcements name a car ("Llamar a pilotos por"): 0 its speech name, 1 its number, 2 its race number.
    // A choice of the running program: no file keeps it, so each start names drivers by name.
    int LlamarPilotosPor = 0;
};

// Entries of the spoken-decimals list.
inline const QStringList EntradasDecimalesLectura{"3", "2", "1", "0"};

// TEXTOS/Idioma, the CONFIGURACION speech options and the rest of TEXTOS; every key a file lacks gets its default.
void CargarTextosLocucion(const TLectorAjustes &lector, TTextosLocucion &t);
void CargarVoz(const TLectorAjustes &lector, TAjustesVoz &v);  // SAPI51
void GuardarOpcionesVoz(TEscritorAjustes &escritor, const TTextosLocucion &t);  // CONFIGURACION speech options
void GuardarVoz(TEscritorAjustes &escritor, const TAjustesVoz &v);             // SAPI51
void GuardarTextos(TEscritorAjustes &escritor, const TTextosLocucion &t);      // TEXTOS

// The stage file of a race: kolvar.mains.ini for a final, kolvar.heats.ini for a heat (the settings file's name
// without its last three characters, then "mains.ini" or "heats.ini"); empty for any other race.
QString FicheroEtapa(const QString &ficheroIni, int numeroFinal, int numeroManga);

// Values the speaker and the lap processor read, converted by the apply step.
inline int NumeroPuestosCambioLider = 3;
inline double TiempoMaximoLectura = 999.0 / 86400;  // days
inline int VueltaInicioLectura = 8;
inline int EstimacionParaVueltas = 5;

// Converts the options; a first spoken lap of 0 becomes 1 in the edit too.
void AplicarVoz(TTextosLocucion &t, const RegistroAjustes &registro);

}  // namespace timing

#pragma once

// Alarm settings: the 17 sound alarms of section ALARMAS and the end-of-race alarm of CONFIGURACION.

#include "uAjustesValor.h"

#include <array>

namespace timing {

enum TTipoAlarma {
    taErrorLectura,
    taPasoPorMeta,
    taTiempoPersonal,
    taFinPiloto,
    taMejorVuelta,
    taInicioCarrera,
    taFinCarrera,
    taPrimerPuesto,
    taSemaforo,
    taSalidaLanzada,
    taAlertaPuenteVetra,
    taRecordPista,
    taRecordPersonal,
    taCocheNoRegistrado,
    taTiempoTerminado,
    taObjetivoVuelta,
    taLecturaDebil,
};
inline constexpr int NumeroAlarmas = taLecturaDebil + 1;

// The key stem of an alarm: its code's name without "ta".
QString RaizAlarma(TTipoAlarma alarma);

inline const char *const SonidoAlarmaPorDefecto = "resources/alarma.wav";

struct TAjusteAlarma {
    AjusteBool Enabled;
    AjusteTexto Sound;
};

// The alarm volume bar runs 5000..10000.
inline constexpr int VolumenAlarmaMinimo = 5000;
inline constexpr int VolumenAlarmaMaximo = 10000;

struct TAjustesAlarmas {
    TAjustesAlarmas();

    AjusteEntero volumen{"ALARMAS", "volumen", 10000};
    std::array<TAjusteAlarma, NumeroAlarmas> alarmas;

    // End-of-race alarm: seconds before the end, and seconds between repeats. A missing repeat key gives its
    // default of 20 s; a text that is not a number gives the edit's fallback of 30 s.
    AjusteNumero SegundosAlarmaFin{"CONFIGURACION", "SegundosAlarmaFin", "60", 60};
    AjusteNumero FrecuenciaAlarmaFin{"CONFIGURACION", "FrecuenciaAlarmaFin", "20", 30};

    TAjusteAlarma &operator[](TTipoAlarma a) { return alarmas[std::size_t(a)]; }
    const TAjusteAlarma &operator[](TTipoAlarma a) const { return alarmas[std::size_t(a)]; }
};

// ALARMAS/volumen and the 17 alarms in code order. An alarm that fails to read is logged and the next is read.
void CargarAlarmas(const TLectorAjustes &lector, TAjustesAlarmas &a);
void CargarAlarmaFin(const TLectorAjustes &lector, TAjustesAlarmas &a);
void GuardarAlarmas(TEscritorAjustes &escritor, const TAjustesAlarmas &a);

// Seconds, converted by the apply step; the race clock reads them.
inline int SegundosAlarmaFin = 60;
inline int FrecuenciaAlarmaFin = 20;

void AplicarAlarmas(const TAjustesAlarmas &a, const RegistroAjustes &registro);

}  // namespace timing

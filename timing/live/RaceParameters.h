#pragma once

// The race parameters that the race window shows and edits, kept without a window: duration (by time or laps),
// start mode, classification mode, time to finish, leader laps, cars on track, the session's fastest lap, the
// race file's base name and the lap-time display format. The panel's controls only show these values.

#include <QString>

namespace timing {

class TConfiguracion;
class TVueltaCorredor;
struct TTTSlanguage;

struct THorasMinutosSegundos {
    int horas = 0;
    int minutos = 0;
    int segundos = 0;
};

// Font sizes of the leader-laps label of the race window and of the monitor.
struct TTamanosVueltas {
    int ventana = 25;
    int monitor = 50;
};

class RaceParameters {
public:
    static constexpr int SinLimiteVueltas = 2147483647;

    double Duracion = 0;          // days
    int TipoDuracion = 0;         // 0 by time, 1 by laps
    int VueltasCarrera = 0;
    bool LeMans = false;
    int VueltasLider = -1;        // -1 forces the next display
    int CochesEnPista = 0;
    double VueltaRapidaTiempo = 0;  // session's fastest lap (days), 0 = none
    int VueltaRapidaDorsal = 0;     // its holder; 0 = none
    QString FicheroCarreraBase;     // race file without its extension; empty without one
    bool PreparandoPractica = false;
    bool PracticaPorPiloto = true;  // until a race is loaded

    int ModoClasificacion = 0;      // 0 laps then time, 1 best time
    double TiempoParaTerminar = 0;  // days
    bool ContarPrimeraDeteccion = false;
    bool CompletarTodasVueltas = false;
    QString FormatoVuelta;          // lap-time display format
    QString FormatoVueltaVacio;     // text of an empty lap time

    // The duration typed in the three editors (each an integer, 0 when not a number).
    static double DuracionEditores(const QString &horas, const QString &minutos, const QString &segundos);
    // Hours include whole days x 24.
    static THorasMinutosSegundos PartesDuracion(double duracion);

    // A new leader lap count: true when it is above the one shown (which it then becomes).
    bool NuevasVueltasLider(int vueltas);
    // The text of the shown leader laps: "%d" (a blank added above 999), "%d / %d" in a race by laps that is not
    // a per-driver practice.
    QString TextoVueltasLider() const;
    static TTamanosVueltas TamanosVueltas(int vueltasCarrera);
    // Never below 0.
    void AsignarCochesEnPista(int coches) { CochesEnPista = coches < 0 ? 0 : coches; }

    // Seconds in either decimal form; false (and 0) for text that is not a number.
    bool LeerTiempoParaTerminar(const QString &texto);

    // The lap-time display format of a race with this minimum lap time: the program's lap format, seconds and
    // milliseconds only under 50 s. The long-race format is kept whole.
    void AjustarFormatoTiempos(double tiempoMinimoVuelta, bool carreraLarga);

    // The race file's base name for a path; true when it changed (the log is then started again).
    bool AsignarFicheroCarrera(const QString &ruta);

    void ReiniciarVueltaRapidaSesion()
    {
        VueltaRapidaTiempo = 0;
        VueltaRapidaDorsal = 0;
    }

    // Whether a lap counts for the best-laps classification.
    bool EsVueltaClasificatoria(const TVueltaCorredor *vuelta, const TConfiguracion &config) const;

    // The duration in words for a race announcement: each non-zero part with its unit word, singular for 1; the
    // speech language's words when it has them. Ends with ".".
    static QString TextoDuracion(const THorasMinutosSegundos &partes, const TTTSlanguage *idioma);
};

}  // namespace timing

#pragma once

// The state of the race window's session that every part of race control shares: the race definition, the
// session's laps, the clock, the race parameters of the race window and the services race control calls.

#include "RaceClock.h"
#include "RaceServices.h"
#include "uConfig.h"
#include "uListaRecords.h"
#include "uListaVueltas.h"

#include <QDateTime>
#include <functional>
#include <optional>

namespace timing {

// The race parameters as the race window's panel holds them (its edits, boxes and combos); the settings and a
// loaded race file fill them, the operator changes them.
struct TParametrosCarrera {
    QString CuentaAtras = QStringLiteral("10");     // ECuentaAtras, seconds
    QString TiempoSalidas = QStringLiteral("3");    // ETiempoSalidas: staggered-start pause, seconds
    QString AvisoSalida = QStringLiteral("3");      // EAvisoSalida
    double TiempoTerminar = 120.0 / 86400;          // ETiempoTerminar, days
    bool CronoLemans = true;        // ChkCronoLemans: the Le Mans clock starts at the first detection
    bool AvisoAleatorio = true;     // ChkAvisoAleatorio
    bool CuentaVoz = false;         // chkCuentaVoz (and enabled)
    bool PrimeraVuelta = false;     // ChkPrimeraVuelta "Contar primera detección" (CountFirstLapLeMans)
    bool CompletarTodasVueltas = false;  // ChkCompletarTodasVueltas (CountAllLaps)
    int Salida = 0;                 // CBSalida: 0 staggered, 1 Le Mans
    int Clasificacion = 0;          // CBClasificacion: 0 by laps, 1 by best time
};

class TSesionCarrera {
public:
    static constexpr int SinVueltas = 2147483647;

    TSesionCarrera(const platform::PerformanceClock &reloj, std::int64_t &contadorInicio);
    ~TSesionCarrera();
    TSesionCarrera(const TSesionCarrera &) = delete;
    TSesionCarrera &operator=(const TSesionCarrera &) = delete;

    TConfiguracion Config;
    TListaVueltas Vueltas;
    TRelojCarrera Reloj;
    TListaRecords RecordsSesion;  // the session's fast laps
    TListaRecords RecordsPista;   // track records
    TParametrosCarrera Param;

    // Services; each is a do-nothing default until its owner sets it.
    RaceSound *Sonido;
    RaceSpeech *Voz;
    RaceDisplays *Pantallas;
    RaceOutputs *Salidas;
    RaceStore *Almacen;
    LapCounters *Contadores;
    TrackSimulatorLink *Simulador;
    ManagerLink *Gestor;
    RaceDialogs *Dialogos;
    RaceTimers *Timers;
    RaceLog *Registro;
    // Wall-clock "now" and the random start warning (a whole number 0..n); tests drive both.
    std::function<QDateTime()> Ahora;
    std::function<int(int)> Aleatorio;

    // Session state.
    int CuentaAtras = 0;
    int AvisoSalida = 3;
    QDateTime UltimoSegundo;
    bool InicioManual = false;
    bool Entrenamiento = false;
    bool EntrenamientoPorPiloto = true;
    bool PreparandoEntrenamiento = false;
    bool EnPausa = false;
    bool LeMans = false;
    int TipoDuracion = 0;
    double Duracion = 0;
    int VueltasCarrera = SinVueltas;
    int SalidaActual = 0;
    int CochesEnPista = 0;
    int CochesFinalizados = 0;
    double PrimeraDeteccion = 0;
    double InicioLeMans = 0;     // race time of the Le Mans start, every car's start reference; 0 before it
    double InicioTurno = 0;
    double VentanaRelevoInicio = 0;
    double VentanaRelevoFin = 0;
    bool VentanaRelevoAbierta = false;
    bool AvisoRelevoDado = false;
    QDateTime UltimoRelojVetra;
    bool AlertaVetraArmada = false;
    bool AlertaVetraDada = false;
    QDateTime HoraInicioCarrera, HoraInicioSesion, UltimaLecturaClasificacion, HoraFinCarrera;
    int VueltasLider = -1;
    TCoche *CocheLider = nullptr;
    int NumeroLider = 0;
    TCoche *UltimoCoche = nullptr;
    TCoche *CocheEsperandoTransponder = nullptr;
    bool ModificacionesPendientes = false;
    int LongitudCircuito = 0;
    TCoche *CocheVueltaRapida = nullptr;
    double TiempoVueltaRapida = 0;
    int NumeroVueltaRapida = 0;
    double RelojFinal = 0;       // race clock when the session ended, or of the reopened race (0: unknown)
    int UltimoAvisoFin = 0;
    int RuidoDecodificador = 0;  // the decoder's last noise reading
    QString FicheroCarrera;      // race-file base name (no extension); empty for a race defined nowhere
    bool SesionEnCurso = false;  // prepared or running: the start button stops
    bool SesionTerminada = false;  // ended since its last preparation: a late device start is ignored
    bool Continuacion = false;   // the race goes on from where it stopped: its cars keep their laps and times
    bool TimerCronoActivo = false;
    bool TimerLanzadaActivo = false;
    int IntervaloLanzadaMs = 2000;

    bool CarreraIniciada() const { return Reloj.Iniciado(); }
    double LeerTiempoCarrera() { return Reloj.Leer(); }
    bool ClasificacionPorMejorTiempo() const { return Param.Clasificacion == 1; }
    bool EsCarrera() const { return !Entrenamiento; }
    // Duration plus the time to finish; 0 without a duration.
    double TiempoFinCarrera() const { return Duracion > 0 ? Duracion + Param.TiempoTerminar : 0; }
    double TiempoMinimoVuelta() const { return Config.min_lap_time; }
    int TiempoMinimoVueltaMs() const { return Config.MinVueltaMs; }
    // The car's own time limit in a per-driver practice, else the race duration; and whether it counts by time.
    double ReferenciaDuracion(const TCoche &coche) const;
    int TipoReferencia(const TCoche &coche) const;

    void ActivarTimerCrono(bool activo);
    void ActivarTimerLanzada(bool activo);

    void Log(const QString &texto, int nivel) { Registro->Escribir(std::nullopt, texto, nivel); }
    void LogCoche(const TCoche &coche, const QString &texto, int nivel);
    void Alarma(int id, bool esperar = false) { Sonido->ReproducirAlarma(id, esperar); }
    void Hablar(const QString &texto, int prioridad, bool purgar = false) { Voz->Leer(texto, prioridad, purgar); }
    // A time as the speech engine says it.
    static QString Lectura(double t);
    // A duration in words: hours, minutes and seconds that are not zero, then ".".
    static QString TextoDuracion(double duracion);

private:
    struct Defaults;
    std::unique_ptr<Defaults> defaults_;
};

// Begins a bulk update of the event log and ends it when leaving the scope.
class ActualizacionRegistro {
public:
    explicit ActualizacionRegistro(RaceLog &log) : log_(log) { log_.IniciarActualizacion(); }
    ~ActualizacionRegistro() { log_.FinalizarActualizacion(); }
    ActualizacionRegistro(const ActualizacionRegistro &) = delete;
    ActualizacionRegistro &operator=(const ActualizacionRegistro &) = delete;

private:
    RaceLog &log_;
};

}  // namespace timing

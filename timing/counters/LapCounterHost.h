#pragma once

// What the lap-counter interfaces need of the race window: the race clock and race state (race control fills it),
// and the displays of the race window and the options window. Everything here runs on the UI thread.

#include "uAjustesContadores.h"

#include <QString>
#include <cstdint>

namespace timing {

class TListaCoches;

// The race clock and the race state the lap counters read or move.
class IRaceControl {
public:
    virtual ~IRaceControl() = default;

    // True while the race clock runs.
    virtual bool CarreraIniciada() const = 0;
    // Current race time in days (0 before the start).
    virtual double LeerTiempoCarrera() = 0;
    // Race time at the clock start and total paused time, in days.
    virtual double TiempoInicial() const = 0;
    virtual double TiempoPausa() const = 0;
    // Performance-counter value at the clock start; 0 while stopped.
    virtual std::int64_t ContadorInicio() const = 0;
    // Moves the race clock by `ms` (its millisecond offset), so that it follows a device clock.
    virtual void CorregirDesfaseMs(std::int64_t ms) = 0;
    virtual void ArrancarReloj() = 0;
    // The end-of-race sequence; `sinReinicio` suppresses the automatic preparation of the next session.
    virtual void FinalizarCarrera(bool sinReinicio) = 0;
    virtual bool Entrenamiento() const = 0;
    // A passing checks its car's transponder in a practice and while the clock stands before a start.
    bool PasoVerifica() const { return Entrenamiento() || !CarreraIniciada(); }
    // The session being prepared is a practice.
    virtual bool PreparandoEntrenamiento() const { return false; }
    // The race's cars; nullptr while there is no race definition.
    virtual TListaCoches *Coches() = 0;
    // The option that the clock starts on the first detection (Le Mans).
    virtual bool CronoLemans() const = 0;
    virtual void MarcarCronoLemans() = 0;
    // Minimum lap time of the race definition in ms (0 when none).
    virtual std::int32_t TiempoMinimoVueltaMs() const = 0;
    // The decoder's latest noise reading, for the lap processor's weak-signal alarm.
    virtual void AsignarRuido(int /*ruido*/) {}
    // Alarm sounds by id (6: end of race or lost detection).
    virtual void ReproducirAlarma(int /*id*/) {}
};

// The displays: the race window's status and log, the options window's connection lights and device readings.
// Readings that only the options window shows have empty defaults.
class ILapCounterView {
public:
    virtual ~ILapCounterView() = default;

    // The race window's event log, without a car.
    virtual void EscribirLog(const QString &texto, int nivel) = 0;
    // The race window's lap-counter status (name shown while connected, "Sin conexión" otherwise).
    virtual void MostrarEstadoContador(bool conectado, const QString &nombre) = 0;
    // The race window's lap-counter label, for texts other than the status (noise, CronoNet client).
    virtual void MostrarTextoContador(const QString & /*texto*/) {}
    // The warning picture beside the label blinks while `activo`.
    virtual void AvisoContador(bool /*activo*/) {}
    // The options window's connection display and connect button of a family.
    virtual void MostrarConexion(TFamiliaContador /*familia*/, bool /*conectado*/) {}
    virtual void HabilitarConectar(TFamiliaContador /*familia*/, bool /*habilitado*/) {}
    // Why a family's link failed, in words, until it connects or is tried again.
    virtual void MostrarFalloConexion(TFamiliaContador /*familia*/, const QString & /*motivo*/) {}

    // Device readings of the options window.
    virtual void MostrarHostAMB(const QString & /*host*/) {}
    virtual void MostrarRuido(int /*ruido*/) {}
    virtual void MostrarEstadoP3(int /*temperatura*/, const QString & /*voltaje*/) {}
    virtual void MostrarVersionP3(const QString & /*texto*/) {}
    virtual void MostrarClienteCronoNet(const QString & /*direccion*/, const QString & /*puerto*/) {}
    virtual void MostrarInfoMRC(const QString & /*hardware*/, const QString & /*firmware*/, const QString & /*mac*/) {}
    virtual void MostrarNivelSensorUlvo(const QString & /*valor*/) {}
    virtual void MostrarBateriaUlvo(const QString & /*valor*/) {}
    virtual void MostrarTemperatura(const QString & /*valor*/) {}
    // The USB detector's port edit takes the port the library found.
    virtual void MostrarPuertoQuinxUSB(const QString & /*puerto*/) {}
    // The USB detector's page: connect button caption and lights.
    virtual void MostrarQuinxUSBConectado(bool /*conectado*/) {}
    // The MRC start lights' countdown timer (TimerMRCDelayCountdown) with its delay.
    virtual void IniciarCuentaAtrasMRC(int /*retardoMs*/) {}
    // Pre-start countdown set to 0 (MRC countdown end).
    virtual void AnularCuentaAtras() {}
    // A progress text of the start-up window.
    virtual void MostrarProgreso(const QString & /*texto*/) {}
};

}  // namespace timing

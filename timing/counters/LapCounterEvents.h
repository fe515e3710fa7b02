#pragma once

// The race window's handlers of lap-counter events: every passing becomes a race time in milliseconds and goes to
// the lap processor; readiness starts the race clock; statuses go to the displays. All on the UI thread.

#include "LapCounterHost.h"
#include "LapCounterMessages.h"
#include "ReceptorVueltas.h"
#include "uDecoderProtocol.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace platform {
class PerformanceClock;
}

namespace timing {

struct TMRCDeviceInfo;

// What the lap-counter interfaces share: the race window's services and the settings.
struct TContextoContador {
    ILapCounterView &vista;
    IRaceControl &carrera;
    IReceptorVueltas &vueltas;
    TAjustesContadores &ajustes;
    TEstadoContadores &estado;
    const platform::PerformanceClock &reloj;

    void Log(const QString &texto, int nivel) const { vista.EscribirLog(texto, nivel); }
};

class TEventosContador {
public:
    explicit TEventosContador(TContextoContador &contexto) : c_(contexto) {}

    // Race time of a passing: a device time less the paused time, or the PC race clock less the paused time.
    std::int64_t MsDispositivo(std::int64_t msDispositivo) const;
    std::int64_t MsRelojPC() const;

    // The lap-counter status of the race window; remembers the name for the noise label.
    void MostrarEstado(bool conectado, const QString &nombre);
    const QString &TextoContador() const { return textoContador_; }

    // Decoder passings.
    void VetraRegisterCar(quint16 transponder, qint32 msUnidad);
    void RicinoRegisterCar(qint64 transponder, qint32 ms);
    void KolvarRegisterCar(qint64 transponder, qint32 ms);
    void MRCRegisterCar(const QString &transponder, qint32 ms);
    void CronoNetRegisterCar(const QString &transponder, qint32 ms);
    void DCDDeteccion(const TDetection &paso);
    void UlvoDeteccion(const TDetection &paso);
    void OrvidDeteccion(const TDetection &paso);
    void ParsiDeteccion(const TDetection &paso);
    void RobitronicDeteccion(const QString &nombreContador, const TDetection &paso);
    void QelmDeteccion(const QString &transponder, qint32 ms, int bateria, int temperaturaMotor, int choque,
                       int temperaturaFet);
    void SpeedTxDeteccion(const QString &transponder, qint32 ms);
    void AMBDeteccion(const TDetection &paso, quint8 decoderKind);
    void P3Paso(quint32 decoderId, bool reenvio, const QString &transponder, qint32 ms, qint32 nivel, qint32 impactos,
                bool bateriaBaja, double voltaje);
    // Window messages.
    void DeteccionKyosho(const TThreadLapData &dato);
    void DeteccionDetector(platform::WPARAM wParam, platform::LPARAM lParam);
    void PistaSlot(platform::WPARAM wParam, platform::LPARAM lParam);

    // Readiness: log, show the lap counter connected, start the race clock.
    void Listo(const QString &texto, const QString &nombre);
    void DCDSync(qint32 baseTiempo);
    void AMBLanListo(quint32 decoderId);
    void CronoNetListoParaEmpezar(qint32 valor);
    void AMBRelojReiniciado(quint8 decoderKind);
    void RelojKyosho();

    // Statuses.
    void MensajeDecodificador(const QString &texto);
    void AMBEstado(int ruido);
    void P3Estado(int ruido, int temperatura, double voltaje);
    void AvisoRuidoDecodificador(int ruido);
    void P3Version(const QString &tipo, const QString &version, int build, const QString &descripcion);
    void P3Error(quint32 decoderId, qint32 codigo, const QString &texto);
    void QelmReloj(int bateria, double hora);
    void UlvoEstado(const QString &clase, const QString &valor);
    void ParsiEntorno(const QString &clase, const QString &valor);
    void MRCStartCountDown(qint32 retardoMs);
    void MRCCountDown();
    void MRCDeviceInfo(const TMRCDeviceInfo &info);

    // Detector messages (started, clock and stopped are the race window's).
    void AlarmaDetector(platform::WPARAM wParam, platform::LPARAM lParam);
    void ErrorDetector(platform::WPARAM wParam, platform::LPARAM lParam);
    void DetectorConectado();
    void DetectorDesconectado();
    void EstadisticasSlot(platform::WPARAM ms, platform::LPARAM muestras);

    // Last noise reported by a decoder (read by the lap processor's weak-signal alarm).
    int RuidoDecodificador = 0;
    // The USB detector reported itself connected.
    bool QuinxUSBConectado = false;

private:
    // Car lookup, practice run state (when given) and the lap processor.
    void Paso(const QString &origen, const QString &transponder, std::int64_t ms, int impactos, int intensidad,
              std::optional<std::uint8_t> estadoPractica);
    // Own network counter and RiCino: the unit either starts its clock again at the start order, or keeps its
    // own. A passing that runs ahead of the race clock in the first seconds is held until the unit shows which:
    // one that keeps its own clock has its times mapped onto the race clock, once per clock start.
    void PasoRelojDeSalida(const QString &transponder, std::int64_t ms);
    // A passing of such a unit in race ms; one stamped before the start order is no passing of the race.
    void EntregarPasoUnidad(const QString &transponder, std::int64_t ms);
    // AMB and AMB P3: the race clock follows the decoder's; returns the offset change.
    std::int64_t TirarDelReloj(std::int64_t ms);
    void Log(const QString &texto, int nivel) const { c_.Log(texto, nivel); }

    TContextoContador &c_;
    QString textoContador_ = QStringLiteral("Sin conexión");
    // The start the held passings belong to, the passings held and whether the unit's clock is known for that
    // start; a unit on its own clock has the time of its clock at the race's start in `origenUnidad_`.
    struct PasoRetenido {
        QString transponder;
        std::int64_t ms;     // the unit's time less the pause
        std::int64_t reloj;  // the race clock's ms when it arrived
    };
    std::int64_t inicioRetenidos_ = -1;
    std::vector<PasoRetenido> retenidos_;
    bool relojConocido_ = false;
    std::int64_t origenUnidad_ = 0;
};

}  // namespace timing

#pragma once

// What the race window's own screens (car list, entries, parameters, status, layout) ask of the parts of the
// program that other pieces build: race control, the manager's pipe and race loading, the viewers, speech and
// alarms, and the windows not built yet (monitor, lap view, video banner). Each has a do-nothing default so the
// window works before those parts exist.

#include <QDateTime>
#include <QString>

namespace timing {

class TCoche;

// The race clock, the lap processor, the standings and the end of a race.
class IControlCarrera {
public:
    virtual ~IControlCarrera() = default;
    virtual void ActualizarClasificacion() {}
    virtual void VolcarClasificacionLog() {}
    // Rebuilds the car's row texts.
    virtual void ActualizaCoche(TCoche * /*coche*/) {}
    virtual void PrepararCarrera(bool /*practica*/, bool /*preguntar*/, bool /*practicaPorPiloto*/) {}
    virtual void FinalizarCarrera(bool /*forzada*/) {}
    virtual void ArrancarReloj() {}
    virtual void EnviarResultadosLive() {}
    // The race clock's own reading in whole milliseconds: race time less the initial offset plus the paused time.
    virtual long long MsRelojCarrera() const { return 0; }
    // The race clock follows the detector's clock: its offset grows by the correction (milliseconds).
    virtual void CorregirReloj(long long /*ms*/) {}
    // Today's practice folder and the start of the session.
    virtual QString CarpetaEntrenamientos() const;
    virtual QDateTime HoraInicioSesion() const { return QDateTime::currentDateTime(); }
};

// The manager's pipe and the loading of a race file into the window.
class IGestorCarreras {
public:
    virtual ~IGestorCarreras() = default;
    // True when the race file may be loaded (the operator may be asked first).
    virtual bool ConfirmarCarrera(const QString & /*fichero*/) { return true; }
    virtual void CargarCarrera() {}
    // True when the pipe serves the manager.
    virtual bool ActivarTuberia() { return false; }
    virtual void DesactivarTuberia(const QString & /*nombre*/) {}
    virtual void EnviarActualizacionInscripcion(TCoche * /*coche*/) {}
    virtual void EnviarActualizacionPrincipal() {}
};

// The viewers connected to the race window's server.
class IServicioVisores {
public:
    virtual ~IServicioVisores() = default;
    // Message 10: kind 0 a duration (days), kind 1 a lap count.
    virtual void EnviarDuracion(int /*tipo*/, double /*valor*/) {}
    virtual void EnviarEstadoCompleto() {}
    virtual void CerrarConexiones() {}
};

// Speech output and the alarm sounds.
class IVozAlarmas {
public:
    virtual ~IVozAlarmas() = default;
    virtual void Leer(const QString & /*texto*/, int /*prioridad*/, bool /*purgar*/) {}
    virtual void ReproducirAlarma(int /*alarma*/) {}
    virtual void Silenciar(bool /*silenciar*/) {}
    virtual bool LecturaLocalActiva() const { return false; }
};

// The monitor, the lap view and the video banner.
class IPantallasCarrera {
public:
    virtual ~IPantallasCarrera() = default;
    virtual void MostrarVueltasLider(const QString & /*texto*/, int /*tamanoMonitor*/) {}
    virtual void RefrescarMonitores() {}
    virtual void AplicarColores() {}
    virtual void EliminarCoche(TCoche * /*coche*/) {}
    virtual void GuardarConfiguracion(const QString & /*fichero*/) {}
};

}  // namespace timing

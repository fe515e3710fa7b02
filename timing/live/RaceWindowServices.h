#pragma once

// What the race window's own screens (car list, entries, parameters, status, layout) ask of parts of the program
// that other pieces build and that race control's services do not cover: the manager's pipe with the loading of
// a race file, and the viewers. Each has a do-nothing default so the window works before those parts are wired.

#include <QString>

namespace timing {

class TCoche;

// The manager's pipe and the loading of a race file into the window.
class IGestorCarreras {
public:
    virtual ~IGestorCarreras() = default;
    // True when the race file may be loaded (the operator may be asked first).
    virtual bool ConfirmarCarrera(const QString & /*fichero*/, bool /*preguntar*/) { return true; }
    virtual void CargarCarrera() {}
    // True when the pipe serves the manager.
    virtual bool ActivarTuberia() { return false; }
    virtual void DesactivarTuberia(const QString & /*nombre*/) {}
    virtual void EnviarActualizacionInscripcion(TCoche * /*coche*/) {}
    // A car added to or edited in a registration session: registered in the manager's race meeting, then the
    // manager is told.
    virtual void RegistrarInscripcionCoche(TCoche * /*coche*/) {}
    virtual void EnviarActualizacionPrincipal() {}
};

// The viewers connected to the race window's server.
class IServicioVisores {
public:
    virtual ~IServicioVisores() = default;
    // Message 10: kind 0 a duration (days), kind 1 a lap count.
    virtual void EnviarDuracion(int /*tipo*/, double /*valor*/) {}
    virtual void EnviarEstadoCompleto() {}
    // Message 7: a spoken announcement and the integer its request carries.
    virtual void EnviarLectura(int /*modo*/, const QString & /*texto*/) {}
    virtual void CerrarConexiones() {}
};

}  // namespace timing

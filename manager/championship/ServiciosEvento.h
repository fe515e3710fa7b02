#pragma once

// What the event window asks of the rest of the manager: the race windows, the run start, the run sheets' windows
// and the event finder. This one reaches nothing; the main window gives the real ones.

#include "ListadoPilotos.h"

class QWidget;

namespace manager {

class TPrueba;
class TVentanasPrueba;

class TServiciosEvento {
public:
    virtual ~TServiciosEvento() = default;
    // Opens the race's window or brings it to the front.
    virtual void AbrirPrueba(int /*pruebaId*/) {}
    // A new race's window, its entries and runs pages hidden.
    virtual void AbrirVentanaPrueba(const TPrueba & /*prueba*/) {}
    // The race's window starts one of its runs; false when it did not.
    virtual bool IniciarCarrera(int /*pruebaId*/, int /*carreraId*/) { return false; }
    // The race windows the run sheets read; none: nothing is printed.
    virtual TVentanasPrueba *VentanasPrueba() { return nullptr; }
    virtual TEntornoListados EntornoListados(QWidget *padre)
    {
        TEntornoListados e;
        e.Padre = padre;
        return e;
    }
    // An event window closed: the event finder searches again.
    virtual void EventoCerrado() {}
};

}  // namespace manager

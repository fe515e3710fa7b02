#pragma once

// The race window's viewer service: the server, its discovery socket and the pushes of TServicioVisores, given the
// window's car list, the drivers table and the event log, and the REMOTO settings.

#include "RaceWindowServices.h"
#include "ServicioVisores.h"
#include "uAjustesServicios.h"

namespace timing {

class TFrmMain;

class VisoresVentana : public IServicioVisores, public IRedAjustes {
public:
    // Race control's outputs reach the viewers from now on.
    explicit VisoresVentana(TFrmMain &ventana);

    TServicioVisores &Servicio() { return servicio_; }

    void EnviarDuracion(int tipo, double valor) override { servicio_.EnviarDuracion(tipo, valor); }
    void EnviarEstadoCompleto() override { servicio_.EnviarEstadoCompleto(); }
    void EnviarLectura(int modo, const QString &texto) override { servicio_.EnviarLectura(modo, texto); }
    void CerrarConexiones() override;

    void AplicarRemoto(TAjustesRemoto &remoto) override { servicio_.AplicarAjustes(remoto); }

private:
    TServicioVisores servicio_;
};

}  // namespace timing

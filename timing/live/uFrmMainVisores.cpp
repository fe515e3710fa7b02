// The race window's viewer service.

#include "uFrmMain.h"

#include "VisoresVentana.h"

namespace timing {

void TFrmMain::CrearVisores()
{
    visoresVentana_ = std::make_shared<VisoresVentana>(*this);
    AsignarServicios(gestor_, visoresVentana_.get());
}

TServicioVisores &TFrmMain::ServicioVisores() const { return visoresVentana_->Servicio(); }

}  // namespace timing

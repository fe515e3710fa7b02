// The public monitor of the race window: created with race control, shown and hidden by the toolbar button.

#include "uFrmMain.h"

#include "uAjustes.h"

#include <QKeyEvent>

namespace timing {

void TFrmMain::CrearMonitor()
{
    contextoMonitor_ = std::make_unique<ContextoSesion>(Sesion());
    frmMonitor_ = std::make_unique<TFrmMonitor>(contextoMonitor_.get());
    EnlaceMonitor &e = frmMonitor_->Enlace;
    e.carreraIniciada = [this] { return Sesion().CarreraIniciada(); };
    e.leMans = [this] { return Sesion().LeMans; };
    e.tecla = [this](QKeyEvent *k) { TeclaVentana(k); };
    e.cerrado = [this] {
        if (BtnVistaMonitor)
            BtnVistaMonitor->setChecked(false);
        Ajustes.Monitor.Mostrar = false;
    };
    pantallasMonitor_ = std::make_unique<PantallasMonitor>(*frmMonitor_, Sesion());
    ajustesMonitor_ = std::make_unique<AjustesMonitorVentana>(*frmMonitor_);
    frmMonitor_->AsignarLista(&Sesion().Config.Coches);
}

void TFrmMain::MostrarMonitorVentana(bool devolverFoco)
{
    frmMonitor_->MostrarMonitor(&Sesion().Config.Coches);
    if (BtnVistaMonitor)
        BtnVistaMonitor->setChecked(true);
    Ajustes.Monitor.Mostrar = true;
    if (devolverFoco && isVisible())
        activateWindow();
}

void TFrmMain::BtnVistaMonitorClick()
{
    if (frmMonitor_->isVisible()) {
        frmMonitor_->hide();
        BtnVistaMonitor->setChecked(false);
        Ajustes.Monitor.Mostrar = false;
    } else {
        MostrarMonitorVentana(true);
    }
}

}  // namespace timing

// The race window's video banner, start-light box and scoreboard.

#include "uFrmMain.h"

#include "ExternalDisplays.h"
#include "uOpciones.h"

namespace timing {

void TFrmMain::CrearPantallasExternas()
{
    pantallasExternas_ = std::make_shared<PantallasExternas>(*this);
    // The displays add their settings to the options window's configuration, which has to exist by
    // now: without it they are created but not registered.
    if (FrmOpciones)
        pantallasExternas_->RegistrarAjustes(FrmOpciones->Configuracion());
}

void TFrmMain::MostrarVideoBanner(bool mostrar)
{
    if (pantallasExternas_)
        pantallasExternas_->MostrarVideoBanner(mostrar);
}

void TFrmMain::MostrarTemperatura(const QString &valor)
{
    // Temperature reports arrive from the lap counters through VistaVentana, and are dropped if
    // the displays have not been created.
    if (pantallasExternas_)
        pantallasExternas_->MostrarTemperatura(valor);
}

void TFrmMain::MostrarHumedad(const QString &valor)
{
    if (pantallasExternas_)
        pantallasExternas_->MostrarHumedad(valor);
}

}  // namespace timing

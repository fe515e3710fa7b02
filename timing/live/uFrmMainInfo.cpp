// The information button: the about window with its help-desk report.

#include "Helpdesk.h"
#include "uDBPiloto.h"
#include "uFrmMain.h"
#include "uGlobal.h"
#include "uKolvar.h"
#include "uOpciones.h"
#include "uSplash.h"

#include <QStackedWidget>

namespace timing {

// Collects what the help-desk report needs in one struct. Paths, control dumps and the database
// are taken at the time of the call, while saving the settings and writing the log stay callbacks
// that act on the state they find when run. Without an options or drivers window, its part is left
// out.
TFuentesHelpdesk TFrmMain::FuentesHelpdesk()
{
    TFuentesHelpdesk f;
    f.guardarAjustes = [] {
        if (FrmOpciones && !FicheroIni.isEmpty())
            FrmOpciones->GuardarConfiguracion(FicheroIni);
    };
    if (FrmOpciones)
        VolcarControles(f.volcado, FrmOpciones->PanelHostOpciones, QString());
    VolcarControles(f.volcado, Panel3, QString());
    f.ficheroIni = FicheroIni;
    f.carpetaDatos = CarpetaDatos;
    if (FrmPilotos)
        f.baseDatos = FrmPilotos->BaseDatos().DB();
    f.ficheroCarrera = Sesion().FicheroCarrera;
    f.guardarRegistro = [this](const QString &fichero, bool anadir) {
        Sesion().Registro->GuardarFichero(fichero, anadir);
    };
    return f;
}

void TFrmMain::BtnInfoClick()
{
    TSplash acerca(this);
    // Must be set before MostrarInfo; being a function, it gathers the sources only when called.
    acerca.Fuentes = [this] { return FuentesHelpdesk(); };
    acerca.MostrarInfo();
}

}  // namespace timing

// The race window's live-results stream, practice uploads and results link.

#include "LiveServices.h"
#include "uFrmMain.h"
#include "uOpciones.h"

namespace timing {

void TFrmMain::CrearLive()
{
    serviciosLive_ = std::make_shared<LiveServices>(*this);
    if (FrmOpciones)
        FrmOpciones->Red().AsignarServicio(serviciosLive_.get());
}

}  // namespace timing

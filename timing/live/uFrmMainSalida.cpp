// Start order, lanes and the entry checks of the race window.

#include "uFrmMain.h"

#include "Prompt.h"
#include "StartOrder.h"
#include "Translate.h"

namespace timing {

// Reorders the start, rotates lanes and checks the entries for conflicts. A move hands back the
// second car involved in otro, so both rows are refreshed before the list is sorted again and the
// monitors redrawn; with no selection or no possible move, nothing changes on screen.
void TFrmMain::MoverSalida(bool adelante)
{
    TCoche *c = CocheSeleccionado();
    TCoche *otro = nullptr;
    if (!c || !(adelante ? SubirSalida(ListaCoches(), *c, otro) : BajarSalida(ListaCoches(), *c, otro)))
        return;
    Carrera->Filas.ActualizaCoche(c, true);
    Carrera->Filas.ActualizaCoche(otro, true);
    Organizaporpuestodesalida1Click();
}

void TFrmMain::Subir1Click() { MoverSalida(true); }

void TFrmMain::Bajar1Click() { MoverSalida(false); }

void TFrmMain::Organizaporpuestodesalida1Click()
{
    modeloCoches_->OrdenarPorSalida();
    Sesion().Pantallas->RefrescarMonitores();
}

void TFrmMain::Rotarpistas1Click() { RotarPistas(ListaCoches()); }

void TFrmMain::VerificarTransponders(int &sinTransponder, int &repetidos)
{
    verificacion_.VerificarTransponders(ListaCoches(), sinTransponder, repetidos);
}

void TFrmMain::VerificarFrecuencias(int &repetidas) { verificacion_.VerificarFrecuencias(ListaCoches(), repetidas); }

void TFrmMain::Verificar1Click()
{
    // Reset comes before both checks, so they do not build on the state of an earlier run.
    ReiniciarVerificacion();
    int sin = 0, repetidos = 0, frecuencias = 0;
    VerificarTransponders(sin, repetidos);
    VerificarFrecuencias(frecuencias);
    const QString resumen = EntryCheck::Resumen(sin, repetidos, frecuencias);
    // An empty summary means no conflicts; any other text is shown as an error.
    if (resumen.isEmpty())
        platform::ShowMessage(platform::Translate("No se han detectado conflictos"));
    else
        platform::ShowError(resumen);
}

}  // namespace timing

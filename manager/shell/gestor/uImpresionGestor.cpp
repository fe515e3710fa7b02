#include "uImpresionGestor.h"

#include "Paths.h"
#include "uArranqueGestor.h"
#include "uFrmGestion.h"
#include "uFrmPrueba.h"

namespace manager {

void TSalidaGestor::RegistrarTemporal(const QString &fichero)
{
    if (!gestion_.FicherosTemporales.contains(fichero))
        gestion_.FicherosTemporales << fichero;
}

ResultadosPrueba *TVentanasPruebaGestor::AbrirPrueba(int pruebaId)
{
    TFrmPrueba *ventana = gestion_.AbrirPrueba(pruebaId, false);
    return ventana ? &ventana->Resultados() : nullptr;
}

TEntornoListados EntornoListados(TFrmGestion &gestion, TSalidaListados &salida, QWidget *padre)
{
    TEntornoListados e;
    e.Cabecera1 = TituloAplicacion();
    if (!gestion.LogoImpresion.trimmed().isEmpty())
        e.FicheroLogo = platform::ResolveStoredPath(gestion.LogoImpresion, gestion.CarpetaEjecutable());
    e.Salidas = &salida;
    e.Padre = padre;
    return e;
}

}  // namespace manager

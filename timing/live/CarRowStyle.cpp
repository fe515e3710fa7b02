#include "CarRowStyle.h"

#include "uCoche.h"

namespace timing {

TEstiloFila EstiloFila(const TCoche &coche, int fila, bool seleccionada, const TContextoFilas &c)
{
    TEstiloFila e;
    if (seleccionada) {
        e.fondo = ColorFilaSeleccionada;
        e.texto = platform::clBlack;
        return e;
    }
    const bool agrupado = c.gapGrupo > 0;
    if (!agrupado)
        e.fondo = fila % 2 == 1 ? c.esquema.Lista : c.esquema.Alterno;
    else
        e.fondo = coche.ColorGrupo > 0 ? coche.ColorGrupo : c.esquema.Lista;

    e.texto = c.esquema.TextoLista;
    if (coche.Posicion == 1)
        e.texto = c.esquema.PrimerPuesto;
    else if (c.dorsalVueltaRapida != 0 && coche.Dorsal == c.dorsalVueltaRapida)
        e.texto = c.esquema.VueltaRapida;

    const bool sinSalida = coche.ReferenciaSalida == 0 && coche.HoraSalida == 0;
    if (coche.Finalizado || sinSalida) {
        e.cursiva = true;
        e.texto = ColorCocheParado;
        e.fondo = agrupado ? platform::TColor(0xF0F0F0) : RestarColor(e.fondo, 0x2A2A15);
    }
    e.negrita = coche.Posicion >= 1 && coche.Posicion <= 3;
    return e;
}

}  // namespace timing

#include "CarRowStyle.h"

#include "Classification.h"
#include "uCoche.h"

namespace timing {

namespace {
constexpr platform::TColor ColorParadoNocturno = 0x202020;
constexpr double ContrasteFilaNocturna = 4.5;
}  // namespace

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
    else if (!c.esquema.Nocturno)
        e.fondo = coche.ColorGrupo > 0 ? coche.ColorGrupo : c.esquema.Lista;
    else
        // The light group colours would glare under night text: a dark shade of each, none for a car alone.
        e.fondo = coche.ColorGrupo > 0 && coche.ColorGrupo != ColorSinGrupo ? GrupoNocturno(coche.ColorGrupo)
                                                                           : c.esquema.Lista;

    e.texto = c.esquema.TextoLista;
    if (coche.Posicion == 1)
        e.texto = c.esquema.PrimerPuesto;
    else if (c.dorsalVueltaRapida != 0 && coche.Dorsal == c.dorsalVueltaRapida)
        e.texto = c.esquema.VueltaRapida;

    const bool sinSalida = coche.ReferenciaSalida == 0 && coche.HoraSalida == 0;
    if (coche.Finalizado || sinSalida) {
        e.cursiva = true;
        e.texto = ColorCocheParado;
        if (!agrupado)
            e.fondo = RestarColor(e.fondo, 0x2A2A15);
        else
            e.fondo = c.esquema.Nocturno ? ColorParadoNocturno : platform::TColor(0xF0F0F0);
    }
    // Night colours are fixed: each row's text is made legible on its background.
    if (c.esquema.Nocturno)
        e.texto = TextoConContraste(e.texto, e.fondo, ContrasteFilaNocturna);
    e.negrita = coche.Posicion >= 1 && coche.Posicion <= 3;
    return e;
}

}  // namespace timing

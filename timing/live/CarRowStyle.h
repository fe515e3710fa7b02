#pragma once

// How a row of the car list is painted: background, text colour and font style from the car's state and the
// colour scheme.

#include "ColourScheme.h"

namespace timing {

class TCoche;

struct TEstiloFila {
    platform::TColor fondo = 0;
    platform::TColor texto = 0;
    bool cursiva = false;
    bool negrita = false;
};

struct TContextoFilas {
    TEsquemaColores esquema;
    double gapGrupo = 0;    // grouping gap (days); 0 = plain alternate rows
    int dorsalVueltaRapida = 0;  // holder of the session's fastest lap; 0 = none
};

inline constexpr platform::TColor ColorFilaSeleccionada = 0x00FFFF;
inline constexpr platform::TColor ColorCocheParado = 0x808080;

// `fila` counts from 0 in the list's current order.
TEstiloFila EstiloFila(const TCoche &coche, int fila, bool seleccionada, const TContextoFilas &contexto);

}  // namespace timing

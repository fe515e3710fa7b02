#pragma once

// The lap-counter interfaces that start-up opens when the settings switch them on: each in turn, logged; one that
// fails is switched off and start-up goes on.

#include "uAjustesContadores.h"

#include <functional>

namespace timing {

// In order: Vetra, RiCino, the own serial and LAN lap counters, Mini Race Challenge, CronoNet. `desactivar`
// clears a family's activation box; `registro` writes a log line at a level.
void AbrirInterfacesArranque(const TAjustesContadores &ajustes, IInterfacesContador &interfaces,
                             const std::function<void(TFamiliaContador)> &desactivar,
                             const std::function<void(const QString &, int)> &registro);

}  // namespace timing

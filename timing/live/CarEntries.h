#pragma once

// Car entries of the race window that need no window: pasted entry lines for lane racing and the free numbers
// they take.

#include "uCoche.h"

#include <memory>
#include <vector>

namespace timing {

// One pasted line: "dorsal TAB lane TAB name"; taken when the lane is above 0 and the name is not empty.
struct TLineaInscripcion {
    int dorsal = 0;
    int transponder = 0;
    QString nombre;
};
bool LeerLineaInscripcion(const QString &linea, TLineaInscripcion &inscripcion);

// The lowest number (dorsal) no car uses; n + 1 when 1..n are all used.
int PrimerNumeroLibre(const TListaCoches &coches);

// The cars the clipboard text creates for a race that already holds `coches`, in the text's order: a line whose
// dorsal a car already has (or an earlier line took) creates nothing. Each car: the given dorsal or the lowest
// free one, car number = cars + 1, F-key of its number up to 12, the lane as transponder, driver id -2.
std::vector<std::unique_ptr<TCoche>> CochesPegados(const QString &texto, const TListaCoches &coches);

}  // namespace timing

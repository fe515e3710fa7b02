#pragma once

// Start order and lanes of the cars before a race: moving a car one place forward or back, and rotating the
// lanes of a slot track between heats.

#include "uCoche.h"

namespace timing {

// The selected car and the car at the start position before it swap places; false (nothing changed) for the car
// in position 1 or when no car holds the position before it. `otro` receives the other car.
bool SubirSalida(const TListaCoches &coches, TCoche &coche, TCoche *&otro);
// The same with the position after it; false for the last position.
bool BajarSalida(const TListaCoches &coches, TCoche &coche, TCoche *&otro);

// The lane a car moves to with n cars: odd lanes move up by two, even lanes down by two (to lane 1 at the bottom),
// so that every car changes side. The highest odd lane goes to n when n is even and to n - 1 when n is odd, so
// that no two cars share a lane.
int SiguientePista(int pista, int coches);
// Each car's lane (its transponder text as an integer, 0 when not one) moves to its next lane.
void RotarPistas(const TListaCoches &coches);

}  // namespace timing

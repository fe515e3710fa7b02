#pragma once

// Program-wide values that the race data reads. The options window and the race window set them from the
// settings file and their controls; the defaults are those of a settings file without the keys.

#include <QString>
#include <cstdint>

namespace timing {

struct TTTSlanguage;

// How a car is identified on screen: 0 race number, 1 car number, 2 licence.
inline std::uint8_t MostrarNumeracion = 1;
// What the speech says for a car: 0 its speech name, 1 "car" and its number, 2 "car" and its race number.
inline int ModoNombreLocucion = 0;
// The selected speech vocabulary; nullptr while the built-in words are used.
inline const TTTSlanguage *IdiomaLocucion = nullptr;
// The spoken gap template (TEXTOS/Diferencia): the car's spoken name and the gap in words.
inline QString PlantillaDiferencia = QStringLiteral("%s a %s");

// CONFIGURACION/CountFirstLapLeMans: in a Le Mans start the first detection does not count for the mean.
inline bool CountFirstLapLeMans = false;
// VUELTAS/GrabarVueltasEntrenamiento: practice laps are stored in the database.
inline bool GrabarVueltasEntrenamiento = false;
// CONFIGURACION/EnviaClasiKOLGEST: the manager is told when a run's results were stored.
inline bool EnviaClasiKOLGEST = true;
// The circuit selected in the race window (CIRCUITO.circuito_id); below 1 means none.
inline int IdCircuitoActual = 0;

}  // namespace timing

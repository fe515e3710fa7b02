#pragma once

// Every driver's stored best lap (`PILOTO.mejorTiempo`, `fechaMejorTiempo`) recomputed for a circuit: the best
// race lap, lowered by a faster practice lap where the driver has a race best.

#include <QSqlDatabase>

namespace timing {

// "UPDATE PILOTO SET mejorTiempo=0, fechaMejorTiempo=''".
void BorrarMejoresTiempos(const QSqlDatabase &db);
// In one transaction; the working table `mx` is a TEMP table of the connection.
void RecalcularMejoresTiempos(const QSqlDatabase &db, int circuito);

}  // namespace timing

#pragma once

// The texts of the lap window: differences and lap times, the clock, the car list's cells and the lines of the
// session's recording.

#include <QString>

namespace manager {
class TCoche;
}

namespace viewer {

inline constexpr double MsPorDia = 86400000.0;
inline constexpr double SegundosPorDia = 86400.0;

// "ss" + the locale's decimal separator + "zzz" below one minute, else "nn:ss" + separator + "zzz" (the minutes
// keep the whole duration). A negative value is written as its size.
QString TextoTiempo(double dias);
// The same with a literal point, for the lap grid.
QString TextoTiempoRejilla(double dias);
// "--:--" + separator + "---": an empty time cell.
QString TiempoVacio();
// The race clock: below one hour "nn:ss.z", from one hour on "hh:nn:ss".
QString TextoReloj(double dias);
// A lap time read aloud: whole seconds, a comma and the milliseconds.
QString TextoLocucion(double dias);

// The car list's columns, in their order.
enum ColumnaLista { ColN = 0, ColPiloto, ColPos, ColV, ColTotal, ColDiff, ColGap, ColUltima, ColMejor, ColMedia, ColEst,
                    NumColumnasLista };
// The text of a car's cell.
QString TextoFila(const manager::TCoche &coche, int columna);

// A standings line of the recording: position in the list, number, name, laps, total and best lap.
QString LineaClasificacionGrabada(int posicion, const manager::TCoche &coche);

// The recording's name made from a race description: only characters a plain file name may hold, no "..".
QString NombreFicheroLimpio(const QString &texto);

}  // namespace viewer

#pragma once

#include <QString>

namespace viewer {

// A lap line as the timing program sends and records it.
inline QString LineaVuelta(int numero, const QString &nombre, int vuelta, const QString &total, const QString &tiempo)
{
    return QStringLiteral("%1\t%2\t%3\t%4\t%5\tA\tRnk 1")
        .arg(numero)
        .arg(nombre.leftJustified(20, QLatin1Char(' ')))
        .arg(vuelta)
        .arg(total, tiempo);
}

}  // namespace viewer

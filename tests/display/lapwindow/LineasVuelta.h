#pragma once

#include <QString>

namespace viewer {

// A time as lap lines write totals, "hh:nn:ss.zzz".
inline QString Hora(qint64 ms)
{
    return QStringLiteral("%1:%2:%3.%4")
        .arg(ms / 3600000, 2, 10, QLatin1Char('0'))
        .arg(ms / 60000 % 60, 2, 10, QLatin1Char('0'))
        .arg(ms / 1000 % 60, 2, 10, QLatin1Char('0'))
        .arg(ms % 1000, 3, 10, QLatin1Char('0'));
}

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

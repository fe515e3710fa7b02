/*
 * Turns day-fraction times and car data into text for screen cells, the race clock, speech and the
 * recording. Each time is first rounded to whole milliseconds, and integer division then cuts out
 * the fields, so the fields of one text agree with each other. The list cells use the locale's
 * decimal separator, while the lap grid, clock, speech and recording use fixed ones. The functions
 * keep no state and can be called in any order.
 */
#include "LapTexts.h"

#include "CocheGrafico.h"
#include "uFormatW.h"

#include <QLocale>

#include <cmath>

namespace viewer {

namespace {


// Rounding happens before the split so that carries work: 59.9996 s becomes 60000 ms and shows as
// 01:00 and no thousandths, not as 60 seconds. The sign is dropped here.
qint64 Ms(double dias)
{
    return std::llabs(std::llround(dias * MsPorDia));
}

// Two is a minimum width: 125 minutes stay "125".
QString Dos(qint64 v)
{
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}

QString Tres(qint64 v)
{
    return QStringLiteral("%1").arg(v, 3, 10, QLatin1Char('0'));
}

QString Tiempo(double dias, const QString &separador)
{
    const qint64 ms = Ms(dias);
    const QString segundos = Dos(ms / 1000 % 60) + separador + Tres(ms % 1000);
    if (ms < 60000)
        return segundos;
    // Minutes do not wrap at the hour: 3725250 ms gives 62:05 and 250 thousandths.
    return Dos(ms / 60000) + QLatin1Char(':') + segundos;
}

QString Separador()
{
    return QLocale().decimalPoint();
}

// "hh" + s + "nn" + s + "ss" + s + "zzz".
QString HoraCompleta(double dias, QChar s)
{
    const qint64 ms = Ms(dias);
    return Dos(ms / 3600000) + s + Dos(ms / 60000 % 60) + s + Dos(ms / 1000 % 60) + s + Tres(ms % 1000);
}

}  // namespace

QString TextoTiempo(double dias)
{
    return Tiempo(dias, Separador());
}

QString TextoTiempoRejilla(double dias)
{
    return Tiempo(dias, QStringLiteral("."));
}

QString TiempoVacio()
{
    return QStringLiteral("--:--") + Separador() + QStringLiteral("---");
}

QString TextoReloj(double dias)
{
    const qint64 ms = Ms(dias);
    if (ms < 3600000)
        return QString(Dos(ms / 60000) + QLatin1Char(':') + Dos(ms / 1000 % 60) + QLatin1Char('.') + Tres(ms % 1000)).left(7);
    return Dos(ms / 3600000) + QLatin1Char(':') + Dos(ms / 60000 % 60) + QLatin1Char(':') + Dos(ms / 1000 % 60);
}

QString TextoLocucion(double dias)
{
    const qint64 ms = Ms(dias);
    return QString::number(ms / 1000) + QLatin1Char(',') + Tres(ms % 1000);
}

QString TextoFila(const manager::TCoche &c, int columna)
{
    // Exactly zero means no time yet.
    const auto tiempo = [](double t) { return t != 0 ? TextoTiempo(t) : TiempoVacio(); };
    switch (columna) {
    case ColN: return QString::number(c.Numero);
    case ColPiloto: return c.Nombre;
    case ColPos: return c.Posicion != 0 && c.NumVueltas() != 0 ? QString::number(c.Posicion) : QStringLiteral("-");
    case ColV:
        if (c.NumVueltas() == 0 && c.ValorReinicio == 0)
            return QStringLiteral("-");
        // The sign moves into the suffix, so the count is negated for the unsigned %u: 10 laps
        // with -2 extra give "10(2-)".
        if (c.VueltasExtra < 0)
            return manager::FormatW(QStringLiteral("%d(%u-)"), {c.NumVueltas(), -c.VueltasExtra});
        if (c.VueltasExtra > 0)
            return manager::FormatW(QStringLiteral("%d(%u+)"), {c.NumVueltas(), c.VueltasExtra});
        return QString::number(c.Vueltas);
    // A zero total still shows as a time when the car has a restart value.
    case ColTotal: return c.TiempoTotal > 0 || c.ValorReinicio > 0 ? TextoTiempo(c.TiempoTotal) : TiempoVacio();
    case ColDiff: return c.Diferencia;
    case ColGap: return c.DiferenciaPrimero;
    case ColUltima: return tiempo(c.UltimaVuelta);
    case ColMejor:
        return c.MejorVuelta != 0
                   ? manager::FormatW(QStringLiteral("%s (%0.2d)"), {TextoTiempo(c.MejorVuelta), c.NumMejorVuelta})
                   : TiempoVacio();
    case ColMedia: return tiempo(c.VueltaMedia);
    case ColEst: return QString::number(c.VueltasEstimadas);
    default: return {};
    }
}

QString LineaClasificacionGrabada(int posicion, const manager::TCoche &c)
{
    const QString tab = QStringLiteral("\t");
    // Precisions cut as well as pad: the total loses its last millisecond digit, and mid(3)
    // removes the best lap's hours, leaving "nn.ss.zz".
    return manager::FormatW(QStringLiteral("%d%s(%.2d)%s%-20.20s%s%d%s%.11s%s%.8s"),
                            {posicion, tab, c.Numero, tab, c.Nombre, tab, c.Vueltas, tab,
                             HoraCompleta(c.TiempoTotal, QLatin1Char('.')), tab,
                             HoraCompleta(c.MejorVuelta, QLatin1Char('.')).mid(3)});
}

QString NombreFicheroLimpio(const QString &texto)
{
    QString limpio;
    limpio.reserve(texto.size());
    for (QChar c : texto) {
        const bool prohibido = c.unicode() < 0x20 || QStringLiteral("/\\:*?\"<>|").contains(c);
        limpio += prohibido ? QLatin1Char('_') : c;
    }
    // Each pass shortens the text, so the loop ends; "a...b" becomes "a_.b".
    while (limpio.contains(QStringLiteral("..")))
        limpio.replace(QStringLiteral(".."), QStringLiteral("_"));
    // A long description would make a name the file system refuses.
    return limpio.trimmed().left(120);
}

}  // namespace viewer

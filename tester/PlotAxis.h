#pragma once

// The axes of a transponder plot: a range with a round tick step, and tick labels in the number patterns of the
// plot ("##0.0#": at least one decimal, at most two).

#include <QList>
#include <QPointF>
#include <QString>

namespace tester {

struct AxisScale {
    double min = 0;
    double max = 10;
    double step = 2;
    QString format;  // the labels' pattern
};

// `value` written with a pattern of '0' (a digit always shown) and '#' (a digit shown when not a trailing zero),
// with the locale's decimal point.
QString FormatNumber(double value, const QString &pattern);

// A range from lo to hi, at least `minSpan` wide, widened to whole multiples of a step of 1, 2 or 5 x 10^k that
// gives about five intervals (never below `minStep`).
AxisScale RoundScale(double lo, double hi, double minSpan, double minStep = 0);

// The left axis: 0 to 10 until the plot scales itself; then the points' lap times, labelled "##0.0#" from a
// maximum of 1 up, else "##0.00#".
AxisScale LeftAxis(const QList<QPointF> &points, bool automatic);
// The bottom axis: the laps shown, in whole laps.
AxisScale BottomAxis(const QList<QPointF> &points);

}  // namespace tester

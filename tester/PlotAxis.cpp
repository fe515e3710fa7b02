/*
 * Computes rounded axis ranges and writes tick labels, keeping nothing between calls. LeftAxis and
 * BottomAxis take the extremes from the points, let RoundScale widen them to whole steps, cut off
 * a lower end that the widening pushed below 0, and choose the pattern that FormatNumber later
 * interprets.
 */
#include "PlotAxis.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace tester {

QString FormatNumber(double value, const QString &pattern)
{
    const qsizetype point = pattern.indexOf(QLatin1Char('.'));
    const QString integer = point < 0 ? pattern : pattern.left(point);
    const QString fraction = point < 0 ? QString() : pattern.mid(point + 1);
    const int maxDecimals = static_cast<int>(fraction.size());
    int minDecimals = 0;
    while (minDecimals < maxDecimals && fraction[minDecimals] == QLatin1Char('0'))
        ++minDecimals;
    const int minDigits = static_cast<int>(integer.count(QLatin1Char('0')));

    const double scale = std::pow(10.0, maxDecimals);
    double rounded = std::round(value * scale) / scale;
    if (rounded == 0)
        rounded = 0;  // no "-0"
    // Formatted without its sign, which is put back at the end, so that zero padding lands after
    // it: -5 with "00" becomes "-05".
    QString text = QString::number(std::fabs(rounded), 'f', maxDecimals);
    if (maxDecimals > 0) {
        qsizetype keep = text.size();
        // Trailing zeros go only down to the pattern's required decimals: with "##0.0#", 1.5 is
        // first "1.50", then "1.5", and 2 stays "2.0".
        while (keep > text.size() - maxDecimals + minDecimals && text[keep - 1] == QLatin1Char('0'))
            --keep;
        text.truncate(keep);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    qsizetype digits = text.indexOf(QLatin1Char('.'));
    if (digits < 0)
        digits = text.size();
    // A pattern with no '0' before the point writes 0.5 as ".5"; a lone "0" is kept.
    if (digits == 1 && text[0] == QLatin1Char('0') && minDigits == 0 && text.size() > 1)
        text.remove(0, 1);
    else if (digits < minDigits)
        text.prepend(QString(minDigits - digits, QLatin1Char('0')));
    text.replace(QLatin1Char('.'), QLocale().decimalPoint());
    return rounded < 0 ? QLatin1Char('-') + text : text;
}

AxisScale RoundScale(double lo, double hi, double minSpan, double minStep)
{
    if (hi < lo)
        std::swap(lo, hi);
    // Equal ends need a positive minSpan, because the logarithm below cannot take a zero span.
    if (hi - lo < minSpan) {
        const double middle = (lo + hi) / 2;
        lo = middle - minSpan / 2;
        hi = middle + minSpan / 2;
    }
    const double raw = (hi - lo) / 5;
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    // Tolerances: 0.05 / 5 is not exactly 0.01 in binary.
    constexpr double slack = 1e-6;
    // From 0.93 to 1.27, raw is 0.068 and f is 6.8, so the step is 0.1 and the range becomes 0.9
    // to 1.3.
    const double f = raw / magnitude;
    double step = (f <= 1 + slack ? 1 : f <= 2 + slack ? 2 : f <= 5 + slack ? 5 : 10) * magnitude;
    step = std::max(step, minStep);
    AxisScale scale;
    scale.step = step;
    scale.min = std::floor(lo / step + slack) * step;
    scale.max = std::ceil(hi / step - slack) * step;
    return scale;
}

AxisScale LeftAxis(const QList<QPointF> &points, bool automatic)
{
    if (!automatic || points.isEmpty()) {
        AxisScale fixed;
        fixed.format = QStringLiteral("###0.0#");
        return fixed;
    }
    double lo = points.first().y(), hi = lo;
    for (const QPointF &p : points) {
        lo = std::min(lo, p.y());
        hi = std::max(hi, p.y());
    }
    // A flat line still gets a readable range: a tenth of its height, or 10 ms.
    AxisScale scale = RoundScale(lo, hi, std::max(0.01, std::fabs(hi) * 0.1));
    // A flat line at 0 is widened to -0.006 to 0.006; times do not need the negative part.
    if (lo >= 0)
        scale.min = std::max(0.0, scale.min);
    scale.format = scale.max >= 1 ? QStringLiteral("##0.0#") : QStringLiteral("##0.00#");
    return scale;
}

AxisScale BottomAxis(const QList<QPointF> &points)
{
    // Relies on the points being in lap order. A single point at lap 1 gives 0 to 2 in steps of 1.
    const double lo = points.isEmpty() ? 0 : points.first().x();
    const double hi = points.isEmpty() ? 10 : points.last().x();
    AxisScale scale = RoundScale(lo, hi, 2, 1);
    scale.min = std::max(0.0, scale.min);
    scale.format = QStringLiteral("###0.##");
    return scale;
}

}  // namespace tester

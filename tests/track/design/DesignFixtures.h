#pragma once

// Small design files for the tests of designs and of the designer's windows.

#include "TrackDesign.h"
#include "uTrackPath.h"

#include <QByteArray>
#include <QPointF>
#include <QStringList>

#include <cmath>

namespace designtest {

inline QString PointHex(double x, double y, double segment, double cumulative)
{
    return timing::DoubleToHex(x) + timing::DoubleToHex(y) + timing::DoubleToHex(segment) +
           timing::DoubleToHex(cumulative);
}

// The bytes of a file of these lines in the 8-bit code page, every line ended by CR LF.
inline QByteArray FileBytes(const QStringList &lines)
{
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += line.toLatin1() + "\r\n";
    return bytes;
}

// A design file of `rows` row lines (tile codes as given), stock "0" and the path's points (x, y in cm).
inline QStringList Design(const QStringList &rowLines, int columns, const QList<QPointF> &path = {}, int units = 0)
{
    QStringList lines{designer::TrackDesign::Signature, QString::number(units), QString::number(columns),
                      QString::number(rowLines.size())};
    lines << rowLines;
    for (int pos = 0; pos < designer::TrackDesign::PaletteSize; ++pos)
        lines << QStringLiteral("0");
    lines << designer::TrackDesign::PathMarker << QString::number(path.size());
    double total = 0;
    for (qsizetype k = 0; k < path.size(); ++k) {
        const double segment = k == 0 ? 0 : std::hypot(path[k].x() - path[k - 1].x(), path[k].y() - path[k - 1].y());
        total += segment;
        lines << PointHex(path[k].x(), path[k].y(), segment, total);
    }
    lines << QString();
    return lines;
}

}  // namespace designtest

#pragma once

// A track simulator file made for the replay tests: a 600 x 300 cm track whose picture is one plain colour, with
// a straight racing line of five points 100 cm apart at mid-height.

#include "TempDir.h"
#include "uLapSimulator.h"
#include "uTrackSimulator.h"

#include <QBuffer>
#include <QImage>

#include <cmath>

namespace replaytest {

inline QByteArray PictureBytes(QSize size, QColor colour, const char *format)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return buffer.data();
}

// Writes `name` (and its picture, same base name, ".bmp") into the folder; returns the file's path.
inline QString WriteTrack(const testsupport::TempDir &dir, const QString &name, QColor background)
{
    const QString base = name.section(QLatin1Char('.'), 0, 0);
    dir.write(base + QStringLiteral(".bmp"), PictureBytes(QSize(600, 300), background, "BMP"));
    QStringList lines{viewer::TTrackSimulator::Signature, base + QStringLiteral(".bmp"), timing::DoubleToHex(600),
                      timing::DoubleToHex(300), QStringLiteral("5")};
    for (int k = 0; k < 5; ++k) {
        timing::TTrackPoint p;
        p.x = 100 + 100 * k;
        p.y = 150;
        p.segmentLength = k == 0 ? 0 : 100;
        p.cumulativeLength = 100 * k;
        lines << p.ToHex();
    }
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += line.toLatin1() + "\r\n";
    return dir.write(name, bytes + "\r\n");
}

// The grey whose lightness on the 0-240 scale is `brightness`.
inline QColor GreyOfBrightness(int brightness)
{
    const int level = int(std::lround(brightness * 255.0 / 240.0));
    return QColor(level, level, level);
}

}  // namespace replaytest

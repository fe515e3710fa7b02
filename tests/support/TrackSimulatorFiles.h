#pragma once

// Track simulator files for tests: a picture, a path of points and the file that names both.

#include "TempDir.h"
#include "uTrackPath.h"
#include "uTrackSimulator.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QStringList>

namespace testsupport {

// A path of two points at mid-height of a 600 x 200 cm track, 400 cm long: the count line and the points.
inline QStringList TwoPointPath()
{
    timing::TTrackPoint a, b;
    a.x = 100;
    a.y = 100;
    b.x = 500;
    b.y = 100;
    b.segmentLength = b.cumulativeLength = 400;
    return {QStringLiteral("2"), a.ToHex(), b.ToHex()};
}

// The lines of a simulator file, ending with an empty line as the editors write it.
inline QStringList SimulatorLines(const QString &picture, double width = 600, double length = 200,
                                  const QStringList &path = TwoPointPath())
{
    return QStringList{viewer::TTrackSimulator::Signature, picture, timing::DoubleToHex(width),
                       timing::DoubleToHex(length)} +
           path + QStringList{QString()};
}

// Lines joined with CR LF after each.
inline QByteArray CrLfLines(const QStringList &lines)
{
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += line.toLatin1() + "\r\n";
    return bytes;
}

// A BMP picture of one colour.
inline QByteArray BmpPicture(QSize size = QSize(600, 200), QColor colour = QColor(128, 128, 128))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return buffer.data();
}

// A 600 x 200 cm simulator file `name` with its 600 x 200 picture `picture` beside it; returns the file's path.
inline QString WriteSimulatorFile(TempDir &dir, const QString &name, const QString &picture,
                                  QColor colour = QColor(128, 128, 128))
{
    dir.write(picture, BmpPicture(QSize(600, 200), colour));
    return dir.write(name, CrLfLines(SimulatorLines(picture)));
}

}  // namespace testsupport

#pragma once

// Layout files of circuits for the circuit forms' tests: a track simulator file with its picture and a design.

#include "TempDir.h"
#include "TrackDesign.h"
#include "uTrackPath.h"
#include "uTrackSimulator.h"

#include <QBuffer>
#include <QImage>

namespace circuittest {

// A 600 x 200 cm track simulator file whose path runs 400 cm, with a 600 x 200 picture named `picture`.
inline QString SimulatorFile(testsupport::TempDir &dir, const QString &name, const QString &picture)
{
    QImage image(QSize(600, 200), QImage::Format_RGB32);
    image.fill(QColor(40, 120, 40));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    dir.write(picture, buffer.data());
    timing::TTrackPoint a, b;
    a.x = 100;
    a.y = 100;
    b.x = 500;
    b.y = 100;
    b.segmentLength = b.cumulativeLength = 400;
    const QStringList lines{viewer::TTrackSimulator::Signature, picture, timing::DoubleToHex(600),
                            timing::DoubleToHex(200), QStringLiteral("2"), a.ToHex(), b.ToHex(), QString()};
    QByteArray bytes;
    for (const QString &l : lines)
        bytes += l.toLatin1() + "\r\n";
    return dir.write(name, bytes);
}

// A 10 x 4 design of straight tiles without a path.
inline QString DesignFile(testsupport::TempDir &dir, const QString &name)
{
    designer::TrackDesign design;
    design.Resize(10, 4);
    const QString path = dir.file(name);
    design.SaveToFile(path);
    return path;
}

}  // namespace circuittest

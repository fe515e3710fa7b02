#pragma once

// Layout files of circuits for the circuit forms' tests: a track simulator file with its picture and a design.

#include "TempDir.h"
#include "TrackDesign.h"
#include "TrackSimulatorFiles.h"

namespace circuittest {

// A 600 x 200 cm track simulator file whose path runs 400 cm, with a 600 x 200 picture named `picture`.
inline QString SimulatorFile(testsupport::TempDir &dir, const QString &name, const QString &picture)
{
    return testsupport::WriteSimulatorFile(dir, name, picture, QColor(40, 120, 40));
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

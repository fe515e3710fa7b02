#pragma once

#include <QIcon>

namespace designer {

enum class Glyph {
    Select, UseTile, Path, Pen, Eraser, New, Load, Save, Print, Undo, Copy, CopyPrintable, FlipHorizontal,
    FlipVertical, Rotate, Play, Stop, Preview
};

// The small pictures of the designer's buttons and toolbar, drawn at start-up.
QIcon DesignerIcon(Glyph glyph);

}  // namespace designer

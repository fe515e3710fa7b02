#pragma once

// The colours of the log tab's lines. A line's kind is the letter the timing program's log file starts it with:
// "A" plain, "B" a car, "C" good news, "D" an error, "E" a warning, "F" other; a line without a letter is plain
// white. Lines are drawn on black, a selected one on a dark selection colour (an error on dark red), and every text
// colour is lightened as much as it needs to read on its background.

#include <QChar>
#include <QColor>

namespace viewer {

// The least contrast of a line's text on its background.
inline constexpr double ContrasteMinimoLog = 4.5;

struct ColoresLineaLog {
    QColor texto;
    QColor fondo;
};

// Of a kind "A" to "F"; any other kind is a line without a letter.
ColoresLineaLog ColoresLog(QChar tipo, bool seleccionada);

}  // namespace viewer

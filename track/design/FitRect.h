#pragma once

#include <QRect>

namespace designer {

// The largest rectangle of the source's proportions inside the destination, centred. An empty source gives an
// empty rectangle.
QRect FitRect(const QRect &source, const QRect &destination);

}  // namespace designer

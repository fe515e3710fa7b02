/*
 * Scales one rectangle into another by comparing their proportions and filling the limiting side.
 */
#include "FitRect.h"

#include <cmath>

namespace designer {

QRect FitRect(const QRect &source, const QRect &destination)
{
    const int w = source.width();
    const int h = source.height();
    const int W = destination.width();
    const int H = destination.height();
    if (w <= 0 || h <= 0 || H <= 0)
        return {};
    // A 200x100 source in 100x100 compares 1 with 2: the width fills, the height becomes 50,
    // starting 25 down.
    if (static_cast<double>(W) / H >= static_cast<double>(w) / h) {
        const int b = static_cast<int>(std::lround(static_cast<double>(w) * H / h));
        return {destination.left() + (W - b) / 2, destination.top(), b, H};
    }
    const int b = static_cast<int>(std::lround(static_cast<double>(h) * W / w));
    return {destination.left(), destination.top() + (H - b) / 2, W, b};
}

}  // namespace designer

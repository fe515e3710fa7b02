#include "PositionChart.h"

#include <gtest/gtest.h>

namespace viewer {
namespace {

// Cars beyond the table's 21 colours start it again instead of reading past its end.
TEST(PositionChart, CarColoursCycleThroughTheTable)
{
    struct Caso {
        int indice;
        QRgb color;
    };
    const Caso casos[] = {
        {0, 0x00FF00}, {19, 0xFFFF00}, {20, 0xC0C0C0}, {21, 0x00FF00}, {79, 0x10FFFF}, {-1, 0xC0C0C0},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(PositionChart::ColorCoche(c.indice).rgb() & 0xFFFFFF, c.color) << c.indice;
}

}  // namespace
}  // namespace viewer

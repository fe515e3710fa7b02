// The pictures of whole designs: the track runs on from tile to tile, and a mirrored design shows the mirrored
// picture.

#include "TrackDesign.h"

#include "DesignFixtures.h"
#include "TileShapes.h"

#include <gtest/gtest.h>

#include <QColor>

namespace {

using designer::TrackDesign;
namespace shapes = designer::shapes;

constexpr int Cell = 50;

QString Code(int typeId, int rotation)
{
    return QStringLiteral("%1R%2").arg(typeId, 4, 10, QLatin1Char('0')).arg(rotation * 90, 3, 10, QLatin1Char('0'));
}

// A grid of tile codes from rows of (type id, rotation) pairs.
QStringList Rows(const std::vector<std::vector<std::pair<int, int>>> &cells)
{
    QStringList rows;
    for (const auto &row : cells) {
        QString line;
        for (const auto &[id, rotation] : row)
            line += Code(id, rotation);
        rows << line;
    }
    return rows;
}

enum class Px { Off, Kerb, Road };

Px Classify(QColor c)
{
    if (c.red() > 150 && c.green() < 130)
        return Px::Kerb;
    if (std::min({c.red(), c.green(), c.blue()}) > 200)
        return Px::Off;
    return Px::Road;
}

struct Break {
    int row, column;
    bool below;  // the border with the cell below, else with the cell on the right
    int pixels;
};

// Borders where road, kerb or off-track on one side meets something else on the other. Only pixels that are
// settled on both sides count (the same three pixels deep), so an edge that runs along a border is no break.
std::vector<Break> Breaks(const TrackDesign &design)
{
    const QImage picture = design.Picture(0, false);
    const auto at = [&](int x, int y) { return Classify(picture.pixelColor(x, y)); };
    std::vector<Break> breaks;
    for (int row = 0; row < design.Rows(); ++row)
        for (int column = 0; column < design.Columns(); ++column)
            for (bool below : {false, true}) {
                if (below ? row + 1 >= design.Rows() : column + 1 >= design.Columns())
                    continue;
                int pixels = 0;
                for (int t = 0; t < Cell; ++t) {
                    // Across the border: a0 to a2 on this cell's side (a0 next to it), b0 to b2 on the neighbour's.
                    const int edge = below ? (row + 1) * Cell : (column + 1) * Cell;
                    const int along = below ? column * Cell + t : row * Cell + t;
                    const auto px = [&](int depth) { return below ? at(along, edge + depth) : at(edge + depth, along); };
                    const Px a0 = px(-1), b0 = px(0);
                    pixels += a0 == px(-2) && a0 == px(-3) && b0 == px(1) && b0 == px(2) && a0 != b0;
                }
                if (pixels > 2)  // antialiased edges crossing a border obliquely
                    breaks.push_back({row, column, below, pixels});
            }
    return breaks;
}

std::string Describe(const std::vector<Break> &breaks)
{
    std::string text;
    for (const Break &b : breaks)
        text += "cell (" + std::to_string(b.row) + ", " + std::to_string(b.column) + ") " +
                (b.below ? "bottom" : "right") + ": " + std::to_string(b.pixels) + " pixels\n";
    return text;
}

// Straights (type 2) have their kerb along the top at rotation 0, curves (3) turn round their bottom-right corner,
// inner curves (4) hold an island's quarter at their top-right corner.
const std::vector<std::vector<std::pair<int, int>>> SmallOval{
    {{3, 0}, {2, 0}, {2, 0}, {3, 1}},
    {{2, 3}, {4, 1}, {4, 2}, {2, 1}},
    {{2, 3}, {4, 0}, {4, 3}, {2, 1}},
    {{3, 3}, {2, 2}, {2, 2}, {3, 2}},
};

TEST(TrackPictures, ASmallOvalRunsOnAcrossEveryBorder)
{
    TrackDesign design;
    design.LoadFromList(designtest::Design(Rows(SmallOval), 4));
    const auto breaks = Breaks(design);
    EXPECT_TRUE(breaks.empty()) << Describe(breaks);
}

TEST(TrackPictures, TheCheckFindsACurveTurnedTheWrongWay)
{
    // The oval with its top-left curve turned half round: both its borders break.
    auto cells = SmallOval;
    cells[0][0] = {3, 2};
    TrackDesign design;
    design.LoadFromList(designtest::Design(Rows(cells), 4));
    const auto breaks = Breaks(design);
    ASSERT_EQ(breaks.size(), 2u) << Describe(breaks);
    EXPECT_EQ(breaks[0].row, 0);
    EXPECT_EQ(breaks[0].column, 0);
}

TEST(TrackPictures, TheLargeOvalPlacedTurnedRunsOnAcrossEveryBorder)
{
    for (int turns = 0; turns < 2; ++turns) {
        TrackDesign design;
        timing::TTileKit &oval = design.Piece(2);
        for (int k = 0; k < turns; ++k)
            oval.Rotate();
        design.Resize(oval.Columns() + 2, oval.Rows() + 2);
        oval.PlaceOnGrid(design.Grid(), *design.Cell(1, 1));
        EXPECT_EQ(design.Cell(1, 1)->typeId, 0);
        const auto breaks = Breaks(design);
        EXPECT_TRUE(breaks.empty()) << turns << " turns\n" << Describe(breaks);
    }
}

TEST(TrackPictures, TheThirtyDegreeCurveJoinsTheStraightsAtItsEnds)
{
    // The curve's 3 x 3 tiles, a two-tile road leaving it to the right (rows 0 and 1) and downwards (columns 0 and 1).
    TrackDesign design;
    design.LoadFromList(designtest::Design(Rows({
                                               {{400, 0}, {401, 0}, {402, 0}, {2, 0}},
                                               {{403, 0}, {404, 0}, {405, 0}, {2, 2}},
                                               {{406, 0}, {407, 0}, {408, 0}, {0, 0}},
                                               {{2, 3}, {2, 1}, {0, 0}, {0, 0}},
                                           }),
                                           4));
    const auto breaks = Breaks(design);
    EXPECT_TRUE(breaks.empty()) << Describe(breaks);
}

// Pixels that differ clearly between two pictures of one size.
int Differing(const QImage &a, const QImage &b)
{
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
            count += std::abs(p.red() - q.red()) > 64 || std::abs(p.green() - q.green()) > 64 ||
                     std::abs(p.blue() - q.blue()) > 64;
        }
    return count;
}

TEST(TrackPictures, AMirroredDesignShowsTheMirroredPicture)
{
    // Every element at every rotation, one column an element: the mirror tables and the left- and right-hand
    // partners must give back the picture mirrored. The 30-degree curve's tiles have no mirrored partners.
    std::vector<std::vector<std::pair<int, int>>> cells(4);
    for (int id : shapes::TypeIds())
        if (id < 400)
            for (int r = 0; r < 4; ++r)
                cells[size_t(r)].push_back({id, r});
    const int columns = int(cells[0].size());
    for (bool leftToRight : {true, false}) {
        TrackDesign design;
        design.LoadFromList(designtest::Design(Rows(cells), columns));
        const QImage before = design.Picture(0, false);
        leftToRight ? design.FlipHorizontal() : design.FlipVertical();
        const QImage after = design.Picture(0, false);
        const QImage expected = before.mirrored(leftToRight, !leftToRight);
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < columns; ++column) {
                const QRect cell(column * Cell, row * Cell, Cell, Cell);
                EXPECT_LE(Differing(after.copy(cell), expected.copy(cell)), 25)
                    << (leftToRight ? "left to right" : "top to bottom") << ": cell of type "
                    << design.Cell(row, column)->typeId << " at rotation " << design.Cell(row, column)->rotation;
            }
    }
}

TEST(TrackPictures, PaletteAndPieceTilesShowTheirTypesPicture)
{
    TrackDesign design;
    for (int pos = 0; pos < TrackDesign::PaletteSize; ++pos) {
        const designer::TTile *tile = design.PaletteTile(pos);
        EXPECT_EQ(tile->sourcePicture, design.Pictures().ForType(tile->typeId)) << "palette position " << pos;
    }
    for (int piece = 0; piece < 4; ++piece) {
        const timing::TTileKit &kit = design.Piece(piece);
        for (int row = 0; row < kit.Rows(); ++row)
            for (int column = 0; column < kit.Columns(); ++column) {
                const designer::TTile *tile = kit.Tile(row, column);
                EXPECT_EQ(tile->sourcePicture, design.Pictures().ForType(tile->typeId))
                    << "piece " << piece << " cell (" << row << ", " << column << ")";
            }
    }
}

}  // namespace

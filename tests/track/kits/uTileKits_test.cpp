/*
 * Checks the track pieces that are laid on a grid: their size, turning, preview, lookup by tile
 * id, and placement at the grid's edges. The Kits fixture builds each piece from named pictures,
 * and Grid adds an empty grid to it. Other tests cover copying and laying out a grid of tiles and
 * selecting cells. Placed cells go on pointing at the tiles of their piece, so a piece has to keep
 * its tile objects while it turns.
 */
#include "uTileKits.h"

#include "TilePictures.h"

#include <gtest/gtest.h>

#include <functional>

using namespace timing;

namespace {

// Pictures of the editor, each different, by name.
class Kits : public ::testing::Test {
protected:
    // Pieces get plain pointers to the images, in the order of the names. The fixture's pictures
    // outlive the pieces, which are locals of the test bodies.
    std::vector<const QImage *> Pics(const QStringList &names) { return pictures.Pictures(names); }
    std::unique_ptr<TDiagonal> Diagonal() { return std::make_unique<TDiagonal>(nullptr, Pics({"D00", "D01", "D10"})); }
    std::unique_ptr<TLargeCurve> Curve()
    {
        return std::make_unique<TLargeCurve>(nullptr, Pics({"C00", "C10", "C11", "C01"}));
    }
    // The list has 24 entries and names C01, C10 and C11 twice, so the place of a name counts. The
    // last entry, LO009_I, ends up at tile (3, 7).
    std::unique_ptr<TLargeOval> Oval()
    {
        return std::make_unique<TLargeOval>(
            nullptr, Pics({"LO001", "LO002", "LO003", "LO004", "C01", "LO006", "LO007", "LO008", "C11", "C10",
                           "LO011", "LO012", "LO004_I", "LO003_I", "LO002_I", "LO001_I", "C10", "LO007_I", "LO006_I",
                           "LO005_I", "C11", "C01", "LO010_I", "LO009_I"}));
    }
    std::unique_ptr<T30DegCurve> Deg30()
    {
        return std::make_unique<T30DegCurve>(
            nullptr, Pics({"C300", "C301", "C302", "C310", "C311", "C312", "C320", "C321", "C322"}));
    }

    // Type, rotation and picture of every tile, row by row.
    struct Snapshot {
        // QImage compares by content, so two snapshots can be equal though their image objects
        // differ. This member has to stay first, because Take fills the struct by position.
        std::vector<std::tuple<int, int, QImage>> tiles;
        int rows, columns;
        bool operator==(const Snapshot &) const = default;
    };
    static Snapshot Take(const TTileKit &kit)
    {
        Snapshot s{{}, kit.Rows(), kit.Columns()};
        for (int r = 0; r < kit.Rows(); ++r)
            for (int c = 0; c < kit.Columns(); ++c)
                s.tiles.emplace_back(kit.Tile(r, c)->typeId, kit.Tile(r, c)->rotation, kit.Tile(r, c)->image);
        return s;
    }

    designer::TilePictures pictures;
};

TEST_F(Kits, DiagonalTurnedOnceIsFourByThree)
{
    auto kit = Diagonal();
    EXPECT_EQ(kit->Rows(), 3);
    EXPECT_EQ(kit->Columns(), 4);
    // A clockwise quarter turn of three rows moves (r, c) to (c, 2 - r). So (0, 0) goes to (0, 2),
    // and the new (0, 0) comes from (2, 0).
    kit->Rotate();
    EXPECT_EQ(kit->Rows(), 4);
    EXPECT_EQ(kit->Columns(), 3);
    EXPECT_EQ(kit->Rotation(), 1);
    EXPECT_EQ(kit->Tile(0, 0)->typeId, 100);
    EXPECT_EQ(kit->Tile(0, 0)->rotation, 3);
    EXPECT_EQ(kit->Tile(0, 2)->typeId, 2);  // the former (0, 0)
    EXPECT_EQ(kit->Tile(0, 2)->rotation, 1);
}

TEST_F(Kits, FourTurnsGiveEveryPieceBack)
{
    std::vector<std::unique_ptr<TTileKit>> kits;
    kits.push_back(Diagonal());
    kits.push_back(Curve());
    kits.push_back(Oval());
    kits.push_back(Deg30());
    for (auto &kit : kits) {
        const Snapshot base = Take(*kit);
        for (int turn = 1; turn <= 4; ++turn) {
            kit->Rotate();
            // The rotation wraps: after the four turns it reads 1, 2, 3 and 0.
            EXPECT_EQ(kit->Rotation(), turn % 4);
            // Two turns bring the row and column counts back to those of the start, so at turn 2
            // the difference has to come from the tiles.
            if (turn < 4) {
                EXPECT_FALSE(Take(*kit) == base) << "turn " << turn;
            }
        }
        EXPECT_TRUE(Take(*kit) == base) << kit->Rows() << " x " << kit->Columns();
    }
}

TEST_F(Kits, StockPiecesHoldTheirDefaultRotations)
{
    auto oval = Oval();
    EXPECT_EQ(oval->Rows(), 6);
    EXPECT_EQ(oval->Columns(), 8);
    EXPECT_EQ(oval->Tile(3, 7)->typeId, 311);
    EXPECT_EQ(oval->Tile(3, 7)->rotation, 2);
    EXPECT_EQ(oval->Tile(3, 7)->sourcePicture, pictures.Picture("LO009_I"));
    auto curve = Curve();
    // Type 202 also lies at (1, 3), which is the one TileForId gives for this curve.
    EXPECT_EQ(curve->Tile(2, 0)->typeId, 202);
    EXPECT_EQ(curve->Tile(2, 0)->rotation, 3);
    EXPECT_EQ(curve->Tile(2, 0)->sourcePicture, pictures.Picture("C01"));
}

struct IdCase {
    int piece;  // 0 diagonal, 1 large curve, 2 large oval, 3 30-degree curve
    int id;
    int row, column;  // -1: none
};

class TileForId : public Kits, public ::testing::WithParamInterface<IdCase> {};

TEST_P(TileForId, FindsTheTileByPosition)
{
    const IdCase c = GetParam();
    std::unique_ptr<TTileKit> kit;
    switch (c.piece) {
    case 0: kit = Diagonal(); break;
    case 1: kit = Curve(); break;
    case 2: kit = Oval(); break;
    default: kit = Deg30(); break;
    }
    TTile *tile = kit->TileForId(c.id);
    if (c.row < 0) {
        EXPECT_EQ(tile, nullptr);
    } else {
        // A null tile has to end the test here, since the last check reads through the pointer.
        ASSERT_NE(tile, nullptr);
        // An id may occur more than once in a piece. The diagonal has type 100 at (0, 1), (0, 2)
        // and (2, 0), and the lookup gives (0, 1).
        EXPECT_EQ(tile, kit->Tile(c.row, c.column));
        EXPECT_EQ(tile->typeId, c.id);
    }
}

INSTANTIATE_TEST_SUITE_P(Ids, TileForId,
                         ::testing::Values(IdCase{0, 100, 0, 1}, IdCase{0, 200, -1, -1}, IdCase{1, 201, 1, 1},
                                           IdCase{1, 202, 1, 3}, IdCase{1, 100, -1, -1}, IdCase{2, 305, 2, 7},
                                           IdCase{2, 310, 1, 0}, IdCase{2, 312, -1, -1}, IdCase{3, 404, 1, 1},
                                           IdCase{3, 408, 2, 2}, IdCase{3, 409, -1, -1}));

TEST_F(Kits, TileForIdOfATurnedOvalNeverLeavesThePiece)
{
    auto oval = Oval();
    oval->Rotate();  // 8 x 6: column 7 no longer exists
    // Type 305 is still in the turned piece, but the lookup goes by its unturned place, (2, 7).
    // The turned oval ends at column 5, so the result is null.
    EXPECT_EQ(oval->TileForId(305), nullptr);
}

TEST_F(Kits, PreviewOfThreeByFourAtTwentyPixels)
{
    auto kit = Diagonal();
    const QImage &preview = kit->DrawPreview(20);
    // Each tile takes 20 pixels plus one for the line after it: 4 * 21 = 84 wide and 3 * 21 = 63
    // high. The first tile covers x from 0 to 19, so x = 20 is on its line.
    EXPECT_EQ(preview.size(), QSize(84, 63));
    EXPECT_EQ(preview.pixelColor(20, 5), QColor(Qt::white));  // the 1-pixel line between tiles
}

// A grid of 4 x 5 empty cells that pieces are placed on.
class Grid : public Kits {
protected:
    void SetUp() override
    {
        grid.resize(4);
        // The outer index is the row, while the tile's constructor takes the column before the
        // row.
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 5; ++c)
                grid[size_t(r)].push_back(std::make_unique<TTile>(nullptr, 0, nullptr, c, r, nullptr, nullptr));
    }
    std::vector<int> Types() const
    {
        std::vector<int> types;
        for (auto &row : grid)
            for (auto &tile : row)
                types.push_back(tile->typeId);
        return types;
    }
    TTileGrid grid;
};

TEST_F(Grid, PlaceOnGridInTheLastRowCopiesOnlyTheFirstPieceRow)
{
    auto kit = Diagonal();
    kit->PlaceOnGrid(grid, *grid[3][1]);
    // The last five numbers are grid row 3: 0, 2, 100, 100, 2. The first piece row fills columns 1
    // to 4, and the other two would lie below the grid.
    EXPECT_EQ(Types(), (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 100, 100, 2}));
    EXPECT_EQ(grid[3][3]->rotation, 3);
    EXPECT_EQ(grid[3][3]->kit, kit.get());
}

TEST_F(Grid, PlaceOnGridInTheLastColumnCopiesOnlyTheFirstPieceColumn)
{
    auto kit = Diagonal();
    kit->PlaceOnGrid(grid, *grid[0][4]);
    // With five cells a row, indices 4, 9 and 14 are column 4. They hold 2, 1 and 100, the first
    // piece column from top to bottom.
    EXPECT_EQ(Types(), (std::vector<int>{0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 100, 0, 0, 0, 0, 0}));
}

TEST_F(Grid, CellsKeepAValidSourceWhenThePieceTurns)
{
    auto kit = Diagonal();
    kit->PlaceOnGrid(grid, *grid[0][0]);
    // This points at a tile of the piece itself, so Rotate has to move its tile objects and not
    // replace them. The search below compares addresses only and does not read through the
    // pointer.
    const TTile *source = grid[0][1]->sourceTile;
    kit->Rotate();
    bool found = false;
    for (int r = 0; r < kit->Rows(); ++r)
        for (int c = 0; c < kit->Columns(); ++c)
            found = found || kit->Tile(r, c) == source;
    EXPECT_TRUE(found);
}

TEST_F(Grid, CopyTileMatrixCopiesAndAnEmptySourceLeavesTheDestination)
{
    auto kit = Curve();
    kit->PlaceOnGrid(grid, *grid[0][0]);
    TTileGrid copy;
    // With false as the last argument the tile types are copied but the images stay null.
    CopyTileMatrix(grid, copy, false);
    ASSERT_EQ(copy.size(), 4u);
    EXPECT_EQ(copy[1][1]->typeId, 201);
    EXPECT_TRUE(copy[1][1]->image.isNull());
    // The four rows of the earlier copy have to survive an empty source; only FreeTileMatrix
    // removes them.
    CopyTileMatrix(TTileGrid{}, copy, true);
    EXPECT_EQ(copy.size(), 4u);
    FreeTileMatrix(copy);
    EXPECT_TRUE(copy.empty());
}

TEST_F(Grid, PlaceTileMatrixLaysCellsOnePixelApart)
{
    // The grid's cells were made without a target picture, so each gets one before the layout.
    QImage target(200, 200, QImage::Format_ARGB32);
    for (auto &row : grid)
        for (auto &tile : row)
            tile->target = &target;
    PlaceTileMatrix(nullptr, grid, 20, false, 10);
    // The step is the tile size plus one pixel, and the margin comes on top: x = 3 * 21 + 10 = 73
    // and y = 2 * 21 + 10 = 52.
    EXPECT_EQ(grid[2][3]->x, 3 * 21 + 10);
    EXPECT_EQ(grid[2][3]->y, 2 * 21 + 10);
    EXPECT_EQ(grid[2][3]->size, 20);
}

TEST(TileSelection, AddsOnceAndIgnoresNone)
{
    QImage target(60, 60, QImage::Format_ARGB32);
    QImage picture(50, 50, QImage::Format_ARGB32);
    picture.fill(Qt::gray);
    designer::TTile source(nullptr, 2, &picture, 0, 0, nullptr, nullptr);
    designer::TTile cell(&target, 0, nullptr, 0, 0, nullptr, nullptr);
    cell.Assign(&source);
    TTileSelection selection;
    selection.Add(&cell);
    selection.Add(&cell);
    selection.Add(nullptr);
    EXPECT_EQ(selection.Count(), 1);
    EXPECT_TRUE(cell.selected);
    selection.Remove(nullptr);
    EXPECT_EQ(selection.Count(), 1);
    selection.Clear();
    EXPECT_EQ(selection.Count(), 0);
    EXPECT_FALSE(cell.selected);
    // Once it is no longer selected, the cell has to show the picture it got from Assign, with no
    // trace of the selection.
    EXPECT_EQ(cell.image, source.image);
}

TEST_F(Kits, ResetAndShowTurnsBackAndFillsThePreviewPictures)
{
    auto kit = Diagonal();
    kit->Rotate();
    // All eight images exist before their addresses are taken. Growing the vector later could move
    // them and leave the pointers dangling.
    std::vector<QImage> shown(8);
    std::vector<QImage *> controls;
    for (QImage &image : shown)
        controls.push_back(&image);
    kit->ResetAndShow(controls);
    EXPECT_EQ(kit->Rotation(), 0);
    EXPECT_EQ(shown[1], kit->Tile(0, 1)->image);
    // Image 7 shows (2, 3), the last tile, where counting row by row would give (1, 3). The eight
    // images stand for only some of the twelve tiles.
    EXPECT_EQ(shown[7], kit->Tile(2, 3)->image);
}

}  // namespace

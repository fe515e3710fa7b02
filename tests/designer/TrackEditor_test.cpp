/*
 * Drives the track editor with presses, moves and modifier keys on a 10 by 10 grid and checks what
 * ends up in the cells, the pen, the selection, the path and the undo steps. Cells are compared by
 * codes such as 0003R090, which is type 3 turned by 90 degrees; a tile's rotation field holds the
 * same turn in quarters, here 1. A gesture is a press, moves and a release, and the selected tool
 * and the modifier keys decide what it does. The clock is moved by hand, because a second press on
 * a cell within half a second turns it instead of painting it.
 */
#include "EditorFixture.h"

#include "DesignFixtures.h"

using designer::TTile;
using designertest::EditorFixture;
namespace palette = designer::palette;

namespace {

class Editor : public EditorFixture {};

// ---- the pen ----

struct DragCase {
    // Shown in the failure message, since several drags share one test body.
    const char *name;
    QList<QPoint> cells;  // (column, row): the press, then each move
    QList<std::pair<QPoint, const char *>> expected;
};

// Takes the parameter interface alone, because the fixture already derives from the test base
// class and TestWithParam would bring in a second one.
class PenDrag : public Editor, public ::testing::WithParamInterface<DragCase> {};

// A cell is laid as a straight when the drag enters it and becomes a curve only once the next move
// leaves in another direction. In the first case (2,0) is entered from the left, and the move down
// to (2,1) makes it 0003R090.
TEST_P(PenDrag, LaysCurvesWhereTheDirectionChanges)
{
    Press(GetParam().cells.first().x(), GetParam().cells.first().y());
    for (const QPoint &cell : GetParam().cells.mid(1))
        Move(cell.x(), cell.y());
    Release();
    for (const auto &[cell, code] : GetParam().expected)
        EXPECT_EQ(Code(cell.x(), cell.y()), QLatin1String(code)) << GetParam().name << " at " << cell.x() << ","
                                                                 << cell.y();
    EXPECT_TRUE(design.Modified());
}

// Before the bend a straight is R000 when horizontal and R090 when vertical, whichever way the
// drag runs. After the bend it has the rotation of the curve: R180 going left, R270 going up. The
// diagonal step to (1,1) counts as a move to the right, so the move down after it bends that cell
// just as in the first case. Some cases leave the pressed cell out of the expected list.
INSTANTIATE_TEST_SUITE_P(
    Drags, PenDrag,
    ::testing::Values(
        DragCase{"right then down",
                 {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}},
                 {{{0, 0}, "0002R000"}, {{1, 0}, "0002R000"}, {{2, 0}, "0003R090"}, {{2, 1}, "0002R090"},
                  {{2, 2}, "0002R090"}}},
        DragCase{"a diagonal step counts as horizontal",
                 {{0, 0}, {1, 1}, {1, 2}},
                 {{{1, 1}, "0003R090"}, {{1, 2}, "0002R090"}}},
        DragCase{"down then left",
                 {{3, 0}, {3, 1}, {3, 2}, {2, 2}, {1, 2}},
                 {{{3, 1}, "0002R090"}, {{3, 2}, "0003R180"}, {{2, 2}, "0002R180"}, {{1, 2}, "0002R180"}}},
        DragCase{"up then right",
                 {{0, 5}, {0, 4}, {0, 3}, {1, 3}},
                 {{{0, 4}, "0002R090"}, {{0, 3}, "0003R000"}, {{1, 3}, "0002R000"}}},
        DragCase{"left then up",
                 {{5, 5}, {4, 5}, {3, 5}, {3, 4}},
                 {{{4, 5}, "0002R000"}, {{3, 5}, "0003R270"}, {{3, 4}, "0002R270"}}}));

struct DoublePressCase {
    // Milliseconds between the two presses.
    qint64 delay;
    const char *code;
};

class DoublePress : public Editor, public ::testing::WithParamInterface<DoublePressCase> {};

// The first click lays 0002R000. A second press after 499 ms still turns it to R090; after 600 ms
// it is an ordinary press that paints the same tile again.
TEST_P(DoublePress, WithinHalfASecondTurnsTheCell)
{
    Click(4, 4);
    now += GetParam().delay;
    Press(4, 4);
    EXPECT_EQ(Code(4, 4), QLatin1String(GetParam().code)) << GetParam().delay;
    Release();
}

INSTANTIATE_TEST_SUITE_P(Delays, DoublePress,
                         ::testing::Values(DoublePressCase{300, "0002R090"}, DoublePressCase{499, "0002R090"},
                                           DoublePressCase{600, "0002R000"}));

TEST_F(Editor, TurnedCellBecomesThePenAndStartsNoDrag)
{
    Click(4, 4);
    now += 100;
    Press(4, 4);
    EXPECT_FALSE(editor.ButtonDown());
    // The pen is the palette's own tile, compared by address, and it takes over the cell's new
    // rotation, so later cells are painted with the same turn.
    EXPECT_EQ(editor.Pen(), design.PaletteTile(palette::Straight));
    EXPECT_EQ(editor.Pen()->rotation, 1);
    Move(5, 4);
    EXPECT_EQ(Code(5, 4), QLatin1String("0000R000")) << "a move without a drag paints nothing";
}

struct ModifierCase {
    const char *name;
    Qt::KeyboardModifiers shift;
    const char *code;  // of the pressed curve cell afterwards
    int penType;
    int penRotation;
};

class PenModifiers : public Editor, public ::testing::WithParamInterface<ModifierCase> {};

TEST_P(PenModifiers, CtrlErasesAndAltPicksTheTileUp)
{
    // Every cell of the row is a curve at 270 degrees, so the tile painted, erased or picked up
    // can be told apart from the initial pen, a straight at 0.
    editor.LoadFromList(designtest::Design({QStringLiteral("0003R270").repeated(10)}, 10));
    editor.RedrawGrid(true);
    Click(2, 0, GetParam().shift);
    EXPECT_EQ(Code(2, 0), QLatin1String(GetParam().code)) << GetParam().name;
    EXPECT_EQ(editor.Pen()->typeId, GetParam().penType) << GetParam().name;
    EXPECT_EQ(editor.Pen()->rotation, GetParam().penRotation) << GetParam().name;
}

// Ctrl empties the cell and leaves the pen alone; Alt leaves the cell alone and gives the pen its
// type and rotation, 270 degrees being 3 quarter turns.
INSTANTIATE_TEST_SUITE_P(Keys, PenModifiers,
                         ::testing::Values(ModifierCase{"plain", Qt::NoModifier, "0002R000", 2, 0},
                                           ModifierCase{"ctrl", Qt::ControlModifier, "0000R000", 2, 0},
                                           ModifierCase{"alt", Qt::AltModifier, "0003R270", 3, 3}));

TEST_F(Editor, CtrlDragErasesEveryCellPassed)
{
    editor.LoadFromList(designtest::Design({QStringLiteral("0001R000").repeated(10)}, 10));
    // The modifier is passed with each event, as the editor receives the keys anew on every press
    // and move.
    Press(0, 0, Qt::ControlModifier);
    Move(1, 0, Qt::ControlModifier);
    Move(2, 0, Qt::ControlModifier);
    Release(Qt::ControlModifier);
    EXPECT_EQ(Rows()[0], QStringLiteral("0000R000").repeated(3) + QStringLiteral("0001R000").repeated(7));
}

TEST_F(Editor, UseTileToolTakesTheCellsSourceAtItsRotation)
{
    editor.LoadFromList(designtest::Design({QStringLiteral("0201R180").repeated(10)}, 10));
    tools.tool = designer::UseTileTool;
    Click(3, 0);
    // The pen becomes the design's tile for that type, not the cell itself; the cell passes on
    // only its rotation, R180 being 2.
    EXPECT_EQ(editor.Pen(), design.TileForId(201));
    EXPECT_EQ(editor.Pen()->rotation, 2);
    EXPECT_EQ(tools.tool, designer::PenTool) << "the pen tool is pressed";
    EXPECT_FALSE(tools.pen.isNull());
}

TEST_F(Editor, LargeOvalAtTheRightEdgeFillsTheColumnsThatFit)
{
    timing::TTileKit &oval = design.Piece(2);
    editor.SetCurrentPiece(&oval);
    // The piece is 8 columns wide and 6 rows high. Placed at column 8 of 10, only its first two
    // columns fit, in columns 8 and 9, and the other six are left out.
    Click(8, 1);
    for (int r = 0; r < 6; ++r) {
        EXPECT_EQ(design.Cell(1 + r, 8)->typeId, oval.Tile(r, 0)->typeId) << r;
        EXPECT_EQ(design.Cell(1 + r, 9)->typeId, oval.Tile(r, 1)->typeId) << r;
        EXPECT_EQ(design.Cell(1 + r, 9)->kit, &oval) << r;
        EXPECT_EQ(design.Cell(1 + r, 7)->typeId, 0) << r;
    }
    EXPECT_EQ(design.Cell(0, 8)->typeId, 0);
    // The whole piece is one undo step, however many cells it fills.
    EXPECT_EQ(design.UndoCount(), 1);
    // The stock counters know the new cells at once.
    EXPECT_EQ(design.Count(palette::FirstLargeOval + 5), 1);
}

TEST_F(Editor, ElevenPressesAndElevenUndos)
{
    const QStringList empty = Rows();
    QStringList afterFirst;
    for (int k = 0; k < 11; ++k) {
        // The first ten presses fill row 0 and the eleventh goes to the first cell of row 1, so
        // each one changes a different cell.
        Click(k % 10, k / 10);
        now += 1000;
        if (k == 0)
            afterFirst = Rows();
    }
    EXPECT_NE(afterFirst, empty);
    // Ten steps are kept, so the eleventh press pushes out the oldest. Ten undos therefore end at
    // the grid after the first press, and the empty grid can no longer be reached.
    for (int k = 0; k < 10; ++k)
        editor.Undo();
    EXPECT_EQ(Rows(), afterFirst) << "back to before the second press";
    EXPECT_EQ(design.UndoCount(), 0);
    editor.Undo();
    EXPECT_EQ(Rows(), afterFirst) << "the eleventh undo does nothing";
}

// ---- selection ----

TEST_F(Editor, MovingASelectionPartlyOffTheGridLosesThatPart)
{
    editor.LoadFromList(designtest::Design({QStringLiteral("0000R000").repeated(8) + "0003R0900004R180"}, 10));
    tools.tool = designer::SelectionTool;
    Click(9, 0);
    // Shift adds the curve to the selection, and the button stays down so that the next move drags
    // both cells.
    Press(8, 0, Qt::ShiftModifier);
    ASSERT_EQ(editor.Selection().Count(), 2);
    Move(9, 0, Qt::ShiftModifier);
    Release(Qt::ShiftModifier);
    EXPECT_EQ(Code(8, 0), QLatin1String("0000R000"));
    EXPECT_EQ(Code(9, 0), QLatin1String("0003R090")) << "the curve moved one cell right; the inner curve left";
    // The inner curve would have gone to column 10, outside the grid, so it leaves the selection
    // as well.
    ASSERT_EQ(editor.Selection().Count(), 1);
    EXPECT_EQ(editor.Selection().Item(0), design.Cell(0, 9));
    EXPECT_TRUE(design.Cell(0, 9)->selected);
    editor.Undo();
    // One undo brings back both tiles, including the one that was lost.
    EXPECT_EQ(Rows()[0].right(16), QLatin1String("0003R0900004R180"));
}

TEST_F(Editor, PressOnASelectedCellUnselectsIt)
{
    editor.LoadFromList(designtest::Design({QStringLiteral("0002R000").repeated(10), QStringLiteral("0000R000").repeated(10)}, 10));
    tools.tool = designer::SelectionTool;
    Click(1, 0);
    Click(2, 0, Qt::ShiftModifier);
    EXPECT_EQ(editor.Selection().Count(), 2);
    // No Shift is needed to take a selected cell out, and the rest of the selection stays: (2,0)
    // remains.
    Click(1, 0);
    EXPECT_EQ(editor.Selection().Count(), 1);
    EXPECT_FALSE(design.Cell(0, 1)->selected);
    Click(5, 1);  // an empty cell selects nothing
    EXPECT_EQ(editor.Selection().Count(), 1);
}

// ---- path ----

TEST_F(Editor, PathToolStartsANewPathOrAddsWithShift)
{
    tools.tool = designer::PathTool;
    Click(0, 0);
    Click(2, 0, Qt::ShiftModifier);
    ASSERT_EQ(design.Path().Count(), 2);
    // Path points are in the design's units, 50 to a cell, without the picture's margin and grid
    // lines. The centres of columns 0 and 2 lie at 25 and 125, which gives the length of about
    // 100.
    EXPECT_DOUBLE_EQ(design.Path().Point(0).x, 25);
    EXPECT_NEAR(design.Path().TotalLength(), 100, 2);
    Press(4, 4);
    Move(5, 4);
    Move(6, 4);
    Release();
    EXPECT_EQ(design.Path().Count(), 3) << "a press without Shift starts again; the drag adds";
    EXPECT_TRUE(design.Modified());
    EXPECT_EQ(design.Path().PathColour(), QColor(Qt::red));
}

// ---- cells that go ----

struct GoneCase {
    const char *name;
    std::function<void(designer::TrackEditor &)> command;
};

class CellsThatGo : public Editor, public ::testing::WithParamInterface<GoneCase> {};

// The editor keeps pointers to cells, so a command that removes or replaces cells must clear them.
// The set-up puts the selection, the last painted cell and the cursor in the last row, where each
// command reaches them.
TEST_P(CellsThatGo, LeaveNoCursorLastCellOrSelectionBehind)
{
    editor.LoadFromList(designtest::Design(QStringList(10, QStringLiteral("0002R000").repeated(10)), 10));
    tools.tool = designer::SelectionTool;
    Click(9, 9);
    Click(8, 9, Qt::ShiftModifier);
    tools.tool = designer::PenTool;
    Click(7, 9);
    Move(9, 9);  // the cursor in the last row
    // Cell takes the row first, while Press and Move take the column first. The check makes sure
    // that there is a last painted cell to lose; otherwise the null below would prove nothing.
    ASSERT_EQ(editor.LastPainted(), design.Cell(9, 7));
    GetParam().command(editor);
    EXPECT_EQ(editor.Selection().Count(), 0) << GetParam().name;
    EXPECT_EQ(editor.CursorCell(), nullptr) << GetParam().name;
    EXPECT_EQ(editor.LastPainted(), nullptr) << GetParam().name;
    // Drawing goes on over the new grid.
    now += 1000;
    Press(0, 0);
    Move(1, 0);
    Move(1, 1);
    Release();
    // Erasing and turning act on the cell under the cursor, which must by now be one of the new
    // grid.
    editor.EraseCell();
    editor.RotateCell();
    EXPECT_EQ(editor.CursorCell(), design.Cell(1, 1));
}

// The quarter turn and the undo leave the grid at 10 by 10, but the pointers have to go there too.
INSTANTIATE_TEST_SUITE_P(
    Commands, CellsThatGo,
    ::testing::Values(GoneCase{"row deleted", [](designer::TrackEditor &e) { e.DeleteRow(); }},
                      GoneCase{"resized smaller", [](designer::TrackEditor &e) { e.ApplySize(8, 8); }},
                      GoneCase{"quarter turn", [](designer::TrackEditor &e) { e.Rotate90(); }},
                      GoneCase{"undo", [](designer::TrackEditor &e) { e.Undo(); }}));

TEST_F(Editor, InsertingKeepsTheCursorOnItsCell)
{
    Move(3, 2);
    TTile *cursor = editor.CursorCell();
    editor.InsertRow();
    editor.InsertColumn();
    // Compared by address: inserting moves the existing cells without replacing them, so unlike
    // the commands above it may keep the cursor.
    EXPECT_EQ(editor.CursorCell(), cursor);
    EXPECT_EQ(design.Rows(), 11);
    EXPECT_EQ(design.Columns(), 11);
    EXPECT_TRUE(design.Modified());
}

TEST_F(Editor, SizeOutsideTheLimitsLeavesTheGrid)
{
    // Sizes below 1 or above MaxTiles are refused as a whole, and the design does not count as
    // modified.
    for (QSize size : {QSize(0, 5), QSize(5, 0), QSize(designer::TrackDesign::MaxTiles + 1, 5)})
        EXPECT_FALSE(editor.ApplySize(size.width(), size.height()));
    EXPECT_EQ(design.Columns(), 10);
    EXPECT_FALSE(design.Modified());
}

TEST_F(Editor, ShrinkingAndGrowingKeepsTheCellsThatStayed)
{
    Click(1, 1);
    now += 1000;
    Click(7, 7);
    editor.ApplySize(5, 5);
    editor.ApplySize(10, 10);
    EXPECT_EQ(Code(1, 1), QLatin1String("0002R000"));
    // The cell was cut off at 5 by 5, and growing again gives an empty cell, not the old tile.
    EXPECT_EQ(Code(7, 7), QLatin1String("0000R000"));
}

// ---- palette and pieces ----

TEST_F(Editor, PalettePictureTwiceTurnsThePen)
{
    tools.tool = designer::EraserTool;
    editor.OnSetTilePen(palette::Curve);
    EXPECT_EQ(editor.Pen(), design.PaletteTile(palette::Curve));
    EXPECT_EQ(tools.tool, designer::PenTool) << "the eraser gives way to the pen";
    // Read before the second press, since the test depends only on the change: one quarter more,
    // with 3 going back to 0.
    const int rotation = editor.Pen()->rotation;
    editor.OnSetTilePen(palette::Curve);
    EXPECT_EQ(editor.Pen()->rotation, (rotation + 1) % 4);
}

TEST_F(Editor, PieceTileBecomesThePenAndTurnsWhenPressedAgain)
{
    // The result tells whether the tile was already the pen and has been turned: false on the
    // first press, true on the second.
    EXPECT_FALSE(editor.OnSetPieceTile(1, 1, 1, false));
    EXPECT_EQ(editor.Pen(), design.Piece(1).Tile(1, 1));
    EXPECT_TRUE(editor.OnSetPieceTile(1, 1, 1, false));
    // With true as the last argument the whole piece becomes the current one, not a single tile of
    // it.
    EXPECT_EQ(editor.OnSetPieceTile(1, 0, 0, true), false);
    EXPECT_EQ(editor.CurrentPiece(), &design.Piece(1));
    tools.tool = designer::EraserTool;
    // Cleared first, so that the null at the end shows that the eraser tool kept the piece from
    // being chosen.
    editor.SetCurrentPiece(nullptr);
    editor.OnSetPieceTile(0, 0, 0, true);
    EXPECT_EQ(editor.CurrentPiece(), nullptr) << "pieces are chosen with the selection and pen tools only";
}

TEST_F(Editor, MarksShowOnTheCellsOfThatTypeOnly)
{
    editor.LoadFromList(designtest::Design({"0002R0000003R000" + QStringLiteral("0000R000").repeated(8)}, 10));
    editor.RedrawGrid(true);
    // A copy of its own, because the picture is compared again after the marks have been drawn and
    // cleared.
    const QImage before = editor.Picture().copy();
    editor.MarkPaletteType(palette::Curve, true);
    const QRect curve = editor.CellRect(0, 1);
    const QRect straight = editor.CellRect(0, 0);
    EXPECT_EQ(editor.Picture().pixelColor(curve.center()), QColor(0, 255, 0));
    // Compared pixel by pixel: a mark for curves must not touch the straight beside it.
    EXPECT_EQ(editor.Picture().copy(straight), before.copy(straight));
    editor.ClearAllMarks();
    EXPECT_EQ(editor.Picture(), before);
}

TEST_F(Editor, CursorMarkersFrameTheCellOrThePiece)
{
    Move(2, 3);
    auto markers = editor.CursorMarkers();
    const QRect cell = editor.CellRect(3, 2);
    // The first marker starts one pixel outside the cell's top left corner, and the last one is
    // set off from there by the cell's size.
    EXPECT_EQ(markers[0].topLeft(), cell.topLeft() - QPoint(1, 1));
    EXPECT_EQ(markers[3].topLeft(), QPoint(cell.left() + Cell, cell.top() - 1 + Cell));
    editor.SetCurrentPiece(&design.Piece(2));
    markers = editor.CursorMarkers();
    // With a current piece the frame covers the piece instead of the cell: 8 columns are 400
    // pixels across and 6 rows are 300 down.
    EXPECT_EQ(markers[3].topLeft(), QPoint(cell.left() + 8 * Cell, cell.top() - 1 + 6 * Cell));
}

TEST_F(Editor, GridPictureKeepsItsMarginAndLinesBetweenCells)
{
    editor.RedrawGrid(true);
    const QImage &picture = editor.Picture();
    EXPECT_EQ(picture.pixelColor(5, 5), editor.faceColour);
    EXPECT_EQ(picture.pixelColor(10, 10), QColor(Qt::white)) << "the first cell starts at 10, 10";
    // The first cell covers pixels 10 to 59, the line is at 60 and the next cell starts at 61, so
    // cells repeat every 51 pixels.
    EXPECT_EQ(picture.pixelColor(60, 30), editor.faceColour) << "a 1-pixel line after 50 pixels";
    EXPECT_EQ(picture.pixelColor(61, 30), QColor(Qt::white));
}

}  // namespace

/*
 * Exercises the commands that change a track design and the files and pictures made from it. The
 * edit tests load the fixture's 3 by 5 grid and three-point path, run a command, and compare cell
 * codes, path points or the text of SaveToList, where index 4 is the first grid row after four
 * header lines. Tables of cases drive the tests in which one rule holds for several inputs. Each
 * test works on a design of its own, so their order does not matter.
 */
#include "TrackDesign.h"

#include "DesignFixtures.h"
#include "Exception.h"
#include "TempDir.h"

#include <gtest/gtest.h>

using designer::StockSet;
using designer::TrackDesign;
using designtest::Design;
namespace palette = designer::palette;

namespace {

// 3 rows by 5 columns of elements that mirror in every way: plain tiles, left- and right-hand elements, pieces.
const QStringList Mixed{"0200R0900003R0000202R2700300R0000004R090", "0003R0000002R0900100R1800306R2700007R000",
                        "0201R1800008R2700002R0000309R0900001R000"};
const QList<QPointF> MixedPath{{30, 20}, {220, 20}, {220, 130}};

// At 50 path units a cell the grid spans 250 by 150, and the path runs 190 to the right and then
// 110 down, 300 in all. The expected coordinates and lengths below follow from these numbers.
class Edit : public ::testing::Test {
protected:
    void SetUp() override { design.LoadFromList(Design(Mixed, 5, MixedPath)); }

    QString Code(int row, int column) const { return design.Cell(row, column)->CodigoTexto(); }
    QPointF PathPoint(int k) { return {design.Path().Point(k).x, design.Path().Point(k).y}; }

    TrackDesign design;
};

struct Repeat {
    const char *name;
    void (TrackDesign::*command)();
    int times;
};

class GivesTheDesignBack : public Edit, public ::testing::WithParamInterface<Repeat> {};

TEST_P(GivesTheDesignBack, WithItsCellsAndPath)
{
    // The saved text holds the size, the cells, the stock and the path, so one comparison covers
    // them together.
    const QStringList before = design.SaveToList();
    for (int k = 0; k < GetParam().times; ++k)
        (design.*GetParam().command)();
    EXPECT_EQ(design.SaveToList(), before) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(Commands, GivesTheDesignBack,
                         ::testing::Values(Repeat{"two vertical mirrors", &TrackDesign::FlipVertical, 2},
                                           Repeat{"two horizontal mirrors", &TrackDesign::FlipHorizontal, 2},
                                           Repeat{"four quarter turns", &TrackDesign::Rotate90, 4}));

// Row r goes to row 2 - r, so row 1 stays where it is, yet its cells must still be turned or
// swapped for their mirror image.
TEST_F(Edit, MirrorTopToBottomKeepsTheMiddleRowInPlaceMirrored)
{
    design.FlipVertical();
    // A curve at rotation 0 shows its picture mirrored top to bottom at rotation 3; a straight at 1 stays.
    EXPECT_EQ(Code(1, 0), QLatin1String("0003R270"));
    EXPECT_EQ(Code(1, 1), QLatin1String("0002R090"));
    // The top row went to the bottom: a left wide curve at 1 is a right wide curve at 2 there.
    EXPECT_EQ(Code(2, 0), QLatin1String("0202R180"));
    // Each cell also stores its own column and row. Cells that moved without being renumbered
    // would pass the code checks above and fail here.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 5; ++c)
            EXPECT_EQ(QPoint(design.Cell(r, c)->column, design.Cell(r, c)->row), QPoint(c, r));
    EXPECT_TRUE(design.Modified());
}

// Column c goes to column 4 - c: the cell 0200R090 from (0, 0) arrives at (0, 4) as type 202 at
// rotation 0. The swap works in both directions, as the pair 300 and 306 in rows 0 and 1 shows.
TEST_F(Edit, LeftWideCurveMirroredLeftToRightBecomesARightWideCurve)
{
    design.FlipHorizontal();
    EXPECT_EQ(Code(0, 4), QLatin1String("0202R000"));
    // A new type id alone is not enough: sourceTile has to point to the tile of the new type, or
    // the cell would still refer to the left-hand element.
    EXPECT_EQ(design.Cell(0, 4)->sourceTile, design.TileForId(202));
    // The large oval's right-hand part 1 becomes the left-hand part 1, and back.
    EXPECT_EQ(design.Cell(0, 1)->typeId, 306);
    EXPECT_EQ(design.Cell(1, 1)->typeId, 300);
}

// The first mirror takes x to 250 - x and the second takes y to 150 - y, so the last point (220,
// 130) ends at (30, 20). Mirroring keeps distances, so the last segment is still 130 - 20 = 110
// long.
TEST_F(Edit, PathFollowsTheMirrorsWithItsLengths)
{
    design.FlipHorizontal();
    EXPECT_EQ(PathPoint(0), QPointF(250 - 30, 20));
    design.FlipVertical();
    EXPECT_EQ(PathPoint(2), QPointF(250 - 220, 150 - 130));
    EXPECT_EQ(design.Path().Point(2).segmentLength, 110);
    EXPECT_EQ(design.Path().TotalLength(), 300);
}

// The turn is clockwise: the cell at (r, c) goes to (c, 2 - r) and its rotation goes up by one.
// The bottom-right cell 0001R000 at (2, 4) thus lands at (4, 0) as 0001R090.
TEST_F(Edit, QuarterTurnMakesRowsColumnsAndTurnsCellsAndPath)
{
    design.Rotate90();
    EXPECT_EQ(design.Rows(), 5);
    EXPECT_EQ(design.Columns(), 3);
    // The old bottom-left cell is the new top-left one, turned a quarter; the old top-left is now top-right.
    EXPECT_EQ(Code(0, 0), QLatin1String("0201R270"));
    EXPECT_EQ(Code(0, 2), QLatin1String("0200R180"));
    EXPECT_EQ(Code(4, 0), QLatin1String("0001R090"));
    EXPECT_EQ(QPoint(design.Cell(4, 2)->column, design.Cell(4, 2)->row), QPoint(2, 4));
    // (x, y) goes to (3 rows x 50 - y, x).
    EXPECT_EQ(PathPoint(0), QPointF(130, 30));
    EXPECT_EQ(PathPoint(2), QPointF(20, 220));
    EXPECT_EQ(design.Path().TotalLength(), 300);
    EXPECT_EQ(design.UndoCount(), 1);
    EXPECT_TRUE(design.Modified());
}

TEST_F(Edit, UndoAfterAQuarterTurnBringsBackSizeCellsAndPath)
{
    const QStringList before = design.SaveToList();
    design.Rotate90();
    EXPECT_TRUE(design.Undo());
    EXPECT_EQ(design.Rows(), 3);
    EXPECT_EQ(design.Columns(), 5);
    EXPECT_EQ(design.SaveToList(), before);
}

// Eleven changes are saved, but the ring holds ten steps, so the oldest one, states[0], is lost.
// Ten undos lead back from states[10] to states[1], and the next one returns false.
TEST_F(Edit, TenUndoStepsAndNoMore)
{
    design.Resize(11, 1);
    QStringList states;
    for (int k = 0; k < 11; ++k) {
        states << design.SaveToList()[4];
        // SaveUndo comes before the change, so the step holds the state just recorded in
        // states[k]. Saved afterwards, it would bring back the changed cell.
        design.SaveUndo();
        design.Cell(0, k)->Assign(design.TileForId(2));
    }
    for (int k = 10; k >= 1; --k) {
        EXPECT_TRUE(design.Undo());
        EXPECT_EQ(design.SaveToList()[4], states[k]) << k;
    }
    // The eleventh undo finds the ring empty: the grid stays as it was before the second change.
    EXPECT_FALSE(design.Undo());
    EXPECT_EQ(design.SaveToList()[4], states[1]);
    EXPECT_EQ(design.UndoCount(), 0);
}

TEST_F(Edit, UndoGivesCellsTheirPicturesBack)
{
    design.SaveUndo();
    design.Cell(0, 0)->Assign(design.TileForId(1));
    design.Undo();
    const designer::TTile &cell = *design.Cell(0, 0);
    EXPECT_EQ(cell.typeId, 200);
    // Stops the test if there is no picture, since two null images would compare as equal.
    ASSERT_FALSE(cell.image.isNull());
    designer::TTile turned(nullptr, 200, design.TileForId(200)->sourcePicture, 0, 0, nullptr, nullptr);
    turned.Assign(design.TileForId(200));
    turned.SetRotation(1);
    EXPECT_EQ(cell.image, turned.image);
}

struct GridCase {
    const char *name;
    std::function<void(TrackDesign &)> change;
    QStringList rows;
};

class RowsAndColumns : public ::testing::TestWithParam<GridCase> {};

TEST_P(RowsAndColumns, MoveTheCellsAndRenumberThem)
{
    TrackDesign design;
    // The nine cells have nine different type ids, so a cell that lands in the wrong place or
    // appears twice shows up in the text.
    design.LoadFromList(Design({"0002R0000003R0000004R000", "0001R0000006R0000005R000", "0007R0000008R0000100R000"}, 3));
    GetParam().change(design);
    const QStringList lines = design.SaveToList();
    EXPECT_EQ(lines.mid(4, design.Rows()), GetParam().rows) << GetParam().name;
    EXPECT_EQ(lines[2].toInt(), GetParam().rows.first().size() / 8);
    for (int r = 0; r < design.Rows(); ++r)
        for (int c = 0; c < design.Columns(); ++c)
            EXPECT_EQ(QPoint(design.Cell(r, c)->column, design.Cell(r, c)->row), QPoint(c, r)) << GetParam().name;
}

// The index names the row or column that the new one follows, so InsertRow(2) on three rows
// appends. In the last case two deletions leave one row and the third changes nothing, since a
// design keeps at least one row.
INSTANTIATE_TEST_SUITE_P(
    Commands, RowsAndColumns,
    ::testing::Values(
        GridCase{"row below the last", [](TrackDesign &d) { d.InsertRow(2); },
                 {"0002R0000003R0000004R000", "0001R0000006R0000005R000", "0007R0000008R0000100R000",
                  "0000R0000000R0000000R000"}},
        GridCase{"row below the first", [](TrackDesign &d) { d.InsertRow(0); },
                 {"0002R0000003R0000004R000", "0000R0000000R0000000R000", "0001R0000006R0000005R000",
                  "0007R0000008R0000100R000"}},
        GridCase{"column right of the first", [](TrackDesign &d) { d.InsertColumn(0); },
                 {"0002R0000000R0000003R0000004R000", "0001R0000000R0000006R0000005R000",
                  "0007R0000000R0000008R0000100R000"}},
        GridCase{"middle row deleted", [](TrackDesign &d) { d.DeleteRow(1); },
                 {"0002R0000003R0000004R000", "0007R0000008R0000100R000"}},
        GridCase{"first column deleted", [](TrackDesign &d) { d.DeleteColumn(0); },
                 {"0003R0000004R000", "0006R0000005R000", "0008R0000100R000"}},
        GridCase{"the last row stays", [](TrackDesign &d) { d.DeleteRow(0), d.DeleteRow(0), d.DeleteRow(0); },
                 {"0007R0000008R0000100R000"}}));

TEST(RowsAndColumnsLimit, NoRowBeyondTheGridLimit)
{
    TrackDesign design;
    design.Resize(1, TrackDesign::MaxTiles);
    design.InsertRow(0);
    EXPECT_EQ(design.Rows(), TrackDesign::MaxTiles);
}

// ---- stock ----

struct CountCase {
    const char *name;
    QStringList cells;  // one row of codes
    int position;
    int count;
};

class StockCount : public ::testing::TestWithParam<CountCase> {};

TEST_P(StockCount, CountsCellsByPaletteType)
{
    TrackDesign design;
    design.LoadFromList(Design({GetParam().cells.join(QString())}, int(GetParam().cells.size())));
    design.RecountTiles();
    EXPECT_EQ(design.Count(GetParam().position), GetParam().count) << GetParam().name;
}

// One cell can feed more than one counter: type 7 adds one to Curve and one to CenterWCurve, and
// type 8 adds two to DiagTriangle. Rotation does not matter, as the straights at 0, 90 and 270
// degrees show.
INSTANTIATE_TEST_SUITE_P(
    Cells, StockCount,
    ::testing::Values(CountCase{"straights", {"0002R000", "0002R090", "0002R270"}, palette::Straight, 3},
                      CountCase{"dual corner is a curve", {"0007R000"}, palette::Curve, 1},
                      CountCase{"dual corner is a centre wide curve", {"0007R090"}, palette::CenterWCurve, 1},
                      CountCase{"dual triangle is two diagonals", {"0008R000"}, palette::DiagTriangle, 2},
                      CountCase{"large oval part", {"0305R000", "0305R180"}, palette::FirstLargeOval + 5, 2},
                      CountCase{"empty cells are not counted", {"0000R000"}, palette::Solid, 0}));

// Remaining is the stock field minus the cells counted: 2 - 3 = -1, then 5 - 3 = 2. An empty field
// counts as 0. The grid is counted once, and later changes to the field show without another
// recount.
TEST(Stock, RemainingGoesNegativeAndFollowsTheStockField)
{
    TrackDesign design;
    design.LoadFromList(Design({"0002R0000002R0000002R000"}, 3));
    design.RecountTiles();
    design.SetStock(palette::Straight, QStringLiteral("2"));
    EXPECT_EQ(design.Remaining(palette::Straight), -1);
    design.SetStock(palette::Straight, QStringLiteral("5"));
    EXPECT_EQ(design.Remaining(palette::Straight), 2);
    design.SetStock(palette::Straight, QString());
    EXPECT_EQ(design.Remaining(palette::Straight), -3);
}

struct SetCase {
    StockSet set;
    std::map<int, int> added;  // position -> amount; the others stay at 1
};

class StockSets : public ::testing::TestWithParam<SetCase> {};

TEST_P(StockSets, AddToTheFieldsAsNumbers)
{
    TrackDesign design;
    // Starting from 1 tells adding from overwriting: WideL adds 6 curves, so that field must read
    // 7.
    for (int pos = 0; pos < TrackDesign::PaletteSize; ++pos)
        design.SetStock(pos, QStringLiteral("1"));
    design.SetStock(palette::Straight, QStringLiteral("x"));  // not a number: counts as 0
    design.AddStock(GetParam().set);
    for (int pos = 0; pos < TrackDesign::PaletteSize; ++pos) {
        if (!design.HasCounter(pos))
            continue;
        const auto it = GetParam().added.find(pos);
        const int base = pos == palette::Straight ? 0 : 1;
        // A field that the set does not touch keeps its text. Straight therefore reads 24 after
        // WideL, which is 0 + 24, but is still x after LargeCurve, which adds no straights.
        const QString expected = it != GetParam().added.end() ? QString::number(base + it->second)
                                                                : pos == palette::Straight ? QStringLiteral("x")
                                                                                           : QStringLiteral("1");
        EXPECT_EQ(design.Stock(pos), expected) << int(GetParam().set) << " position " << pos;
    }
    EXPECT_TRUE(design.Modified());
}

std::map<int, int> LargeRadiusOval()
{
    std::map<int, int> added{{palette::Solid, 8}, {palette::Straight, 20}, {palette::RightWCurve, 4},
                             {palette::LeftWCurve, 4}, {palette::CenterWCurve, 4}};
    for (int pos = palette::FirstLargeOval; pos < TrackDesign::PaletteSize; ++pos)
        added[pos] = 2;
    return added;
}

INSTANTIATE_TEST_SUITE_P(
    Sets, StockSets,
    ::testing::Values(SetCase{StockSet::WideL, {{palette::Straight, 24}, {palette::LtStraight, 2}, {palette::Curve, 6},
                                                {palette::IntCurve, 6}, {palette::FinishLine, 2}}},
                      SetCase{StockSet::Diagonal, {{palette::Solid, 4}, {palette::Straight, 4}, {palette::DiagTriangle, 4}}},
                      SetCase{StockSet::LargeCurve, {{palette::Solid, 4}, {palette::RightWCurve, 4},
                                                     {palette::LeftWCurve, 4}, {palette::CenterWCurve, 4}}},
                      SetCase{StockSet::WideOval, {{palette::Straight, 16}, {palette::LtStraight, 2}, {palette::Curve, 4},
                                                   {palette::IntCurve, 4}, {palette::FinishLine, 2}}},
                      SetCase{StockSet::LargeRadiusOval, LargeRadiusOval()}));

// Positions below FirstLargeOval go to the text 0, not to an empty field, and those from there on
// keep their 7. The loop below starts at 1, so position 0 is not checked.
TEST(Stock, ClearEmptiesTheSparePartsAndKeepsTheLargeOval)
{
    TrackDesign design;
    for (int pos = 0; pos < TrackDesign::PaletteSize; ++pos)
        design.SetStock(pos, QStringLiteral("7"));
    design.ClearStock();
    for (int pos = 1; pos < TrackDesign::PaletteSize; ++pos) {
        if (design.HasCounter(pos)) {
            EXPECT_EQ(design.Stock(pos), pos < palette::FirstLargeOval ? QLatin1String("0") : QLatin1String("7")) << pos;
        }
    }
}

// ---- pictures and the track simulator file ----

class Export : public ::testing::Test {
protected:
    TrackDesign design;
    testsupport::TempDir dir;
};

// Just the last suffix is replaced, so oval.track.kts gives oval.track.bmp. The returned name
// includes the directory, while the file itself names the picture without it.
TEST_F(Export, SimulatorFileHasTheSizeInCentimetresAndABarePictureName)
{
    design.LoadFromList(Design({QStringLiteral("0002R000").repeated(10), QStringLiteral("0002R000").repeated(10)}, 10,
                               {{25, 25}, {475, 25}}));
    const QString picture = design.ExportSimulator(dir.file(QStringLiteral("oval.track.kts")));
    EXPECT_EQ(picture, dir.file(QStringLiteral("oval.track.bmp")));
    // Splitting at the line feed leaves the carriage return on each line, which shows that lines
    // end in both. The empty piece at index 8 comes from the final line end.
    const QList<QByteArray> lines = dir.read(QStringLiteral("oval.track.kts")).split('\n');
    ASSERT_GE(lines.size(), 9);
    EXPECT_EQ(lines[0], "Kolvar Track Simulator#1.0\r");
    EXPECT_EQ(lines[1], "oval.track.bmp\r");
    EXPECT_EQ(lines[2], "0000000000407F40\r");  // 10 columns = 500 cm
    EXPECT_EQ(lines[3], "0000000000005940\r");  // 2 rows = 100 cm
    EXPECT_EQ(lines[4], "2\r");
    EXPECT_EQ(lines[6], designtest::PointHex(475, 25, 450, 450).toLatin1() + "\r");
    EXPECT_EQ(lines[7], "\r");
    EXPECT_EQ(lines[8], "");
    // One pixel a centimetre, without grid lines.
    EXPECT_EQ(QImage(picture).size(), QSize(500, 100));
}

TEST_F(Export, SimulatorFileNeedsTwoPathPoints)
{
    design.LoadFromList(Design({QStringLiteral("0002R000")}, 1, {{25, 25}}));
    try {
        design.ExportSimulator(dir.file(QStringLiteral("t.kts")));
        FAIL();
    } catch (const platform::Exception &e) {
        EXPECT_EQ(e.message(), QLatin1String("Kolvar Track Simulator needs a path. Please use the Path Tool to draw it on"));
    }
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("t.bmp"))));
}

// Without grid lines, 4 by 3 cells give 200 by 150 pixels. With them each column and row takes one
// pixel more: 4 x 51 = 204 and 3 x 51 = 153.
TEST_F(Export, PicturesAsJpegOrBitmapWithOrWithoutGridLines)
{
    design.Resize(4, 3);
    design.ExportPicture(dir.file(QStringLiteral("a.jpg")), false, false, true);
    design.ExportPicture(dir.file(QStringLiteral("b.bmp")), true, true, false);
    QImage jpeg(dir.file(QStringLiteral("a.jpg")), "JPG");
    EXPECT_EQ(jpeg.size(), QSize(200, 150));
    EXPECT_TRUE(dir.read(QStringLiteral("b.bmp")).startsWith("BM"));
    EXPECT_EQ(QImage(dir.file(QStringLiteral("b.bmp"))).size(), QSize(204, 153));
}

TEST_F(Export, APictureTooLargeIsRefusedWithAMessage)
{
    design.Resize(400, 400);
    try {
        design.Picture(0, false);
        FAIL();
    } catch (const platform::Exception &e) {
        EXPECT_EQ(e.message(), QLatin1String("The picture of this track design (20000 x 20000 pixels) is too large"));
    }
    // Fitted into a small picture it still draws.
    QImage small(300, 300, QImage::Format_ARGB32_Premultiplied);
    // 300 pixels cannot hold 400 cells, so the cell size stops at one pixel and the picture grows
    // to 400 by 400, larger than the image passed in.
    design.RenderToBitmap(small, false, true, 0);
    EXPECT_EQ(small.size(), QSize(400, 400));
}

struct PrintableCase {
    QRgb in, out;
};

class Printable : public ::testing::TestWithParam<PrintableCase> {};

TEST_P(Printable, TurnsColoursIntoBlackOnWhite)
{
    QImage picture(1, 1, QImage::Format_ARGB32);
    picture.setPixel(0, 0, GetParam().in);
    TrackDesign::ConvertToPrintable(picture);
    EXPECT_EQ(picture.pixel(0, 0), GetParam().out) << std::hex << GetParam().in;
}

// Black becomes white, while 585858 and 9CB884 become black. The lighter tones stay as they are,
// among them BFBFBF, the grey of the grid lines.
INSTANTIATE_TEST_SUITE_P(Colours, Printable,
                         ::testing::Values(PrintableCase{0xFF000000, 0xFFFFFFFF}, PrintableCase{0xFFBFBFBF, 0xFFBFBFBF},
                                           PrintableCase{0xFFFFFFFF, 0xFFFFFFFF}, PrintableCase{0xFF585858, 0xFF000000},
                                           PrintableCase{0xFF9CB884, 0xFF000000}, PrintableCase{0xFFA8D88C, 0xFFA8D88C}, PrintableCase{0xFFC8C8C8, 0xFFC8C8C8},
                                           PrintableCase{0xFFF0F0F0, 0xFFF0F0F0}));

}  // namespace

/*
 * Checks how a track design is read from and written to its text format, how it is resized, and
 * how it is drawn into a bitmap. DesignLines supplies a valid file as a list of lines, and many
 * tests change one of them to see whether the load succeeds, warns or throws. A broken value
 * raises an exception, whereas a file that ends inside the grid gives a warning as the return
 * value. The drawing tests look at the picture size and at single pixels.
 */
#include "TrackDesign.h"

#include "DesignFixtures.h"
#include "Exception.h"
#include "FitRect.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cmath>

using designer::TrackDesign;
using designtest::FileBytes;
using designtest::PointHex;

namespace {

// A 3 x 2 design in metres with a straight, a curve, a diagonal and a wide-curve cell, stock for the solid and the
// straight, and a path of two points.
QStringList DesignLines()
{
    // The order of the lines is fixed: signature, units, columns, rows, one line for each grid
    // row, the stock, then the path with its mark, point count and points. The tests below change
    // lines by index, so l[2] is the width and l[4] the first grid row.
    QStringList lines{"Kolvar Track Designer#1.0", "1", "3", "2", "0002R0000003R0900100R270", "0000R0000001R0000201R180"};
    for (int pos = 0; pos < TrackDesign::PaletteSize; ++pos)
        lines << (pos == 1 ? "12" : pos == 2 ? "24" : "0");
    // A point holds x, y, the length of the segment leading to it and the length so far: from (25,
    // 25) to (125, 25) both are 100. The empty string makes the file end in a blank line.
    lines << "#Track Path" << "2" << PointHex(25, 25, 0, 0) << PointHex(125, 25, 100, 100) << "";
    return lines;
}

class Design : public ::testing::Test {
protected:
    TrackDesign design;
    testsupport::TempDir dir;
};

TEST_F(Design, ReadsGridStockAndPath)
{
    // An empty return value means that the load had nothing to warn about.
    EXPECT_EQ(design.LoadFromList(DesignLines()), QString());
    EXPECT_EQ(design.Units(), 1);
    EXPECT_EQ(design.Columns(), 3);
    EXPECT_EQ(design.Rows(), 2);
    EXPECT_EQ(design.Cell(0, 1)->typeId, 3);
    EXPECT_EQ(design.Cell(0, 1)->rotation, 1);
    EXPECT_EQ(design.Cell(0, 2)->kit, &design.Piece(0));
    EXPECT_EQ(design.Cell(0, 2)->rotation, 3);
    EXPECT_EQ(design.Cell(1, 2)->typeId, 201);
    EXPECT_EQ(design.Cell(1, 2)->sourceTile, design.TileForId(201));
    EXPECT_EQ(design.Stock(2), QLatin1String("24"));
    EXPECT_EQ(design.Path().Count(), 2);
    EXPECT_EQ(design.Path().TotalLength(), 100);
}

TEST_F(Design, FileReadAndWrittenAgainIsByteIdentical)
{
    const QByteArray original = FileBytes(DesignLines());
    EXPECT_TRUE(original.endsWith("\r\n\r\n"));
    const QString in = dir.write("in.rcp", original);
    design.LoadFromFile(in);
    design.SaveToFile(dir.file("out.rcp"));
    EXPECT_EQ(dir.read("out.rcp"), original);
    EXPECT_FALSE(design.Modified());
    // Saving under another name makes that name the design's own, in place of the one it was
    // loaded from.
    EXPECT_EQ(design.FileName(), dir.file("out.rcp"));
}

TEST_F(Design, NewDesignWritesAnEmptyPathAsZero)
{
    const QStringList lines = design.SaveToList();
    // Four header lines, ten grid rows, 25 stock lines and three path lines: a new design is 10 by
    // 10.
    ASSERT_EQ(lines.size(), 4 + 10 + 25 + 3);
    EXPECT_EQ(lines[4], QString("0000R000").repeated(10));
    EXPECT_EQ(lines.mid(lines.size() - 3), (QStringList{"#Track Path", "0", ""}));
}

TEST_F(Design, StockTextIsWrittenInTheEightBitCodePage)
{
    design.SetStock(3, QStringLiteral("5€"));
    design.SaveToFile(dir.file("euro.rcp"));
    // The euro sign is the single byte 80 in Windows-1252; in UTF-8 it would take three bytes.
    EXPECT_TRUE(dir.read("euro.rcp").contains("\r\n5\x80\r\n"));
    TrackDesign again;
    again.LoadFromFile(dir.file("euro.rcp"));
    EXPECT_EQ(again.Stock(3), QStringLiteral("5€"));
}

struct RefusedCase {
    const char *name;
    std::function<void(QStringList &)> change;
    const char *message;
};

class Refused : public Design, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(Refused, WithAClearMessage)
{
    QStringList lines = DesignLines();
    GetParam().change(lines);
    try {
        design.LoadFromList(lines);
        FAIL() << GetParam().name;
    } catch (const platform::Exception &e) {
        EXPECT_EQ(e.message(), QLatin1String(GetParam().message)) << GetParam().name;
    }
}

// Each case spoils one thing in a valid file. The list ends in a blank line, so l.size() - 2 is
// the second path point and l.size() - 3 the first, while the messages count points from 1. In the
// last case the coordinates are good and the length alone is infinite, yet the point is still
// refused.
INSTANTIATE_TEST_SUITE_P(
    Files, Refused,
    ::testing::Values(
        RefusedCase{"signature case", [](QStringList &l) { l[0] = "kolvar track designer#1.0"; },
                    "This doesn't look like a Kolvar track design file"},
        RefusedCase{"three lines", [](QStringList &l) { l = l.mid(0, 3); },
                    "This doesn't look like a Kolvar track design file"},
        RefusedCase{"width", [](QStringList &l) { l[2] = "wide"; }, "'wide' is not a valid integer value"},
        RefusedCase{"too wide", [](QStringList &l) { l[2] = "1001"; },
                    "The track design size 1001 x 2 is out of range (1 to 1000 tiles a side)"},
        RefusedCase{"no rows", [](QStringList &l) { l[3] = "0"; },
                    "The track design size 3 x 0 is out of range (1 to 1000 tiles a side)"},
        RefusedCase{"partial code", [](QStringList &l) { l[5] = "0000R0000001R0000201R0"; },
                    "Tile Rotation code not supported [R0]"},
        RefusedCase{"unknown piece", [](QStringList &l) { l[5] = "0000R0000501R000"; },
                    "The file conaints an invalid tile id"},
        RefusedCase{"unknown piece tile", [](QStringList &l) { l[5] = "0000R0000150R000"; },
                    "The file conaints an invalid tile id"},
        RefusedCase{"unknown palette id", [](QStringList &l) { l[5] = "0000R0000009R000"; },
                    "The file conaints an invalid tile id"},
        RefusedCase{"path point not a number",
                    [](QStringList &l) { l[l.size() - 2] = PointHex(std::nan(""), 25, 100, 100); },
                    "Point 2 of the track path is out of reach (nan, 25)"},
        RefusedCase{"path point far off", [](QStringList &l) { l[l.size() - 3] = PointHex(25, 1e300, 0, 0); },
                    "Point 1 of the track path is out of reach (25, 1e+300)"},
        RefusedCase{"path length not a number",
                    [](QStringList &l) { l[l.size() - 2] = PointHex(125, 25, 100, INFINITY); },
                    "Point 2 of the track path is out of reach (125, 25)"}));

// A refused load is not rolled back. Row 0 and the cell 0006R090 are read before the unknown id 9
// throws, so they stay in the design, and a caller that catches the exception holds a partly
// loaded grid.
TEST_F(Design, ARefusedLoadKeepsTheCellsReadSoFar)
{
    QStringList lines = DesignLines();
    lines[5] = "0006R0900009R000";
    EXPECT_THROW(design.LoadFromList(lines), platform::Exception);
    EXPECT_EQ(design.Cell(0, 1)->typeId, 3);
    EXPECT_EQ(design.Cell(1, 0)->typeId, 6);
}

TEST_F(Design, ShortRowLeavesTheRestOfTheRowEmpty)
{
    QStringList lines = DesignLines();
    lines[4] = "0002R090";
    design.LoadFromList(lines);
    EXPECT_EQ(design.Cell(0, 0)->rotation, 1);
    EXPECT_EQ(design.Cell(0, 1)->typeId, 0);
    EXPECT_EQ(design.Cell(0, 1)->sourceTile, design.PaletteTile(0));
}

TEST_F(Design, FileEndingInsideTheGridWarnsAndKeepsTheRowsRead)
{
    // This path is set before the load. The lines stop after the first of two grid rows, so the
    // path section is never reached and the one point is still there afterwards.
    design.Path().LoadFromStrings({"1", PointHex(1, 2, 0, 0)});
    const QStringList lines = DesignLines().mid(0, 5);
    EXPECT_EQ(design.LoadFromList(lines), QLatin1String("This file seems to be corrupted near line: 5; tile: 2, 1"));
    EXPECT_EQ(design.Cell(0, 2)->typeId, 100);
    EXPECT_EQ(design.Path().Count(), 1);
}

// The path is found by its mark, in upper or lower case, and not by counting 25 stock lines. With
// 3 lines the last position, 24, stays at 0; with 40 it gets its own line and the surplus is
// skipped.
TEST_F(Design, FewerOrMoreStockLinesStillFindThePath)
{
    for (int stockLines : {3, 40}) {
        QStringList lines = DesignLines().mid(0, 6);
        for (int i = 0; i < stockLines; ++i)
            lines << QString::number(i);
        lines << "#TRACK PATH" << "1" << PointHex(5, 5, 0, 0) << "";
        TrackDesign d;
        d.LoadFromList(lines);
        EXPECT_EQ(d.Path().Count(), 1) << stockLines;
        EXPECT_EQ(d.Stock(2), QLatin1String("2")) << stockLines;
        EXPECT_EQ(d.Stock(24), stockLines == 40 ? QLatin1String("24") : QLatin1String("0")) << stockLines;
    }
}

TEST_F(Design, FileNameAndFileSizeAreChecked)
{
    EXPECT_THROW(design.LoadFromFile(QString()), platform::Exception);
    EXPECT_THROW(design.SaveToFile(QString()), platform::Exception);
    EXPECT_THROW(design.LoadFromFile(dir.file("missing.rcp")), platform::FileError);
    const QString huge = dir.write("huge.rcp", QByteArray(TrackDesign::MaxFileBytes + 1, '0'));
    EXPECT_THROW(design.LoadFromFile(huge), platform::FileError);
}

// Shrinking to one cell drops the others for good: the curve at (0, 1) is empty after growing
// again. The sizes 0 and MaxTiles + 1 are ignored without an exception, so the grid stays 4 by 3.
TEST_F(Design, ResizeKeepsCellsAndFillsNewOnesEmpty)
{
    design.LoadFromList(DesignLines());
    design.Resize(1, 1);
    design.Resize(4, 3);
    EXPECT_EQ(design.Cell(0, 0)->typeId, 2);
    EXPECT_EQ(design.Cell(0, 1)->typeId, 0);
    EXPECT_EQ(design.Cell(2, 3)->typeId, 0);
    design.Resize(0, 5);
    design.Resize(4, TrackDesign::MaxTiles + 1);
    EXPECT_EQ(design.Columns(), 4);
    EXPECT_EQ(design.Rows(), 3);
}

TEST_F(Design, TileForIdFindsPaletteAndPieceTiles)
{
    EXPECT_EQ(design.TileForId(3), design.PaletteTile(3));
    EXPECT_EQ(design.TileForId(100), design.Piece(0).TileForId(100));
    EXPECT_EQ(design.TileForId(311)->typeId, 311);
    EXPECT_EQ(design.TileForId(408)->typeId, 408);
    EXPECT_THROW(design.TileForId(-1), platform::Exception);
}

TEST_F(Design, RendersFiftyPixelsACellWithOrWithoutGap)
{
    design.Resize(10, 4);
    QImage picture;
    design.RenderToBitmap(picture, false, false, 0);
    EXPECT_EQ(picture.size(), QSize(500, 200));
    EXPECT_EQ(picture.pixelColor(25, 25), QColor(Qt::white));  // an empty cell
    design.RenderToBitmap(picture, false, false, 1);
    EXPECT_EQ(picture.size(), QSize(510, 204));
    // The first cell covers x from 0 to 49, so x = 50 is the one-pixel gap after it.
    EXPECT_EQ(picture.pixelColor(50, 25), QColor(0xBF, 0xBF, 0xBF));  // the grid line
}

TEST_F(Design, RenderIntoABitmapOfTheSameSizeRedrawsAllOfIt)
{
    design.Resize(2, 1);
    QImage picture;
    design.RenderToBitmap(picture, false, false, 1);
    const QImage first = picture.copy();
    // Red is not part of the picture, so a pixel that the second call left alone would differ from
    // the first copy.
    picture.fill(Qt::red);
    design.RenderToBitmap(picture, false, false, 1);
    EXPECT_EQ(picture, first);
}

TEST_F(Design, RenderFitsTheBitmapAndDrawsThePath)
{
    design.LoadFromList(DesignLines());
    design.Path().SetPathColour(Qt::red);
    QImage picture(340, 400, QImage::Format_ARGB32);
    design.RenderToBitmap(picture, true, true, 0);
    // min((400 - 2 - 20) / 2, (340 - 3 - 20) / 3) = 105 pixels a cell
    EXPECT_EQ(picture.size(), QSize(315, 210));
    // The path lies at y = 25 in cells of 50, and at 105 pixels a cell that is 25 x 2.1 = 52.5,
    // drawn in pixel row 52. Two rows further down the line is already over.
    EXPECT_EQ(picture.pixelColor(105, 52), QColor(Qt::red));
    EXPECT_EQ(picture.pixelColor(105, 54), picture.pixelColor(105, 60));
}

// A point that is not a number, or far off, fits no pixel: the segments that touch it are not drawn, the others are.
TEST_F(Design, RenderLeavesOutThePathSegmentsOfAPointOutOfReach)
{
    for (const double malo : {std::nan(""), 1e300, -double(INFINITY)}) {
        TrackDesign d;
        d.LoadFromList(DesignLines());
        d.Path().SetPathColour(Qt::red);
        // LoadFromStrings takes such a point, though LoadFromList refuses it. The third point is
        // the bad one, so the segments to and from it are left out and the first, along y = 25,
        // must remain.
        d.Path().LoadFromStrings({"4", PointHex(25, 25, 0, 0), PointHex(125, 25, 100, 100),
                                  PointHex(malo, 75, 100, 200), PointHex(25, 75, 100, 300)});
        QImage picture;
        d.RenderToBitmap(picture, true, false, 0);
        ASSERT_EQ(picture.size(), QSize(150, 100));
        EXPECT_EQ(picture.pixelColor(75, 25), QColor(Qt::red)) << malo;
        int stray = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                stray += y != 25 && picture.pixelColor(x, y) == QColor(Qt::red);
        EXPECT_EQ(stray, 0) << malo;
    }
}

TEST_F(Design, RenderShowsTheBackgroundThroughWhiteWhenVisible)
{
    design.Resize(1, 1);
    QImage background(50, 50, QImage::Format_ARGB32);
    background.fill(Qt::blue);
    design.Cell(0, 0)->SetBackground(&background, QPoint(), 1, 1, 0, 0);
    QImage picture;
    design.RenderToBitmap(picture, false, false, 0);
    // Giving the cell a background is not enough; it shows once the design's background is
    // visible.
    EXPECT_EQ(picture.pixelColor(25, 25), QColor(Qt::white));
    design.Background().visible = true;
    design.RenderToBitmap(picture, false, false, 0);
    EXPECT_EQ(picture.pixelColor(25, 25), QColor(Qt::blue));
}

struct FitCase {
    QRect source, destination, expected;
};

class Fit : public ::testing::TestWithParam<FitCase> {};

TEST_P(Fit, KeepsProportionsCentred)
{
    EXPECT_EQ(designer::FitRect(GetParam().source, GetParam().destination), GetParam().expected);
}

// The smaller of the two scales wins and the rest is split evenly. For 3 x 2 in 100 x 10 the
// height allows 5, giving 15 x 10, and the left edge is 5 + 85 / 2, cut to 47. A source without
// width gives a null rectangle.
INSTANTIATE_TEST_SUITE_P(Rects, Fit,
                         ::testing::Values(FitCase{{0, 0, 500, 200}, {0, 0, 1000, 1000}, {0, 300, 1000, 400}},
                                           FitCase{{0, 0, 200, 500}, {0, 0, 1000, 1000}, {300, 0, 400, 1000}},
                                           FitCase{{0, 0, 100, 100}, {10, 20, 50, 50}, {10, 20, 50, 50}},
                                           FitCase{{0, 0, 3, 2}, {5, 5, 100, 10}, {47, 5, 15, 10}},
                                           FitCase{{0, 0, 0, 10}, {0, 0, 100, 100}, {}}));

}  // namespace

/*
 * Tests the path drawn over a track: its text form, its lengths, and the conversion between pixels
 * and centimetres. Points enter as pixels, are stored in centimetres at 50 to a tile, and carry
 * running lengths that later give the position at a distance. A saved path is a line with the
 * count and then a line of hex doubles for each point, and loading must cope with counts that do
 * not match the lines. The scale set by Draw has to be in place before points are added.
 */
#include "uTrackPath.h"

#include <gtest/gtest.h>

#include <cmath>

using timing::DoubleToHex;
using timing::HexToDouble;
using timing::TTrackPath;
using timing::TTrackPoint;

namespace {

struct HexCase {
    double value;
    const char *hex;
};

class DoubleHex : public ::testing::TestWithParam<HexCase> {};

TEST_P(DoubleHex, WritesLittleEndianBytesAndReadsThemBack)
{
    const HexCase c = GetParam();
    // The lowest byte comes first: 1.0 is 3FF0000000000000 as a 64-bit number and is written as
    // 000000000000F03F.
    EXPECT_EQ(DoubleToHex(c.value), QLatin1String(c.hex));
    EXPECT_EQ(HexToDouble(QLatin1String(c.hex)), c.value);
}

INSTANTIATE_TEST_SUITE_P(Values, DoubleHex,
                         ::testing::Values(HexCase{1.0, "000000000000F03F"}, HexCase{50.0, "0000000000004940"},
                                           HexCase{500.0, "0000000000407F40"}, HexCase{0.0, "0000000000000000"},
                                           HexCase{-2.5, "00000000000004C0"}));

TEST(HexToDouble, ShortLastPieceIsPaddedOnTheLeft)
{
    // "F" as the last piece reads as 0F.
    EXPECT_EQ(HexToDouble(QStringLiteral("00000000000000F")), HexToDouble(QStringLiteral("000000000000000F")));
    EXPECT_EQ(HexToDouble(QStringLiteral("000000000000F03")), HexToDouble(QStringLiteral("000000000000F003")));
}

TEST(HexToDouble, BlanksReadAsZeroAndLowerCaseIsAccepted)
{
    EXPECT_EQ(HexToDouble(QStringLiteral("000000000000f03f")), 1.0);
    // The six blanks are three whole pieces, each read as a zero byte.
    EXPECT_EQ(HexToDouble(QStringLiteral("      000000F03F")), 1.0);
}

TEST(HexToDouble, AnyPieceThatIsNotHexGivesZero)
{
    // Only the last piece is bad, but the whole value becomes zero; the F0 before it does not
    // count.
    EXPECT_EQ(HexToDouble(QStringLiteral("000000000000F0ZF")), 0.0);
    // Were the sign accepted, the first piece would read as zero and the value would be 1.0.
    EXPECT_EQ(HexToDouble(QStringLiteral("-00000000000F03F")), 0.0);
}

TEST(ContrastTextColor, BlackOnLightWhiteOnDark)
{
    EXPECT_EQ(timing::ContrastTextColor(Qt::yellow), QColor(Qt::black));
    EXPECT_EQ(timing::ContrastTextColor(Qt::blue), QColor(Qt::white));
}

// A path drawn on a 10-pixel-per-tile scale without margin or gap, so pixels times 5 are centimetres.
class PathFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The image size and the scale come first, since AddPoint works with the scale of the
        // latest Draw.
        path.SetImageSize(QSize(200, 200));
        path.Draw(10, 0, 0);
    }
    void Add(std::initializer_list<QPoint> pixels)
    {
        for (QPoint p : pixels)
            path.AddPoint(p.x(), p.y());
    }
    TTrackPath path;
};

TEST_F(PathFixture, AddPointConvertsPixelsAndSumsLengths)
{
    Add({{0, 0}, {30, 40}, {30, 0}});
    ASSERT_EQ(path.Count(), 3);
    EXPECT_DOUBLE_EQ(path.Point(1).x, 150);
    EXPECT_DOUBLE_EQ(path.Point(1).y, 200);
    // A point's segment length is the way from the point before it: 150 and 200 cm give 250. The
    // next segment adds 200, which makes 450.
    EXPECT_DOUBLE_EQ(path.Point(1).segmentLength, 250);
    EXPECT_DOUBLE_EQ(path.Point(2).cumulativeLength, 450);
    EXPECT_DOUBLE_EQ(path.TotalLength(), 450);
    EXPECT_TRUE(path.LayerVisible());
}

TEST_F(PathFixture, AddPointUsesMarginAndGapOfTheEditor)
{
    path.Draw(10, 10, 1);
    // The tile index of the gap count comes from the raw pixel, margin included.
    path.AddPoint(32, 15);
    // 32 / 10 gives three gaps, so x is 19 pixels or 95 cm. Taking the margin off first would
    // count two gaps and give 100.
    EXPECT_DOUBLE_EQ(path.Point(0).x, (32 - 10 - 3) * 5.0);
    EXPECT_DOUBLE_EQ(path.Point(0).y, (15 - 10 - 1) * 5.0);
}

TEST_F(PathFixture, TextRoundTripsPointsAndTotal)
{
    Add({{0, 0}, {30, 40}, {31, 7}, {3, 3}});
    const QStringList text = path.SaveToStrings();
    ASSERT_EQ(text.size(), 5);
    EXPECT_EQ(text[0], QLatin1String("4"));
    // 64 digits are four doubles of 16 digits each, all zero for the first point at the origin.
    EXPECT_EQ(text[1], QLatin1String("0000000000000000000000000000000000000000000000000000000000000000"));

    TTrackPath copy;
    copy.LoadFromStrings(text);
    ASSERT_EQ(copy.Count(), 4);
    for (int i = 0; i < 4; ++i) {
        // Exact comparison is right here, because the hex text holds each bit of the value.
        EXPECT_EQ(copy.Point(i).x, path.Point(i).x);
        EXPECT_EQ(copy.Point(i).y, path.Point(i).y);
        EXPECT_EQ(copy.Point(i).segmentLength, path.Point(i).segmentLength);
        EXPECT_EQ(copy.Point(i).cumulativeLength, path.Point(i).cumulativeLength);
    }
    EXPECT_EQ(copy.TotalLength(), path.TotalLength());
    EXPECT_EQ(copy.SaveToStrings(), text);
    // The fraction is not among the four saved numbers, so loading has to work it out from the
    // total.
    EXPECT_DOUBLE_EQ(copy.Point(3).cumulativeFraction, 1.0);
}

struct CountCase {
    const char *first;
    int pointLines;
    int expected;
};

class PathCount : public ::testing::TestWithParam<CountCase> {};

TEST_P(PathCount, ReadsAtMostTheLinesThatAreThere)
{
    const CountCase c = GetParam();
    TTrackPoint point;
    QStringList lines{QLatin1String(c.first)};
    for (int i = 1; i <= c.pointLines; ++i) {
        point.segmentLength = 10;
        // The lengths run 0, 10, 20, so the total shows which point was read last: 20 for three
        // points and 10 for two.
        point.cumulativeLength = 10.0 * (i - 1);
        lines.append(point.ToHex());
    }
    TTrackPath path;
    path.LoadFromStrings(lines);
    EXPECT_EQ(path.Count(), c.expected);
    // The total is the last point read.
    EXPECT_EQ(path.TotalLength(), c.expected > 0 ? 10.0 * (c.expected - 1) : 0.0);
}

// A count above the lines present is cut down to them, and a lower one leaves lines unread. Text
// that is no number, and a negative count, give an empty path.
INSTANTIATE_TEST_SUITE_P(Counts, PathCount,
                         ::testing::Values(CountCase{"5", 3, 3}, CountCase{"2", 3, 2}, CountCase{"0", 3, 0},
                                           CountCase{"five", 3, 0}, CountCase{"-4", 3, 0}, CountCase{"3", 0, 0}));

TEST(TrackPath, EmptyListGivesAnEmptyPath)
{
    TTrackPath path;
    path.LoadFromStrings({QStringLiteral("1"), QStringLiteral("0000000000000000")});
    // The second load has to clear what the first one left.
    path.LoadFromStrings({});
    EXPECT_EQ(path.Count(), 0);
    EXPECT_EQ(path.TotalLength(), 0);
}

TEST_F(PathFixture, PositionAtOnASinglePointStaysThere)
{
    Add({{4, 6}});
    TTrackPoint at;
    int hint = 0;
    // There is no segment to walk along, so even a distance far beyond the path stays at (20, 30).
    for (double d : {0.0, 10.0, 1e6}) {
        path.PositionAt(at, hint, d);
        EXPECT_DOUBLE_EQ(at.x, 20);
        EXPECT_DOUBLE_EQ(at.y, 30);
    }
}

TEST_F(PathFixture, PositionAtWalksEverySegmentKind)
{
    // right 100, down 100, diagonal back up-left 50√2, left 50
    Add({{0, 0}, {20, 0}, {20, 20}, {10, 10}, {0, 10}});
    struct Case {
        double d, x, y;
    } cases[] = {
        {0, 0, 0},     {40, 40, 0},                                       // horizontal, to the right
        {100, 100, 0},                                                    // exactly on a point: not past it
        {150, 100, 50},                                                   // vertical, down
        {200 + 25 * std::sqrt(2.0), 75, 75},                              // diagonal towards the upper left
        {200 + 50 * std::sqrt(2.0) + 20, 30, 50},                         // horizontal, to the left
    };
    for (const Case &c : cases) {
        TTrackPoint at;
        // Each case starts with its own hint, so none depends on where the one before it ended.
        int hint = 0;
        path.PositionAt(at, hint, c.d);
        EXPECT_NEAR(at.x, c.x, 1e-9) << c.d;
        EXPECT_NEAR(at.y, c.y, 1e-9) << c.d;
    }
}

TEST(TrackPath, GridToScreenAddsGapsOffsetsAndMargin)
{
    TTrackPath path;
    TTrackPoint p;
    p.x = 120;  // 2.4 tiles
    p.y = 25;
    // 120 cm are 24 pixels at 10 a tile, plus a gap for each of the two full tiles and the margin:
    // 36. For y the point lies in the first tile, so no gap is added.
    EXPECT_EQ(path.GridToScreen(10, 10, p, 1), QPoint(24 + 2 + 10, 5 + 0 + 10));
    path.SetOffset(3, 4);
    EXPECT_EQ(path.GridToScreen(50, 0, p, 0), QPoint(120 + 3, 25 + 4));
    // A tile size of zero gives the origin, and the offset set above is not added.
    EXPECT_EQ(path.GridToScreen(0, 10, p, 1), QPoint(0, 0));
    EXPECT_EQ(TTrackPath::GridToPixels(20, 130), 52);
    EXPECT_DOUBLE_EQ(TTrackPath::PixelsToGrid(20, 52), 130);
}

TEST_F(PathFixture, DrawPaintsTheLineInThePathColourOnATransparentLayer)
{
    path.SetPathColour(Qt::red);
    Add({{0, 5}, {20, 5}});
    // No Draw is called after the points are added, so AddPoint itself has to bring the layer up
    // to date.
    const QImage &layer = path.Layer();
    EXPECT_EQ(layer.size(), QSize(200, 200));
    EXPECT_EQ(layer.pixelColor(10, 5), QColor(Qt::red));
    // The line is one pixel thick, so the row below it stays transparent.
    EXPECT_EQ(layer.pixelColor(10, 6).alpha(), 0);
    path.SetVisible(false);
    path.Draw(10);
    EXPECT_FALSE(path.LayerVisible());
}

}  // namespace

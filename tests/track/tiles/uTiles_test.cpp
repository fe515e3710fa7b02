/*
 * Exercises a single track tile: its text code, its turns, its selection and type marks, its
 * background and its mirroring. A tile takes its picture from its constructor or from a source
 * tile through Assign, keeps its own turned copy and paints it on a target image. Rotation is
 * counted in clockwise quarter turns from 0 to 3, and the picture must follow it. The last test
 * checks that the picture store hands out stable images.
 */
#include "uTiles.h"

#include "Exception.h"
#include "TilePictures.h"

#include <gtest/gtest.h>

#include <QPainter>

using designer::TTile;

namespace {

// A 50 x 50 picture, grey with a red top-left square, so every quarter turn shows.
QImage MarkedPicture()
{
    // The red corner sits top left at rotation 0, top right at 1, bottom right at 2 and bottom
    // left at 3. The painter is a temporary that ends with its statement, so the image is no
    // longer being painted on when it is returned.
    QImage image(50, 50, QImage::Format_ARGB32);
    image.fill(Qt::gray);
    QPainter(&image).fillRect(0, 0, 10, 10, Qt::red);
    return image;
}

struct CodeCase {
    const char *code;
    int typeId;
    int rotation;
};

class TileCode : public ::testing::TestWithParam<CodeCase> {};

TEST_P(TileCode, ReadsTypeAndRotation)
{
    const CodeCase c = GetParam();
    // Starts as type 9, so the 0 expected for "abcdR000" shows that an unreadable number sets the
    // type to 0 rather than leaving it.
    TTile tile(nullptr, 9, nullptr, 0, 0, nullptr, nullptr);
    // Characters 1 to 4 are the type and 5 to 8 the rotation, so "0003r270" gives type 3 and 270 /
    // 90 = 3 turns. The R may be in either case, and anything after the eighth character is
    // ignored.
    tile.LeerCodigo(QLatin1String(c.code));
    EXPECT_EQ(tile.typeId, c.typeId);
    EXPECT_EQ(tile.rotation, c.rotation);
}

INSTANTIATE_TEST_SUITE_P(Codes, TileCode,
                         ::testing::Values(CodeCase{"0003r270", 3, 3}, CodeCase{"0002R090", 2, 1},
                                           CodeCase{"0100R180", 100, 2}, CodeCase{"abcdR000", 0, 0},
                                           CodeCase{"0405R090xyz", 405, 1}));

TEST(TileCode, BadRotationCodeIsNamedInTheError)
{
    TTile tile(nullptr, 0, nullptr, 0, 0, nullptr, nullptr);
    // The error names whatever stands from the fifth character on: "R45" for a short code, nothing
    // when the text ends before it. R360 is refused, not taken as a full turn back to 0.
    for (auto [code, named] : {std::pair{"0003R45", "R45"}, {"000", ""}, {"0003R360", "R360"}}) {
        try {
            tile.LeerCodigo(QLatin1String(code));
            ADD_FAILURE() << code;
        } catch (const platform::Exception &e) {
            EXPECT_EQ(e.message(), QStringLiteral("Tile Rotation code not supported [%1]").arg(QLatin1String(named)))
                << code;
        }
    }
}

TEST(TileCode, WritesFourDigitsAndTheRotation)
{
    TTile tile(nullptr, 2, nullptr, 0, 0, nullptr, nullptr);
    tile.rotation = 1;
    EXPECT_EQ(tile.CodigoTexto(), QLatin1String("0002R090"));
    // Four digits are a minimum width: 2 is padded to 0002, but 12345 is written whole.
    // RotationCode accepts 0 to 3, so 4 throws.
    tile.typeId = 12345;
    tile.rotation = 3;
    EXPECT_EQ(tile.CodigoTexto(), QLatin1String("12345R270"));
    EXPECT_THROW(designer::RotationCode(4), platform::Exception);
}

TEST(Tile, RotateTurnsThePictureClockwise)
{
    const QImage picture = MarkedPicture();
    TTile tile(nullptr, 2, &picture, 0, 0, nullptr, nullptr);
    // The size comes from the picture. The tile has no target, so it can be turned without
    // painting anywhere.
    EXPECT_EQ(tile.size, 50);
    tile.Rotate();
    EXPECT_EQ(tile.rotation, 1);
    EXPECT_EQ(tile.image.pixelColor(45, 5), QColor(Qt::red));
    EXPECT_EQ(tile.image.pixelColor(5, 5), QColor(Qt::gray));
}

TEST(Tile, SetRotationTurnsForwardOnly)
{
    const QImage picture = MarkedPicture();
    TTile tile(nullptr, 3, &picture, 0, 0, nullptr, nullptr);
    tile.SetRotation(3);
    // Going from 3 to 2 takes three more clockwise turns, six in all, which leaves the picture a
    // half turn from its start with red at the bottom right.
    tile.SetRotation(2);  // 3 -> 0 -> 1 -> 2
    EXPECT_EQ(tile.rotation, 2);
    EXPECT_EQ(tile.image.pixelColor(45, 45), QColor(Qt::red));
}

// A grid cell on a 100 x 60 target that took its picture from a palette tile.
class GridCell : public ::testing::Test {
protected:
    GridCell() : target(100, 60, QImage::Format_ARGB32), picture(MarkedPicture())
    {
        target.fill(Qt::black);
        // The cell was built without a picture, so its position and size are set by hand before
        // anything is painted. Assign has to come before SetRotation, because it brings in the
        // source's picture unturned.
        cell.x = 50;
        cell.size = 50;
        cell.Assign(&source);
        cell.SetRotation(1);
    }
    // The order of these members matters: the source tile points at the picture and the cell at
    // the target, so both images must be constructed first and destroyed last.
    QImage target;
    QImage picture;
    TTile source{nullptr, 2, &picture, 0, 0, nullptr, nullptr};
    TTile cell{&target, 0, nullptr, 1, 0, nullptr, nullptr};
};

// The cell covers x 50 to 99. After one turn its red corner covers x 90 to 99, so 95 is red, 55 is
// grey, and 45 lies outside the cell and stays black.
TEST_F(GridCell, DrawsItsTurnedPictureAtItsPosition)
{
    EXPECT_EQ(target.pixelColor(95, 5), QColor(Qt::red));
    EXPECT_EQ(target.pixelColor(55, 5), QColor(Qt::gray));
    EXPECT_EQ(target.pixelColor(45, 5), QColor(Qt::black));
}

TEST_F(GridCell, UnselectingRestoresTheSourcePictureAtTheCellRotation)
{
    // Selecting paints over the tile's own image, so unselecting must rebuild it from the source
    // and turn it again. Comparing with this copy catches a lost turn.
    const QImage before = cell.image;
    cell.SetSelected(true);
    EXPECT_EQ(cell.image.pixelColor(25, 25), QColor(Qt::red));
    EXPECT_NE(cell.image, before);
    cell.SetSelected(false);
    EXPECT_EQ(cell.image, before);
    EXPECT_EQ(cell.rotation, 1);
}

TEST_F(GridCell, MarksTouchOnlyTilesOfThatType)
{
    const QImage before = cell.image;
    // The cell was built as type 0 and became type 2 through Assign, so a mark for type 3 must
    // leave it alone.
    cell.MarkType(3, true);
    EXPECT_EQ(cell.image, before);
    cell.MarkType(2, true);
    EXPECT_EQ(cell.image.pixelColor(25, 25), QColor(0, 255, 0));
    cell.MarkType(2, false);
    EXPECT_EQ(cell.image, before);
}

TEST_F(GridCell, CopyWithoutImagesDrawsNothingUntilAssigned)
{
    auto record = TTile::CreateCopy(cell, false);
    EXPECT_TRUE(record->image.isNull());
    EXPECT_EQ(record->rotation, 1);
    EXPECT_EQ(record->sourceTile, &source);
    // The cell has already painted red at this spot; without the black fill that pixel would hide
    // whether the copy drew anything.
    target.fill(Qt::black);
    record->Draw();
    EXPECT_EQ(target.pixelColor(95, 5), QColor(Qt::black));
    // The rotation is saved before Assign and set again afterwards, so the result does not depend
    // on Assign keeping it. No Draw call follows: SetRotation paints the turned picture itself.
    const int kept = record->rotation;
    record->Assign(record->sourceTile);
    record->SetRotation(kept);
    EXPECT_EQ(target.pixelColor(95, 5), QColor(Qt::red));
}

TEST_F(GridCell, WhiteOfTheTileShowsTheBackgroundUnderIt)
{
    QImage white(50, 50, QImage::Format_ARGB32);
    white.fill(Qt::white);
    QPainter(&white).fillRect(0, 0, 10, 10, Qt::blue);
    TTile whiteSource(nullptr, 0, &white, 0, 0, nullptr, nullptr);
    cell.Assign(&whiteSource);
    QImage background(200, 60, QImage::Format_ARGB32);  // two columns: left half yellow, right half green
    background.fill(Qt::yellow);
    QPainter(&background).fillRect(100, 0, 100, 60, Qt::green);
    // The background is spread over one row of two columns, so the cell in column 1 shows the
    // right half, x 100 to 199, which is green. Blue at (52, 2) is the tile's own upper left
    // corner: the new picture lies unturned although the cell was at rotation 1 before Assign. A
    // null background brings the plain white back.
    cell.SetBackground(&background, QPoint(0, 0), 1, 2, 0, 1);
    EXPECT_TRUE(cell.HasOverlay());
    EXPECT_EQ(target.pixelColor(75, 30), QColor(Qt::green));
    EXPECT_EQ(target.pixelColor(52, 2), QColor(Qt::blue));
    cell.SetBackground(nullptr, QPoint(), 1, 2, 0, 1);
    EXPECT_FALSE(cell.HasOverlay());
    EXPECT_EQ(target.pixelColor(75, 30), QColor(Qt::white));
}

struct MirrorCase {
    int typeId;
    int rotation;
    bool horizontal;
    int expected;
};

class Mirror : public ::testing::TestWithParam<MirrorCase> {};

TEST_P(Mirror, ChangesTheRotationByTheTileKind)
{
    const MirrorCase c = GetParam();
    TTile tile(nullptr, c.typeId, nullptr, 0, 0, nullptr, nullptr);
    // Set directly rather than through SetRotation, since the tile has no picture to turn.
    tile.rotation = c.rotation;
    c.horizontal ? tile.MirrorHorizontal() : tile.MirrorVertical();
    EXPECT_EQ(tile.rotation, c.expected);
    EXPECT_EQ(tile.typeId, c.typeId);
}

// In these cases types 2 and 6 either swap two rotations a half turn apart, as 1 and 3, or keep
// theirs, while types 3, 4, 100 and 201 move by a quarter turn.
INSTANTIATE_TEST_SUITE_P(Table, Mirror,
                         ::testing::Values(MirrorCase{2, 1, true, 3}, MirrorCase{3, 0, false, 3},
                                           MirrorCase{3, 2, true, 3}, MirrorCase{201, 1, false, 2},
                                           MirrorCase{100, 0, true, 3}, MirrorCase{4, 0, false, 1},
                                           MirrorCase{2, 0, true, 0}, MirrorCase{6, 2, false, 0},
                                           MirrorCase{6, 1, false, 1}));

TEST(TilePictures, EveryPictureIsFiftyPixelsAndKeptInPlace)
{
    designer::TilePictures pictures;
    const QImage *straight = pictures.Picture(QStringLiteral("ImgStraight"));
    EXPECT_EQ(straight->size(), QSize(50, 50));
    EXPECT_EQ(pictures.Picture(QStringLiteral("LO004_I"))->size(), QSize(50, 50));
    // Asking again after another lookup must give the same address, so a tile may go on holding
    // the pointer it was given.
    EXPECT_EQ(pictures.Picture(QStringLiteral("ImgStraight")), straight);
    EXPECT_EQ(pictures.Picture(QStringLiteral("ImgEmpty"))->pixelColor(25, 25), QColor(Qt::white));
}

}  // namespace

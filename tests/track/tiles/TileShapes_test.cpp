/*
 * Checks that each track type has a picture of its own and that picture names lead to the right
 * type. The first half walks through the type ids, counts the pixels that are not off-track colour
 * and compares each picture, at its four quarter turns, with those of the other types. The second
 * half looks pictures up by name and expects the very image kept for the type, or a refusal for an
 * unknown name.
 */
#include "TileShapes.h"

#include "Exception.h"
#include "TilePictures.h"

#include <gtest/gtest.h>

#include <QTransform>

namespace {

using designer::TilePictures;
namespace shapes = designer::shapes;

// Road and kerb: every pixel that is not the off-track white.
int TrackPixels(const QImage &image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixelColor(x, y) != shapes::OffTrack;
    return count;
}

TEST(TileShapes, EveryTypeIdIsDrawnAsItsOwnTrack)
{
    TilePictures pictures;
    std::vector<std::pair<int, QImage>> turned;  // every picture at its four quarter turns
    // A picture has 2500 pixels, so more than 50 of them, or 2 percent, must be track. Type 0 is
    // the empty tile and must have none.
    for (int id : shapes::TypeIds()) {
        bool known = false;
        shapes::ElementOf(id, &known);
        EXPECT_TRUE(known) << id;
        const QImage &picture = *pictures.ForType(id);
        ASSERT_EQ(picture.size(), QSize(50, 50)) << id;
        if (id == 0)
            EXPECT_EQ(TrackPixels(picture), 0);
        else
            EXPECT_GT(TrackPixels(picture), 50) << "type " << id << " shows no track";
        for (int r = 0; r < 4; ++r)
            turned.emplace_back(id, picture.transformed(QTransform().rotate(90 * r)));
    }
    // No element looks like another one, however it is turned.
    for (const auto &[id, picture] : turned)
        for (int other : shapes::TypeIds())
            if (other != id) {
                // The other picture can stay unturned, because the turned list already holds every
                // quarter turn of the first one. Images are compared by content here, not by
                // address.
                EXPECT_NE(picture, *pictures.ForType(other)) << "type " << id << " drawn as type " << other;
            }
}

TEST(TileShapes, AnUnknownIdHasNoTrack)
{
    // Starts as true so that the check below proves ElementOf writes false for an unknown id
    // instead of leaving the flag alone.
    bool known = true;
    EXPECT_EQ(shapes::ElementOf(99, &known).family, nullptr);
    EXPECT_FALSE(known);
}

// Several names may lead to one type, as ImgStraight and D00 both give 2. A suffix matters: LO004
// is type 0 while LO004_I is 306.
struct NameCase {
    const char *name;
    int typeId;
};

class PictureName : public ::testing::TestWithParam<NameCase> {};

TEST_P(PictureName, ShowsTheTrackOfItsType)
{
    TilePictures pictures;
    EXPECT_EQ(TilePictures::TypeOfPicture(QLatin1String(GetParam().name)), GetParam().typeId);
    // Both sides are pointers, so this demands the same image object, not merely an equal one.
    EXPECT_EQ(pictures.Picture(QLatin1String(GetParam().name)), pictures.ForType(GetParam().typeId));
}

// The palette's pictures and the pieces' pictures of the same element are one picture.
INSTANTIATE_TEST_SUITE_P(Table, PictureName,
                         ::testing::Values(NameCase{"ImgStraight", 2}, NameCase{"D00", 2}, NameCase{"D01", 100},
                                           NameCase{"C00", 1}, NameCase{"LO011", 1}, NameCase{"LO004", 0},
                                           NameCase{"imgRightWCurve", 202}, NameCase{"C01", 202},
                                           NameCase{"iLO01_R", 300}, NameCase{"LO001", 300},
                                           NameCase{"ILO06_R", 305}, NameCase{"LO012", 305},
                                           NameCase{"ILO01_L", 306}, NameCase{"LO004_I", 306},
                                           NameCase{"LO009_I", 311}, NameCase{"C300", 400},
                                           NameCase{"C322", 408}));

// The two lookups fail differently: TypeOfPicture returns -1, while Picture throws, so its callers
// get no null pointer for a misspelt name.
TEST(TilePictures, AnUnknownNameIsRefused)
{
    TilePictures pictures;
    EXPECT_EQ(TilePictures::TypeOfPicture(QStringLiteral("ImgNothing")), -1);
    EXPECT_THROW(pictures.Picture(QStringLiteral("ImgNothing")), platform::Exception);
}

}  // namespace

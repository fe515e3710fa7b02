/*
 * Turns picture names into pointers to cached tile images. A name is first looked up for its type
 * id, then the id for its image, which shapes::DrawElement draws at the first request. Names that
 * share a type id therefore get the same pointer. The pointers stay valid as long as the
 * TilePictures object that owns the images.
 */
#include "TilePictures.h"

#include "Exception.h"
#include "TileShapes.h"

#include <QHash>

namespace designer {

int TilePictures::TypeOfPicture(const QString &name)
{
    static const QHash<QString, int> types = [] {
        QHash<QString, int> t{
            // The palette.
            {"ImgEmpty", 0}, {"ImgSolid", 1}, {"ImgStraight", 2}, {"ImgCurve", 3}, {"ImgIntCurve", 4},
            {"imgLtSTraight", 5}, {"imgFinishLine", 6}, {"ImgDualCorner", 7}, {"ImgDualTriangle", 8},
            {"ImgTriangle", 100}, {"imgLeftWCurve", 200}, {"imgCenterWCurve", 201}, {"imgRightWCurve", 202},
            // The diagonal and the large curve.
            {"D00", 2}, {"D01", 100}, {"D10", 1}, {"C00", 1}, {"C10", 200}, {"C11", 201}, {"C01", 202},
            // The large oval: its right half numbered from its middle, its left half from its left side.
            {"LO001", 300}, {"LO002", 301}, {"LO003", 302}, {"LO004", 0}, {"LO006", 1}, {"LO007", 303},
            {"LO008", 304}, {"LO011", 1}, {"LO012", 305}, {"LO001_I", 0}, {"LO002_I", 308}, {"LO003_I", 307},
            {"LO004_I", 306}, {"LO005_I", 310}, {"LO006_I", 309}, {"LO007_I", 1}, {"LO009_I", 311},
            {"LO010_I", 1}};
        const char *const rightLeft[] = {"iLO01_R", "ILO02_R", "ILO03_R", "ILO04_R", "ILO05_R", "ILO06_R",
                                         "ILO01_L", "ILO02_L", "ILO03_L", "ILO04_L", "ILO05_L", "ILO06_L"};
        for (int k = 0; k < 12; ++k)
            t.insert(QLatin1String(rightLeft[k]), 300 + k);
        // The names run row by row through a 3 x 3 block: k = 5 gives C312 and id 405, which
        // TileShapes reads back as row 1, column 2.
        for (int k = 0; k < 9; ++k)
            t.insert(QStringLiteral("C3%1%2").arg(k / 3).arg(k % 3), 400 + k);
        return t;
    }();
    return types.value(name, -1);
}

const QImage *TilePictures::ForType(int typeId)
{
    // Adding to a std::map leaves its other elements in place, so pointers handed out earlier
    // survive later inserts; a container that moves its elements would break them.
    auto it = pictures_.find(typeId);
    if (it == pictures_.end())
        it = pictures_.emplace(typeId, shapes::DrawElement(typeId)).first;
    return &it->second;
}

const QImage *TilePictures::Picture(const QString &name)
{
    const int typeId = TypeOfPicture(name);
    // Id 0 is the empty tile and a valid result, so the test is for negatives.
    if (typeId < 0)
        throw platform::Exception(QStringLiteral("No tile picture named %1").arg(name));
    return ForType(typeId);
}

std::vector<const QImage *> TilePictures::Pictures(const QStringList &names)
{
    std::vector<const QImage *> result;
    result.reserve(static_cast<size_t>(names.size()));
    for (const QString &name : names)
        result.push_back(Picture(name));
    return result;
}

}  // namespace designer

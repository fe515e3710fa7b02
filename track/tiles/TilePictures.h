#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

#include <map>
#include <vector>

namespace designer {

// The 50 x 50 pictures of the palette and the stock pieces, drawn on first use and kept for the program's life,
// so tiles may point at them. Names are those of the designer's picture controls (ImgStraight, D01, LO004_I ...);
// every name shows the track of one type id (TileShapes), so a cell looks the same whether it was painted from the
// palette, placed with a piece or read from a file.
class TilePictures {
public:
    static constexpr int Size = 50;

    // Throws platform::Exception for a name that is not one of the designer's pictures.
    const QImage *Picture(const QString &name);
    std::vector<const QImage *> Pictures(const QStringList &names);
    const QImage *ForType(int typeId);

    // The type id a picture name shows; -1 for an unknown name.
    static int TypeOfPicture(const QString &name);

private:
    std::map<int, QImage> pictures_;
};

}  // namespace designer

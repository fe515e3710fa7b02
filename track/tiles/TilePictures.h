#pragma once

#include <QImage>
#include <QString>

#include <map>
#include <vector>

namespace designer {

// The 50 x 50 pictures of the palette and the stock pieces, drawn on first use and kept for the program's life,
// so tiles may point at them. Names are those of the designer's picture controls (ImgStraight, D01, LO004_I ...).
class TilePictures {
public:
    static constexpr int Size = 50;

    const QImage *Picture(const QString &name);
    std::vector<const QImage *> Pictures(const QStringList &names);

private:
    std::map<QString, QImage> pictures_;
};

}  // namespace designer

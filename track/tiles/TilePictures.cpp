#include "TilePictures.h"

#include <QPainter>
#include <QPainterPath>

namespace designer {

namespace {

// Light enough (green above 200) to stay on a printable picture, where the asphalt turns black.
const QColor Grass(0xA8, 0xD8, 0x8C);
const QColor Asphalt(0x58, 0x58, 0x58);
const QColor Kerb(0xF0, 0xF0, 0xF0);

// A quarter ring centred on the bottom-right corner: the base curve joins the bottom and the right edge.
void DrawCurve(QPainter &p, int inner, int outer)
{
    const int s = TilePictures::Size;
    QPainterPath ring;
    ring.addEllipse(QPointF(s, s), outer, outer);
    QPainterPath hole;
    hole.addEllipse(QPointF(s, s), inner, inner);
    p.fillPath(ring.subtracted(hole), Asphalt);
}

QImage Draw(const QString &name)
{
    const int s = TilePictures::Size;
    QImage image(s, s, QImage::Format_ARGB32_Premultiplied);
    if (name == QLatin1String("ImgEmpty")) {
        image.fill(Qt::white);
        return image;
    }
    image.fill(Grass);
    QPainter p(&image);
    if (name == QLatin1String("ImgSolid") || name == QLatin1String("D10") || name == QLatin1String("C00")) {
        p.fillRect(image.rect(), Asphalt);
    } else if (name == QLatin1String("ImgStraight") || name == QLatin1String("imgLtSTraight") ||
               name == QLatin1String("D00")) {
        // The base straight runs left to right.
        p.fillRect(0, 10, s, 30, Asphalt);
        p.fillRect(0, 10, s, 2, Kerb);
        p.fillRect(0, 38, s, 2, Kerb);
    } else if (name == QLatin1String("imgFinishLine")) {
        p.fillRect(0, 10, s, 30, Asphalt);
        for (int y = 10; y < 40; y += 5)
            p.fillRect(22 + (y / 5 % 2) * 3, y, 3, 5, Kerb);
    } else if (name == QLatin1String("ImgCurve")) {
        DrawCurve(p, 10, 40);
    } else if (name == QLatin1String("ImgIntCurve")) {
        DrawCurve(p, 0, 25);
    } else {
        // Parts of stock pieces: a half of the tile in asphalt along the diagonal, tinted per picture so that
        // neighbouring parts stay apart.
        const QColor tint = QColor::fromHsv(static_cast<int>(qHash(name) % 360), 60, 200);
        image.fill(tint);
        const QPointF corner[] = {{0, s}, {s, s}, {s, 0}};
        p.setBrush(Asphalt);
        p.setPen(Qt::NoPen);
        p.drawPolygon(corner, 3);
    }
    return image;
}

}  // namespace

const QImage *TilePictures::Picture(const QString &name)
{
    auto it = pictures_.find(name);
    if (it == pictures_.end())
        it = pictures_.emplace(name, Draw(name)).first;
    return &it->second;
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

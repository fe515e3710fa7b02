#include "TileShapes.h"

#include <QPainter>
#include <QPainterPathStroker>

#include <QtMath>

#include <cmath>
#include <map>

namespace designer::shapes {

// Asphalt and red stay dark or coloured on a printable picture; the off-track white lets a background show.
const QColor Asphalt(0x58, 0x58, 0x58);
const QColor KerbRed(0xD8, 0x30, 0x30);
const QColor KerbWhite(0xF0, 0xF0, 0xF0);
const QColor OffTrack(0xFF, 0xFF, 0xFF);
const QColor Seam(0x78, 0x78, 0x78);

namespace {

constexpr double T = Tile;
constexpr double KerbWidth = 4;
// The large curve's island: wider than a tile's quarter, so that it reaches into the wide curves beside the centre,
// and clear of the piece's solid corners (70.7 pixels from the centre).
constexpr double IslandRadius = 62;
constexpr double DualCornerIsland = 20;

QPainterPath Rect(double width, double height)
{
    QPainterPath p;
    p.addRect(0, 0, width, height);
    return p;
}

QPainterPath Ellipse(QPointF centre, double rx, double ry)
{
    QPainterPath p;
    p.addEllipse(centre, rx, ry);
    return p;
}

QPainterPath Disc(QPointF centre, double r)
{
    return Ellipse(centre, r, r);
}

QPainterPath Polygon(std::initializer_list<QPointF> points)
{
    QPainterPath p;
    p.addPolygon(QPolygonF(QList<QPointF>(points)));
    p.closeSubpath();
    return p;
}

QPainterPath Line(std::initializer_list<QPointF> points)
{
    QPainterPath p;
    bool first = true;
    for (const QPointF &point : points) {
        if (first)
            p.moveTo(point);
        else
            p.lineTo(point);
        first = false;
    }
    return p;
}

const QPainterPath &Tile1()
{
    static const QPainterPath tile = Rect(T, T);
    return tile;
}

// The straight: its kerb along the top edge, drawn past the tile's ends so that it runs out at both.
Family Straight(bool plain, Marking marking)
{
    Family f;
    f.road = Tile1();
    f.kerbs.push_back({Line({{-T, 0}, {2 * T, 0}}), Tile1(), plain});
    f.marking = marking;
    return f;
}

// The kerb inside a closed edge: a curve's or a rim's outer edge, an island's rim.
Kerb InsideOf(const QPainterPath &circle)
{
    return {circle, circle};
}

struct Families {
    Family solid;
    Family straight = Straight(false, Marking::None);
    Family secondStraight = Straight(true, Marking::None);
    Family finishLine = Straight(false, Marking::FinishLine);
    Family curve, innerCurve, dualCorner, triangle, dualTriangle, largeCurve, largeOval, curve30;

    Families()
    {
        solid.road = Tile1();

        // The outer corner of a turn: road inside the quarter circle round the bottom-right corner.
        const QPainterPath outer = Disc({T, T}, T);
        curve.road = outer.intersected(Tile1());
        curve.kerbs.push_back(InsideOf(outer));

        // The quarter of a round island at the top-right corner: four of them make an island a road turns round.
        const QPainterPath island = Disc({T, 0}, T);
        innerCurve.road = Tile1().subtracted(island);
        innerCurve.kerbs.push_back(InsideOf(island));

        // A curve with a small island at its inner corner: a one-tile lane turning round it.
        const QPainterPath small = Disc({T, T}, DualCornerIsland);
        dualCorner.road = outer.intersected(Tile1()).subtracted(small);
        dualCorner.kerbs.push_back(InsideOf(outer));
        dualCorner.kerbs.push_back(InsideOf(small));

        // Road on the bottom-left half, its edge along the diagonal from the top-left to the bottom-right corner.
        triangle.road = Polygon({{0, 0}, {0, T}, {T, T}});
        triangle.kerbs.push_back({Line({{-T, -T}, {2 * T, 2 * T}}), triangle.road});

        // Two diagonal edges meeting in the middle: road all round a notch from the top edge.
        dualTriangle.road = Tile1().subtracted(Polygon({{0, 0}, {T, 0}, {T / 2, T / 2}}));
        dualTriangle.kerbs.push_back({Line({{-T, -T}, {T / 2, T / 2}, {2 * T, -T}}), dualTriangle.road});

        // The large curve: a round island in the middle of 4 x 4 tiles of road.
        const QPointF centre4(2 * T, 2 * T);
        largeCurve.rows = largeCurve.columns = 4;
        const QPainterPath island4 = Disc(centre4, IslandRadius);
        largeCurve.road = Rect(4 * T, 4 * T).subtracted(island4);
        largeCurve.kerbs.push_back(InsideOf(island4));

        // The large oval: the large curve's island in the middle of an elliptic rim that touches the piece's sides.
        largeOval.rows = 6;
        largeOval.columns = 8;
        const QPointF centreOval(4 * T, 3 * T);
        const QPainterPath rim = Ellipse(centreOval, 4 * T, 3 * T);
        const QPainterPath islandOval = Disc(centreOval, IslandRadius);
        largeOval.road = rim.subtracted(islandOval);
        largeOval.kerbs.push_back(InsideOf(rim));
        largeOval.kerbs.push_back(InsideOf(islandOval));

        // The 30-degree curve: a two-tile road turning round the bottom-right corner of 3 x 3 tiles, from the
        // bottom edge to the right edge. The inner kerb lies on the road, where a straight beside it has its own.
        curve30.rows = curve30.columns = 3;
        const QPointF corner(3 * T, 3 * T);
        const QPainterPath rim30 = Disc(corner, 3 * T);
        const QPainterPath island30 = Disc(corner, T);
        curve30.road = rim30.intersected(Rect(3 * T, 3 * T)).subtracted(island30);
        curve30.kerbs.push_back(InsideOf(rim30));
        curve30.kerbs.push_back({island30, curve30.road});
        // Its three 30-degree pieces meet along two radii.
        for (double degrees : {30.0, 60.0}) {
            const double a = qDegreesToRadians(degrees);
            const QPointF towards(-std::cos(a), -std::sin(a));
            curve30.seams.moveTo(corner + towards * T);
            curve30.seams.lineTo(corner + towards * 3 * T);
        }
    }
};

const Families &All()
{
    static const Families families;
    return families;
}

void PaintKerb(QPainter &p, const Kerb &kerb)
{
    QPainterPathStroker stroker;
    stroker.setJoinStyle(Qt::MiterJoin);
    stroker.setCapStyle(Qt::FlatCap);
    stroker.setWidth(2 * KerbWidth);
    p.fillPath(stroker.createStroke(kerb.edge).intersected(kerb.side), KerbWhite);
    if (kerb.plain)
        return;
    stroker.setWidth(KerbWidth);
    p.fillPath(stroker.createStroke(kerb.edge).intersected(kerb.side), KerbRed);
}

// A chequered band across the road in the middle of the tile, below its kerb.
void PaintFinishLine(QPainter &p)
{
    const int square = 6;
    const int left = Tile / 2 - 3 * square / 2;
    for (int row = 0; KerbWidth + row * square < Tile; ++row)
        for (int column = 0; column < 3; ++column)
            p.fillRect(QRectF(left + column * square, KerbWidth + row * square, square, square),
                       (row + column) % 2 ? KerbWhite : QColor(0x20, 0x20, 0x20));
}

}  // namespace

Element ElementOf(int typeId, bool *known)
{
    const Families &f = All();
    Element e;
    bool found = true;
    switch (typeId) {
    case 0: break;
    case 1: e.family = &f.solid; break;
    case 2: e.family = &f.straight; break;
    case 3: e.family = &f.curve; break;
    case 4: e.family = &f.innerCurve; break;
    case 5: e.family = &f.secondStraight; break;
    case 6: e.family = &f.finishLine; break;
    case 7: e.family = &f.dualCorner; break;
    case 8: e.family = &f.dualTriangle; break;
    case 100: e.family = &f.triangle; break;
    // The wide curves are the cells beside and at the large curve's centre, as the piece holds them unturned.
    case 200: e = {&f.largeCurve, 1, 0}; break;
    case 201: e = {&f.largeCurve, 1, 1}; break;
    case 202: e = {&f.largeCurve, 0, 1}; break;
    default:
        if (typeId >= 300 && typeId <= 311) {
            // The cells of the large oval's right-hand parts 1 to 6, then of the left-hand ones.
            static const int cells[12][2] = {{0, 4}, {0, 5}, {0, 6}, {1, 6}, {1, 7}, {2, 7},
                                             {0, 3}, {0, 2}, {0, 1}, {1, 1}, {1, 0}, {2, 0}};
            e = {&f.largeOval, cells[typeId - 300][0], cells[typeId - 300][1]};
        } else if (typeId >= 400 && typeId <= 408) {
            e = {&f.curve30, (typeId - 400) / 3, (typeId - 400) % 3};
        } else {
            found = false;
        }
    }
    if (known)
        *known = found;
    return e;
}

const std::vector<int> &TypeIds()
{
    static const std::vector<int> ids = [] {
        std::vector<int> v{0, 1, 2, 3, 4, 5, 6, 7, 8, 100, 200, 201, 202};
        for (int id = 300; id <= 311; ++id)
            v.push_back(id);
        for (int id = 400; id <= 408; ++id)
            v.push_back(id);
        return v;
    }();
    return ids;
}

QImage DrawFamily(const Family &family)
{
    QImage image(family.columns * Tile, family.rows * Tile, QImage::Format_ARGB32_Premultiplied);
    image.fill(OffTrack);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setClipRect(image.rect());
    p.fillPath(family.road, Asphalt);
    p.setPen(QPen(Seam, 1));
    p.drawPath(family.seams);
    for (const Kerb &kerb : family.kerbs)
        PaintKerb(p, kerb);
    if (family.marking == Marking::FinishLine)
        PaintFinishLine(p);
    return image;
}

QImage DrawElement(int typeId)
{
    const Element e = ElementOf(typeId);
    if (!e.family) {
        QImage empty(Tile, Tile, QImage::Format_ARGB32_Premultiplied);
        empty.fill(OffTrack);
        return empty;
    }
    // A piece's block is drawn once for all its cells.
    thread_local std::map<const Family *, QImage> blocks;
    auto it = blocks.find(e.family);
    if (it == blocks.end())
        it = blocks.emplace(e.family, DrawFamily(*e.family)).first;
    return it->second.copy(e.column * Tile, e.row * Tile, Tile, Tile);
}

}  // namespace designer::shapes

/*
 * Draws the designer's icons in code, so no image files are needed for them. DesignerIcon prepares
 * a transparent 24 by 24 pixmap with a common pen, and the case for the requested glyph paints on
 * it in pixel coordinates. Arrow and Sheet hold the shapes that several glyphs share. Later shapes
 * cover earlier ones, so the drawing order within a case matters.
 */
#include "DesignerIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace designer {

namespace {

void Arrow(QPainter &p, QPointF from, QPointF to)
{
    p.drawLine(from, to);
    // The line runs back from the tip, and QLineF keeps its start point when length or angle
    // changes. Both barbs therefore stay attached to the tip, 5 pixels long and 30 degrees to
    // either side of the shaft.
    const QLineF line(to, from);
    QLineF a = line;
    a.setLength(5);
    a.setAngle(line.angle() + 30);
    QLineF b = line;
    b.setLength(5);
    b.setAngle(line.angle() - 30);
    p.drawLine(a);
    p.drawLine(b);
}

// A page with its top right corner cut off. It leaves the brush white, so callers set their own
// colour afterwards.
void Sheet(QPainter &p)
{
    p.setBrush(Qt::white);
    p.drawPolygon(QPolygonF{{5, 2}, {15, 2}, {19, 6}, {19, 21}, {5, 21}});
}

}  // namespace

QIcon DesignerIcon(Glyph glyph)
{
    QPixmap pixmap(24, 24);
    // A new pixmap has undefined content, so it must be filled before painting.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(30, 30, 60), 1.6));
    switch (glyph) {
    case Glyph::Select:
        p.setBrush(Qt::white);
        p.drawPolygon(QPolygonF{{6, 3}, {6, 19}, {10, 15}, {13, 21}, {15, 20}, {12, 14}, {17, 14}});
        break;
    case Glyph::UseTile:
        p.setBrush(QColor(120, 120, 120));
        p.drawRect(3, 10, 10, 10);
        p.setBrush(Qt::white);
        p.drawPolygon(QPolygonF{{14, 3}, {21, 10}, {15, 12}, {12, 9}});
        break;
    case Glyph::Path:
        // Replaces the common pen for this glyph; the painter is local, so other icons are not
        // affected.
        p.setPen(QPen(QColor(200, 160, 0), 2.2));
        p.drawPolyline(QPolygonF{{3, 19}, {8, 6}, {15, 16}, {21, 4}});
        break;
    case Glyph::Pen:
        p.setBrush(QColor(255, 210, 80));
        p.drawPolygon(QPolygonF{{4, 20}, {6, 14}, {17, 3}, {21, 7}, {10, 18}});
        break;
    case Glyph::Eraser:
        p.setBrush(QColor(240, 130, 150));
        p.drawPolygon(QPolygonF{{3, 15}, {12, 6}, {20, 14}, {13, 21}, {8, 21}});
        break;
    case Glyph::New:
        Sheet(p);
        break;
    case Glyph::Load:
        p.setBrush(QColor(240, 200, 90));
        p.drawPolygon(QPolygonF{{2, 6}, {9, 6}, {11, 8}, {21, 8}, {21, 20}, {2, 20}});
        break;
    case Glyph::Save:
        p.setBrush(QColor(70, 100, 180));
        p.drawRect(3, 3, 18, 18);
        p.setBrush(Qt::white);
        p.drawRect(7, 3, 10, 6);
        p.drawRect(6, 13, 12, 8);
        break;
    case Glyph::Print:
        p.setBrush(Qt::white);
        p.drawRect(7, 3, 10, 6);
        p.setBrush(QColor(160, 160, 160));
        p.drawRect(3, 9, 18, 8);
        p.setBrush(Qt::white);
        // Drawn last so that the paper coming out covers the lower part of the grey body.
        p.drawRect(7, 14, 10, 7);
        break;
    case Glyph::Undo:
        p.setBrush(Qt::NoBrush);
        // Qt counts arc angles in sixteenths of a degree, and a negative span runs clockwise. This
        // arc starts at the top centre (12, 6), where the arrow also begins, and ends just left of
        // the bottom.
        p.drawArc(QRectF(5, 6, 14, 12), 90 * 16, -200 * 16);
        Arrow(p, {12, 6}, {5, 6});
        break;
    case Glyph::Copy:
        Sheet(p);
        p.setBrush(QColor(120, 160, 120));
        p.drawRect(8, 9, 8, 8);
        break;
    case Glyph::CopyPrintable:
        Sheet(p);
        p.setBrush(Qt::black);
        p.drawRect(8, 9, 8, 8);
        break;
    case Glyph::FlipHorizontal:
        p.drawLine(12, 2, 12, 22);
        Arrow(p, {9, 12}, {2, 12});
        Arrow(p, {15, 12}, {22, 12});
        break;
    case Glyph::FlipVertical:
        p.drawLine(2, 12, 22, 12);
        Arrow(p, {12, 9}, {12, 2});
        Arrow(p, {12, 15}, {12, 22});
        break;
    case Glyph::Rotate:
        p.setBrush(Qt::NoBrush);
        // Runs clockwise from the left over the top and right to the bottom centre (12, 20), where
        // the arrow takes over.
        p.drawArc(QRectF(4, 4, 16, 16), 180 * 16, -270 * 16);
        Arrow(p, {12, 20}, {19, 20});
        break;
    case Glyph::Play:
        p.setBrush(QColor(40, 160, 40));
        p.drawPolygon(QPolygonF{{6, 4}, {20, 12}, {6, 20}});
        break;
    case Glyph::Stop:
        p.setBrush(QColor(200, 40, 40));
        p.drawRect(5, 5, 14, 14);
        break;
    case Glyph::Preview:
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(3, 3, 13, 13));
        // The handle starts close to the rim: the circle has its centre at (9.5, 9.5) and a radius
        // of 6.5, and (14, 14) lies about 6.4 away.
        p.drawLine(QPointF(14, 14), QPointF(21, 21));
        break;
    }
    return QIcon(pixmap);
}

}  // namespace designer

/*
 * Holds a tile's type, rotation and picture and paints them into the target image. The image
 * member is stored already turned, so Rotate changes number and pixels together and Assign copies
 * both. Marks are painted straight into image and removed by assigning the source tile again and
 * turning it to the kept rotation. A background stays apart in overlay and is joined with the
 * image at drawing time.
 */
#include "uTiles.h"

#include "Exception.h"

#include <QPainter>
#include <QTransform>

#include <cmath>
#include <unordered_map>

namespace designer {

namespace {

const char *const RotationCodes[] = {"R000", "R090", "R180", "R270"};

// Rotation swaps of a mirror: each pair a-b exchanges rotation a and b.
struct Swap {
    int a, b;
};

int Swapped(int rotation, std::initializer_list<Swap> swaps)
{
    // The first match returns at once, so a later pair can't swap the result back; a rotation in
    // no pair stays as it is.
    for (const Swap &s : swaps) {
        if (rotation == s.a)
            return s.b;
        if (rotation == s.b)
            return s.a;
    }
    return rotation;
}

// The rotation that shows a tile's picture mirrored left to right, or top to bottom.
int MirroredRotation(int typeId, int rotation, bool leftToRight)
{
    // A type 3 curve turns round its bottom-right corner. Mirrored left to right that corner is
    // bottom-left, one clockwise turn on, hence 0-1 and 2-3. Types 4 and 100 start from the other
    // diagonal, so they take the opposite set.
    const std::initializer_list<Swap> acrossCorner[] = {{{0, 1}, {2, 3}}, {{0, 3}, {1, 2}}};
    if (typeId == 3 || typeId == 7 || typeId == 200 || typeId == 201 || typeId == 202)
        return Swapped(rotation, acrossCorner[leftToRight ? 0 : 1]);
    if (typeId == 4 || typeId == 100)
        return Swapped(rotation, acrossCorner[leftToRight ? 1 : 0]);
    return leftToRight ? Swapped(rotation, {{1, 3}}) : Swapped(rotation, {{0, 2}});
}

// A design shares a few dozen pictures among all its cells; turning a copy per cell would keep a picture per cell
// (10 KB each, 10 GB for the largest grid). Turned pictures are remembered by the picture they were turned from.
QImage TurnedClockwise(const QImage &image)
{
    thread_local std::unordered_map<qint64, QImage> turned;
    // An image's cacheKey changes when its pixels are painted on, so a tile with a dot gets its
    // own entry and never the unmarked picture's.
    if (const auto it = turned.find(image.cacheKey()); it != turned.end())
        return it->second;
    // Emptying the map bounds its memory; tiles keep their pictures, because QImage data is
    // reference counted.
    if (turned.size() > 4096)
        turned.clear();
    return turned.emplace(image.cacheKey(), image.transformed(QTransform().rotate(90))).first->second;
}

}  // namespace

int RotationFromCode(const QString &code)
{
    for (int r = 0; r < 4; ++r)
        if (code.compare(QLatin1String(RotationCodes[r]), Qt::CaseInsensitive) == 0)
            return r;
    throw platform::Exception(QStringLiteral("Tile Rotation code not supported [%1]").arg(code));
}

QString RotationCode(int rotation)
{
    if (rotation < 0 || rotation > 3)
        throw platform::Exception(QStringLiteral("Tile Rotation type not supported [%1]").arg(rotation));
    return QLatin1String(RotationCodes[rotation]);
}

QImage WhiteToTransparent(const QImage &image)
{
    QImage result = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < result.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(result.scanLine(y));
        // The mask ignores alpha and matches pure white alone, so the slightly grey kerb white
        // (F0F0F0) stays visible over a background.
        for (int x = 0; x < result.width(); ++x)
            if ((line[x] & 0x00FFFFFF) == 0x00FFFFFF)
                line[x] = 0;
    }
    return result;
}

TTile::TTile(QImage *targetBitmap, int type, const QImage *picture, int col, int rowIndex, timing::TTileKit *owner,
             TTileCount *count)
    : target(targetBitmap), sourcePicture(picture), typeId(type), kit(owner), column(col), row(rowIndex),
      counter(count)
{
    // A picture already in this format is shared, not duplicated, so cells made from it keep one
    // cacheKey and share its turned versions too.
    if (picture)
        image = picture->convertToFormat(QImage::Format_ARGB32_Premultiplied);
    size = image.width();
}

std::unique_ptr<TTile> TTile::CreateCopy(const TTile &source, bool ownImages)
{
    // Passing no picture leaves image null and size 0; both are filled in below as needed.
    auto copy = std::make_unique<TTile>(source.target, source.typeId, nullptr, source.column, source.row, source.kit,
                                        source.counter);
    copy->size = source.size;
    copy->sourcePicture = source.sourcePicture;
    // Set directly, since the copied image is already turned; SetRotation would turn it a second
    // time.
    copy->rotation = source.rotation;
    copy->sourceTile = source.sourceTile;
    copy->moveTargetColumn = source.moveTargetColumn;
    copy->moveTargetRow = source.moveTargetRow;
    copy->x = source.x;
    copy->y = source.y;
    if (ownImages)
        copy->image = source.image;
    return copy;
}

QString TTile::CodigoTexto() const
{
    return QString::asprintf("%.4d", typeId) + RotationCode(rotation);
}

void TTile::LeerCodigo(const QString &code)
{
    bool ok = false;
    // Only the two numbers change here: image keeps the picture and turn it had.
    const int id = code.left(4).toInt(&ok);
    typeId = ok ? id : 0;
    rotation = RotationFromCode(code.mid(4, 4));
}

QImage TTile::Composed() const
{
    if (!HasOverlay())
        return image;
    QImage result = overlay.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&result);
    painter.drawImage(0, 0, WhiteToTransparent(image));
    return result;
}

void TTile::Draw(int newSize)
{
    if (newSize > 0)
        size = newSize;
    if (!target || image.isNull())
        return;
    QPainter painter(target);
    // Source mode replaces the target's pixels, alpha included, so nothing of an earlier drawing
    // shows through.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QRect(x, y, size, size), Composed());
}

void TTile::PaintDot(const QColor &colour, int diameter)
{
    if (image.isNull())
        return;
    QPainter painter(&image);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    // For a 50-pixel image and diameter 16 the box starts at 25 - 8 = 17.
    const int cx = image.width() / 2;
    const int cy = image.height() / 2;
    painter.drawEllipse(QRect(cx - diameter / 2, cy - diameter / 2, diameter, diameter));
}

void TTile::RestoreFromSource()
{
    // Assign overwrites rotation with the source's, so the cell's own is saved first and reached
    // again by turning.
    const int kept = rotation;
    Assign(sourceTile);
    SetRotation(kept);
}

void TTile::SetSelected(bool on)
{
    if (selected == on || !target)
        return;
    selected = on;
    moveTargetColumn = -1;
    moveTargetRow = -1;
    if (on)
        PaintDot(Qt::red, 16);
    else
        RestoreFromSource();
    Draw();
}

void TTile::MarkType(int type, bool on)
{
    Mark(typeId == type, on);
}

void TTile::MarkKit(const timing::TTileKit *owner, bool on)
{
    Mark(kit == owner, on);
}

void TTile::Mark(bool applies, bool on)
{
    if (!target || !applies)
        return;
    if (on)
        PaintDot(QColor(0, 255, 0), 4);
    else
        RestoreFromSource();
    Draw();
}

void TTile::Rotate()
{
    // The overlay isn't turned: the background stays upright under a turning tile.
    rotation = (rotation + 1) % 4;
    if (!image.isNull())
        image = TurnedClockwise(image);
    Draw();
}

void TTile::SetRotation(int wanted)
{
    // The range check also guards the loop, which would never reach a value outside 0 to 3. Going
    // from 3 to 1 takes two turns, 3 to 0 to 1.
    if (wanted < 0 || wanted > 3)
        throw platform::Exception(QStringLiteral("Tile Rotation type not supported [%1]").arg(wanted));
    while (rotation != wanted)
        Rotate();
}

void TTile::Assign(const TTile *source)
{
    if (!source)
        return;
    rotation = source->rotation;
    typeId = source->typeId;
    kit = source->kit;
    // Links to the tile given, not to that tile's own source, so it must outlive this link.
    sourceTile = source;
    image = source->image;
    Draw();
}

void TTile::SetBackground(const QImage *background, QPoint offset, int rows, int columns, int cellRow,
                          int cellColumn)
{
    if (!background || background->isNull() || rows <= 0 || columns <= 0 || image.isNull()) {
        ClearBackground();
        Draw();
        return;
    }
    const double cw = static_cast<double>(background->width()) / columns;
    const double ch = static_cast<double>(background->height()) / rows;
    // With a 400-pixel background, 8 columns, cell column 3 and offset 10, cw is 50, left 140 and
    // right 190.
    const int left = static_cast<int>(cellColumn * cw) - offset.x();
    const int top = static_cast<int>(cellRow * ch) - offset.y();
    const int right = static_cast<int>(left + cw);
    const int bottom = static_cast<int>(top + ch);
    overlay = QImage(image.size(), QImage::Format_ARGB32_Premultiplied);
    // Black remains wherever the shifted cell reaches beyond the background.
    overlay.fill(Qt::black);
    QPainter painter(&overlay);
    // QRect built from two points includes both, hence the - 1: 140 to 189 is 50 pixels.
    painter.drawImage(overlay.rect(), *background, QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)));
    painter.end();
    Draw();
}

void TTile::MirrorHorizontal()
{
    // Pixels are never flipped, only turned: a type 3 tile at rotation 3 goes to 2, by three
    // clockwise turns.
    SetRotation(MirroredRotation(typeId, rotation, true));
}

void TTile::MirrorVertical()
{
    SetRotation(MirroredRotation(typeId, rotation, false));
}

}  // namespace designer

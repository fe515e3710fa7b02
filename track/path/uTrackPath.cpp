/*
 * Keeps a racing line as points in centimetres, converts them to screen pixels and hex text, and
 * finds the place at a given distance along it. Points arrive as clicks through AddPoint or as
 * text through LoadFromStrings; both can lead to Draw, which stores the scale, and on to Redraw,
 * which paints the layer. Pixel conversions use the stored scale, so one must be set first.
 * PositionAt relies on the stored lengths matching the points.
 */
#include "uTrackPath.h"

#include "uLapSimulator.h"

#include <QPainter>

#include <cctype>
#include <cmath>
#include <cstring>

namespace timing {

namespace {

constexpr int HexPerDouble = 16;
constexpr int HexPerPoint = 4 * HexPerDouble;

// One byte from at most two characters; blanks count as '0'. False when a character is not hex.
bool ReadHexByte(QString piece, unsigned char &byte)
{
    piece.replace(QLatin1Char(' '), QLatin1Char('0'));
    for (QChar c : piece)
        if (c.unicode() > 0x7F || !std::isxdigit(static_cast<unsigned char>(c.toLatin1())))
            return false;
    // An empty piece gives 0, so text that ends early reads as zero bytes for the rest.
    byte = piece.isEmpty() ? 0 : static_cast<unsigned char>(piece.toUInt(nullptr, 16));
    return true;
}

}  // namespace

QString DoubleToHex(double value)
{
    unsigned char bytes[sizeof(double)];
    // Copying the raw bytes keeps the value exact: on a little-endian machine 1.0 becomes
    // 000000000000F03F.
    std::memcpy(bytes, &value, sizeof bytes);
    QString text;
    text.reserve(HexPerDouble);
    static const char digits[] = "0123456789ABCDEF";
    for (unsigned char b : bytes) {
        text += QLatin1Char(digits[b >> 4]);
        text += QLatin1Char(digits[b & 0x0F]);
    }
    return text;
}

double HexToDouble(const QString &text)
{
    unsigned char bytes[sizeof(double)];
    for (int k = 0; k < 8; ++k) {
        // A piece with fewer than two characters is padded on the left with '0'.
        if (!ReadHexByte(text.mid(2 * k, 2), bytes[k]))
            return 0;
    }
    double value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

QColor ContrastTextColor(const QColor &colour)
{
    // Green weighs most and blue least: pure yellow gives 0.886 and gets black text, pure blue
    // gives 0.114 and gets white.
    const double luminance = (0.299 * colour.red() + 0.587 * colour.green() + 0.114 * colour.blue()) / 255.0;
    return luminance > 0.5 ? QColor(Qt::black) : QColor(Qt::white);
}

QString TTrackPoint::ToHex() const
{
    return DoubleToHex(x) + DoubleToHex(y) + DoubleToHex(segmentLength) + DoubleToHex(cumulativeLength);
}

// Each field is decoded on its own, so a bad digit zeroes just that field, and fields missing from
// a short line become 0.
void TTrackPoint::FromHex(const QString &text)
{
    x = HexToDouble(text.mid(0, HexPerDouble));
    y = HexToDouble(text.mid(HexPerDouble, HexPerDouble));
    segmentLength = HexToDouble(text.mid(2 * HexPerDouble, HexPerDouble));
    cumulativeLength = HexToDouble(text.mid(3 * HexPerDouble, HexPerDouble));
}

TTrackPath::TTrackPath() : simulator_(std::make_unique<TLapSimulator>(*this)) {}

// Defined here because unique_ptr needs the complete TLapSimulator to delete it, and the header
// only declares that class.
TTrackPath::~TTrackPath() = default;

void TTrackPath::Clear()
{
    points_.clear();
    totalLength_ = 0;
    text_.clear();
}

void TTrackPath::AddPoint(int x, int y)
{
    // Without a scale there is no way back from pixels to centimetres.
    if (cellSize_ <= 0)
        return;
    TTrackPoint point;
    // Undoes GridToScreen: with no offset, margin or gap and 25 pixels a cell, x = 60 becomes 60 *
    // 50 / 25 = 120 cm.
    point.x = (x - offsetX_ - margin_ - (x / cellSize_) * gap_) * TileCentimetres / cellSize_;
    point.y = (y - offsetY_ - margin_ - (y / cellSize_) * gap_) * TileCentimetres / cellSize_;
    if (!points_.empty()) {
        const TTrackPoint &last = points_.back();
        point.segmentLength = std::hypot(last.x - point.x, last.y - point.y);
        totalLength_ += point.segmentLength;
        point.cumulativeLength = totalLength_;
    }
    points_.push_back(point);
    if (visible_)
        Draw(cellSize_);
}

void TTrackPath::Draw(int cellSize, int margin, int gap)
{
    cellSize_ = cellSize;
    if (margin != -1)
        margin_ = margin;
    if (gap != -1)
        gap_ = gap;
    Redraw();
}

void TTrackPath::Redraw()
{
    if (points_.empty() || !visible_ || imageSize_.isEmpty()) {
        layerVisible_ = false;
        return;
    }
    layerVisible_ = true;
    if (layer_.size() != imageSize_)
        layer_ = QImage(imageSize_, QImage::Format_ARGB32_Premultiplied);
    // The layer is reused while its size stays the same, and a new QImage starts uninitialised, so
    // it must be cleared either way.
    layer_.fill(Qt::transparent);
    QPainter painter(&layer_);
    painter.setPen(QPen(pathColour_, 1));
    QPoint from = PointToScreen(points_.front());
    for (size_t i = 1; i < points_.size(); ++i) {
        const QPoint to = PointToScreen(points_[i]);
        painter.drawLine(from, to);
        from = to;
    }
}

QPoint TTrackPath::GridToScreen(int cellSize, int margin, const TTrackPoint &point, int gap) const
{
    if (cellSize == 0)
        return {0, 0};
    int px = static_cast<int>(cellSize * point.x / TileCentimetres);
    int py = static_cast<int>(cellSize * point.y / TileCentimetres);
    // One gap is added for each whole cell before the pixel: at 25 pixels a cell and gap 1, 120 cm
    // gives 60, then 60 + 2 = 62 before offset and margin. The zero check above protects this
    // division.
    px = px + (px / cellSize) * gap + offsetX_ + margin;
    py = py + (py / cellSize) * gap + offsetY_ + margin;
    return {px, py};
}

QPoint TTrackPath::PointToScreen(const TTrackPoint &point) const
{
    return GridToScreen(cellSize_, margin_, point, gap_);
}

double TTrackPath::PixelsToGrid(int cellSize, double pixels)
{
    return cellSize == 0 ? 0 : pixels * TileCentimetres / cellSize;
}

int TTrackPath::GridToPixels(int cellSize, double centimetres)
{
    return static_cast<int>(cellSize * centimetres / TileCentimetres);
}

void TTrackPath::PositionAt(TTrackPoint &point, int &hint, double d) const
{
    const int count = Count();
    if (count == 0)
        return;
    // The hint is the index of the point that starts the current segment. The search only moves
    // forward from it, so a caller whose distance drops, as at a new lap, must set the hint back.
    if (hint < 0 || hint >= count)
        hint = 0;
    if (d >= totalLength_) {
        point.x = points_[static_cast<size_t>(hint)].x;
        point.y = points_[static_cast<size_t>(hint)].y;
        return;
    }
    int j = hint + 1;
    // Using <= steps over repeated points, whose cumulative length is equal, so the segment found
    // has a length above zero.
    while (j < count && points_[static_cast<size_t>(j)].cumulativeLength <= d)
        ++j;
    if (j >= count) {
        // Lengths that do not add up (a damaged file): stay on the last point.
        point.x = points_.back().x;
        point.y = points_.back().y;
        hint = count - 1;
        return;
    }
    const TTrackPoint &a = points_[static_cast<size_t>(j - 1)];
    const TTrackPoint &b = points_[static_cast<size_t>(j)];
    double r = d - a.cumulativeLength;
    if (b.x == a.x) {
        point.x = a.x;
        point.y = a.y > b.y ? a.y - r : a.y + r;
    } else if (b.y == a.y) {
        point.y = a.y;
        point.x = a.x > b.x ? a.x - r : a.x + r;
    } else {
        // The slope would divide by zero on a vertical segment, hence the separate case above.
        // atan only covers the right half-plane, so r changes sign when b lies to the right: from
        // (0,0) to (30,40) at 10 cm, r = -10, cos = 0.6 and sin = 0.8 give (6,8).
        const double theta = std::atan((b.y - a.y) / (b.x - a.x));
        if (a.x < b.x)
            r = -r;
        point.x = a.x - std::cos(theta) * r;
        point.y = a.y - std::sin(theta) * r;
    }
    hint = j - 1;
}

void TTrackPath::ComputeFractions()
{
    if (totalLength_ == 0)
        return;
    for (TTrackPoint &p : points_) {
        p.segmentFraction = p.segmentLength / totalLength_;
        p.cumulativeFraction = p.cumulativeLength / totalLength_;
    }
}

void TTrackPath::MovePoints(const std::function<void(double &x, double &y)> &move)
{
    // The lengths are not measured again, so the move must preserve distances; a scaling move
    // would put PositionAt off the line.
    for (TTrackPoint &p : points_)
        move(p.x, p.y);
    Redraw();
}

QStringList TTrackPath::SaveToStrings()
{
    text_.clear();
    text_.append(QString::number(Count()));
    for (const TTrackPoint &p : points_)
        text_.append(p.ToHex());
    return text_;
}

void TTrackPath::LoadFromStrings(const QStringList &lines)
{
    Clear();
    if (lines.isEmpty())
        return;
    bool ok = false;
    int count = lines.first().trimmed().toInt(&ok);
    if (!ok || count < 0)
        count = 0;
    // A count larger than the lines that follow is cut down: 5 with three lines left reads 3
    // points.
    count = std::min<qsizetype>(count, lines.size() - 1);
    points_.reserve(static_cast<size_t>(count));
    for (int i = 1; i <= count; ++i) {
        TTrackPoint point;
        point.FromHex(lines[i]);
        points_.push_back(point);
    }
    // The stored lengths are taken as they are, so the last point supplies the total; it must be
    // set before ComputeFractions divides by it.
    if (!points_.empty())
        totalLength_ = points_.back().cumulativeLength;
    ComputeFractions();
    Draw(cellSize_);
}

}  // namespace timing

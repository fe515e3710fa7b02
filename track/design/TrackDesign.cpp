/*
 * Builds a track design and carries it between its grid in memory, the text lines of a design file
 * and a bitmap. The constructor makes the source tiles of the palette and the four pieces first,
 * since grid cells refer to them. Loading sizes the grid, turns each eight-character code into a
 * cell by way of TileForId, then takes the stock fields and the path; saving writes the same
 * sections in the same order. Rendering only reads the design and shares the loader's reach check
 * for path points.
 */
#include "TrackDesign.h"

#include "Exception.h"
#include "TextFile.h"

#include <QPainter>

#include <cmath>

namespace designer {

const QString TrackDesign::Signature = QStringLiteral("Kolvar Track Designer#1.0");
const QString TrackDesign::PathMarker = QStringLiteral("#Track Path");
const QString TrackDesign::SimulatorSignature = QStringLiteral("Kolvar Track Simulator#1.0");

namespace {

// Palette position -> type id and picture; positions 0, 7 and 8 have no stock counter.
struct PaletteEntry {
    int typeId;
    const char *picture;
    // Decides whether the tile gets a pointer to its entry in counters_; HasCounter tests that
    // pointer, so an uncounted position reads as stock 0 and ignores SetStock.
    bool counted;
};

// The index ties an entry to its counter and to its stock line in a file, so the order must stay.
// TileForId also uses ids 0 to 8 directly as indexes; after that the two differ, as id 100 sits at
// position 9.
const PaletteEntry Palette[TrackDesign::PaletteSize] = {
    {0, "ImgEmpty", false},       {1, "ImgSolid", true},          {2, "ImgStraight", true},
    {3, "ImgCurve", true},        {4, "ImgIntCurve", true},       {5, "imgLtSTraight", true},
    {6, "imgFinishLine", true},   {7, "ImgDualCorner", false},    {8, "ImgDualTriangle", false},
    {100, "ImgTriangle", true},   {202, "imgRightWCurve", true},  {200, "imgLeftWCurve", true},
    {201, "imgCenterWCurve", true}, {300, "iLO01_R", true},       {301, "ILO02_R", true},
    {302, "ILO03_R", true},       {303, "ILO04_R", true},         {304, "ILO05_R", true},
    {305, "ILO06_R", true},       {306, "ILO01_L", true},         {307, "ILO02_L", true},
    {308, "ILO03_L", true},       {309, "ILO04_L", true},         {310, "ILO05_L", true},
    {311, "ILO06_L", true},
};

const QStringList DiagonalPictures{"D00", "D01", "D10"};
const QStringList LargeCurvePictures{"C00", "C10", "C11", "C01"};
const QStringList LargeOvalPictures{"LO001", "LO002",   "LO003",   "LO004",   "C01",     "LO006",
                                    "LO007", "LO008",   "C11",     "C10",     "LO011",   "LO012",
                                    "LO004_I", "LO003_I", "LO002_I", "LO001_I", "C10",     "LO007_I",
                                    "LO006_I", "LO005_I", "C11",     "C01",     "LO010_I", "LO009_I"};
const QStringList Curve30Pictures{"C300", "C301", "C302", "C310", "C311", "C312", "C320", "C321", "C322"};

// A path point with numbers everywhere and its place within reach of the largest grid.
bool PointInReach(const timing::TTrackPoint &p)
{
    // A NaN fails the comparison with the limit of 200,000 cm (4 x 1000 x 50), so the coordinates
    // need no isfinite test of their own; the lengths have no limit and do.
    const auto inReach = [](double v) { return std::abs(v) <= TrackDesign::MaxPathCentimetres; };
    return inReach(p.x) && inReach(p.y) && std::isfinite(p.segmentLength) && std::isfinite(p.cumulativeLength);
}

// The points that the path text of a design file gives, checked before the path takes them.
void CheckPathPoints(const QStringList &lines)
{
    if (lines.isEmpty())
        return;
    bool ok = false;
    const int count = lines.first().trimmed().toInt(&ok);
    for (qsizetype i = 1; ok && i <= count && i < lines.size(); ++i) {
        timing::TTrackPoint point;
        point.FromHex(lines[i]);
        if (!PointInReach(point))
            throw platform::Exception(QStringLiteral("Point %1 of the track path is out of reach (%2, %3)")
                                          .arg(i)
                                          .arg(point.x)
                                          .arg(point.y));
    }
}

// The grid's size has no fallback value: spaces around the number are accepted, but an empty or
// non-numeric text throws.
int StrToInt(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok)
        throw platform::EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return value;
}

}  // namespace

TrackDesign::TrackDesign()
{
    for (int pos = 0; pos < PaletteSize; ++pos) {
        const PaletteEntry &entry = Palette[pos];
        palette_.push_back(std::make_unique<TTile>(nullptr, entry.typeId,
                                                   pictures_.Picture(QLatin1String(entry.picture)), 0, 0, nullptr,
                                                   entry.counted ? &counters_[size_t(pos)] : nullptr));
    }
    // The order fixes the type ids, since TileForId derives the index from the hundreds: the
    // diagonal is asked for 100 to 199, the large curve for the 200s, the large oval for the 300s
    // and the 30-degree curve for the 400s.
    pieces_.push_back(std::make_unique<timing::TDiagonal>(nullptr, pictures_.Pictures(DiagonalPictures)));
    pieces_.push_back(std::make_unique<timing::TLargeCurve>(nullptr, pictures_.Pictures(LargeCurvePictures)));
    pieces_.push_back(std::make_unique<timing::TLargeOval>(nullptr, pictures_.Pictures(LargeOvalPictures)));
    pieces_.push_back(std::make_unique<timing::T30DegCurve>(nullptr, pictures_.Pictures(Curve30Pictures)));
    // Must come after the palette is filled, because each new cell takes its picture and source
    // from palette_[0].
    Resize(10, 10);
}

TrackDesign::~TrackDesign() = default;

const char *TrackDesign::PalettePicture(int position)
{
    return position >= 0 && position < PaletteSize ? Palette[position].picture : "";
}

std::unique_ptr<TTile> TrackDesign::EmptyCell(int column, int row) const
{
    auto cell = std::make_unique<TTile>(target_, 0, palette_[0]->sourcePicture, column, row, nullptr, nullptr);
    // Undo and Rotate90 rebuild cells from their sourceTile, so an empty cell needs one as well.
    cell->sourceTile = palette_[0].get();
    return cell;
}

void TrackDesign::SetTarget(QImage *target)
{
    target_ = target;
    for (auto &row : grid_)
        for (auto &cell : row)
            cell->target = target;
}

void TrackDesign::Resize(int columns, int rows)
{
    if (columns < 1 || rows < 1 || columns > MaxTiles || rows > MaxTiles)
        return;
    // Resizing the vectors keeps the cells that still fit, and only null slots get an empty tile:
    // going from 10 to 12 columns makes two new cells in each row.
    grid_.resize(size_t(rows));
    for (int r = 0; r < rows; ++r) {
        auto &row = grid_[size_t(r)];
        row.resize(size_t(columns));
        for (int c = 0; c < columns; ++c)
            if (!row[size_t(c)])
                row[size_t(c)] = EmptyCell(c, r);
    }
    columns_ = columns;
    rows_ = rows;
}

TTile *TrackDesign::TileForId(int typeId)
{
    TTile *tile = nullptr;
    if (typeId >= 100) {
        // 311 gives 2, the large oval, and 700 gives 6, past the last piece. Such an id, like 9 to
        // 99 or a negative one, leaves tile null and ends in the exception below.
        const int piece = typeId / 100 - 1;
        if (piece < static_cast<int>(pieces_.size()))
            tile = pieces_[size_t(piece)]->TileForId(typeId);
    } else if (typeId >= 0 && typeId <= 8) {
        tile = palette_[size_t(typeId)].get();
    }
    // An id that no piece knows would leave the cell without a source to draw.
    if (!tile)
        throw platform::Exception(QStringLiteral("The file conaints an invalid tile id"));
    return tile;
}

QString TrackDesign::Stock(int position) const
{
    return HasCounter(position) ? counters_[size_t(position)].stock : QStringLiteral("0");
}

void TrackDesign::SetStock(int position, const QString &text)
{
    if (HasCounter(position))
        counters_[size_t(position)].stock = text;
}

QStringList TrackDesign::SaveToList()
{
    QStringList lines;
    lines.reserve(rows_ + PaletteSize + path_.Count() + 8);
    lines << Signature << QString::number(units_) << QString::number(columns_) << QString::number(rows_);
    for (const auto &row : grid_) {
        QString codes;
        codes.reserve(8 * columns_);
        for (const auto &cell : row)
            codes += cell->CodigoTexto();
        lines << codes;
    }
    // Uncounted positions get a line too, because a line's place ties it to its palette entry. In
    // a 10 x 10 design the path marker lands at index 39 (4 + 10 + 25).
    for (int pos = 0; pos < PaletteSize; ++pos)
        lines << Stock(pos);
    lines << PathMarker;
    // The path text is one item whose own lines end with CR LF: the file ends with an empty line.
    lines << path_.SaveToStrings() << QString();
    return lines;
}

QString TrackDesign::LoadFromList(const QStringList &lines)
{
    if (lines.size() < 4 || lines[0] != Signature)
        throw platform::Exception(QStringLiteral("This doesn't look like a Kolvar track design file"));
    bool ok = false;
    const int units = lines[1].trimmed().toInt(&ok);
    SetUnits(ok ? units : 0);
    const int columns = StrToInt(lines[2]);
    const int rows = StrToInt(lines[3]);
    // A crafted size would otherwise allocate without bound when the file is merely previewed.
    if (columns < 1 || rows < 1 || columns > MaxTiles || rows > MaxTiles)
        throw platform::Exception(QStringLiteral("The track design size %1 x %2 is out of range (1 to %3 tiles a side)")
                                      .arg(columns)
                                      .arg(rows)
                                      .arg(MaxTiles));
    Resize(columns, rows);

    qsizetype index = 4;
    for (int r = 0; r < rows_; ++r, ++index) {
        if (index >= lines.size())
            return QString::asprintf("This file seems to be corrupted near line: %d; tile: %d, %d", int(index), r + 1,
                                     1);
        const QString &line = lines[index];
        for (int c = 0; c < columns_; ++c) {
            // mid gives an empty string beyond the end of the line, so a short line ends its row
            // here.
            const QString code = line.mid(8 * c, 8);
            if (code.isEmpty())
                break;
            TTile &cell = *Cell(r, c);
            cell.LeerCodigo(code);
            // The rotation comes from the code just read; setting it again after Assign makes it
            // hold whatever Assign does to it.
            const int kept = cell.rotation;
            cell.Assign(TileForId(cell.typeId));
            cell.SetRotation(kept);
        }
    }

    for (int pos = 0; pos < PaletteSize && index < lines.size(); ++pos) {
        // A file with fewer than 25 stock lines reaches the marker early, and the marker must not
        // be taken for a stock value.
        if (lines[index].compare(PathMarker, Qt::CaseInsensitive) == 0)
            break;
        SetStock(pos, lines[index]);
        ++index;
    }
    // Skips surplus lines up to the marker. Without a marker, index ends at lines.size() and the
    // path lines come out empty.
    while (index < lines.size() && lines[index].compare(PathMarker, Qt::CaseInsensitive) != 0)
        ++index;
    const QStringList pathLines = lines.mid(index + 1);
    // Runs over the points before the path loads, so one out of reach leaves the old path in
    // place, though the grid and stock are already replaced.
    CheckPathPoints(pathLines);
    path_.LoadFromStrings(pathLines);
    modified_ = false;
    return {};
}

void TrackDesign::SaveToFile(const QString &fileName)
{
    if (fileName.isEmpty())
        throw platform::Exception(QStringLiteral("I need a filename"));
    platform::SaveTextLines(fileName, SaveToList(), platform::TextEncoding::Windows1252);
    // Set only after the write, so an exception from it leaves the old name and the modified flag
    // as they were.
    fileName_ = fileName;
    modified_ = false;
}

QString TrackDesign::LoadFromFile(const QString &fileName)
{
    if (fileName.isEmpty())
        throw platform::Exception(QStringLiteral("I need a filename"));
    fileName_ = fileName;
    const QByteArray bytes = platform::ReadFileBytes(fileName, MaxFileBytes);
    return LoadFromList(platform::SplitTextLines(platform::FromWindows1252(bytes)));
}

void TrackDesign::RenderToBitmap(QImage &bitmap, bool showPath, bool fit, int gap) const
{
    int cell = 50;
    if (fit) {
        if (columns_ <= 0 || rows_ <= 0)
            return;
        // Each side gives up one pixel a cell and 20 pixels in all, and the smaller result keeps
        // the cells square. For 10 x 10 tiles, a bitmap 430 wide and 530 high gives 40 and 50, so
        // 40.
        cell = std::min((bitmap.height() - rows_ - 20) / rows_, (bitmap.width() - columns_ - 20) / columns_);
        cell = std::max(cell, 1);
    }
    const int step = gap + cell;
    // A bitmap of the right size is drawn over in place: a new 100 x 100 picture is 100 MB of fresh pages.
    const QSize size(columns_ * step, rows_ * step);
    const auto tooLarge = [&] {
        return platform::Exception(QStringLiteral("The picture of this track design (%1 x %2 pixels) is too large")
                                       .arg(size.width())
                                       .arg(size.height()));
    };
    // Four bytes a pixel, multiplied in 64 bits because the product can exceed an int. At 50
    // pixels a cell without a gap, a square design passes up to 327 tiles a side.
    if (qint64(size.width()) * size.height() * 4 > MaxPictureBytes)
        throw tooLarge();
    if (bitmap.size() != size || bitmap.format() != QImage::Format_ARGB32_Premultiplied) {
        bitmap = QImage(size, QImage::Format_ARGB32_Premultiplied);
        if (bitmap.isNull() && !size.isEmpty())
            throw tooLarge();
    }
    bitmap.fill(QColor(0xBF, 0xBF, 0xBF));
    QPainter painter(&bitmap);
    // Cells replace what is under them; copying is much cheaper than blending 10,000 tiles.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    for (int i = 0; i < rows_; ++i)
        for (int j = 0; j < columns_; ++j) {
            const TTile &tile = *Cell(i, j);
            const QRect square(j * step, i * step, cell, cell);
            if (background_.visible && tile.HasOverlay())
                painter.drawImage(square, tile.Composed());
            else if (!tile.image.isNull())
                painter.drawImage(square, tile.image);
        }
    if (showPath && path_.Count() > 0) {
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.setPen(QPen(path_.PathColour(), 1));
        // Path points are in centimetres, 50 to a cell: at 40 pixels a cell, x = 125 becomes pixel
        // 100.
        auto at = [&](const timing::TTrackPoint &p) {
            return QPoint(static_cast<int>(p.x * cell / 50), static_cast<int>(p.y * cell / 50));
        };
        // Only points within reach fit the integer pixels of a line.
        for (int k = 1; k < path_.Count(); ++k)
            if (PointInReach(path_.Point(k - 1)) && PointInReach(path_.Point(k)))
                painter.drawLine(at(path_.Point(k - 1)), at(path_.Point(k)));
    }
}

}  // namespace designer

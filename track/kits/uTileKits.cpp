/*
 * Builds stock track pieces from tables of type ids, picture indices and rotations, turns them in
 * quarter steps and copies them onto a grid. A piece's constructor goes through Build, which keeps
 * the table, and then sets the starting rotations. TurnBackToBase has to run before the table is
 * applied again, because table cells match tile cells only at rotation 0. Turning moves the owned
 * tiles between cells without recreating them, so pointers to them survive. The rest works on
 * whole grids: copying, marking, laying out and drawing, and a selection that holds plain pointers
 * to tiles.
 */
#include "uTileKits.h"

#include <QPainter>

#include <algorithm>

namespace timing {

// ---- TTileKit ----

void TTileKit::ResetRotation()
{
    rotation_ = 0;
}

// An index beyond `pictures` gives the tile a null picture; a negative one does too, as the cast
// to size_t makes it huge.
void TTileKit::Build(QImage *target, const std::vector<const QImage *> &pictures,
                     const std::vector<std::vector<Cell>> &table)
{
    table_ = table;
    tiles_.clear();
    for (size_t r = 0; r < table.size(); ++r) {
        auto &row = tiles_.emplace_back();
        for (size_t c = 0; c < table[r].size(); ++c) {
            const Cell &cell = table[r][c];
            const QImage *picture = size_t(cell.picture) < pictures.size() ? pictures[size_t(cell.picture)] : nullptr;
            row.push_back(std::make_unique<TTile>(target, cell.typeId, picture, int(c), int(r), this, nullptr));
        }
    }
}

// Expects rotation 0, where table and tile cells coincide. Cells with a negative rotation leave
// their tile's rotation as it is.
void TTileKit::ApplyDefaultRotations()
{
    for (size_t r = 0; r < table_.size() && r < tiles_.size(); ++r)
        for (size_t c = 0; c < table_[r].size() && c < tiles_[r].size(); ++c)
            if (table_[r][c].rotation >= 0)
                tiles_[r][c]->SetRotation(table_[r][c].rotation);
}

void TTileKit::TurnBackToBase()
{
    // Goes forward round the circle rather than back: from rotation 1 it takes three more turns,
    // through 2 and 3 to 0.
    while (rotation_ != 0)
        Rotate();
}

void TTileKit::ShowTiles(const std::vector<QImage *> &controls, const std::vector<QPoint> &cells) const
{
    // Control k takes cell k, with x as the column and y as the row. A null control is skipped but
    // still uses up its cell.
    for (size_t k = 0; k < controls.size() && k < cells.size(); ++k)
        if (controls[k])
            if (const TTile *tile = TileAt(cells[k].y(), cells[k].x()))
                *controls[k] = tile->image;
}

TTile *TTileKit::TileAt(int row, int column) const
{
    if (row < 0 || row >= Rows() || column < 0 || size_t(column) >= tiles_[size_t(row)].size())
        return nullptr;
    return Tile(row, column);
}

const QImage &TTileKit::DrawPreview(int tileSize)
{
    // Each cell is one pixel larger than its tile, which leaves a white line: 3 rows of 4 tiles at
    // size 16 give 68 x 51 pixels.
    const int step = tileSize + 1;
    preview_ = QImage(Columns() * step, Rows() * step, QImage::Format_ARGB32);
    preview_.fill(Qt::white);
    QPainter painter(&preview_);
    for (int r = 0; r < Rows(); ++r)
        for (int c = 0; c < Columns(); ++c)
            if (const TTile *tile = TileAt(r, c); tile && !tile->image.isNull())
                painter.drawImage(QRect(c * step, r * step, tileSize, tileSize), tile->image);
    return preview_;
}

void TTileKit::Rotate()
{
    rotation_ = (rotation_ + 1) % 4;
    // Returns before the move below, since ResetRotation has by then put every tile back in its
    // own cell.
    if (rotation_ == 0 && KeepsBase()) {
        ResetRotation();
        return;
    }
    // (r, c) moves to (c, R - 1 - r) and every tile turns a quarter.
    const int rows = Rows();
    const int columns = Columns();
    // Rows and columns swap, so 3 x 4 becomes 4 x 3 and the tile at (0, 1) lands at (1, 2). The
    // column count comes from the first row, so all rows must be equally long.
    TTileGrid turned(static_cast<size_t>(columns));
    for (auto &row : turned)
        row.resize(size_t(rows));
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            auto &tile = turned[size_t(c)][size_t(rows - 1 - r)];
            tile = std::move(tiles_[size_t(r)][size_t(c)]);
            tile->Rotate();
            tile->row = c;
            tile->column = rows - 1 - r;
        }
    tiles_ = std::move(turned);
}

void TTileKit::PlaceOnGrid(TTileGrid &grid, const TTile &target) const
{
    // The target is the piece's top left cell. Four columns placed at column 8 of a row of 10 fill
    // columns 8 and 9, and the first one past the end stops the row.
    for (int i = 0; i < Rows(); ++i) {
        const int gridRow = target.row + i;
        if (gridRow < 0 || size_t(gridRow) >= grid.size())
            break;
        auto &row = grid[size_t(gridRow)];
        for (int j = 0; j < Columns(); ++j) {
            const int gridColumn = target.column + j;
            if (gridColumn < 0 || size_t(gridColumn) >= row.size())
                break;
            row[size_t(gridColumn)]->Assign(Tile(i, j));
        }
    }
}

// ---- Stock pieces ----

namespace {

constexpr int None = -1;  // no rotation set by the piece's reset

std::vector<QPoint> AllCells(int rows, int columns)
{
    std::vector<QPoint> cells;
    for (int k = 0; k < rows * columns; ++k)
        cells.emplace_back(k % columns, k / columns);
    return cells;
}

}  // namespace

TDiagonal::TDiagonal(QImage *target, const std::vector<const QImage *> &pictures)
{
    Build(target, pictures,
          {{{2, 0, 0}, {100, 1, 0}, {100, 1, 3}, {2, 0, 0}},
           {{1, 2, None}, {1, 2, None}, {1, 2, None}, {1, 2, None}},
           {{100, 1, 2}, {2, 0, 2}, {2, 0, 2}, {100, 1, 1}}});
    ApplyDefaultRotations();
}

TTile *TDiagonal::TileForId(int id)
{
    // Looks in a fixed cell, so the id matches while the piece stands unturned; its default
    // rotation there is 0.
    return id == 100 ? TileAt(0, 1) : nullptr;
}

void TDiagonal::ResetAndShow(const std::vector<QImage *> &controls)
{
    TurnBackToBase();
    ApplyDefaultRotations();
    std::vector<QPoint> cells;
    for (int row : {0, 2})
        for (int c = 0; c < 4; ++c)
            cells.emplace_back(c, row);
    ShowTiles(controls, cells);
}

TLargeCurve::TLargeCurve(QImage *target, const std::vector<const QImage *> &pictures)
{
    Build(target, pictures,
          {{{1, 0, None}, {202, 3, 0}, {200, 1, 1}, {1, 0, None}},
           {{200, 1, 0}, {201, 2, 0}, {201, 2, 1}, {202, 3, 1}},
           {{202, 3, 3}, {201, 2, 3}, {201, 2, 2}, {200, 1, 2}},
           {{1, 0, None}, {200, 1, 3}, {202, 3, 2}, {1, 0, None}}});
    ApplyDefaultRotations();
}

TTile *TLargeCurve::TileForId(int id)
{
    switch (id) {
    case 200: return TileAt(1, 0);
    case 201: return TileAt(1, 1);
    case 202: return TileAt(1, 3);
    default: return nullptr;
    }
}

void TLargeCurve::ResetAndShow(const std::vector<QImage *> &controls)
{
    TurnBackToBase();
    ApplyDefaultRotations();
    ShowTiles(controls, AllCells(Rows(), Columns()));
}

TLargeOval::TLargeOval(QImage *target, const std::vector<const QImage *> &pictures)
{
    // Picture indices: 0 LO001, 1 LO002, 2 LO003, 3 LO004, 4 C01, 5 LO006, 6 LO007, 7 LO008, 8 C11, 9 C10,
    // 10 LO011, 11 LO012, 12 LO004_I, 13 LO003_I, 14 LO002_I, 18 LO006_I, 19 LO005_I, 23 LO009_I.
    Build(target, pictures,
          {{{0, 3, None}, {308, 14, 0}, {307, 13, 0}, {306, 12, 0}, {300, 0, 0}, {301, 1, 0}, {302, 2, 0}, {0, 3, None}},
           {{310, 19, 0}, {309, 18, 0}, {1, 5, None}, {202, 4, 0}, {200, 9, 1}, {1, 5, None}, {303, 6, 0}, {304, 7, 0}},
           {{311, 23, 0}, {1, 10, None}, {200, 9, 0}, {201, 8, 0}, {201, 8, 1}, {202, 4, 1}, {1, 10, None}, {305, 11, 0}},
           {{305, 11, 2}, {1, 10, 0}, {202, 4, 3}, {201, 8, 3}, {201, 8, 2}, {200, 9, 2}, {1, 10, 0}, {311, 23, 2}},
           {{304, 7, 2}, {303, 6, 2}, {1, 5, None}, {200, 9, 3}, {202, 4, 2}, {1, 5, None}, {309, 18, 2}, {310, 19, 2}},
           {{0, 3, 2}, {302, 2, 2}, {301, 1, 2}, {300, 0, 2}, {306, 12, 2}, {307, 13, 2}, {308, 14, 2}, {0, 3, None}}});
    ApplyDefaultRotations();
}

TTile *TLargeOval::TileForId(int id)
{
    static const struct {
        int id, row, column;
    } places[] = {{300, 0, 4}, {301, 0, 5}, {302, 0, 6}, {303, 1, 6}, {304, 1, 7}, {305, 2, 7},
                  {306, 0, 3}, {307, 0, 2}, {308, 0, 1}, {309, 1, 1}, {310, 1, 0}, {311, 2, 0}};
    // Each of these ids also sits in the lower half with rotation 2; the listed cell is the upper
    // one, with rotation 0. The ids of the inner curve are not listed and give null.
    for (const auto &p : places)
        if (p.id == id)
            return TileAt(p.row, p.column);
    return nullptr;
}

void TLargeOval::ResetAndShow(const std::vector<QImage *> &controls)
{
    TurnBackToBase();
    ApplyDefaultRotations();
    ShowTiles(controls, AllCells(Rows(), Columns()));
}

T30DegCurve::T30DegCurve(QImage *target, const std::vector<const QImage *> &pictures)
{
    std::vector<std::vector<Cell>> table(3);
    for (int k = 0; k < 9; ++k)
        table[size_t(k / 3)].push_back({400 + k, k, 0});
    Build(target, pictures, table);
    // base_ must be filled before ResetRotation runs, which sizes its new grid from it. The copies
    // in tiles_ are the ones that turn.
    base_ = std::move(tiles_);
    CopyTileMatrix(base_, tiles_, true);
    ResetRotation();
}

void T30DegCurve::ResetRotation()
{
    rotation_ = 0;
    for (auto &row : base_)
        for (auto &tile : row)
            tile->SetRotation(0);
    // Every tile goes back to the cell of its id, unturned.
    TTileGrid reset(base_.size());
    for (size_t r = 0; r < base_.size(); ++r)
        reset[r].resize(base_[r].size());
    for (auto &row : tiles_)
        for (auto &tile : row) {
            // Id 405 gives k = 5, so row 1, column 2. Ids 400 to 408 must each occur once, or a
            // cell would be left without a tile.
            const int k = tile->typeId - 400;
            auto &cell = reset[size_t(k / 3)][size_t(k % 3)];
            cell = std::move(tile);
            cell->SetRotation(0);
            cell->row = k / 3;
            cell->column = k % 3;
        }
    tiles_ = std::move(reset);
}

TTile *T30DegCurve::TileForId(int id)
{
    const int k = id - 400;
    return k >= 0 && k <= 8 ? TileAt(k / 3, k % 3) : nullptr;
}

// ---- Grids ----

void FreeTileMatrix(TTileGrid &grid)
{
    // Destroys the tiles. A TTileSelection that points to them must be cleared first, as its Clear
    // still writes to them.
    grid.clear();
}

void CopyTileMatrix(const TTileGrid &source, TTileGrid &destination, bool ownPictures)
{
    // An empty source leaves the destination as it was. Otherwise the copy is finished before it
    // replaces the destination, so both may be the same grid.
    if (source.empty())
        return;
    TTileGrid copy(source.size());
    const size_t columns = source.front().size();
    for (size_t r = 0; r < source.size(); ++r)
        for (size_t c = 0; c < columns && c < source[r].size(); ++c)
            copy[r].push_back(TTile::CreateCopy(*source[r][c], ownPictures));
    destination = std::move(copy);
}

void MarkGridType(TTileGrid &grid, int typeId, bool on)
{
    for (auto &row : grid)
        for (auto &tile : row)
            tile->MarkType(typeId, on);
}

void MarkGridKit(TTileGrid &grid, const TTileKit *kit, bool on)
{
    for (auto &row : grid)
        for (auto &tile : row)
            tile->MarkKit(kit, on);
}

void PlaceTileMatrix(const TBackgroundImage *background, TTileGrid &grid, int size, bool redraw, int origin)
{
    const bool withBackground = background && !background->picture.isNull();
    const int rows = static_cast<int>(grid.size());
    for (int r = 0; r < rows; ++r) {
        auto &row = grid[size_t(r)];
        for (int c = 0; c < static_cast<int>(row.size()); ++c) {
            TTile &tile = *row[size_t(c)];
            // Size 20 and origin 5 put row 3 at 3 * 21 + 5 = 68.
            tile.y = r * (size + 1) + origin;
            tile.x = c * (size + 1) + origin;
            tile.size = size;
            if (redraw) {
                // Read before Assign and set again after it, so the cell keeps its own rotation
                // whatever the source brings.
                const int kept = tile.rotation;
                tile.Assign(tile.sourceTile);
                tile.SetRotation(kept);
            }
            if (redraw && withBackground)
                tile.SetBackground(&background->picture, background->offset, rows, int(row.size()), r, c);
            else
                tile.Draw(size);
        }
    }
}

// ---- TTileSelection ----

void TTileSelection::Add(TTile *tile)
{
    // Null and already selected tiles are ignored, so Count gives distinct tiles.
    if (!tile || std::find(tiles_.begin(), tiles_.end(), tile) != tiles_.end())
        return;
    tiles_.push_back(tile);
    tile->SetSelected(true);
}

void TTileSelection::Remove(TTile *tile)
{
    if (!tile)
        return;
    tile->SetSelected(false);
    std::erase(tiles_, tile);
}

void TTileSelection::Clear()
{
    for (TTile *tile : tiles_)
        tile->SetSelected(false);
    tiles_.clear();
}

}  // namespace timing

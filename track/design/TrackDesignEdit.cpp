// Whole-grid editing of a track design: rows and columns, mirrors, the quarter turn and the undo ring.
#include "TrackDesign.h"

#include <QTransform>

namespace designer {

namespace {

// Elements that exist in a left-hand and a right-hand version change into each other when mirrored.
int MirrorPartner(int typeId)
{
    // Both mirrors use the same pairs: 200 with 202, and 300 to 305 with 306 to 311, so 302
    // becomes 308 and 308 becomes 302.
    if (typeId == 200)
        return 202;
    if (typeId == 202)
        return 200;
    if (typeId >= 300 && typeId <= 305)
        return typeId + 6;
    if (typeId >= 306 && typeId <= 311)
        return typeId - 6;
    return -1;
}

}  // namespace

// Cells carry their own row and column, which must be brought back in line after rows or columns
// shift.
void TrackDesign::RenumberCells()
{
    for (int r = 0; r < rows_; ++r)
        for (int c = 0; c < columns_; ++c) {
            TTile &cell = *Cell(r, c);
            cell.row = r;
            cell.column = c;
        }
}

void TrackDesign::InsertRow(int row)
{
    if (rows_ >= MaxTiles || row < 0 || row >= rows_)
        return;
    timing::TTileGrid::value_type cells;
    for (int c = 0; c < columns_; ++c)
        cells.push_back(EmptyCell(c, row + 1));
    grid_.insert(grid_.begin() + row + 1, std::move(cells));
    // Raised before RenumberCells, which runs up to rows_ and would otherwise leave the last row
    // with its old number.
    ++rows_;
    RenumberCells();
    modified_ = true;
}

void TrackDesign::InsertColumn(int column)
{
    if (columns_ >= MaxTiles || column < 0 || column >= columns_)
        return;
    for (int r = 0; r < rows_; ++r) {
        auto &row = grid_[size_t(r)];
        row.insert(row.begin() + column + 1, EmptyCell(column + 1, r));
    }
    ++columns_;
    RenumberCells();
    modified_ = true;
}

void TrackDesign::DeleteRow(int row)
{
    // A grid without rows could not be saved and read back.
    if (rows_ <= 1 || row < 0 || row >= rows_)
        return;
    grid_.erase(grid_.begin() + row);
    // Lowered first, or RenumberCells would index one row past the end of the grid.
    --rows_;
    RenumberCells();
    modified_ = true;
}

void TrackDesign::DeleteColumn(int column)
{
    if (columns_ <= 1 || column < 0 || column >= columns_)
        return;
    for (auto &row : grid_)
        row.erase(row.begin() + column);
    --columns_;
    RenumberCells();
    modified_ = true;
}

TTile *TrackDesign::FlipTileHorizontal(TTile *cell)
{
    if (const int partner = MirrorPartner(cell->typeId); partner >= 0) {
        // The rotation is set aside and restored around Assign so that MirrorHorizontal starts
        // from the cell's own orientation. Moving the cell within the grid is left to the caller.
        const int kept = cell->rotation;
        cell->Assign(TileForId(partner));
        cell->SetRotation(kept);
    }
    cell->MirrorHorizontal();
    return cell;
}

TTile *TrackDesign::FlipTileVertical(TTile *cell)
{
    if (const int partner = MirrorPartner(cell->typeId); partner >= 0) {
        const int kept = cell->rotation;
        cell->Assign(TileForId(partner));
        cell->SetRotation(kept);
    }
    cell->MirrorVertical();
    return cell;
}

void TrackDesign::FlipVertical()
{
    if (!background_.picture.isNull())
        background_.picture = background_.picture.mirrored(false, true);
    // i stops at the middle while j comes from the other end: 4 rows give the pairs 0-3 and 1-2; 5
    // rows add row 2 paired with itself, which is flipped once and not swapped.
    for (int i = 0; i <= (rows_ - 1) / 2; ++i) {
        const int j = rows_ - 1 - i;
        for (int c = 0; c < columns_; ++c) {
            FlipTileVertical(Cell(i, c))->row = j;
            if (j != i) {
                FlipTileVertical(Cell(j, c))->row = i;
                std::swap(grid_[size_t(i)][size_t(c)], grid_[size_t(j)][size_t(c)]);
            }
        }
    }
    const double height = rows_ * double(CellCentimetres);
    path_.MovePoints([height](double &, double &y) { y = height - y; });
    modified_ = true;
}

void TrackDesign::FlipHorizontal()
{
    if (!background_.picture.isNull())
        background_.picture = background_.picture.mirrored(true, false);
    for (int r = 0; r < rows_; ++r) {
        auto &row = grid_[size_t(r)];
        for (int i = 0; i <= (columns_ - 1) / 2; ++i) {
            const int j = columns_ - 1 - i;
            FlipTileHorizontal(row[size_t(i)].get())->column = j;
            if (j != i) {
                FlipTileHorizontal(row[size_t(j)].get())->column = i;
                std::swap(row[size_t(i)], row[size_t(j)]);
            }
        }
    }
    const double width = columns_ * double(CellCentimetres);
    path_.MovePoints([width](double &x, double &) { x = width - x; });
    modified_ = true;
}

// rowsBefore is the row count of the unturned grid in both directions. With 10 rows, (100, 30)
// turns to (470, 100), and turning back gives (100, 500 - 470), the same point again.
void TrackDesign::TurnPath(bool clockwise, int rowsBefore)
{
    // Clockwise, (x, y) of a grid of R rows goes to (R x 50 - y, x); back, (x, y) goes to (y, R x 50 - x).
    const double height = rowsBefore * double(CellCentimetres);
    if (clockwise)
        path_.MovePoints([height](double &x, double &y) {
            const double oldX = x;
            x = height - y;
            y = oldX;
        });
    else
        path_.MovePoints([height](double &x, double &y) {
            const double oldX = x;
            x = y;
            y = height - oldX;
        });
    if (!background_.picture.isNull())
        background_.picture = background_.picture.transformed(QTransform().rotate(clockwise ? 90 : -90));
}

void TrackDesign::Rotate90()
{
    // The snapshot is also the source of the new cells, as the grid is cleared below.
    SaveUndo();
    undo_[size_t(undoPosition_ - 1)].turned = true;
    const TUndoSnapshot &before = CurrentSnapshot();
    const int oldRows = rows_;
    const int oldColumns = columns_;
    // Resize keeps cells that exist, so the grid is emptied first to get fresh ones in the new
    // shape.
    grid_.clear();
    columns_ = rows_ = 0;
    Resize(oldRows, oldColumns);
    for (int i = 0; i < rows_; ++i)
        for (int j = 0; j < columns_; ++j) {
            // The bottom row becomes the first column: in a grid of 2 rows and 3 columns, new (0,
            // 0) comes from old (1, 0) and new (0, 1) from old (0, 0).
            const TTile &was = *before.cells[size_t(oldRows - 1 - j)][size_t(i)];
            TTile &cell = *Cell(i, j);
            cell.Assign(was.sourceTile);
            cell.SetRotation(was.rotation);
            cell.Rotate();
        }
    TurnPath(true, oldRows);
    modified_ = true;
}

void TrackDesign::SaveUndo()
{
    undoCount_ = std::min(undoCount_ + 1, UndoSlots);
    // Positions count from 1, with 0 before the first save; after 10 the ring returns to 1 and
    // overwrites the oldest step.
    undoPosition_ = undoPosition_ == UndoSlots ? 1 : undoPosition_ + 1;
    TUndoSnapshot &slot = undo_[size_t(undoPosition_ - 1)];
    slot.cells.clear();
    timing::CopyTileMatrix(grid_, slot.cells, false);
    slot.columns = columns_;
    slot.rows = rows_;
    // A reused slot may still carry the mark of an earlier turn; Rotate90 sets its own after this
    // call.
    slot.turned = false;
}

const TUndoSnapshot &TrackDesign::CurrentSnapshot() const
{
    return undo_[size_t(std::max(undoPosition_, 1) - 1)];
}

bool TrackDesign::Undo()
{
    if (undoCount_ == 0)
        return false;
    const TUndoSnapshot &snapshot = CurrentSnapshot();
    // The size comes back with the cells: after a quarter turn the snapshot has the other dimensions.
    timing::TTileGrid cells;
    timing::CopyTileMatrix(snapshot.cells, cells, false);
    for (auto &row : cells)
        for (auto &cell : row) {
            cell->target = target_;
            // The copies come without pictures, so each cell is assigned from its source tile
            // again and then given back its saved rotation.
            const int kept = cell->rotation;
            cell->Assign(cell->sourceTile);
            cell->SetRotation(kept);
        }
    grid_ = std::move(cells);
    columns_ = snapshot.columns;
    rows_ = snapshot.rows;
    // Comes after rows_ is restored, since TurnPath needs the row count from before the turn.
    if (snapshot.turned)
        TurnPath(false, rows_);
    // After 12 saves the position is 2 with 10 steps held, so undoing visits slots 2, 1, 10 and on
    // down to 3.
    undoPosition_ = undoPosition_ == 1 ? UndoSlots : undoPosition_ - 1;
    --undoCount_;
    RecountTiles();
    modified_ = true;
    return true;
}

}  // namespace designer

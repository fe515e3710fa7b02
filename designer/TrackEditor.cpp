/*
 * Turns mouse presses, drags and commands into changes to a track design's grid, and lays out the
 * picture that shows it. TileAt maps pixels to a cell, and the selected tool then decides what a
 * press, move or release does there; last_, direction_ and buttonDown_ carry a stroke from one
 * event to the next. The cells belong to the design and are held here as raw pointers, so a
 * command that frees cells has to call ForgetCells first. RedrawGrid brings the tiles, background
 * and path up to date after such changes.
 */
#include "TrackEditor.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>

namespace designer {

// The design is given the address of picture_, so that address has to hold for the editor's whole
// life; RedrawGrid may replace the image, but assigns it to the same member. The target is set
// before the first RedrawGrid. The cursor starts on the top left cell, so the design needs at
// least one cell here.
TrackEditor::TrackEditor(TrackDesign &design) : design_(design)
{
    Now = [] { return QDateTime::currentMSecsSinceEpoch(); };
    faceColour = QGuiApplication::palette().color(QPalette::Button);
    picture_ = QImage(pictureSize_, QImage::Format_ARGB32_Premultiplied);
    picture_.fill(faceColour);
    design_.SetTarget(&picture_);
    pen_ = design_.PaletteTile(palette::Straight);
    RedrawGrid(true);
    SetCursorCell(design_.Cell(0, 0));
}

TrackEditor::~TrackEditor()
{
    // The design is held by reference and lives on, so it must let go of picture_, which dies with
    // this object.
    selection_.Clear();
    design_.SetTarget(nullptr);
}

void TrackEditor::SetTools(IToolPalette *tools)
{
    tools_ = tools;
    ShowCurrentPen();
}

void TrackEditor::ShowCurrentPen()
{
    if (piece_)
        ShowPiecePreview();
    else
        ShowPen();
}

int TrackEditor::SelectedTool() const
{
    // Without a tool palette the editor acts as if the pen tool were selected.
    return tools_ ? tools_->SelectedTool() : PenTool;
}

// ---- layout ----

void TrackEditor::RedrawGrid(bool full)
{
    const int rows = design_.Rows();
    const int columns = design_.Columns();
    if (rows == 0 || columns == 0)
        return;
    // Each cell takes one more pixel for its grid line, and 20 is the Origin margin on both sides.
    // In a 640 by 480 control a 10 by 10 grid allows (480 - 10 - 20) / 10 = 45 by height and 61 by
    // width; the smaller wins, so the cells stay square and the whole grid fits.
    const int h = pictureSize_.height();
    const int w = pictureSize_.width();
    // A grid that does not fit at one pixel a cell makes the picture larger than its control.
    cellSize_ = std::max(1, std::min((h - rows - 20) / rows, (w - columns - 20) / columns));
    // With 20 columns in a control 50 pixels wide the division gives (50 - 20 - 20) / 20 = 0,
    // raised to 1. The picture then needs 20 * 2 + 20 = 60 pixels and grows past the control.
    const QSize needed(columns * (cellSize_ + 1) + 2 * Origin, rows * (cellSize_ + 1) + 2 * Origin);
    const QSize size = pictureSize_.expandedTo(needed);
    if (picture_.size() != size)
        picture_ = QImage(size, QImage::Format_ARGB32_Premultiplied);
    // Wipes whatever was drawn before, which is also how DragPreview gets rid of the tiles it
    // painted at the previous position.
    picture_.fill(faceColour);
    const timing::TBackgroundImage &background = design_.Background();
    timing::PlaceTileMatrix(background.visible ? &background : nullptr, design_.Grid(), cellSize_, full, Origin);
    timing::TTrackPath &path = design_.Path();
    // The path gets the picture's size, not the control's, so that it covers the grid when the
    // picture has grown.
    path.SetImageSize(size);
    if (tools_)
        path.SetPathColour(tools_->PathColour());
    path.Draw(cellSize_, Origin, 1);
}

// Cells lie cellSize_ + 1 pixels apart: at 45 pixels, column 2 starts at 10 + 46 * 2 = 102. TileAt
// divides by the same step, so the two must change together.
QRect TrackEditor::CellRect(int row, int column) const
{
    return {Origin + (cellSize_ + 1) * column, Origin + (cellSize_ + 1) * row, cellSize_, cellSize_};
}

// With 45 pixel cells x = 102 gives 92 / 46 = 2, while x = 0 gives -10 / 46 = 0, so a press in the
// left margin counts as column 0. A position beyond the last row or column gives null, which
// callers have to check.
TTile *TrackEditor::TileAt(int x, int y) const
{
    // Integer division truncates toward zero, as the grid's hit test always did.
    const int column = (x - Origin) / (cellSize_ + 1);
    const int row = (y - Origin) / (cellSize_ + 1);
    return design_.Contains(row, column) ? design_.Cell(row, column) : nullptr;
}

// ---- cursor ----

void TrackEditor::SetCursorCell(TTile *cell)
{
    cursor_ = cell;
}

// The markers span the current piece's rows and columns, or one cell when there is no piece.
// Without a cursor cell four empty rectangles come back.
std::array<QRect, 4> TrackEditor::CursorMarkers() const
{
    if (!cursor_)
        return {};
    const int rows = piece_ ? piece_->Rows() : 1;
    const int columns = piece_ ? piece_->Columns() : 1;
    const QSize marker(4, 4);
    const QRect tl(QPoint(cursor_->x - 1, cursor_->y - 1), marker);
    const QRect tr(QPoint(columns * cellSize_ + cursor_->x, tl.top()), marker);
    const QRect bl(QPoint(tl.left(), tr.top() + rows * cellSize_), marker);
    const QRect br(QPoint(tr.left(), bl.top()), marker);
    return {tl, tr, bl, br};
}

// ---- mouse ----

void TrackEditor::TakeBackground(TTile &cell)
{
    // Gives the cell its part of the visible background, chosen by its row and column. The mouse
    // tools call this after Assign or Rotate; while the background is hidden the cell is left as
    // it is.
    const timing::TBackgroundImage &background = design_.Background();
    if (background.visible)
        cell.SetBackground(&background.picture, background.offset, design_.Rows(), design_.Columns(), cell.row,
                           cell.column);
}

// Turns the design's own tile of the cell's type, not a copy, so everything that uses that tile
// sees the new rotation. The design must know the type, since the result is used at once.
TTile *TrackEditor::SourceAtRotation(const TTile &cell)
{
    TTile *source = design_.TileForId(cell.typeId);
    source->SetRotation(cell.rotation);
    return source;
}

// A whole piece goes first while the plain pen is active. After that the tool decides, with two
// shortcuts for the pen: Ctrl erases and Alt picks up the tile under the mouse. For the eraser and
// the pen buttonDown_ is set only on a cell, so a stroke that starts outside the grid changes
// nothing when the mouse moves in.
void TrackEditor::OnMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)
{
    if (button != Qt::LeftButton)
        return;
    TTile *c = TileAt(x, y);
    const int tool = SelectedTool();
    const bool alt = shift & Qt::AltModifier;
    const bool ctrl = shift & Qt::ControlModifier;
    if (piece_ && tool == PenTool && !alt && !ctrl) {
        // A press outside the grid still returns below, so that the single tile in pen_ is not
        // painted while a piece is current. buttonDown_ stays unset: a piece is placed once per
        // press and not dragged along.
        if (c) {
            design_.SaveUndo();
            piece_->PlaceOnGrid(design_.Grid(), *c);
            Modified();
            design_.RecountTiles();
            if (BackgroundVisible())
                RedrawGrid(true);
            else if (design_.Path().Count() > 0)
                RedrawGrid(false);
        }
        return;
    }
    if (tool == PathTool) {
        Modified();
        // Without Shift the press starts a new path; with Shift the point joins the present one.
        AddPathPoint(x, y, shift & Qt::ShiftModifier);
        buttonDown_ = true;
    } else if (tool == SelectionTool) {
        buttonDown_ = true;
        // Kept for the whole drag: DragPreview and the background move both measure from this
        // cell.
        pressColumn_ = (x - Origin) / (cellSize_ + 1);
        pressRow_ = (y - Origin) / (cellSize_ + 1);
        // With Alt the drag moves the background instead.
        if (!alt && c && c->typeId != 0) {
            design_.SaveUndo();
            if (c->selected)
                selection_.Remove(c);
            else
                SelectCell(c, shift & Qt::ShiftModifier);
        }
    } else if (tool == EraserTool || (tool == PenTool && ctrl)) {
        if (c) {
            // Taken once per stroke, as OnMouseMove saves no further snapshots; one undo step
            // covers all the cells the drag changes.
            design_.SaveUndo();
            c->Assign(Eraser());
            TakeBackground(*c);
            buttonDown_ = true;
            Modified();
        }
    } else if (tool == UseTileTool || (tool == PenTool && alt)) {
        if (c)
            SetPen(SourceAtRotation(*c));
    } else if (tool == PenTool && c && pen_) {
        // With a release at 1000 ms, a press on the same cell at 1400 ms turns it, while one at
        // 1500 ms paints again, since 500 is not below DoublePressMs.
        const bool again = last_ && penReleased_ && Now() - lastPenRelease_ < DoublePressMs &&
                           c->typeId == last_->typeId && c->column == last_->column && c->row == last_->row;
        design_.SaveUndo();
        Modified();
        if (again) {
            // A second press on the cell just painted turns it.
            if (BackgroundVisible())
                c->ClearBackground();
            c->Rotate();
            direction_ = 0;
            last_ = c;
            // The pen takes over the turned cell's rotation, so the next cell painted matches it.
            // buttonDown_ is not set here, so moving on after a turning press paints nothing.
            SetPen(SourceAtRotation(*c));
        } else {
            c->Assign(pen_);
            last_ = c;
            direction_ = 0;
            buttonDown_ = true;
        }
        TakeBackground(*c);
    }
}

void TrackEditor::OnMouseMove(Qt::KeyboardModifiers shift, int x, int y)
{
    TTile *c = TileAt(x, y);
    const int tool = SelectedTool();
    if (!buttonDown_ || tool == UseTileTool) {
        if (c)
            SetCursorCell(c);
        return;
    }
    const bool alt = shift & Qt::AltModifier;
    const bool ctrl = shift & Qt::ControlModifier;
    // The previous cursor cell tells whether the mouse has entered a new one. Moves within a cell
    // are ignored by the tile tools, and outside the grid the last cell is kept.
    TTile *p = cursor_;
    if (c)
        SetCursorCell(c);
    if (tool == PathTool) {
        AddPathPoint(x, y, true);
    } else if (tool == EraserTool || (tool == PenTool && ctrl)) {
        if (c && c != p) {
            Modified();
            c->Assign(Eraser());
            TakeBackground(*c);
        }
    } else if (tool == PenTool) {
        if (c && c != p) {
            const int old = direction_;
            // Directions are 1 up, 2 down, 3 right, 4 left and 0 for none yet. Columns are
            // compared first, so a diagonal step counts as horizontal: from row 2, column 3 to row
            // 3, column 4 gives 3.
            if (last_) {
                if (last_->column < c->column)
                    direction_ = 3;
                else if (c->column < last_->column)
                    direction_ = 4;
                else if (c->row < last_->row)
                    direction_ = 1;
                else if (last_->row < c->row)
                    direction_ = 2;
            }
            // Has to run before last_ moves on, because TurnPen may rewrite that cell as the
            // corner.
            TTile *t = TurnPen(old);
            if (!t)
                return;
            SetPen(t);
            c->Assign(t);
            TakeBackground(*c);
            last_ = c;
            Modified();
        }
    } else if (tool == SelectionTool && alt) {
        // The background follows the mouse from the pressed cell, in picture pixels.
        timing::TBackgroundImage &background = design_.Background();
        if (!background.picture.isNull()) {
            // Picture pixels per screen pixel. A picture 1020 pixels wide over 10 columns of 50
            // pixel cells gives 1020 / 10 / 51 = 2, so 30 pixels of mouse travel shift the
            // background by 60.
            const double sx = double(background.picture.width()) / design_.Columns() / (cellSize_ + 1);
            const double sy = double(background.picture.height()) / design_.Rows() / (cellSize_ + 1);
            const int dx = x - Origin - pressColumn_ * (cellSize_ + 1);
            const int dy = y - Origin - pressRow_ * (cellSize_ + 1);
            background.offset = QPoint(int(dx * sx), int(dy * sy));
            RedrawGrid(true);
        }
    } else if (tool == SelectionTool) {
        if (c && c != p)
            DragPreview(c->column, c->row);
    }
}

void TrackEditor::OnMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int, int)
{
    const int tool = SelectedTool();
    // Tiles are recounted once at the end of a stroke instead of at each cell. The drop comes
    // before the recount, so that the counts include the moved tiles.
    if ((buttonDown_ && (tool == SelectionTool || tool == PenTool)) || tool == EraserTool) {
        if (tool == SelectionTool && !(shift & Qt::AltModifier))
            DropSelection();
        design_.RecountTiles();
    }
    buttonDown_ = false;
    if (button == Qt::LeftButton && tool == PenTool && !piece_) {
        // OnMouseDown compares this time with the next press to recognise a second press on the
        // same cell.
        lastPenRelease_ = Now();
        penReleased_ = true;
    }
}

// ---- pen ----

void TrackEditor::ShowPen()
{
    if (tools_ && pen_)
        tools_->ShowPen(pen_->image);
}

void TrackEditor::ShowPiecePreview()
{
    if (tools_ && piece_)
        tools_->ShowPen(piece_->DrawPreview(cellSize_));
}

// A single tile and a whole piece exclude each other as the pen, so choosing a tile drops the
// piece. The tile is not copied: turning it later turns the pen.
void TrackEditor::SetPen(TTile *tile)
{
    pen_ = tile;
    piece_ = nullptr;
    ShowPen();
    if (tools_)
        tools_->PressPenTool();
}

// Picks the tile for the cell just entered from the direction before the move (old) and after it
// (direction_). A stroke to the right that turns down has old 3 and now 2: corner(1, 1) makes the
// last cell a curve at rotation 1 and returns the straight at rotation 1. Unless the last cell has
// typeId 2 the pen comes back unchanged.
TTile *TrackEditor::TurnPen(int old)
{
    TTile *p = pen_;
    if (!last_ || last_->typeId != 2)
        return p;
    // These are the palette's own tiles, so a corner also changes how they are turned in the
    // palette.
    TTile *s = design_.PaletteTile(palette::Straight);
    TTile *curve = design_.PaletteTile(palette::Curve);
    const int now = direction_;
    // The cell painted last becomes the corner; the straight goes on in the new direction.
    const auto corner = [&](int curveRotation, int straightRotation) {
        curve->SetRotation(curveRotation);
        last_->Assign(curve);
        s->SetRotation(straightRotation);
        return s;
    };
    const bool vertical = now == 1 || now == 2;
    const bool horizontal = now == 3 || now == 4;
    switch (old) {
    // First step of a stroke: the pen is laid along the movement, at rotation 1 for vertical and 0
    // for horizontal. A pen already lying that way keeps its rotation, be it 2 or 3.
    case 0:
        if (vertical && p && (p->rotation == 0 || p->rotation == 2))
            p->SetRotation(1);
        else if (horizontal && p && (p->rotation == 1 || p->rotation == 3))
            p->SetRotation(0);
        return p;
    case 1:
        if (now == 3)
            return corner(0, 0);
        if (now == 4)
            return corner(1, 0);
        return p;
    case 2:
        if (vertical && p && p->typeId == 2 && (p->rotation == 0 || p->rotation == 2))
            p->SetRotation(1);
        if (now == 3)
            return corner(3, 2);
        if (now == 4)
            return corner(2, 2);
        return p;
    case 3:
        if (now == 1)
            return corner(2, 1);
        if (now == 2)
            return corner(1, 1);
        if (horizontal && p && p->typeId == 2 && (p->rotation == 1 || p->rotation == 3))
            p->SetRotation(0);
        return p;
    case 4:
        if (now == 1)
            return corner(3, 3);
        if (now == 2)
            return corner(0, 3);
        return p;
    default:
        return p;
    }
}

void TrackEditor::SetCurrentPiece(timing::TTileKit *piece)
{
    // pen_ is kept beneath the piece and counts again once piece_ is null.
    piece_ = piece;
    ShowPiecePreview();
}

void TrackEditor::OnSetTilePen(int position)
{
    // The first press picks the tile; a press on the tile that already is the pen turns it.
    TTile *tile = design_.PaletteTile(position);
    if (tile == pen_)
        tile->Rotate();
    SetPen(tile);
}

void TrackEditor::TileImageClick()
{
    if (piece_) {
        piece_->Rotate();
        ShowPiecePreview();
    } else if (pen_) {
        pen_->Rotate();
        ShowPen();
    }
}

void TrackEditor::RotatePaletteTile(int position)
{
    TTile *tile = design_.PaletteTile(position);
    tile->Rotate();
    SetPen(tile);
}

void TrackEditor::MarkPaletteType(int position, bool on)
{
    timing::MarkGridType(design_.Grid(), design_.PaletteTile(position)->typeId, on);
    RedrawGrid(false);
}

void TrackEditor::ClearAllMarks()
{
    for (int pos = 0; pos < TrackDesign::PaletteSize; ++pos) {
        timing::MarkGridType(design_.Grid(), design_.PaletteTile(pos)->typeId, false);
        RedrawGrid(false);
    }
}

bool TrackEditor::OnSetPieceTile(int piece, int row, int column, bool group)
{
    const int tool = SelectedTool();
    if (tool != SelectionTool && tool != PenTool)
        return false;
    timing::TTileKit &kit = design_.Piece(piece);
    if (group) {
        SetCurrentPiece(&kit);
        return false;
    }
    // Choosing a single tile ends the grouped pen, even when the position lies outside the piece
    // and nothing is picked.
    piece_ = nullptr;
    if (row < 0 || row >= kit.Rows() || column < 0 || column >= kit.Columns())
        return false;
    TTile *tile = kit.Tile(row, column);
    // Compared before SetPen overwrites pen_.
    const bool turned = tile == pen_;
    if (turned)
        tile->Rotate();
    SetPen(tile);
    return turned;
}

void TrackEditor::MarkPiece(int piece, bool on)
{
    timing::MarkGridKit(design_.Grid(), &design_.Piece(piece), on);
    RedrawGrid(false);
}

// ---- path ----

void TrackEditor::AddPathPoint(int x, int y, bool append)
{
    timing::TTrackPath &path = design_.Path();
    // Points are picture pixels, not cells. The redraw after clearing takes the old path off
    // before the first new point is added.
    if (!append) {
        path.Clear();
        RedrawGrid(false);
    }
    path.AddPoint(x, y);
}

bool TrackEditor::PathVisible() const
{
    return design_.Path().Visible();
}

void TrackEditor::SetPathVisible(bool on)
{
    design_.Path().SetVisible(on);
    RedrawGrid(false);
}

// ---- selection ----

void TrackEditor::SelectCell(TTile *cell, bool add)
{
    if (!add)
        selection_.Clear();
    selection_.Add(cell);
}

void TrackEditor::DragPreview(int column, int row)
{
    // Pressed at column 3 and now at 5, dc is -2, so a selected cell at column 4 gets target
    // column 6. Only targets and the picture change here; DropSelection moves the tiles. A target
    // outside the grid is stored but not drawn.
    const int dc = pressColumn_ - column;
    const int dr = pressRow_ - row;
    RedrawGrid(true);
    QPainter painter(&picture_);
    for (int i = 0; i < selection_.Count(); ++i) {
        TTile *s = selection_.Item(i);
        s->moveTargetColumn = s->column - dc;
        s->moveTargetRow = s->row - dr;
        if (design_.Contains(s->moveTargetRow, s->moveTargetColumn))
            painter.drawImage(CellRect(s->moveTargetRow, s->moveTargetColumn), s->Composed());
    }
}

void TrackEditor::DropSelection()
{
    if (selection_.Count() == 0 || selection_.Item(0)->moveTargetColumn == -1 ||
        selection_.Item(0)->moveTargetRow == -1)
        return;
    // The snapshot serves undo and also keeps the tiles, with their targets and rotations, while
    // the cells in the grid are erased.
    design_.SaveUndo();
    const TUndoSnapshot &snapshot = design_.CurrentSnapshot();
    std::vector<const TTile *> kept;
    for (int i = 0; i < selection_.Count(); ++i) {
        TTile *s = selection_.Item(i);
        // Old and new places may overlap, so every source is noted and erased before the first
        // tile is placed. The pointers belong to the snapshot, which must stay untouched until the
        // loop below is done.
        kept.push_back(snapshot.cells[size_t(s->row)][size_t(s->column)].get());
        s->Assign(Eraser());
    }
    selection_.Clear();
    // What lands outside the grid is gone.
    for (const TTile *copy : kept)
        if (design_.Contains(copy->moveTargetRow, copy->moveTargetColumn)) {
            TTile *target = design_.Cell(copy->moveTargetRow, copy->moveTargetColumn);
            target->Assign(copy->sourceTile);
            target->SetRotation(copy->rotation);
            Modified();
            // The moved tiles are selected at their new places, ready to be dragged again.
            selection_.Add(target);
        }
    RedrawGrid(false);
}

// ---- background ----

void TrackEditor::LoadBackground(const QImage &picture)
{
    design_.Background().picture = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    design_.Background().visible = true;
    RedrawGrid(true);
}

void TrackEditor::SetBackgroundVisible(bool on)
{
    design_.Background().visible = on;
    // Each cell holds its own background, so hiding it has to clear them one by one. Showing it is
    // left to the redraw.
    if (!on)
        for (auto &row : design_.Grid())
            for (auto &cell : row)
                cell->ClearBackground();
    RedrawGrid(true);
}

// ---- commands at the cursor cell ----

void TrackEditor::EraseCell()
{
    if (!cursor_)
        return;
    cursor_->Assign(Eraser());
    TakeBackground(*cursor_);
    Modified();
    design_.RecountTiles();
}

void TrackEditor::RotateCell()
{
    if (!cursor_)
        return;
    cursor_->Rotate();
    direction_ = 0;
    last_ = cursor_;
    Modified();
}

void TrackEditor::SetPenFromCell()
{
    if (cursor_)
        SetPen(SourceAtRotation(*cursor_));
}

void TrackEditor::InsertRow()
{
    if (!cursor_)
        return;
    design_.InsertRow(cursor_->row);
    RedrawGrid(BackgroundVisible());
}

void TrackEditor::InsertColumn()
{
    if (!cursor_)
        return;
    design_.InsertColumn(cursor_->column);
    RedrawGrid(BackgroundVisible());
}

void TrackEditor::DeleteRow()
{
    if (!cursor_ || design_.Rows() <= 1)
        return;
    // Read beforehand, because ForgetCells clears cursor_, whose cell lies in this row.
    const int row = cursor_->row;
    ForgetCells([row](const TTile &cell) { return cell.row == row; });
    design_.DeleteRow(row);
    RedrawGrid(BackgroundVisible());
}

void TrackEditor::DeleteColumn()
{
    if (!cursor_ || design_.Columns() <= 1)
        return;
    const int column = cursor_->column;
    ForgetCells([column](const TTile &cell) { return cell.column == column; });
    design_.DeleteColumn(column);
    RedrawGrid(BackgroundVisible());
}

// ---- whole design ----

void TrackEditor::ForgetCells(const std::function<bool(const TTile &)> &goes)
{
    // Runs backwards so that a removal does not shift the entries still to be visited.
    for (int i = selection_.Count() - 1; i >= 0; --i)
        if (goes(*selection_.Item(i)))
            selection_.Remove(selection_.Item(i));
    if (cursor_ && goes(*cursor_))
        cursor_ = nullptr;
    if (last_ && goes(*last_))
        last_ = nullptr;
}

bool TrackEditor::ApplySize(int columns, int rows)
{
    if (columns < 1 || rows < 1 || columns > TrackDesign::MaxTiles || rows > TrackDesign::MaxTiles)
        return false;
    if (columns != design_.Columns() || rows != design_.Rows()) {
        // Shrinking from 10 to 6 columns forgets the cells in columns 6 to 9 before Resize drops
        // them; growing forgets none.
        ForgetCells([columns, rows](const TTile &cell) { return cell.column >= columns || cell.row >= rows; });
        design_.Resize(columns, rows);
        Modified();
    }
    RedrawGrid(false);
    RedrawGrid(true);
    return true;
}

void TrackEditor::Undo()
{
    if (design_.UndoCount() == 0)
        return;
    // The cursor goes too, so the commands at the cursor cell do nothing until the mouse moves
    // over the grid again.
    ForgetCells([](const TTile &) { return true; });
    design_.Undo();
    RedrawGrid(true);
}

void TrackEditor::FlipVertical()
{
    design_.FlipVertical();
    RedrawGrid(true);
}

void TrackEditor::FlipHorizontal()
{
    design_.FlipHorizontal();
    RedrawGrid(true);
}

void TrackEditor::Rotate90()
{
    ForgetCells([](const TTile &) { return true; });
    design_.Rotate90();
    RedrawGrid(true);
}

QString TrackEditor::LoadFromFile(const QString &fileName)
{
    return Load([&] { return design_.LoadFromFile(fileName); });
}

QString TrackEditor::LoadFromList(const QStringList &lines)
{
    return Load([&] { return design_.LoadFromList(lines); });
}

// Frame shared by both loaders: forget the cells and the stroke, read, then count, draw and put
// the cursor on the first cell. Clearing penReleased_ keeps the first press on the new design from
// passing as a double press.
QString TrackEditor::Load(const std::function<QString()> &read)
{
    // Reading reuses or frees every cell.
    ForgetCells([](const TTile &) { return true; });
    direction_ = 0;
    buttonDown_ = false;
    penReleased_ = false;
    const auto afresh = [this] {
        design_.RecountTiles();
        RedrawGrid(true);
        SetCursorCell(design_.Cell(0, 0));
    };
    QString warning;
    // After a failed read the grid may hold part of a design, so counts, picture and cursor are
    // renewed before the error goes on to the caller.
    try {
        warning = read();
    } catch (...) {
        afresh();
        throw;
    }
    afresh();
    return warning;
}

}  // namespace designer

#pragma once

#include "TrackDesign.h"
#include "uTileKits.h"

#include <QColor>
#include <QImage>
#include <QRect>

#include <array>
#include <functional>

namespace designer {

// Tool numbers, as the tool palette reports them.
enum Tool { SelectionTool = 0, PenTool = 1, UseTileTool = 2, EraserTool = 3, PathTool = 4 };

// What a design window asks of the tool palette: the active tool, the path colour, and where the pen is shown.
class IToolPalette {
public:
    virtual ~IToolPalette() = default;
    virtual int SelectedTool() const = 0;
    virtual QColor PathColour() const = 0;
    // The pen's picture (a tile, or a whole piece's preview) and the pen tool pressed.
    virtual void ShowPen(const QImage &picture) = 0;
    virtual void PressPenTool() = 0;
};

// The drawing on a design: the grid picture with its layout, the tools under the mouse (selection, pen, use
// tile, eraser, path), the pen with its corner rule, the cursor cell and the selection, and the commands that
// change the whole grid. No window: the design window forwards its mouse, menus and buttons here and shows
// Picture() with the path layer over it.
class TrackEditor {
public:
    static constexpr int Origin = 10;    // margin left of and above the grid, in pixels
    static constexpr int DoublePressMs = 500;

    explicit TrackEditor(TrackDesign &design);
    ~TrackEditor();
    TrackEditor(const TrackEditor &) = delete;
    TrackEditor &operator=(const TrackEditor &) = delete;

    TrackDesign &Design() { return design_; }
    // The palette shows this design's pen from now on.
    void SetTools(IToolPalette *tools);
    int SelectedTool() const;
    // The clock of double presses, in milliseconds.
    std::function<qint64()> Now;

    // ---- layout and picture ----
    // The size of the track picture control; the next redraw lays the grid out for it.
    void SetPictureSize(QSize size) { pictureSize_ = size; }
    void RedrawGrid(bool full);
    const QImage &Picture() const { return picture_; }
    int CellSize() const { return cellSize_; }
    QRect CellRect(int row, int column) const;
    TTile *TileAt(int x, int y) const;
    QColor faceColour;

    // ---- cursor ----
    void SetCursorCell(TTile *cell);
    TTile *CursorCell() const { return cursor_; }
    // The four corner markers around the cursor cell (or the current piece's footprint there): tl, tr, bl, br.
    std::array<QRect, 4> CursorMarkers() const;

    // ---- mouse ----
    void OnMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void OnMouseMove(Qt::KeyboardModifiers shift, int x, int y);
    void OnMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    bool ButtonDown() const { return buttonDown_; }

    // ---- pen ----
    void SetPen(TTile *tile);
    TTile *Pen() const { return pen_; }
    TTile *Eraser() const { return design_.PaletteTile(palette::Empty); }
    // Shows the pen (or the current piece) in the tool palette, as when this design becomes the active one.
    void ShowCurrentPen();
    TTile *TurnPen(int oldDirection);
    int Direction() const { return direction_; }
    TTile *LastPainted() const { return last_; }
    timing::TTileKit *CurrentPiece() const { return piece_; }
    // The piece becomes the pen as a whole (its preview shown); none clears it.
    void SetCurrentPiece(timing::TTileKit *piece);
    // A press on palette picture `position` with a button other than the right one.
    void OnSetTilePen(int position);
    // A click on the tool palette's pen picture: the pen (or the current piece) turns a quarter.
    void TileImageClick();
    // Palette menu: "&Rotate" turns that palette tile and makes it the pen; "&Mark" and "&Clear marks".
    void RotatePaletteTile(int position);
    void MarkPaletteType(int position, bool on);
    void ClearAllMarks();
    // A press on a piece tab's picture that shows the piece's cell (row, column); acts with the selection and pen
    // tools only. Grouped, the whole piece becomes the pen; else that tile, turned when it already was the pen.
    // True when the tile turned (its picture is to be shown again).
    bool OnSetPieceTile(int piece, int row, int column, bool group);
    void MarkPiece(int piece, bool on);

    // ---- path ----
    void AddPathPoint(int x, int y, bool append);
    bool PathVisible() const;
    void SetPathVisible(bool on);

    // ---- selection ----
    void SelectCell(TTile *cell, bool add);
    void DragPreview(int column, int row);
    void DropSelection();
    const timing::TTileSelection &Selection() const { return selection_; }

    // ---- background ----
    void LoadBackground(const QImage &picture);
    bool BackgroundVisible() const { return design_.Background().visible; }
    void SetBackgroundVisible(bool on);

    // ---- commands at the cursor cell (grid menu) ----
    void EraseCell();
    void RotateCell();
    void SetPenFromCell();
    void InsertRow();
    void InsertColumn();
    void DeleteRow();
    void DeleteColumn();

    // ---- whole design ----
    // Applies a size in tiles; false (nothing changed) when a count is below 1 or above the grid's limit.
    bool ApplySize(int columns, int rows);
    void Undo();
    void FlipVertical();
    void FlipHorizontal();
    void Rotate90();
    // Reads a design file: cells, selection and drawing state start afresh. Returns the reader's corruption
    // warning (empty when none); the reader's errors are thrown, the grid staying as far as it was read.
    QString LoadFromFile(const QString &fileName);
    QString LoadFromList(const QStringList &lines);

private:
    // Drops every reference to the cells that `goes` names, before they are freed.
    void ForgetCells(const std::function<bool(const TTile &)> &goes);
    QString Load(const std::function<QString()> &read);
    void TakeBackground(TTile &cell);
    TTile *SourceAtRotation(const TTile &cell);
    void ShowPen();
    void ShowPiecePreview();
    void Modified() { design_.SetModified(true); }

    TrackDesign &design_;
    IToolPalette *tools_ = nullptr;
    QImage picture_;
    QSize pictureSize_{640, 480};
    int cellSize_ = 50;
    timing::TTileSelection selection_;
    TTile *pen_ = nullptr;
    timing::TTileKit *piece_ = nullptr;
    TTile *last_ = nullptr;
    TTile *cursor_ = nullptr;
    int direction_ = 0;
    bool buttonDown_ = false;
    qint64 lastPenRelease_ = 0;
    bool penReleased_ = false;
    int pressColumn_ = 0;
    int pressRow_ = 0;
};

}  // namespace designer

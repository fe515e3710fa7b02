#pragma once

#include "TilePictures.h"
#include "uTileKits.h"
#include "uTiles.h"
#include "uTrackPath.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <vector>

namespace designer {

// The stock counter of one palette type: cells of that type in the design and the pieces in stock as typed.
struct TTileCount {
    int count = 0;
    QString stock = QStringLiteral("0");
};

// One undo step: copies of the cells without pictures, and the grid's size at that moment. A snapshot taken by a
// quarter turn also turns the path and the background back when it is undone.
struct TUndoSnapshot {
    timing::TTileGrid cells;
    int columns = 0;
    int rows = 0;
    bool turned = false;
};

// The stock sets that the designer adds to the stock fields at once.
enum class StockSet { WideL, Diagonal, LargeCurve, WideOval, LargeRadiusOval };

// Palette positions that the designer's windows and the stock sets name.
namespace palette {
enum Position {
    Empty = 0, Solid = 1, Straight = 2, Curve = 3, IntCurve = 4, LtStraight = 5, FinishLine = 6, DualCorner = 7,
    DualTriangle = 8, DiagTriangle = 9, RightWCurve = 10, LeftWCurve = 11, CenterWCurve = 12, FirstLargeOval = 13
};
}

// A track design without its window: the grid of tiles, the palette of source tiles with their stock, the four
// stock pieces, the car path and the background picture; read from and written to design files (.rcp) and drawn
// into pictures. The designer's window, the timing program and the viewer build on it.
class TrackDesign {
public:
    static constexpr int PaletteSize = 25;
    static constexpr int MaxTiles = 1000;          // per side; a larger grid in a file is refused
    static constexpr qint64 MaxFileBytes = 16 << 20;  // well above a 1000 x 1000 design
    // A picture of the design beyond this is refused rather than allocated (1000 x 1000 tiles at 50 pixels a
    // cell would take 10 GB).
    static constexpr qint64 MaxPictureBytes = qint64(1) << 30;
    static constexpr int UndoSlots = 10;
    static constexpr int CellCentimetres = 50;
    // Path points further from the grid's corner (four times the side of the largest grid), or that are not
    // numbers, are refused by the reader and never drawn.
    static constexpr double MaxPathCentimetres = 4.0 * MaxTiles * CellCentimetres;
    static const QString Signature;
    static const QString PathMarker;

    TrackDesign();
    ~TrackDesign();
    TrackDesign(const TrackDesign &) = delete;
    TrackDesign &operator=(const TrackDesign &) = delete;

    int Columns() const { return columns_; }
    int Rows() const { return rows_; }
    // 0: the size fields show tiles, 1: metres. The grid is always counted in tiles.
    int Units() const { return units_; }
    void SetUnits(int units) { units_ = units == 1 ? 1 : 0; }
    TTile *Cell(int row, int column) const { return grid_[size_t(row)][size_t(column)].get(); }
    bool Contains(int row, int column) const { return row >= 0 && row < rows_ && column >= 0 && column < columns_; }
    timing::TTileGrid &Grid() { return grid_; }
    // Cells beyond the new size are freed, new ones are empty; a count below 1 or above MaxTiles leaves the grid
    // as it is.
    void Resize(int columns, int rows);
    // The bitmap into which the cells draw themselves (the designer's track picture); none by default.
    void SetTarget(QImage *target);
    QImage *Target() const { return target_; }

    // A row of empty cells directly below `row` (a column right of `column`); nothing at MaxTiles.
    void InsertRow(int row);
    void InsertColumn(int column);
    // The row's cells are freed and the rows below move up; the last row or column of a grid stays.
    void DeleteRow(int row);
    void DeleteColumn(int column);

    // Mirrors of the whole design: cells change places and rotations, left- and right-hand elements change type,
    // and the path and the background picture follow.
    void FlipVertical();
    void FlipHorizontal();
    // A quarter turn clockwise: rows become columns; saves an undo snapshot first.
    void Rotate90();
    TTile *FlipTileVertical(TTile *cell);
    TTile *FlipTileHorizontal(TTile *cell);

    // Ten undo steps in a ring. Undo frees every cell and brings back those of the last snapshot, with the grid's
    // size; false when there is nothing to undo.
    void SaveUndo();
    bool Undo();
    int UndoCount() const { return undoCount_; }
    // The snapshot at the ring's position (the first slot before any was saved).
    const TUndoSnapshot &CurrentSnapshot() const;

    // Stock: the cells of each counted palette type against the number typed in its stock field.
    void CountTile(int typeId);
    void RecountTiles();
    int Count(int position) const { return counters_[size_t(position)].count; }
    // The stock field as a number (0 when empty or not a number) less the cells of that type.
    int Remaining(int position) const;
    void AddStock(StockSet set);
    // The ten stock fields of the spare parts go to 0; the large oval's fields keep their values.
    void ClearStock();

    // The source tile of a type id: the palette for ids 0-8, a stock piece for ids of 100 and more.
    // Throws platform::Exception for any other id.
    TTile *TileForId(int typeId);
    TTile *PaletteTile(int position) const { return palette_[size_t(position)].get(); }
    bool HasCounter(int position) const { return palette_[size_t(position)]->counter != nullptr; }
    QString Stock(int position) const;
    void SetStock(int position, const QString &text);
    timing::TTileKit &Piece(int index) const { return *pieces_[size_t(index)]; }

    timing::TTrackPath &Path() { return path_; }
    timing::TBackgroundImage &Background() { return background_; }
    TilePictures &Pictures() { return pictures_; }

    // The lines of the design file; the last is the empty line that ends the path text.
    QStringList SaveToList();
    // Reads a design. Throws platform::Exception on a file that is not a design, a bad size, tile id or rotation, or
    // a path point out of reach; the grid then stays as far as it was read. A file that ends inside the grid keeps
    // the cells read so far and returns the corruption warning for the user; otherwise the result is empty.
    QString LoadFromList(const QStringList &lines);
    // The file in the 8-bit code page (Windows-1252) with CR LF after every line.
    void SaveToFile(const QString &fileName);
    QString LoadFromFile(const QString &fileName);
    const QString &FileName() const { return fileName_; }
    bool Modified() const { return modified_; }
    void SetModified(bool modified) { modified_ = modified; }

    // Draws the design at 50 pixels a cell, or fitted to the bitmap's size on entry, with `gap` pixels between
    // cells, optionally with the path (without its segments that touch a point out of reach). A picture larger than
    // MaxPictureBytes throws platform::Exception.
    void RenderToBitmap(QImage &bitmap, bool showPath, bool fit, int gap) const;
    // The picture at 50 pixels a cell.
    QImage Picture(int gap, bool showPath) const;
    // Black on white for printing: black turns white, every other dark colour black; grey and white stay.
    static void ConvertToPrintable(QImage &bitmap);
    // The picture as a JPEG or BMP file. Throws platform::FileError when it cannot be written.
    void ExportPicture(const QString &fileName, bool gridLines, bool asBitmap, bool showPath) const;
    // The track simulator file and its picture (the same name with ".bmp", 50 pixels = 50 cm a cell, no grid
    // lines, so that the picture's scale matches the size lines). Needs a path of 2 points or more. Returns the
    // picture's file name.
    QString ExportSimulator(const QString &fileName);

    static const char *PalettePicture(int position);
    static const QString SimulatorSignature;

private:
    std::unique_ptr<TTile> EmptyCell(int column, int row) const;
    void RenumberCells();
    void TurnPath(bool clockwise, int rowsBefore);

    TilePictures pictures_;
    std::array<TTileCount, PaletteSize> counters_;
    std::vector<std::unique_ptr<TTile>> palette_;
    std::vector<std::unique_ptr<timing::TTileKit>> pieces_;
    timing::TTileGrid grid_;
    timing::TTrackPath path_;
    timing::TBackgroundImage background_;
    QString fileName_;
    int columns_ = 0;
    int rows_ = 0;
    int units_ = 0;
    bool modified_ = false;
    QImage *target_ = nullptr;
    std::array<TUndoSnapshot, UndoSlots> undo_;
    int undoPosition_ = 0;
    int undoCount_ = 0;
};

}  // namespace designer

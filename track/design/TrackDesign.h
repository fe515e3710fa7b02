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

// A track design without its window: the grid of tiles, the palette of source tiles with their stock, the four
// stock pieces, the car path and the background picture; read from and written to design files (.rcp) and drawn
// into pictures. The designer's window, the timing program and the viewer build on it.
class TrackDesign {
public:
    static constexpr int PaletteSize = 25;
    static constexpr int MaxTiles = 1000;          // per side; a larger grid in a file is refused
    static constexpr qint64 MaxFileBytes = 16 << 20;  // well above a 1000 x 1000 design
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
    timing::TTileGrid &Grid() { return grid_; }
    // Cells beyond the new size are freed, new ones are empty; a count below 1 or above MaxTiles leaves the grid
    // as it is.
    void Resize(int columns, int rows);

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
    // Reads a design. Throws platform::Exception on a file that is not a design, a bad size, tile id or rotation;
    // the grid then stays as far as it was read. A file that ends inside the grid keeps the cells read so far and
    // returns the corruption warning for the user; otherwise the result is empty.
    QString LoadFromList(const QStringList &lines);
    // The file in the 8-bit code page (Windows-1252) with CR LF after every line.
    void SaveToFile(const QString &fileName);
    QString LoadFromFile(const QString &fileName);
    const QString &FileName() const { return fileName_; }
    bool Modified() const { return modified_; }
    void SetModified(bool modified) { modified_ = modified; }

    // Draws the design at 50 pixels a cell, or fitted to the bitmap's size on entry, with `gap` pixels between
    // cells, optionally with the path.
    void RenderToBitmap(QImage &bitmap, bool showPath, bool fit, int gap) const;

private:
    std::unique_ptr<TTile> EmptyCell(int column, int row) const;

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
};

}  // namespace designer

#pragma once

#include "uTiles.h"

#include <QImage>
#include <QPoint>

#include <memory>
#include <vector>

namespace timing {

using designer::TTile;

// Tiles indexed [row][column]; every row of a kit has the same number of columns. Owns its tiles.
using TTileGrid = std::vector<std::vector<std::unique_ptr<TTile>>>;

// A stock piece: a rectangle of tiles with their type ids and rotations, a preview for the brush cursor and
// quarter turns. Turning moves and turns the piece's own tiles, so grid cells that link to them stay valid.
class TTileKit {
public:
    TTileKit() = default;
    virtual ~TTileKit() = default;
    TTileKit(const TTileKit &) = delete;
    TTileKit &operator=(const TTileKit &) = delete;

    virtual void ResetRotation();
    const QImage &DrawPreview(int tileSize);
    virtual TTile *TileForId(int id) = 0;
    void Rotate();
    // Copies the piece onto `grid` from the cell of `target`; what falls outside the grid is left out.
    void PlaceOnGrid(TTileGrid &grid, const TTile &target) const;

    int Rotation() const { return rotation_; }
    int Rows() const { return static_cast<int>(tiles_.size()); }
    int Columns() const { return tiles_.empty() ? 0 : static_cast<int>(tiles_.front().size()); }
    TTile *Tile(int row, int column) const { return tiles_[size_t(row)][size_t(column)].get(); }
    const QImage &Preview() const { return preview_; }

protected:
    // One cell of a stock piece's table: type id, picture index and default rotation (-1: none set by a reset).
    struct Cell {
        int typeId;
        int picture;
        int rotation;
    };
    void Build(QImage *target, const std::vector<const QImage *> &pictures, const std::vector<std::vector<Cell>> &table);
    void ApplyDefaultRotations();
    void TurnBackToBase();
    void ShowTiles(const std::vector<QImage *> &controls, const std::vector<QPoint> &cells) const;
    // A piece that keeps its base arrangement goes back to it on the fourth turn.
    virtual bool KeepsBase() const { return false; }
    TTile *TileAt(int row, int column) const;

    TTileGrid tiles_;
    std::vector<std::vector<Cell>> table_;
    QImage preview_;
    int rotation_ = 0;
};

class TDiagonal : public TTileKit {
public:
    // Pictures: D00, D01, D10.
    TDiagonal(QImage *target, const std::vector<const QImage *> &pictures);
    TTile *TileForId(int id) override;
    // The 8 preview pictures show rows 0 and 2.
    void ResetAndShow(const std::vector<QImage *> &controls);
};

class TLargeCurve : public TTileKit {
public:
    // Pictures: C00, C10, C11, C01.
    TLargeCurve(QImage *target, const std::vector<const QImage *> &pictures);
    TTile *TileForId(int id) override;
    void ResetAndShow(const std::vector<QImage *> &controls);
};

class TLargeOval : public TTileKit {
public:
    // The 24 pictures of the large oval, in the designer's order.
    TLargeOval(QImage *target, const std::vector<const QImage *> &pictures);
    TTile *TileForId(int id) override;
    void ResetAndShow(const std::vector<QImage *> &controls);
};

class T30DegCurve : public TTileKit {
public:
    // Pictures C300 ... C322, row by row.
    T30DegCurve(QImage *target, const std::vector<const QImage *> &pictures);
    void ResetRotation() override;
    TTile *TileForId(int id) override;

protected:
    bool KeepsBase() const override { return true; }

private:
    TTileGrid base_;
};

void FreeTileMatrix(TTileGrid &grid);
void CopyTileMatrix(const TTileGrid &source, TTileGrid &destination, bool ownPictures);
void MarkGridType(TTileGrid &grid, int typeId, bool on);
void MarkGridKit(TTileGrid &grid, const TTileKit *kit, bool on);

// The background picture of a design, shifted by an offset in picture pixels.
struct TBackgroundImage {
    QImage picture;
    QPoint offset;
    bool visible = false;
};

// Lays the grid out with `size`-pixel cells one pixel apart from `origin`; with redraw each cell takes its source's
// picture again at its own rotation, and its part of the background when one is given.
void PlaceTileMatrix(const TBackgroundImage *background, TTileGrid &grid, int size, bool redraw, int origin);

// The selected cells of the editor's grid; refers to them, does not own them.
class TTileSelection {
public:
    void Add(TTile *tile);
    void Remove(TTile *tile);
    void Clear();
    int Count() const { return static_cast<int>(tiles_.size()); }
    TTile *Item(int index) const { return tiles_[size_t(index)]; }

private:
    std::vector<TTile *> tiles_;
};

}  // namespace timing

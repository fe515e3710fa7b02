#pragma once

#include <QImage>
#include <QPainterPath>
#include <QString>

#include <vector>

namespace designer {

// The track on the tiles. A road is two tiles wide: a straight is road from edge to edge with its kerb along its top
// edge, a curve (type 3) is the outer corner of a turn, road inside a quarter circle round its bottom-right corner,
// an inner curve (type 4) is the quarter of a round island at its top-right corner. Kerbs run on the road side of
// straight edges and on the inside of round ones, so that a round edge that touches a tile's border stays in its
// tile; a round edge that meets a border square on, where a straight's kerb goes on, has its kerb on the road.
//
// Elements are drawn by family: a family is a block of tiles drawn as one picture (a single tile, or a whole stock
// piece: the large curve's island, the large oval's rim round that island, the 30-degree curve's wide turn), and an
// element is one cell of its family's block, so the parts of a piece join wherever they lie side by side.
namespace shapes {

constexpr int Tile = 50;

// An edge of the road and the region on whose side its kerb lies.
struct Kerb {
    QPainterPath edge;
    QPainterPath side;
    bool plain = false;  // the second straight's edge: a white line without the red band
};

// Extra paint on one tile.
enum class Marking { None, FinishLine };

struct Family {
    int rows = 1;
    int columns = 1;
    QPainterPath road;  // in pixels of the block, Tile pixels a cell
    std::vector<Kerb> kerbs;
    Marking marking = Marking::None;
    QPainterPath seams;  // joints between the physical pieces of a family, drawn thin across the road
};

// Where an element is drawn: a cell of a family's block, unturned.
struct Element {
    const Family *family = nullptr;  // none: the empty cell
    int row = 0;
    int column = 0;
};

// The element of a type id; an unknown id has no family, like the empty cell, and `known` false.
Element ElementOf(int typeId, bool *known = nullptr);

// Every type id the designer knows, in the order of its palette and pieces.
const std::vector<int> &TypeIds();

// The block of a family drawn at Tile pixels a cell.
QImage DrawFamily(const Family &family);

// The Tile x Tile picture of a type id, cut from its family's block.
QImage DrawElement(int typeId);

// Colours, so that tests can tell road, kerb and off-track pixels apart.
extern const QColor Asphalt;
extern const QColor KerbRed;
extern const QColor KerbWhite;
extern const QColor OffTrack;
extern const QColor Seam;

}  // namespace shapes

}  // namespace designer

// Stock counting of a track design: the cells of each palette type against the pieces in stock.
#include "TrackDesign.h"

namespace designer {

namespace {

// Stock fields hold free text, so an empty or unreadable one counts as 0, while a number with
// spaces around it is still read.
int StockValue(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : 0;
}

struct StockAmount {
    int position;
    int amount;
};

std::vector<StockAmount> AmountsOf(StockSet set)
{
    using namespace palette;
    switch (set) {
    case StockSet::WideL:
        return {{Straight, 24}, {LtStraight, 2}, {Curve, 6}, {IntCurve, 6}, {FinishLine, 2}};
    case StockSet::Diagonal:
        return {{Solid, 4}, {Straight, 4}, {DiagTriangle, 4}};
    case StockSet::LargeCurve:
        return {{Solid, 4}, {RightWCurve, 4}, {LeftWCurve, 4}, {CenterWCurve, 4}};
    case StockSet::WideOval:
        return {{Straight, 16}, {LtStraight, 2}, {Curve, 4}, {IntCurve, 4}, {FinishLine, 2}};
    case StockSet::LargeRadiusOval: {
        std::vector<StockAmount> amounts{
            {Solid, 8}, {Straight, 20}, {RightWCurve, 4}, {LeftWCurve, 4}, {CenterWCurve, 4}};
        // Positions 13 to 24, the twelve large oval elements, get two each: 24 pieces on top of
        // the 40 above.
        for (int pos = FirstLargeOval; pos < TrackDesign::PaletteSize; ++pos)
            amounts.push_back({pos, 2});
        return amounts;
    }
    }
    return {};
}

}  // namespace

void TrackDesign::CountTile(int typeId)
{
    // A dual corner is a curve and a centre wide curve; a dual triangle two diagonal triangles.
    if (typeId == 7) {
        // The calls go one level deep, since 3, 201 and 100 are not split further.
        CountTile(3);
        CountTile(201);
        return;
    }
    if (typeId == 8) {
        CountTile(100);
        CountTile(100);
        return;
    }
    // Searches by id because id and position differ from position 9 on: id 201 raises the counter
    // at 12. An id without a counted entry changes nothing.
    for (int pos = 0; pos < PaletteSize; ++pos)
        if (palette_[size_t(pos)]->typeId == typeId && HasCounter(pos)) {
            ++counters_[size_t(pos)].count;
            return;
        }
}

void TrackDesign::RecountTiles()
{
    // CountTile only adds, so the counts must start again from zero.
    for (TTileCount &counter : counters_)
        counter.count = 0;
    for (const auto &row : grid_)
        for (const auto &cell : row)
            if (cell->typeId != 0 && cell->sourceTile)
                CountTile(cell->sourceTile->typeId);
}

int TrackDesign::Remaining(int position) const
{
    // Negative when the design uses more than there is: a stock of 4 with 6 cells gives -2.
    return StockValue(Stock(position)) - Count(position);
}

void TrackDesign::AddStock(StockSet set)
{
    // Adds to the typed number rather than replacing it, so choosing the same set twice adds its
    // amounts twice.
    for (const StockAmount &a : AmountsOf(set))
        SetStock(a.position, QString::number(StockValue(Stock(a.position)) + a.amount));
    modified_ = true;
}

void TrackDesign::ClearStock()
{
    using namespace palette;
    for (int pos : {Solid, Straight, LtStraight, Curve, IntCurve, FinishLine, DiagTriangle, RightWCurve, LeftWCurve,
                    CenterWCurve})
        SetStock(pos, QStringLiteral("0"));
    modified_ = true;
}

}  // namespace designer

#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace timing {

class TLapSimulator;

// A double as 16 upper-case hex digits: its 8 IEEE 754 bytes in memory order (little-endian).
QString DoubleToHex(double value);
// The reverse. A short last piece is padded on the left with '0', blanks read as '0'; any piece that is not hex
// makes the whole value 0.
double HexToDouble(const QString &text);
// Black on light colours, white on dark ones.
QColor ContrastTextColor(const QColor &colour);

// One point of the racing line, in centimetres from the top-left corner of the tile grid (a tile is 50 cm).
struct TTrackPoint {
    double x = 0;
    double y = 0;
    double segmentLength = 0;     // from the previous point
    double cumulativeLength = 0;  // from the first point
    double segmentFraction = 0;   // computed, not stored
    double cumulativeFraction = 0;

    QString ToHex() const;
    void FromHex(const QString &text);
};

// The racing line drawn over a track: its points, its text form, the screen scale and the transparent layer it is
// drawn on. The layer has the size of the track picture given by SetImageSize. Owns its lap simulator.
class TTrackPath {
public:
    static constexpr double TileCentimetres = 50.0;

    TTrackPath();
    ~TTrackPath();
    TTrackPath(const TTrackPath &) = delete;
    TTrackPath &operator=(const TTrackPath &) = delete;

    int Count() const { return static_cast<int>(points_.size()); }
    const TTrackPoint &Point(int index) const { return points_[static_cast<size_t>(index)]; }
    double TotalLength() const { return totalLength_; }

    void Clear();
    // Appends the point under a click at pixel (x, y) of the picture.
    void AddPoint(int x, int y);
    // Stores the scale (margin or gap -1 keeps the stored one) and redraws the layer.
    void Draw(int cellSize, int margin = -1, int gap = -1);

    QPoint GridToScreen(int cellSize, int margin, const TTrackPoint &point, int gap) const;
    QPoint PointToScreen(const TTrackPoint &point) const;
    static double PixelsToGrid(int cellSize, double pixels);
    static int GridToPixels(int cellSize, double centimetres);

    // Places `point` at distance `d` (cm) along the path, searching from `hint` and updating it.
    void PositionAt(TTrackPoint &point, int &hint, double d) const;
    void ComputeFractions();

    // Moves every point, as the design under it is mirrored or turned; the lengths stay, then the layer is
    // redrawn.
    void MovePoints(const std::function<void(double &x, double &y)> &move);

    QStringList SaveToStrings();
    void LoadFromStrings(const QStringList &lines);

    TLapSimulator &Simulator() { return *simulator_; }
    const TLapSimulator &Simulator() const { return *simulator_; }

    // Size of the track picture the path is drawn over.
    void SetImageSize(const QSize &size) { imageSize_ = size; }
    QSize ImageSize() const { return imageSize_; }
    const QImage &Layer() const { return layer_; }
    bool LayerVisible() const { return layerVisible_; }

    bool Visible() const { return visible_; }
    void SetVisible(bool visible) { visible_ = visible; }
    int CellSize() const { return cellSize_; }
    void SetCellSize(int cellSize) { cellSize_ = cellSize; }
    int Margin() const { return margin_; }
    int Gap() const { return gap_; }
    void SetOffset(int x, int y) { offsetX_ = x; offsetY_ = y; }
    QColor PathColour() const { return pathColour_; }
    void SetPathColour(const QColor &colour) { pathColour_ = colour; }
    // Mean lightness (0-240) of the track picture; steers the marker colours.
    int BackgroundBrightness() const { return backgroundBrightness_; }
    void SetBackgroundBrightness(int value) { backgroundBrightness_ = value; }

private:
    void Redraw();

    std::vector<TTrackPoint> points_;
    QStringList text_;
    double totalLength_ = 0;
    int backgroundBrightness_ = 0;
    QSize imageSize_;
    QImage layer_;
    bool layerVisible_ = false;
    std::unique_ptr<TLapSimulator> simulator_;
    bool visible_ = true;
    int cellSize_ = 0;
    int margin_ = 10;
    int offsetX_ = 0;
    int offsetY_ = 0;
    int gap_ = 1;
    QColor pathColour_ = Qt::yellow;
};

}  // namespace timing

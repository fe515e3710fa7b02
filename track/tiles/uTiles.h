#pragma once

#include <QImage>
#include <QPoint>
#include <QString>

#include <memory>

namespace timing {
class TTileKit;
}

namespace designer {

struct TTileCount;

// Rotation codes R000, R090, R180, R270 for 0 to 3 quarter turns clockwise. Both throw platform::Exception on
// anything else.
int RotationFromCode(const QString &code);
QString RotationCode(int rotation);

// One square tile of a track design: a type id and its picture turned by quarter turns. Grid cells copy type,
// rotation and picture from a source tile (palette or stock piece) and keep a link to it, so that marks can be
// taken away by copying the source again. A tile never owns its target, source picture, source tile, kit or counter.
class TTile {
public:
    TTile(QImage *target, int typeId, const QImage *sourcePicture, int column, int row, timing::TTileKit *kit,
          TTileCount *counter);
    // A copy; without own images it has no picture and only records the cell's state.
    static std::unique_ptr<TTile> CreateCopy(const TTile &source, bool ownImages);

    // "%.4d" of the type id and the rotation code, e.g. 0002R090.
    QString CodigoTexto() const;
    // Type id from characters 1-4 (0 when not a number), rotation from characters 5-8; throws on a bad rotation.
    void LeerCodigo(const QString &code);

    void Draw(int size = 0);
    void SetSelected(bool on);
    void MarkType(int typeId, bool on);
    void MarkKit(const timing::TTileKit *kit, bool on);
    void Rotate();
    void SetRotation(int rotation);
    void Assign(const TTile *source);
    void ClearBackground() { overlay = QImage(); }
    // The part of `background` (shifted by `offset`) under this cell of a rows x columns grid becomes the overlay.
    void SetBackground(const QImage *background, QPoint offset, int rows, int columns, int row, int column);
    void MirrorHorizontal();
    void MirrorVertical();

    bool HasOverlay() const { return overlay.width() > 0; }
    // The picture as drawn: with an overlay, the image with white made transparent over it.
    QImage Composed() const;

    QImage *target = nullptr;
    QImage image;    // null for a copy without own images
    const QImage *sourcePicture = nullptr;
    QImage overlay;  // width 0: none
    int size = 0;
    int typeId = 0;
    timing::TTileKit *kit = nullptr;
    int column = 0;
    int row = 0;
    int rotation = 0;
    const TTile *sourceTile = nullptr;
    int moveTargetColumn = -1;
    int moveTargetRow = -1;
    int x = 0;
    int y = 0;
    TTileCount *counter = nullptr;
    bool selected = false;

private:
    void RestoreFromSource();
    void Mark(bool applies, bool on);
    void PaintDot(const QColor &colour, int diameter);
};

// White made fully transparent, the way tiles are laid over a background.
QImage WhiteToTransparent(const QImage &image);

}  // namespace designer

// Paints an item view cell as the style does, keeping the laid-out text of the cells it painted, so that a view
// repainting the same texts does not shape them again.

#pragma once

#include <QCache>
#include <QFont>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

class QPainter;
class QStyleOptionViewItem;
class QTextLayout;

namespace timing {

// Small ids for the few fonts a list paints with (plain, bold, italic), so that a cell's font is found by comparing
// instead of hashing it.
class FontIds {
public:
    // The font's id. A 65th font first forgets all the others and sets `forgotten`: ids given before mean nothing.
    int Id(const QFont &font, bool &forgotten);

private:
    QList<QFont> fonts_;
};

class CellTextCache {
public:
    // `maxImageBytes`: room for the pictures of cells painted again and again.
    explicit CellTextCache(int maxTexts = 4096, qsizetype maxImageBytes = 8 << 20);
    ~CellTextCache();
    CellTextCache(const CellTextCache &) = delete;
    CellTextCache &operator=(const CellTextCache &) = delete;

    // Paints the cell of `option` (initialised as the delegate would pass it to the style) as the style paints it.
    // A text that fits its cell on one line, beside an icon or not, is drawn from its kept layout; any other cell is
    // left to the style. A cell on a plain opaque background painted whole a second time onto an image, pixel for
    // pixel, is kept as the picture it left there, and copied from it afterwards.
    void Paint(QPainter *painter, const QStyleOptionViewItem &option);

    // Texts kept, and of them those drawn from their layout; pictures of cells kept.
    int Count() const { return textos_.size(); }
    int LaidOut() const;
    int Pictures() const { return imagenes_.size(); }

    struct Key {
        QString text;
        int font = 0;  // the font's place among those kept
        QSize cell;
        int alignment = 0;
        int direction = 0;
        // The icon's room: where it goes is laid out with the text.
        int features = 0;
        QSize decoration;
        int decorationPosition = 0;
        int decorationAlignment = 0;
        friend bool operator==(const Key &, const Key &) = default;
    };

    // A cell's picture: its laid-out text in its colours, with its icon, onto an image of one format.
    struct PictureKey {
        quint64 laid = 0;
        quint64 background = 0;
        quint64 pen = 0;
        qint64 icon = 0;
        int iconState = 0;
        int hints = 0;
        int format = 0;
        const void *style = nullptr;
        friend bool operator==(const PictureKey &, const PictureKey &) = default;
    };

private:
    struct Laid;
    Laid *Find(const QStyleOptionViewItem &o);
    QCache<Key, Laid> textos_;
    QCache<PictureKey, QImage> imagenes_;  // cost: bytes
    FontIds fonts_;
    quint64 ultimo_ = 0;  // the last id given to a laid-out text
};

size_t qHash(const CellTextCache::Key &k, size_t seed = 0) noexcept;
size_t qHash(const CellTextCache::PictureKey &k, size_t seed = 0) noexcept;

}  // namespace timing

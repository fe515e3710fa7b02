// Paints an item view cell as the style does, keeping the laid-out text of the cells it painted, so that a view
// repainting the same texts does not shape them again.

#pragma once

#include <QCache>
#include <QFont>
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
    explicit CellTextCache(int maxTexts = 4096);
    ~CellTextCache();
    CellTextCache(const CellTextCache &) = delete;
    CellTextCache &operator=(const CellTextCache &) = delete;

    // Paints the cell of `option` (initialised as the delegate would pass it to the style) as the style paints it.
    // A text that fits its cell on one line, beside an icon or not, is drawn from its kept layout; any other cell is
    // left to the style.
    void Paint(QPainter *painter, const QStyleOptionViewItem &option);

    // Texts kept, and of them those drawn from their layout.
    int Count() const { return textos_.size(); }
    int LaidOut() const;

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

private:
    struct Laid;
    const Laid *Find(const QStyleOptionViewItem &o);
    QCache<Key, Laid> textos_;
    FontIds fonts_;
};

size_t qHash(const CellTextCache::Key &k, size_t seed = 0) noexcept;

}  // namespace timing

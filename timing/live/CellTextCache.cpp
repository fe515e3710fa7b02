#include "CellTextCache.h"

#include <QApplication>
#include <QGlyphRun>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTextLayout>
#include <QWidget>

#include <memory>

namespace timing {

struct CellTextCache::Laid {
    std::unique_ptr<QTextLayout> layout;  // null: the text does not fit one line of the cell
    int height = 0;
    QPoint donde;  // where it is drawn, from the cell's corner
    QRect icono;   // the icon's rectangle, from the cell's corner
    bool dentro = false;  // the text's pixels and the icon stay inside the cell: nothing to clip
};

size_t qHash(const CellTextCache::Key &k, size_t seed) noexcept
{
    return qHashMulti(seed, k.text, k.font, k.cell.width(), k.cell.height(), k.alignment, k.direction, k.features,
                      k.decoration.width(), k.decoration.height(), k.decorationPosition, k.decorationAlignment);
}

CellTextCache::CellTextCache(int maxTexts) : textos_(maxTexts) {}

CellTextCache::~CellTextCache() = default;

int FontIds::Id(const QFont &font, bool &forgotten)
{
    forgotten = false;
    for (qsizetype i = 0; i < fonts_.size(); ++i)
        if (fonts_[i] == font)
            return int(i);
    if (fonts_.size() >= 64) {
        fonts_.clear();
        forgotten = true;
    }
    fonts_.append(font);
    return int(fonts_.size() - 1);
}

const CellTextCache::Laid *CellTextCache::Find(const QStyleOptionViewItem &o)
{
    const bool icono = o.features & QStyleOptionViewItem::HasDecoration;
    bool olvidadas = false;
    const int fuente = fonts_.Id(o.font, olvidadas);
    // Fonts that keep changing: what was laid out in the forgotten ones goes too.
    if (olvidadas)
        textos_.clear();
    Key k{o.text,
          fuente,
          o.rect.size(),
          int(o.displayAlignment),
          int(o.direction),
          int(o.features),
          icono ? o.decorationSize : QSize(),
          icono ? int(o.decorationPosition) : 0,
          icono ? int(o.decorationAlignment) : 0};
    if (const Laid *l = textos_.object(k))
        return l;
    auto l = std::make_unique<Laid>();
    // One line, laid out as the style lays it out; a text that is elided or broken stays with the style.
    const bool unaLinea = !o.text.contains(QLatin1Char('\n')) && !o.text.contains(QChar::LineSeparator);
    if (unaLinea) {
        const QWidget *widget = o.widget;
        QStyle *style = widget ? widget->style() : QApplication::style();
        const QRect rect = style->subElementRect(QStyle::SE_ItemViewItemText, &o, widget);
        const int margen = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
        const QRect textRect = rect.adjusted(margen, 0, -margen, 0);
        const int width = textRect.width();
        QTextOption opcion;
        opcion.setWrapMode(QTextOption::ManualWrap);
        opcion.setTextDirection(o.direction);
        opcion.setAlignment(QStyle::visualAlignment(o.direction, o.displayAlignment));
        auto layout = std::make_unique<QTextLayout>(o.text, o.font);
        layout->setTextOption(opcion);
        // Keeps the shaped glyphs, so that drawing it does not shape the text again.
        layout->setCacheEnabled(true);
        layout->beginLayout();
        QTextLine linea = layout->createLine();
        bool cabe = linea.isValid();
        if (cabe) {
            linea.setLineWidth(width);
            linea.setPosition(QPointF(0, 0));
            // A text wider than its cell is elided by the style.
            cabe = linea.naturalTextWidth() <= width && !layout->createLine().isValid();
            l->height = int(linea.height());
        }
        layout->endLayout();
        if (cabe) {
            if (icono)
                l->icono = style->subElementRect(QStyle::SE_ItemViewItemDecoration, &o, widget)
                               .translated(-o.rect.topLeft());
            const QRect donde =
                QStyle::alignedRect(o.direction, o.displayAlignment, QSize(width, l->height), textRect);
            l->donde = donde.topLeft() - o.rect.topLeft();
            // The glyphs' own extent, a pixel wider for their smoothed edges.
            QRectF tinta;
            for (const QGlyphRun &g : layout->glyphRuns())
                tinta |= g.boundingRect();
            const QRect celda(QPoint(0, 0), o.rect.size());
            l->dentro = celda.contains(tinta.translated(l->donde).toAlignedRect().adjusted(-1, -1, 1, 1)) &&
                        (!icono || celda.contains(l->icono));
            l->layout = std::move(layout);
        }
    }
    const Laid *r = l.get();
    textos_.insert(std::move(k), l.release());
    return r;
}

int CellTextCache::LaidOut() const
{
    int n = 0;
    for (const Key &k : textos_.keys())
        n += textos_.object(k)->layout ? 1 : 0;
    return n;
}

void CellTextCache::Paint(QPainter *painter, const QStyleOptionViewItem &option)
{
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    // Only a text cell, with an icon or not: a check, a focus frame, wrapping, editing or a selection (its highlight
    // follows the text) are painted by the style.
    const auto otros = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::WrapText;
    const bool icono = option.features & QStyleOptionViewItem::HasDecoration;
    if ((option.features & otros) ||
        (option.state & (QStyle::State_HasFocus | QStyle::State_Editing | QStyle::State_Selected))) {
        style->drawControl(QStyle::CE_ItemViewItem, &option, painter, widget);
        return;
    }
    // Without a text, a check, an icon, a selection or the focus, the common item painting of the default style is
    // the background alone; it measures the cell's parts three times for it.
    const bool fondoSolo = qstrcmp(style->metaObject()->className(), "QFusionStyle") == 0;
    const auto fondo = [&] {
        if (option.backgroundBrush.style() == Qt::SolidPattern) {
            painter->fillRect(option.rect, option.backgroundBrush.color());
        } else if (option.backgroundBrush.style() != Qt::NoBrush) {
            const QPointF origen = painter->brushOrigin();
            painter->setBrushOrigin(option.rect.topLeft());
            painter->fillRect(option.rect, option.backgroundBrush);
            painter->setBrushOrigin(origen);
        }
    };
    if (option.text.isEmpty()) {
        if (fondoSolo && !icono)
            fondo();
        else
            style->drawControl(QStyle::CE_ItemViewItem, &option, painter, widget);
        return;
    }
    const Laid *l = Find(option);
    if (!l || !l->layout) {
        style->drawControl(QStyle::CE_ItemViewItem, &option, painter, widget);
        return;
    }
    // The cell without its text, then the text where the style would draw it.
    if (fondoSolo) {
        fondo();
    } else {
        QStyleOptionViewItem sinTexto = option;
        sinTexto.text.clear();
        style->drawControl(QStyle::CE_ItemViewItem, &sinTexto, painter, widget);
    }
    QPalette::ColorGroup cg = option.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
    if (cg == QPalette::Normal && !(option.state & QStyle::State_Active))
        cg = QPalette::Inactive;
    // Clipped to the cell as the style clips it, unless nothing of it reaches past the cell.
    const QPen antes = painter->pen();
    if (!l->dentro) {
        painter->save();
        painter->setClipRect(option.rect);
    }
    if (fondoSolo && icono)
        option.icon.paint(painter, l->icono.translated(option.rect.topLeft()), option.decorationAlignment,
                          option.state & QStyle::State_Enabled ? QIcon::Normal : QIcon::Disabled,
                          option.state & QStyle::State_Open ? QIcon::On : QIcon::Off);
    painter->setPen(option.palette.color(cg, QPalette::Text));
    l->layout->draw(painter, option.rect.topLeft() + l->donde);
    if (!l->dentro)
        painter->restore();
    else
        painter->setPen(antes);
}

}  // namespace timing

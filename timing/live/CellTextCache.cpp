#include "CellTextCache.h"

#include <QApplication>
#include <QGlyphRun>
#include <QPaintEngine>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTextLayout>
#include <QWidget>

#include <algorithm>
#include <cstring>
#include <memory>

namespace timing {

struct CellTextCache::Laid {
    std::unique_ptr<QTextLayout> layout;  // null: the text does not fit one line of the cell
    int height = 0;
    QPoint donde;  // where it is drawn, from the cell's corner
    QRect icono;   // the icon's rectangle, from the cell's corner
    bool dentro = false;  // the text's pixels and the icon stay inside the cell: nothing to clip
    quint64 id = 0;       // names its cells' pictures
    int pintada = 0;      // times painted on a plain background, up to 2
};

namespace {

// The image a painter paints on and the cell's place in it, when the cell lands on it pixel for pixel (no scaling,
// no fractions, full opacity, painted over): none otherwise.
QImage *Lienzo(QPainter *p, const QRect &celda, QRect &enLienzo)
{
    QPaintEngine *motor = p->paintEngine();
    if (!motor || motor->type() != QPaintEngine::Raster || p->opacity() != 1.0 ||
        p->compositionMode() != QPainter::CompositionMode_SourceOver)
        return nullptr;
    QPaintDevice *destino = motor->paintDevice();
    if (!destino || destino->devType() != QInternal::Image || !p->device() || p->device()->devicePixelRatio() != 1)
        return nullptr;
    auto *imagen = static_cast<QImage *>(destino);
    if (imagen->devicePixelRatio() != 1 ||
        (imagen->format() != QImage::Format_RGB32 && imagen->format() != QImage::Format_ARGB32_Premultiplied))
        return nullptr;
    const QTransform t = p->deviceTransform();
    if (t.type() > QTransform::TxTranslate || t.dx() != qRound(t.dx()) || t.dy() != qRound(t.dy()))
        return nullptr;
    enLienzo = celda.translated(qRound(t.dx()), qRound(t.dy()));
    return imagen->rect().contains(enLienzo) ? imagen : nullptr;
}

// Whether the whole cell was painted: neither the region being painted nor the painter's clip cut it.
bool Entera(QPainter *p, const QRect &celda, const QRect &enLienzo)
{
    const QRegion sistema = p->paintEngine()->systemClip();
    if (!sistema.isEmpty() && !(QRegion(enLienzo) - sistema).isEmpty())
        return false;
    return !p->hasClipping() || (QRegion(celda) - p->clipRegion()).isEmpty();
}

// Copies a cell's picture onto the image the painter paints on, row by row, where the painter would leave it
// whole: inside one rectangle of the region being painted, without a clip of its own. The painter's own copy of
// an image takes a slower way for a region of several rectangles.
bool Copiar(QPainter *p, const QImage &lienzo, const QRect &enLienzo, const QImage &imagen)
{
    if (p->hasClipping() || imagen.format() != lienzo.format() || imagen.size() != enLienzo.size())
        return false;
    const QRegion sistema = p->paintEngine()->systemClip();
    if (!sistema.isEmpty() &&
        std::none_of(sistema.begin(), sistema.end(), [&](const QRect &r) { return r.contains(enLienzo); }))
        return false;
    // Written where the painter writes: a non-const look would copy an image shared meanwhile, away from it.
    uchar *destino = const_cast<uchar *>(lienzo.constBits()) + qsizetype(enLienzo.top()) * lienzo.bytesPerLine() +
                     qsizetype(enLienzo.left()) * 4;
    const qsizetype ancho = qsizetype(enLienzo.width()) * 4;
    for (int y = 0; y < enLienzo.height(); ++y, destino += lienzo.bytesPerLine())
        std::memcpy(destino, imagen.constScanLine(y), std::size_t(ancho));
    return true;
}

}  // namespace

size_t qHash(const CellTextCache::Key &k, size_t seed) noexcept
{
    return qHashMulti(seed, k.text, k.font, k.cell.width(), k.cell.height(), k.alignment, k.direction, k.features,
                      k.decoration.width(), k.decoration.height(), k.decorationPosition, k.decorationAlignment);
}

size_t qHash(const CellTextCache::PictureKey &k, size_t seed) noexcept
{
    return qHashMulti(seed, k.laid, k.background, k.pen, k.icon, k.iconState, k.hints, k.format, k.style);
}

CellTextCache::CellTextCache(int maxTexts, qsizetype maxImageBytes) : textos_(maxTexts), imagenes_(maxImageBytes) {}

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

CellTextCache::Laid *CellTextCache::Find(const QStyleOptionViewItem &o)
{
    const bool icono = o.features & QStyleOptionViewItem::HasDecoration;
    bool olvidadas = false;
    const int fuente = fonts_.Id(o.font, olvidadas);
    // Fonts that keep changing: what was laid out in the forgotten ones goes too.
    if (olvidadas) {
        textos_.clear();
        imagenes_.clear();
    }
    Key k{o.text,
          fuente,
          o.rect.size(),
          int(o.displayAlignment),
          int(o.direction),
          int(o.features),
          icono ? o.decorationSize : QSize(),
          icono ? int(o.decorationPosition) : 0,
          icono ? int(o.decorationAlignment) : 0};
    if (Laid *l = textos_.object(k))
        return l;
    auto l = std::make_unique<Laid>();
    l->id = ++ultimo_;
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
    Laid *r = l.get();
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
    Laid *l = Find(option);
    if (!l || !l->layout) {
        style->drawControl(QStyle::CE_ItemViewItem, &option, painter, widget);
        return;
    }
    QPalette::ColorGroup cg = option.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
    if (cg == QPalette::Normal && !(option.state & QStyle::State_Active))
        cg = QPalette::Inactive;
    // A plain opaque background covers whatever was under the cell: what it shows then is made of the key alone.
    QRect enLienzo;
    QImage *lienzo = fondoSolo && option.backgroundBrush.style() == Qt::SolidPattern &&
                             option.backgroundBrush.color().alpha() == 255 &&
                             option.backgroundBrush.transform().isIdentity()
                         ? Lienzo(painter, option.rect, enLienzo)
                         : nullptr;
    PictureKey clave;
    if (lienzo) {
        clave = {l->id,
                 option.backgroundBrush.color().rgba64(),
                 option.palette.color(cg, QPalette::Text).rgba64(),
                 icono ? option.icon.cacheKey() : 0,
                 icono ? int(option.state & (QStyle::State_Enabled | QStyle::State_Open)) : 0,
                 int(painter->renderHints()),
                 int(lienzo->format()),
                 style};
        if (const QImage *imagen = imagenes_.object(clave)) {
            if (!Copiar(painter, *lienzo, enLienzo, *imagen))
                painter->drawImage(option.rect.topLeft(), *imagen);
            return;
        }
    }
    // The cell without its text, then the text where the style would draw it.
    if (fondoSolo) {
        fondo();
    } else {
        QStyleOptionViewItem sinTexto = option;
        sinTexto.text.clear();
        style->drawControl(QStyle::CE_ItemViewItem, &sinTexto, painter, widget);
    }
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
    // A text painted once is mostly a passing's new time, seldom painted again: the second time is kept.
    if (lienzo && ++l->pintada >= 2) {
        l->pintada = 2;
        if (Entera(painter, option.rect, enLienzo)) {
            auto imagen = std::make_unique<QImage>(lienzo->copy(enLienzo));
            const qsizetype bytes = imagen->sizeInBytes();
            imagenes_.insert(clave, imagen.release(), bytes);
        }
    }
}

}  // namespace timing

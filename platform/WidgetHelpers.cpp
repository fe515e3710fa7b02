/*
 * Small helpers for Qt widgets: a button's icon, text painted from its top left corner, and the
 * search and text export of a tree used as a list. Only top-level items are visited, so nested
 * ones are neither found nor exported.
 */
#include "WidgetHelpers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QPainter>
#include <QStringList>
#include <QTreeWidget>

namespace platform {

void GlifoDesdeImagenes(QAbstractButton *button, const QList<QIcon> &images, int index)
{
    if (button && index >= 0 && index < images.size())
        button->setIcon(images[index]);
}

void TextoW(QPainter &painter, int x, int y, const QString &text)
{
    // drawText expects the baseline, so the ascent is added: y 10 with an ascent of 12 draws at
    // 22.
    painter.drawText(QPoint(x, y + painter.fontMetrics().ascent()), text);
}

void TextoRectW(QPainter &painter, int x, int y, const QRect &rect, const QString &text)
{
    painter.save();
    // Intersecting respects a clip the caller has already set.
    painter.setClipRect(rect, painter.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    if (painter.brush().style() != Qt::NoBrush)
        painter.fillRect(rect, painter.brush());
    TextoW(painter, x, y, text);
    painter.restore();
}

QTreeWidgetItem *BuscarItemPorDato(const QTreeWidget *view, const QVariant &value)
{
    if (!view)
        return nullptr;
    for (int i = 0; i < view->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = view->topLevelItem(i);
        if (item->data(0, Qt::UserRole) == value)
            return item;
    }
    return nullptr;
}

QString TextoListView(const QTreeWidget *view, const QString &title)
{
    QStringList lines;
    if (!title.isEmpty())
        lines << title << QString();
    // Without a view the result is the title and a line break, or empty text when there is no
    // title.
    if (!view)
        return lines.join(QStringLiteral("\r\n"));
    const int columns = view->columnCount();
    QString captions;
    for (int c = 0; c < columns; ++c)
        captions += view->headerItem()->text(c) + QLatin1Char('\t');
    lines << captions;
    for (int i = 0; i < view->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = view->topLevelItem(i);
        QString line;
        // A tab follows the last cell too: "a" and "b" give "a\tb\t".
        for (int c = 0; c < columns; ++c)
            line += item->text(c) + QLatin1Char('\t');
        lines << line;
    }
    return lines.join(QStringLiteral("\r\n"));
}

void ListViewAPortapapeles(const QTreeWidget *view, const QString &title)
{
    QApplication::clipboard()->setText(TextoListView(view, title));
}

}  // namespace platform

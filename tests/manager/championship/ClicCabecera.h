/*
 * Sends a mouse press and release to the header's viewport, so that a test takes the same event
 * path as a real click.
 */
#pragma once

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QTreeWidget>

namespace testsupport {

// A user's click on a column heading of a shown list.
inline void ClicCabecera(QTreeWidget *lista, int columna)
{
    QHeaderView *h = lista->header();
    // Middle of the section: one starting at 100 and 40 wide is clicked at x = 120.
    const QPointF p(h->sectionViewportPosition(columna) + h->sectionSize(columna) / 2, h->height() / 2);
    const QPointF global = h->viewport()->mapToGlobal(p);
    for (QEvent::Type tipo : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent e(tipo, p, global, Qt::LeftButton, tipo == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                      Qt::NoModifier);
        QApplication::sendEvent(h->viewport(), &e);
    }
}

}  // namespace testsupport

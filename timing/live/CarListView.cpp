#include "CarListView.h"

namespace timing {

void CarListView::dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles)
{
    const bool variasCeldas = topLeft.isValid() && bottomRight.isValid() && topLeft != bottomRight;
    if (!variasCeldas || topLeft.parent().isValid() || bottomRight.parent().isValid() || !model()) {
        QTreeView::dataChanged(topLeft, bottomRight, roles);
        return;
    }
    // Told cell by cell, the base view keeps its row heights and repaints what each cell covers; the rest of the
    // row is repainted as one band.
    const int ancho = viewport()->width();
    for (int fila = topLeft.row(); fila <= bottomRight.row(); ++fila) {
        const QModelIndex primera = model()->index(fila, topLeft.column());
        QTreeView::dataChanged(primera, primera, roles);
        // A hidden column's cell is no wider than its hidden column, but it has its row's height and place.
        const QRect celda = visualRect(primera);
        if (celda.height() > 0 && celda.bottom() >= 0 && celda.top() < viewport()->height())
            viewport()->update(QRect(0, celda.top(), ancho, celda.height()));
    }
}

}  // namespace timing

#include "CarListView.h"

#include <QHeaderView>

#include <algorithm>

namespace timing {

CarListView::CarListView(QWidget *parent) : QTreeView(parent) {}

void CarListView::setModel(QAbstractItemModel *nuevo)
{
    if (QAbstractItemModel *anterior = model())
        disconnect(anterior, &QAbstractItemModel::rowsMoved, this, nullptr);
    QTreeView::setModel(nuevo);
    if (!nuevo)
        return;
    // In place of the base view's answer to a move (a new layout of every row).
    disconnect(nuevo, SIGNAL(rowsMoved(QModelIndex, int, int, QModelIndex, int)), this,
               SLOT(_q_rowsMoved(QModelIndex, int, int, QModelIndex, int)));
    connect(nuevo, &QAbstractItemModel::rowsMoved, this, &CarListView::FilasMovidas);
    // The heading shows the columns: the rows' data and order are none of its business, but as an item view it
    // would repaint itself, and lay its sections out again, at each of their changes.
    disconnect(nuevo, SIGNAL(dataChanged(QModelIndex, QModelIndex, QList<int>)), header(),
               SLOT(dataChanged(QModelIndex, QModelIndex, QList<int>)));
    disconnect(nuevo, SIGNAL(rowsMoved(QModelIndex, int, int, QModelIndex, int)), header(),
               SLOT(_q_rowsMoved(QModelIndex, int, int, QModelIndex, int)));
}

void CarListView::FilasMovidas(const QModelIndex &origen, int primera, int ultima, const QModelIndex &destino,
                               int fila)
{
    // The rows from where the moved rows were to where they go: the others keep what they show.
    const int desde = std::min(primera, fila);
    const int hasta = std::max(ultima, fila - 1);
    bool enSitio = !origen.isValid() && !destino.isValid() && uniformRowHeights() && !rootIsDecorated() &&
                   hasta < model()->rowCount();
    for (int f = desde; enSitio && f <= hasta; ++f)
        enSitio = !isRowHidden(f, {}) && !model()->hasChildren(model()->index(f, 0));
    if (!enSitio) {
        scheduleDelayedItemsLayout();
        return;
    }
    // The rows keep their places and heights: only their contents changed.
    bandas_.emplace_back(desde, hasta);
    movidas_.Pedir();
}

void CarListView::RepintarMovidas()
{
    movidas_.Cancelar();
    std::vector<std::pair<int, int>> bandas;
    bandas.swap(bandas_);
    if (bandas.empty() || !model())
        return;
    // Moves of one frame far apart in the list repaint their own rows, not all the rows between them.
    std::sort(bandas.begin(), bandas.end());
    const int filas = model()->rowCount();
    const QRect visible = viewport()->rect();
    for (std::size_t i = 0; i < bandas.size();) {
        const int desde = std::max(bandas[i].first, 0);
        int hasta = bandas[i].second;
        for (++i; i < bandas.size() && bandas[i].first <= hasta + 1; ++i)
            hasta = std::max(hasta, bandas[i].second);
        hasta = std::min(hasta, filas - 1);
        if (desde > hasta)
            continue;
        const QRect primera = visualRect(model()->index(desde, 0));
        const QRect ultima = visualRect(model()->index(hasta, 0));
        // A hidden column's cell is no wider than its hidden column, but it has its row's height and place.
        if (primera.height() <= 0 || ultima.height() <= 0) {
            viewport()->update();
            return;
        }
        const QRect banda =
            QRect(0, primera.top(), visible.width(), ultima.top() + ultima.height() - primera.top()) & visible;
        if (!banda.isEmpty())
            viewport()->update(banda);
    }
}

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

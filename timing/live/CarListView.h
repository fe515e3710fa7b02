#pragma once

// The race window's car list view: a tree view that repaints only the rows a change of the model covers.

#include "FramePacing.h"

#include <QTreeView>

#include <utility>
#include <vector>

namespace timing {

class CarListView : public QTreeView {
public:
    explicit CarListView(QWidget *parent = nullptr);

    void setModel(QAbstractItemModel *model) override;

    // Rows moved since the last frame are repainted at the next one; RepintarMovidas does it now.
    bool RepintadoPendiente() const { return movidas_.Pendiente(); }
    void RepintarMovidas();

protected:
    // A change of more than one cell repaints the bands of its rows; the base view repaints its whole viewport,
    // every row, for each of them, and a passing changes a few rows.
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                     const QList<int> &roles = QList<int>()) override;

private:
    // A car passing others moves its row: in a flat list of rows of one height only the rows between its old and
    // new place change. The base view lays out every row again, repaints the whole viewport and its scroll bars.
    void FilasMovidas(const QModelIndex &origen, int primera, int ultima, const QModelIndex &destino, int fila);

    std::vector<std::pair<int, int>> bandas_;  // first and last row of each move since the last frame
    platform::SiguienteFrame movidas_{[this] { RepintarMovidas(); }};
};

}  // namespace timing

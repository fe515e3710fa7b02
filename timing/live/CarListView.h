#pragma once

// The race window's car list view: a tree view that repaints only the rows a change of the model covers.

#include "FramePacing.h"

#include <QTreeView>
#include <QVariant>

#include <array>
#include <optional>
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
    // A change of more than one cell repaints, of each of its rows, the cells whose data differ from what the view
    // was last told of them (the whole row when it knows nothing of it); the base view repaints its whole viewport,
    // every row, for each of them, and a passing changes a few cells of a few rows.
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                     const QList<int> &roles = QList<int>()) override;

private:
    // A car passing others moves its row: in a flat list of rows of one height only the rows between its old and
    // new place change. The base view lays out every row again, repaints the whole viewport and its scroll bars.
    void FilasMovidas(const QModelIndex &origen, int primera, int ultima, const QModelIndex &destino, int fila);

    // What a cell's data tell of its look: the roles its delegate paints from, an icon by its key.
    using Celda = std::array<QVariant, 6>;
    static Celda LeerCelda(const QAbstractItemModel &modelo, const QModelIndex &index);
    // Rows told since they last moved: what each of their cells showed, or will show once painted.
    void OlvidarFilas(int desde, int hasta);
    void OlvidarTodo() { celdas_.clear(); }
    // The cells of the rows not told since they moved, as they show now.
    void Recordar(int desde, int hasta);

    std::vector<std::pair<int, int>> bandas_;  // first and last row of each move since the last frame
    std::vector<QMetaObject::Connection> conexiones_;  // to the model, besides the base view's own
    std::vector<std::vector<std::optional<Celda>>> celdas_;  // by row and column; none: a cell not told
    platform::SiguienteFrame movidas_{[this] { RepintarMovidas(); }};
};

}  // namespace timing

#pragma once

// The race window's car list view: a tree view that repaints only the rows a change of the model covers.

#include <QTreeView>

namespace timing {

class CarListView : public QTreeView {
public:
    using QTreeView::QTreeView;

protected:
    // A change of more than one cell repaints the bands of its rows; the base view repaints its whole viewport,
    // every row, for each of them, and a passing changes a few rows.
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                     const QList<int> &roles = QList<int>()) override;
};

}  // namespace timing

#include "CarListView.h"

#include "CarListModel.h"

#include <QHeaderView>
#include <QIcon>

#include <algorithm>

namespace timing {

CarListView::CarListView(QWidget *parent) : QTreeView(parent) {}

void CarListView::setModel(QAbstractItemModel *nuevo)
{
    for (const QMetaObject::Connection &c : conexiones_)
        disconnect(c);
    conexiones_.clear();
    OlvidarTodo();
    QTreeView::setModel(nuevo);
    if (!nuevo)
        return;
    // Rows or columns that come, go or move elsewhere than a single row in place: what the rows showed is not known.
    const auto olvidar = [this] { OlvidarTodo(); };
    for (const auto senal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved,
                             &QAbstractItemModel::columnsInserted, &QAbstractItemModel::columnsRemoved})
        conexiones_.push_back(connect(nuevo, senal, this, olvidar));
    conexiones_.push_back(connect(nuevo, &QAbstractItemModel::columnsMoved, this, olvidar));
    conexiones_.push_back(connect(nuevo, &QAbstractItemModel::layoutChanged, this, olvidar));
    conexiones_.push_back(connect(nuevo, &QAbstractItemModel::modelReset, this, olvidar));
    // In place of the base view's answer to a move (a new layout of every row).
    disconnect(nuevo, SIGNAL(rowsMoved(QModelIndex, int, int, QModelIndex, int)), this,
               SLOT(_q_rowsMoved(QModelIndex, int, int, QModelIndex, int)));
    conexiones_.push_back(connect(nuevo, &QAbstractItemModel::rowsMoved, this, &CarListView::FilasMovidas));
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
        OlvidarTodo();
        scheduleDelayedItemsLayout();
        return;
    }
    // The rows keep their places and heights: only their contents changed.
    OlvidarFilas(desde, hasta);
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
        // What the band shows now: a later change is told to the view cell by cell.
        Recordar(desde, hasta);
    }
}

CarListView::Celda CarListView::LeerCelda(const QAbstractItemModel &modelo, const QModelIndex &index)
{
    // The roles the car list's model gives and its delegate paints from.
    static constexpr std::array<int, std::tuple_size_v<Celda>> roles{
        Qt::DisplayRole,    Qt::DecorationRole,    Qt::BackgroundRole,
        Qt::ForegroundRole, Qt::TextAlignmentRole, CarListModel::EstiloRole};
    Celda celda;
    for (std::size_t i = 0; i < roles.size(); ++i)
        celda[i] = modelo.data(index, roles[i]);
    // An icon has no equality of its own: the same key is the same picture.
    QVariant &icono = celda[1];
    if (icono.metaType() == QMetaType::fromType<QIcon>())
        icono = icono.value<QIcon>().cacheKey();
    return celda;
}

void CarListView::OlvidarFilas(int desde, int hasta)
{
    for (int f = std::max(desde, 0); f <= hasta && f < int(celdas_.size()); ++f)
        celdas_[std::size_t(f)].clear();
}

void CarListView::Recordar(int desde, int hasta)
{
    const int columnas = model()->columnCount();
    if (celdas_.size() < std::size_t(hasta + 1))
        celdas_.resize(std::size_t(hasta + 1));
    for (int fila = desde; fila <= hasta; ++fila) {
        std::vector<std::optional<Celda>> &conocidas = celdas_[std::size_t(fila)];
        // A row told since it moved is known already.
        if (!conocidas.empty())
            continue;
        conocidas.resize(std::size_t(columnas));
        for (int columna = 0; columna < columnas; ++columna)
            conocidas[std::size_t(columna)] = LeerCelda(*model(), model()->index(fila, columna));
    }
}

void CarListView::dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles)
{
    const bool variasCeldas = topLeft.isValid() && bottomRight.isValid() && topLeft != bottomRight;
    if (!variasCeldas || topLeft.parent().isValid() || bottomRight.parent().isValid() || !model()) {
        QTreeView::dataChanged(topLeft, bottomRight, roles);
        return;
    }
    const QAbstractItemModel &modelo = *model();
    const int ancho = viewport()->width();
    const int columnas = modelo.columnCount();
    const std::size_t filas = std::size_t(std::max(modelo.rowCount(), bottomRight.row() + 1));
    if (celdas_.size() < filas)
        celdas_.resize(filas);
    for (int fila = topLeft.row(); fila <= bottomRight.row(); ++fila) {
        std::vector<std::optional<Celda>> &conocidas = celdas_[std::size_t(fila)];
        const bool nueva = conocidas.empty();
        if (conocidas.size() < std::size_t(columnas))
            conocidas.resize(std::size_t(columnas));
        // Told cell by cell, the base view keeps its row heights and repaints what each cell covers.
        bool primera = true;
        for (int columna = topLeft.column(); columna <= bottomRight.column() && columna < columnas; ++columna) {
            const QModelIndex index = modelo.index(fila, columna);
            Celda celda = LeerCelda(modelo, index);
            std::optional<Celda> &conocida = conocidas[std::size_t(columna)];
            if (conocida && *conocida == celda)
                continue;
            conocida = std::move(celda);
            if (primera)
                QTreeView::dataChanged(index, index, roles);
            else
                update(index);
            primera = false;
        }
        // A row not told before is repainted as one band, beyond its cells too.
        const QRect celda = visualRect(modelo.index(fila, topLeft.column()));
        if (nueva && celda.height() > 0 && celda.bottom() >= 0 && celda.top() < viewport()->height())
            viewport()->update(QRect(0, celda.top(), ancho, celda.height()));
    }
}

}  // namespace timing

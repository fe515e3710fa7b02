/*
 * Lets selected rows of a tree list be dragged out as plain text, copy only. When a drag starts,
 * mimeData turns the rows into ids through the reader given at construction, and DatosArrastre
 * builds the text.
 */
#include "ListaArrastreIds.h"

#include <QMimeData>

namespace manager {

TListaArrastreIds::TListaArrastreIds(std::function<int(const QTreeWidgetItem &)> idFila, QWidget *parent)
    : QTreeWidget(parent), idFila_(std::move(idFila))
{
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setDefaultDropAction(Qt::CopyAction);
}

// Ids 12 and 7 give "12", CR LF, "7", with nothing after the last; no ids give an empty text.
QMimeData *TListaArrastreIds::DatosArrastre(const QList<int> &ids)
{
    QStringList lineas;
    for (int id : ids)
        lineas << QString::number(id);
    auto *datos = new QMimeData;
    datos->setText(lineas.join(QStringLiteral("\r\n")));
    return datos;
}

QStringList TListaArrastreIds::mimeTypes() const { return {QStringLiteral("text/plain")}; }

QMimeData *TListaArrastreIds::mimeData(const QList<QTreeWidgetItem *> &filas) const
{
    // In the list's order, whatever order the rows were selected in.
    QList<int> ids;
    for (int i = 0; i < topLevelItemCount(); ++i)
        if (filas.contains(topLevelItem(i)))
            ids << idFila_(*topLevelItem(i));
    return DatosArrastre(ids);
}

Qt::DropActions TListaArrastreIds::supportedDropActions() const { return Qt::CopyAction; }

}  // namespace manager

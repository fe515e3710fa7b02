#pragma once

// A list whose selected rows are dragged out as text: one race id a line, as the event window takes them.

#include <QTreeWidget>

#include <functional>

class QMimeData;

namespace manager {

class TListaArrastreIds : public QTreeWidget {
public:
    // `idFila` reads the id a row stands for.
    TListaArrastreIds(std::function<int(const QTreeWidgetItem &)> idFila, QWidget *parent = nullptr);

    // The drag text of these ids: one a line, CR LF between them.
    static QMimeData *DatosArrastre(const QList<int> &ids);

protected:
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QList<QTreeWidgetItem *> &filas) const override;
    Qt::DropActions supportedDropActions() const override;

private:
    std::function<int(const QTreeWidgetItem &)> idFila_;
};

}  // namespace manager

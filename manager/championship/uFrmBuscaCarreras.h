#pragma once

// The race finder: lists the stored races by name, class and date, opens and deletes them, and drags their ids out
// as text lines.

#include <QWidget>

#include "WidgetTranslation.h"

#include <functional>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace manager {

class TDatos;

class TFrmBuscaCarreras : public QWidget {
    Q_OBJECT
public:
    enum Columna { ColId = 0, ColFecha, ColClase, ColPrueba, ColCampeonato, ColEvento };

    explicit TFrmBuscaCarreras(TDatos &datos, QWidget *parent = nullptr);

    // Searches again with the name, class and dates given. Errors are shown.
    void Buscar();
    // Sorts by a column: the current one flips its direction, another one sorts ascending.
    void Ordenar(int columna);
    // The selected races' ids, in list order.
    QList<int> Seleccionadas() const;

    // Opens a race's window. The main window gives it.
    std::function<void(int pruebaId)> AbrirPrueba;
    // Closes a race's window before the race is deleted.
    std::function<void(int pruebaId)> CerrarPrueba;

    // Asks first; then the current race goes with its results and the list is searched again. True when deleted.
    bool Eliminar();

    QComboBox *CBClase = nullptr;
    QLineEdit *ENombre = nullptr;
    QDateEdit *dtDesde = nullptr;
    QDateEdit *dtHasta = nullptr;
    QPushButton *BuscaCarrera = nullptr;
    QTreeWidget *Lista = nullptr;

protected:
    void changeEvent(QEvent *evento) override;

private:
    void Abrir();

    TDatos &datos_;
    int columnaOrden_ = ColFecha;
    Qt::SortOrder orden_ = Qt::DescendingOrder;
};

}  // namespace manager

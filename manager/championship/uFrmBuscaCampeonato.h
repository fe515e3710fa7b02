#pragma once

// The championship finder: lists the stored championships by class and name, opens, creates and deletes them, and
// serves as a picker of another championship.

#include <QWidget>

#include "WidgetTranslation.h"

#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;
class QTreeWidget;

namespace manager {

class TDatos;

class TFrmBuscaCampeonato : public QWidget {
    Q_OBJECT
public:
    enum Columna { ColClase = 0, ColNombre = 1, ColFecha = 2 };

    explicit TFrmBuscaCampeonato(TDatos &datos, QWidget *parent = nullptr);

    // Searches again with the class and name given. Errors are shown.
    void Buscar();
    void Refrescar() { Buscar(); }
    // Sorts by a column: the current one flips its direction, another one sorts ascending.
    void Ordenar(int columna);
    // The selected row's championship; 0 when none.
    int Seleccionado() const;

    // Opens a championship window: an id, or 0 for a new championship. The main window gives it.
    std::function<void(int campeonatoId)> AbrirCampeonato;

    // Asks first, twice; then the championship with its races and folder goes. True when deleted.
    bool Eliminar();

    // The finder as a modal picker: the chosen championship, 0 when cancelled.
    static int Elegir(TDatos &datos, QWidget *padre);

    QComboBox *CBClase = nullptr;
    QLineEdit *ENombre = nullptr;
    QPushButton *BuscaCampenato = nullptr;
    QToolButton *BtnNuevo = nullptr;
    QToolButton *BtnPropiedades = nullptr;
    QToolButton *BtnEliminar = nullptr;
    QTreeWidget *LVCampeonato = nullptr;

Q_SIGNALS:
    // A row was opened in pick mode.
    void Elegido();

protected:
    void changeEvent(QEvent *evento) override;

private:
    void Abrir();
    void ActualizarBotones();

    TDatos &datos_;
    bool eligiendo_ = false;
    Qt::SortOrder orden_ = Qt::AscendingOrder;
};

}  // namespace manager

#pragma once

// The classes page of the options window: the racing classes of the database, edited in a grid (order, name,
// name as spoken), added, deleted after a question, and "Aplicar orden" for the lap list window.

#include "ClassTable.h"

#include <QSqlDatabase>
#include <QWidget>

#include <functional>
#include <vector>

class QPushButton;
class QTableWidget;

namespace timing {

class TPaginaClases : public QWidget {
    Q_OBJECT
public:
    enum Columna { ColOrden = 0, ColNombre = 1, ColVoz = 2 };

    explicit TPaginaClases(QWidget *parent = nullptr);

    // The drivers window's connection (default).
    std::function<QSqlDatabase()> BaseDatos;
    // "Aplicar orden": the lap list window reloads its results (none: nothing).
    std::function<void()> OrdenAplicado;

    // Reads the table again; the page does it each time it is shown. Without a database the grid is empty and
    // its buttons disabled.
    void Abrir();
    // A new class named "Nueva clase" after the last; its name cell is opened for typing.
    void BtnNuevaClaseClick();
    // Asks first, naming the drivers and transponders that would be left without class; the guard's message
    // (the class is used by a championship, meeting, entry or run) is shown as an error and nothing is deleted.
    void BtnEliminarClaseClick();
    void BtnAplicarOrdenClaseClick();
    int IdFila(int fila) const;

    QTableWidget *DBGridClases = nullptr;
    QPushButton *BtnNuevaClase = nullptr;
    QPushButton *BtnEliminarClase = nullptr;
    QPushButton *BtnAplicarOrdenClase = nullptr;

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void Rotular();
    void CeldaCambiada(int fila, int columna);
    // The shared class list follows every change.
    void ClasesCambiadas(const QSqlDatabase &db);
    void Seleccionar(int id);

    bool cargando_ = false;
};

}  // namespace timing

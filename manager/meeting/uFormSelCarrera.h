#pragma once
// The race picker: the championship's other races, by date and name, for a race's tools to take one of them.

#include <QDialog>

class QLabel;
class QPushButton;
class QTreeWidget;

namespace manager {

class TDatos;
class TPrueba;

class TFormSelCarrera : public QDialog {
    Q_OBJECT
public:
    TFormSelCarrera(TDatos &datos, QWidget *parent = nullptr);
    // Lists the other races of the race's championship; the latest is selected.
    void SetPrueba(const TPrueba &prueba);
    // The selected race's id; 0 when none is.
    int PruebaSeleccionada() const;

    QLabel *lCampeonato = nullptr;
    QTreeWidget *lvCarreras = nullptr;
    QPushButton *BtnSeleccionar = nullptr, *BtnCancelar = nullptr;

private:
    TDatos &datos_;
};

}  // namespace manager

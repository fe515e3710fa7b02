#pragma once

// The racing classes edited in a grid: id, name and the name as spoken. A class still used by a championship,
// race, entry or run is not deleted; a renamed class's folder (its championships and races) is renamed with it;
// the program's class list is reloaded when the window closes.

#include <QDialog>

class QPushButton;
class QTableWidget;

namespace manager {

class TDatos;

class TFrmClases : public QDialog {
    Q_OBJECT
public:
    enum Columna { ColId = 0, ColNombre = 1, ColVoz = 2 };

    explicit TFrmClases(TDatos &datos, QWidget *parent = nullptr);

    void Abrir();
    // A new class after the last, its name cell opened for typing.
    void Insertar();
    // Asks first; a class in use is refused with the guard's message naming the table.
    void Eliminar();
    int IdFila(int fila) const;

    QTableWidget *Grid = nullptr;
    QPushButton *BtnInsertar = nullptr, *BtnEliminar = nullptr, *BtnRefrescar = nullptr, *TntButton1 = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;
    void done(int resultado) override;

private:
    void CeldaCambiada(int fila, int columna);
    // A renamed class takes its folder in the data folder along; the refusal's text, empty when done (then the
    // two folders are given, for a move back) or when there is nothing to move.
    QString MoverCarpeta(const QString &anterior, const QString &nombre, QString &carpetaAnterior,
                         QString &carpetaNueva) const;
    void RecargarClases();

    TDatos &datos_;
    bool cargando_ = false;
};

}  // namespace manager

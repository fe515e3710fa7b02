#pragma once

// The lap grid of the "Tiempos" tab as a table model: column 0 the lap numbers, then one column per car; row n
// (from 0) holds lap n + 1. A cell shows its lap's time and takes the quality colours of the session.

#include <QAbstractTableModel>

#include <vector>

namespace manager {
class TCoche;
class TVueltaCorredor;
}

namespace viewer {

class LapSession;

class LapGridModel : public QAbstractTableModel {
public:
    // The lap a cell shows.
    static constexpr int RolVuelta = Qt::UserRole + 1;

    explicit LapGridModel(LapSession &sesion, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Back to the header, one column and lap 1.
    void Reiniciar();
    // A car's column at the right; the car remembers it.
    void AgregarColumna(manager::TCoche &coche);
    void BorrarColumnas();
    // The lap's cell, the grid growing to its row.
    void MostrarVuelta(manager::TVueltaCorredor &vuelta);
    // The cells of every car's column at once (per column from 1, lap n at [n]), taken from `celdas`; `filas` the
    // highest lap number.
    void Cargar(std::vector<std::vector<manager::TVueltaCorredor *>> &celdas, int filas);
    // While frozen, changes are only kept: a whole state is loaded at once, then shown.
    void Congelar(bool congelado);

    // Every row as a line with a TAB after each cell, the header first.
    QStringList Lineas() const;
    const manager::TVueltaCorredor *Vuelta(int fila, int columna) const;
    QString Texto(int fila, int columna) const;

private:
    LapSession &sesion_;
    std::vector<manager::TCoche *> coches_;  // column c + 1
    std::vector<std::vector<manager::TVueltaCorredor *>> celdas_;  // [column - 1][lap]
    int filas_ = 1;
    bool congelado_ = false;
};

}  // namespace viewer

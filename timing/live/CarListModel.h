#pragma once

// The race window's car list as a table model: one row per car of the window's car list, in the list's order,
// with the row texts, icons and colours. The cars belong to the race configuration; the model owns the rows.

#include "CarRowStyle.h"
#include "CarSortOrder.h"
#include "uCoche.h"

#include <QAbstractTableModel>
#include <array>
#include <memory>
#include <unordered_map>

namespace timing {

// A car's row: the texts the row refresh writes and the row icon.
class TFilaLista : public TFilaCoche {
public:
    int ImageIndex() const override { return imagen_; }
    void SetImageIndex(int index) override { imagen_ = index; }
    QString Texto(ColumnaCoche columna) const override { return textos_.at(std::size_t(columna)); }
    void AsignarTexto(ColumnaCoche columna, const QString &texto) { textos_.at(std::size_t(columna)) = texto; }
    bool Aviso() const { return aviso_; }
    void SetAviso(bool aviso) { aviso_ = aviso; }

private:
    std::array<QString, 18> textos_;
    int imagen_ = -1;
    bool aviso_ = false;
};

class CarListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // Roles beyond Qt's: the row's car, and whether the row is italic or bold.
    enum { CocheRole = Qt::UserRole + 1, EstiloRole };

    explicit CarListModel(QObject *parent = nullptr);
    ~CarListModel() override;

    const TListaCoches &Coches() const { return coches_; }
    TCoche *Coche(int fila) const { return fila >= 0 && fila < coches_.size() ? coches_[fila] : nullptr; }
    int FilaDe(const TCoche *coche) const { return int(coches_.indexOf(const_cast<TCoche *>(coche))); }
    TFilaLista *Fila(const TCoche *coche) const;

    // A new row at the end; the car's own texts (number, names, transponder, class) are written at once.
    void Agregar(TCoche *coche);
    void Quitar(TCoche *coche);
    void Vaciar();
    // The car's identity texts again, and a repaint of its row.
    void Refrescar(TCoche *coche);
    void RefrescarTodo();
    // Re-sorts the rows; selections and persistent indexes follow their cars.
    void Ordenar(const CarSortOrder &orden);
    void OrdenarPorSalida();
    void MarcarFila(TCoche *coche, bool aviso);

    void SetContexto(const TContextoFilas &contexto);
    const TContextoFilas &Contexto() const { return contexto_; }

    // Header line and one tab-separated line per row in the list's order, each ended by CR LF.
    QString TextoPortapapeles() const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    void TextosBasicos(TCoche &coche);
    template <typename Sort>
    void Reordenar(Sort sort);

    TListaCoches coches_;
    std::unordered_map<const TCoche *, std::unique_ptr<TFilaLista>> filas_;
    TContextoFilas contexto_;
};

}  // namespace timing

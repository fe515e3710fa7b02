#pragma once

// The race window's car list as a table model: one row per car, in the list's shown order, with the texts of the
// car's row (race control keeps them), its icon and its colours. The cars belong to the race definition.

#include "CarRowStyle.h"
#include "CarSortOrder.h"
#include "RaceListRows.h"
#include "uCoche.h"

#include "FramePacing.h"

#include <QAbstractTableModel>
#include <QHash>

namespace timing {

class CarListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // Roles beyond Qt's: the row's car, and whether the row is italic or bold.
    enum { CocheRole = Qt::UserRole + 1, EstiloRole };

    explicit CarListModel(QObject *parent = nullptr);
    ~CarListModel() override;

    const TListaCoches &Coches() const { return coches_; }
    TCoche *Coche(int fila) const { return fila >= 0 && fila < coches_.size() ? coches_[fila] : nullptr; }
    // -1 when the car has no row.
    int FilaDe(const TCoche *coche) const;

    // A new row at the end.
    void Agregar(TCoche *coche);
    void Quitar(TCoche *coche);
    void Vaciar();
    // The cars of `filas` that the list lacks join at its end; cars not in `filas` leave it; the order of the
    // others stays.
    void Sincronizar(const QList<TCoche *> &filas);
    // A repaint of the car's row.
    void Refrescar(const TCoche *coche);
    // The same, told to the views once a frame (at the screen's pace) for every row refreshed meanwhile whose look
    // differs from the one the views were last told of: a classification rewrites every row on each passing, and
    // many passings may come within one frame. The texts themselves are current at once.
    void RefrescarAlVolver(const TCoche *coche);
    void RefrescarFilaAlVolver(int fila);
    void RefrescarTodoAlVolver();
    // Tells the views now of the rows RefrescarAlVolver collected.
    void RefrescarPendientes();
    // Whether collected rows wait for the next frame.
    bool RefrescoPendiente() const { return aviso_.Pendiente(); }
    void SetIntervaloFrame(int ms) { aviso_.SetIntervalo(ms); }
    void RefrescarTodo();
    // Re-sorts the rows; selections and persistent indexes follow their cars.
    void Ordenar(const CarSortOrder &orden);
    void OrdenarPorSalida();
    // The warning icon of a car's row. The same mark on a finished car's row shows a chequered flag.
    void MarcarFila(TCoche *coche, bool aviso);
    static bool Aviso(const TCoche &coche);
    static constexpr int IconoAviso = 1;

    void SetContexto(const TContextoFilas &contexto);
    const TContextoFilas &Contexto() const { return contexto_; }

    // Header line and one tab-separated line per row in the list's order, each ended by CR LF.
    QString TextoPortapapeles() const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    template <typename Sort>
    void Reordenar(Sort sort);
    bool MoverUnaFila(const TListaCoches &ordenados);
    void CambioFila(int fila, const QList<int> &roles = {});
    // Rows moved or left: the collected refreshes cover every row.
    void FilasMovidas();

    // What a row shows: every role the list paints from.
    struct Aspecto {
        int fila = -1;
        int icono = -1;
        bool finalizado = false;
        int stopGo = 0;
        platform::TColor color = 0;
        TEstiloFila estilo;
        TextosFila textos;
        bool operator==(const Aspecto &o) const;
    };
    Aspecto AspectoDe(int fila) const;

    TListaCoches coches_;
    // Row of each car, rebuilt after the rows move: every passing asks for rows.
    mutable QHash<const TCoche *, int> filas_;
    mutable bool filasValidas_ = false;
    TContextoFilas contexto_;
    // Rows refreshed since the views were last told (none while primeraPendiente_ > ultimaPendiente_).
    int primeraPendiente_ = 0, ultimaPendiente_ = -1;
    platform::SiguienteFrame aviso_{[this] { RefrescarPendientes(); }};
    // The look of each car's row as the views were last told of it by a collected refresh.
    QHash<const TCoche *, Aspecto> aspectos_;
};

// The mark that follows the driver's name in the list once the car has stop-and-go penalties; empty without one.
QString MarcaStopGo(const TCoche &coche);

}  // namespace timing

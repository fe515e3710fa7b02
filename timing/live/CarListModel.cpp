#include "CarListModel.h"

#include "CarListColumns.h"
#include "Translate.h"
#include "uGlobal.h"

#include <QApplication>
#include <QStyle>

namespace timing {

namespace {
const QString CabeceraPortapapeles =
    QStringLiteral("Número\tPiloto\tVueltas\tAjuste Vueltas\tPosicion\tUltima\tTotal\tMejor\tMedia\tStop&Go");
const QString FinLinea = QStringLiteral("\r\n");
}  // namespace

CarListModel::CarListModel(QObject *parent) : QAbstractTableModel(parent) {}

CarListModel::~CarListModel()
{
    for (TCoche *c : coches_)
        c->ItemLista = nullptr;
}

TFilaLista *CarListModel::Fila(const TCoche *coche) const
{
    auto it = filas_.find(coche);
    return it == filas_.end() ? nullptr : it->second.get();
}

void CarListModel::TextosBasicos(TCoche &coche)
{
    TFilaLista *fila = Fila(&coche);
    fila->AsignarTexto(ColumnaCoche::Num, coche.NumeroVisible());
    fila->AsignarTexto(ColumnaCoche::Abr, coche.Abreviatura);
    fila->AsignarTexto(ColumnaCoche::Piloto, coche.Nombre);
    fila->AsignarTexto(ColumnaCoche::Transponder, coche.TextoTransponder());
    fila->AsignarTexto(ColumnaCoche::Clase, coche.NombreClase);
}

void CarListModel::Agregar(TCoche *coche)
{
    if (filas_.count(coche))
        return;
    const int fila = int(coches_.size());
    beginInsertRows({}, fila, fila);
    auto &f = filas_[coche];
    f = std::make_unique<TFilaLista>();
    coche->ItemLista = f.get();
    coches_.append(coche);
    TextosBasicos(*coche);
    endInsertRows();
}

void CarListModel::Quitar(TCoche *coche)
{
    const int fila = FilaDe(coche);
    if (fila < 0)
        return;
    beginRemoveRows({}, fila, fila);
    coches_.removeAt(fila);
    if (coche->ItemLista == Fila(coche))
        coche->ItemLista = nullptr;
    filas_.erase(coche);
    endRemoveRows();
}

void CarListModel::Vaciar()
{
    beginResetModel();
    for (TCoche *c : coches_)
        c->ItemLista = nullptr;
    coches_.clear();
    filas_.clear();
    endResetModel();
}

void CarListModel::Refrescar(TCoche *coche)
{
    const int fila = FilaDe(coche);
    if (fila < 0)
        return;
    TextosBasicos(*coche);
    Q_EMIT dataChanged(index(fila, 0), index(fila, NumeroColumnasLista - 1));
}

void CarListModel::RefrescarTodo()
{
    for (TCoche *c : coches_)
        TextosBasicos(*c);
    if (!coches_.isEmpty())
        Q_EMIT dataChanged(index(0, 0), index(int(coches_.size()) - 1, NumeroColumnasLista - 1));
}

template <typename Sort>
void CarListModel::Reordenar(Sort sort)
{
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList antes = persistentIndexList();
    QList<TCoche *> cochesAntes;
    for (const QModelIndex &i : antes)
        cochesAntes << Coche(i.row());
    sort(coches_);
    QModelIndexList despues;
    for (int k = 0; k < antes.size(); ++k)
        despues << index(FilaDe(cochesAntes[k]), antes[k].column());
    changePersistentIndexList(antes, despues);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void CarListModel::Ordenar(const CarSortOrder &orden)
{
    Reordenar([&orden](TListaCoches &c) { orden.Ordenar(c); });
}

void CarListModel::OrdenarPorSalida()
{
    Reordenar([](TListaCoches &c) { timing::OrdenarPorSalida(c); });
}

void CarListModel::MarcarFila(TCoche *coche, bool aviso)
{
    if (TFilaLista *f = Fila(coche)) {
        f->SetAviso(aviso);
        const int fila = FilaDe(coche);
        Q_EMIT dataChanged(index(fila, 0), index(fila, 0), {Qt::DecorationRole});
    }
}

void CarListModel::SetContexto(const TContextoFilas &contexto)
{
    contexto_ = contexto;
    if (!coches_.isEmpty())
        Q_EMIT dataChanged(index(0, 0), index(int(coches_.size()) - 1, NumeroColumnasLista - 1));
}

QString CarListModel::TextoPortapapeles() const
{
    QString texto = CabeceraPortapapeles + FinLinea;
    for (const TCoche *c : coches_)
        texto += c->Texto() + FinLinea;
    return texto;
}

int CarListModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(coches_.size()); }

int CarListModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : NumeroColumnasLista; }

QVariant CarListModel::data(const QModelIndex &index, int role) const
{
    const TCoche *coche = Coche(index.row());
    if (!coche || index.column() < 0 || index.column() >= NumeroColumnasLista)
        return {};
    const auto columna = ColumnaCoche(index.column());
    const TFilaLista *fila = Fila(coche);
    switch (role) {
    case Qt::DisplayRole:
        return columna == ColumnaCoche::C ? QString() : fila->Texto(columna);
    case Qt::TextAlignmentRole:
        return int(ColumnaLista(index.column()).alineacion);
    case CocheRole:
        return QVariant::fromValue(static_cast<void *>(const_cast<TCoche *>(coche)));
    case Qt::BackgroundRole: {
        if (columna == ColumnaCoche::C)
            return platform::ToQColor(coche->Color);
        return platform::ToQColor(EstiloFila(*coche, index.row(), false, contexto_).fondo);
    }
    case Qt::ForegroundRole:
        return platform::ToQColor(EstiloFila(*coche, index.row(), false, contexto_).texto);
    case EstiloRole: {
        const TEstiloFila e = EstiloFila(*coche, index.row(), false, contexto_);
        return (e.cursiva ? 1 : 0) | (e.negrita ? 2 : 0);
    }
    case Qt::DecorationRole:
        if (columna != ColumnaCoche::Num || !QApplication::style())
            return {};
        if (fila->Aviso())
            return QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning);
        if (fila->ImageIndex() == TFilaCoche::IconoParado)
            return QApplication::style()->standardIcon(QStyle::SP_MediaStop);
        return {};
    default:
        return {};
    }
}

QVariant CarListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= NumeroColumnasLista)
        return {};
    if (role == Qt::DisplayRole)
        return platform::Translate(ColumnaLista(section).titulo);
    if (role == Qt::TextAlignmentRole)
        return int(ColumnaLista(section).alineacion);
    return {};
}

}  // namespace timing

/*
 * Serves laps to a Qt table view out of pointers to cars and laps that live elsewhere. Laps are
 * kept by column and lap number, so row f reads slot f + 1 and slot 0 has no row. A lap finds its
 * column through its car's Columna, so AgregarColumna has to come before the car's laps. Changes
 * of shape are announced with Qt's begin and end calls, except while frozen, when one long reset
 * stands for them.
 */
#include "LapGridModel.h"

#include "LapSession.h"
#include "LapTexts.h"
#include "Translate.h"

#include <QBrush>
#include <QColor>

namespace viewer {

LapGridModel::LapGridModel(LapSession &sesion, QObject *parent) : QAbstractTableModel(parent), sesion_(sesion) {}

int LapGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : filas_;
}

int LapGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(coches_.size()) + 1;
}

const manager::TVueltaCorredor *LapGridModel::Vuelta(int fila, int columna) const
{
    if (columna < 1 || std::size_t(columna) > celdas_.size())
        return nullptr;
    const auto &columnaLaps = celdas_[std::size_t(columna - 1)];
    // A column is as long as its highest lap needs: in one of size 4 (laps 1 to 3) row 4 asks for
    // slot 5 and gets null, a blank cell.
    const std::size_t n = std::size_t(fila) + 1;
    return n < columnaLaps.size() ? columnaLaps[n] : nullptr;
}

QString LapGridModel::Texto(int fila, int columna) const
{
    if (columna == 0)
        return QString::number(fila + 1);
    const manager::TVueltaCorredor *v = Vuelta(fila, columna);
    return v ? TextoTiempoRejilla(v->TiempoVuelta) : QString();
}

QVariant LapGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const int fila = index.row(), columna = index.column();
    switch (role) {
    case Qt::DisplayRole: return Texto(fila, columna);
    case Qt::TextAlignmentRole:
        return columna == 0 ? QVariant(Qt::AlignLeft | Qt::AlignVCenter) : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    case Qt::ForegroundRole:
    case Qt::BackgroundRole: {
        if (columna == 0)
            return role == Qt::ForegroundRole ? QBrush(QColor(0xA0, 0xA0, 0xA0)) : QBrush(Qt::black);
        const manager::TVueltaCorredor *v = Vuelta(fila, columna);
        // Counted with the header as row 0, the way the session stripes its cells, so blank cells
        // continue the stripes of the filled ones.
        const int filaRejilla = fila + 1;
        if (!v)
            return role == Qt::ForegroundRole ? QBrush(Qt::white)
                                              : QBrush(filaRejilla % 2 == 1 ? QColor(0, 0, 0) : QColor(0x10, 0x10, 0x10));
        const LapSession::ColoresCelda c = sesion_.ColorVuelta(*v, filaRejilla);
        return QBrush(QColor::fromRgb(role == Qt::ForegroundRole ? c.texto : c.fondo));
    }
    // Null for column 0 and for blank cells; the reader has to cast back from const void *.
    case RolVuelta: return QVariant::fromValue(static_cast<const void *>(Vuelta(fila, columna)));
    default: return {};
    }
}

QVariant LapGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return {};
    if (section == 0)
        return platform::Tr("Num.");
    const manager::TCoche *c = coches_[std::size_t(section - 1)];
    return QString(QString::number(c->Numero) + QLatin1Char('-') + c->Nombre);
}

void LapGridModel::Reiniciar()
{
    // The car columns stay and are emptied, so the numbers in Columna remain good and new laps
    // find their place.
    if (!congelado_)
        beginResetModel();
    for (auto &columna : celdas_)
        columna.clear();
    filas_ = 1;
    if (!congelado_)
        endResetModel();
}

void LapGridModel::AgregarColumna(manager::TCoche &coche)
{
    // The number the car carries from now on; MostrarVuelta takes 1 from it to index celdas_.
    const int columna = int(coches_.size()) + 1;
    if (!congelado_)
        beginInsertColumns({}, columna, columna);
    coches_.push_back(&coche);
    celdas_.emplace_back();
    coche.Columna = columna;
    if (!congelado_)
        endInsertColumns();
}

void LapGridModel::BorrarColumnas()
{
    if (!congelado_)
        beginResetModel();
    coches_.clear();
    celdas_.clear();
    if (!congelado_)
        endResetModel();
}

void LapGridModel::MostrarVuelta(manager::TVueltaCorredor &vuelta)
{
    if (!vuelta.Coche || vuelta.Coche->Columna < 1 || std::size_t(vuelta.Coche->Columna) > celdas_.size())
        return;
    const int n = vuelta.NumeroVuelta;
    if (n > filas_) {
        // Row n - 1 holds lap n: with 3 rows, lap 5 brings rows 3 and 4, and the gap stays blank.
        if (!congelado_)
            beginInsertRows({}, filas_, n - 1);
        filas_ = n;
        if (!congelado_)
            endInsertRows();
    }
    auto &columna = celdas_[std::size_t(vuelta.Coche->Columna - 1)];
    // Laps skipped on the way are null. A later lap of the same number takes the cell over.
    if (columna.size() <= std::size_t(n))
        columna.resize(std::size_t(n) + 1, nullptr);
    columna[std::size_t(n)] = &vuelta;
    if (!congelado_) {
        const QModelIndex celda = index(n - 1, vuelta.Coche->Columna);
        Q_EMIT dataChanged(celda, celda);
    }
}

void LapGridModel::Cargar(std::vector<std::vector<manager::TVueltaCorredor *>> &celdas, int filas)
{
    // Whole columns fit if there is one per car; otherwise the laps go in one by one, each to its
    // car's column.
    if (celdas.size() != celdas_.size()) {
        for (const auto &columna : celdas)
            for (manager::TVueltaCorredor *v : columna)
                if (v)
                    MostrarVuelta(*v);
        return;
    }
    if (!congelado_)
        beginResetModel();
    celdas_ = std::move(celdas);
    filas_ = std::max(filas_, filas);
    if (!congelado_)
        endResetModel();
}

void LapGridModel::Congelar(bool congelado)
{
    // Freezing opens a reset and thawing closes it, so this return on an unchanged state keeps the
    // pair matched.
    if (congelado == congelado_)
        return;
    if (congelado) {
        beginResetModel();
        congelado_ = true;
    } else {
        congelado_ = false;
        endResetModel();
    }
}

QStringList LapGridModel::Lineas() const
{
    QStringList lineas;
    QString cabecera;
    for (int c = 0; c < columnCount(); ++c)
        cabecera += headerData(c, Qt::Horizontal, Qt::DisplayRole).toString() + QLatin1Char('\t');
    lineas << cabecera;
    for (int f = 0; f < filas_; ++f) {
        QString linea;
        for (int c = 0; c < columnCount(); ++c)
            linea += Texto(f, c) + QLatin1Char('\t');
        lineas << linea;
    }
    return lineas;
}

}  // namespace viewer

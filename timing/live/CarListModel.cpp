/*
 * Serves cars to Qt views as table rows, holding bare pointers to them, so a car must leave the
 * list before it is destroyed. Texts, icon and colours are read when a view asks. A refresh is
 * either announced at once or added to a pending row range, which RefrescarPendientes later
 * compares with the looks it kept, announcing just the rows that differ. Sorting works on a copy
 * of the list and ends as no change, a single row move or a full layout change. Whatever alters
 * the list also has to keep the car-to-row cache and the pending range right.
 */
#include "CarListModel.h"

#include "CarListColumns.h"
#include "RaceListRows.h"
#include "Translate.h"
#include "uGlobal.h"

#include <QApplication>
#include <QHash>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QSet>
#include <QStyle>

#include <algorithm>

namespace timing {

namespace {

// A style's standard icon, made once: the style reads it from its picture files each time it is asked, and the
// list asks for every row it paints.
QIcon IconoEstilo(QStyle::StandardPixmap cual)
{
    // This pointer turns null when its style is deleted, so a new style is noticed even at the
    // same address and the old icons are dropped.
    static QPointer<QStyle> estilo;
    static QHash<int, QIcon> iconos;
    QStyle *actual = QApplication::style();
    if (estilo != actual) {
        estilo = actual;
        iconos.clear();
    }
    auto it = iconos.find(int(cual));
    if (it == iconos.end())
        it = iconos.insert(int(cual), actual->standardIcon(cual));
    return *it;
}

// A finished car's mark: a small chequered flag on its pole.
QIcon IconoBanderaACuadros()
{
    // Built on the first call instead of at program load, because a QPixmap needs the GUI
    // application to exist.
    static const QIcon icono = [] {
        QPixmap px(16, 16);
        px.fill(Qt::transparent);
        QPainter p(&px);
        p.fillRect(1, 1, 2, 15, QColor(0x50, 0x50, 0x50));
        // Cells of 3 by 3 pixels start at x 3, 6, 9, 12 and y 1, 4, 7; an even f + c gives black,
        // so neighbours alternate.
        for (int f = 0; f < 3; ++f)
            for (int c = 0; c < 4; ++c)
                p.fillRect(3 + 3 * c, 1 + 3 * f, 3, 3, (f + c) % 2 ? QColor(Qt::white) : QColor(Qt::black));
        p.setPen(Qt::black);
        // A one-pixel pen covers one pixel more than the size given: 11 by 8 outlines the 12 by 9
        // cloth.
        p.drawRect(3, 1, 11, 8);
        return QIcon(px);
    }();
    return icono;
}

}  // namespace

namespace {
// Ten fixed captions, independent of the list's own columns and not passed through Translate.
const QString CabeceraPortapapeles =
    QStringLiteral("Número\tPiloto\tVueltas\tAjuste Vueltas\tPosicion\tUltima\tTotal\tMejor\tMedia\tStop&Go");
const QString FinLinea = QStringLiteral("\r\n");
}  // namespace

CarListModel::CarListModel(QObject *parent) : QAbstractTableModel(parent) {}

CarListModel::~CarListModel() = default;

void CarListModel::CambioFila(int fila, const QList<int> &roles)
{
    // FilaDe gives -1 for a car without a row, so callers can pass its result straight in.
    if (fila < 0)
        return;
    // The views repaint the row from what it shows now: a later refresh compares with that, not with what they
    // were told before.
    aspectos_.remove(coches_[fila]);
    Q_EMIT dataChanged(index(fila, 0), index(fila, NumeroColumnasLista - 1), roles);
}

void CarListModel::Agregar(TCoche *coche)
{
    if (FilaDe(coche) >= 0)
        return;
    const int fila = int(coches_.size());
    beginInsertRows({}, fila, fila);
    coches_.append(coche);
    // The new row is the last one and shifts no other, so a single entry keeps the cache right
    // without a rebuild.
    if (filasValidas_)
        filas_.insert(coche, fila);
    endInsertRows();
}

void CarListModel::Quitar(TCoche *coche)
{
    const int fila = FilaDe(coche);
    if (fila < 0)
        return;
    beginRemoveRows({}, fila, fila);
    coches_.removeAt(fila);
    aspectos_.remove(coche);
    // The rows below have moved up by one. Cache and pending range are corrected before
    // endRemoveRows, whose signal may lead a listener to ask for rows.
    filasValidas_ = false;
    FilasMovidas();
    endRemoveRows();
}

void CarListModel::Vaciar()
{
    // A pending range may outlive the rows; RefrescarPendientes clips it to those present when it
    // runs.
    beginResetModel();
    coches_.clear();
    aspectos_.clear();
    filasValidas_ = false;
    endResetModel();
}

void CarListModel::Sincronizar(const QList<TCoche *> &filas)
{
    const QSet<TCoche *> presentes(filas.cbegin(), filas.cend());
    // Runs from the end, since removing row i shifts only rows already visited.
    for (qsizetype i = coches_.size(); i-- > 0;)
        if (!presentes.contains(coches_[i]))
            Quitar(coches_[i]);
    // The new rows join in one insertion: the views lay out once for a whole race file.
    TListaCoches nuevos;
    // FilaDe knows only cars already listed, so repeats within the input are caught here: a list
    // of A given A, B, B gains one B.
    QSet<const TCoche *> vistos;
    for (TCoche *c : filas)
        if (FilaDe(c) < 0 && !vistos.contains(c)) {
            vistos.insert(c);
            nuevos.append(c);
        }
    // An empty insertion would give beginInsertRows a last row before its first.
    if (nuevos.isEmpty())
        return;
    const int primera = int(coches_.size());
    beginInsertRows({}, primera, primera + int(nuevos.size()) - 1);
    coches_.append(nuevos);
    filasValidas_ = false;
    endInsertRows();
}

int CarListModel::FilaDe(const TCoche *coche) const
{
    // The first question after a change rebuilds the cache in one pass; later ones are plain
    // lookups. Code that changes coches_ must clear this flag or add the entry itself, or old row
    // numbers come back.
    if (!filasValidas_) {
        filas_.clear();
        filas_.reserve(coches_.size());
        for (int i = 0; i < int(coches_.size()); ++i)
            filas_.insert(coches_[i], i);
        filasValidas_ = true;
    }
    return filas_.value(coche, -1);
}

void CarListModel::Refrescar(const TCoche *coche) { CambioFila(FilaDe(coche)); }

void CarListModel::RefrescarAlVolver(const TCoche *coche) { RefrescarFilaAlVolver(FilaDe(coche)); }

void CarListModel::RefrescarTodoAlVolver()
{
    if (coches_.isEmpty())
        return;
    // Row 0 opens the range or pulls its start to the top, and requests the frame; the next line
    // then stretches the end to the last row.
    RefrescarFilaAlVolver(0);
    ultimaPendiente_ = int(coches_.size()) - 1;
}

void CarListModel::RefrescarFilaAlVolver(int fila)
{
    if (fila < 0 || fila >= coches_.size())
        return;
    // A single range is kept: rows 3 and 9 become 3 to 9, and the unchanged rows between are
    // filtered out by the later comparison.
    if (primeraPendiente_ > ultimaPendiente_) {
        primeraPendiente_ = ultimaPendiente_ = fila;
    } else {
        primeraPendiente_ = std::min(primeraPendiente_, fila);
        ultimaPendiente_ = std::max(ultimaPendiente_, fila);
    }
    aviso_.Pedir();
}

bool CarListModel::Aspecto::operator==(const Aspecto &o) const
{
    // The cheap fields are compared before the texts. A field added to Aspecto must be compared
    // here too, or a collected refresh would miss a change in it alone.
    if (fila != o.fila || icono != o.icono || finalizado != o.finalizado || stopGo != o.stopGo || color != o.color ||
        estilo.fondo != o.estilo.fondo || estilo.texto != o.estilo.texto || estilo.cursiva != o.estilo.cursiva ||
        estilo.negrita != o.estilo.negrita)
        return false;
    for (std::size_t i = 0; i < textos.size(); ++i)
        if (!MismoTexto(textos[i], o.textos[i]))
            return false;
    return true;
}

CarListModel::Aspecto CarListModel::AspectoDe(int fila) const
{
    // Needs a valid row. What is gathered here must match what data() paints from, since a
    // difference left out would not reach the views.
    const TCoche &c = *coches_[fila];
    Aspecto a;
    a.fila = fila;
    a.finalizado = c.Finalizado;
    // Kept apart from the texts because data() appends the stop-and-go mark while painting.
    a.stopGo = c.ContadorStopGo;
    a.color = c.Color;
    a.estilo = EstiloFila(c, fila, false, contexto_);
    if (const TFilaCoche *f = c.ItemLista) {
        a.icono = f->ImageIndex();
        for (int i = 0; i < NumeroColumnasCoche; ++i)
            a.textos[std::size_t(i)] = f->Texto(ColumnaCoche(i));
    } else {
        // MarcarFila writes -1 for no icon, so -2 makes gaining a row object count as a change
        // even when the texts are equal.
        a.icono = -2;  // no row: the car's own texts
        a.textos = TextosFilaNueva(c, SinTiempoVuelta());
    }
    return a;
}

void CarListModel::RefrescarPendientes()
{
    // Withdraws the frame request, as this can also be called directly.
    aviso_.Cancelar();
    const int primera = std::max(primeraPendiente_, 0);
    const int ultima = std::min(ultimaPendiente_, int(coches_.size()) - 1);
    // Emptied before any signal goes out, so a refresh requested by a listener opens a new range
    // and is not lost.
    primeraPendiente_ = 0;
    ultimaPendiente_ = -1;
    // Each run of rows whose look changed is one change: the views repaint those rows only.
    int desde = -1;
    // Goes one step past the end to close a run that reaches the last row. With rows 2 to 6
    // pending and 3, 4 and 6 changed, it announces 3 to 4 at step 5 and 6 alone at step 7.
    for (int fila = primera; fila <= ultima + 1; ++fila) {
        bool cambiada = false;
        if (fila <= ultima) {
            Aspecto a = AspectoDe(fila);
            auto it = aspectos_.find(coches_[fila]);
            // A car without a kept look counts as changed, which is why CambioFila and
            // RefrescarTodo discard looks.
            if (it == aspectos_.end()) {
                aspectos_.insert(coches_[fila], std::move(a));
                cambiada = true;
            } else if (!(*it == a)) {
                *it = std::move(a);
                cambiada = true;
            }
        }
        if (cambiada && desde < 0)
            desde = fila;
        else if (!cambiada && desde >= 0) {
            Q_EMIT dataChanged(index(desde, 0), index(fila - 1, NumeroColumnasLista - 1));
            desde = -1;
        }
    }
}

void CarListModel::FilasMovidas()
{
    // The looks kept stay: each names its row, so a car whose row moved differs from what the views were told.
    if (primeraPendiente_ <= ultimaPendiente_) {
        // The range holds row numbers, not cars: if the car pending at row 7 moved to row 2, the
        // range 7 to 7 would miss it.
        primeraPendiente_ = 0;
        ultimaPendiente_ = int(coches_.size()) - 1;
    }
}

void CarListModel::RefrescarTodo()
{
    aspectos_.clear();
    if (!coches_.isEmpty())
        Q_EMIT dataChanged(index(0, 0), index(int(coches_.size()) - 1, NumeroColumnasLista - 1));
}

// A row has one icon value, so a car showing the stopped or fastest icon reads as having no
// warning.
bool CarListModel::Aviso(const TCoche &coche) { return coche.ItemLista && coche.ItemLista->ImageIndex() == IconoAviso; }

template <typename Sort>
void CarListModel::Reordenar(Sort sort)
{
    // Every passing sorts again; most leave the order as it was, and the view is not laid out again for those.
    if (coches_.size() < 2)
        return;
    // Sorted on a copy, because the old order is still needed for the comparison and to tell which
    // car each persistent index stood for.
    TListaCoches ordenados = coches_;
    sort(ordenados);
    if (ordenados == coches_)
        return;
    if (MoverUnaFila(ordenados))
        return;
    // Sent before the persistent indexes are read, as listeners may create theirs in answer to
    // this signal.
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList antes = persistentIndexList();
    // Indexes are remembered by car, since their row numbers lose their meaning once the order is
    // replaced.
    QList<TCoche *> cochesAntes;
    for (const QModelIndex &i : antes)
        cochesAntes << Coche(i.row());
    coches_ = std::move(ordenados);
    filasValidas_ = false;
    FilasMovidas();
    QModelIndexList despues;
    for (int k = 0; k < antes.size(); ++k)
        despues << index(FilaDe(cochesAntes[k]), antes[k].column());
    // Without this, a selection would stay on its row number and end up on another car.
    changePersistentIndexList(antes, despues);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// A new order that differs from the shown one by one car moved up or down (a car just added, a car that passed
// another) is told to the views as that one move: they need not lay out every row again.
bool CarListModel::MoverUnaFila(const TListaCoches &ordenados)
{
    // Both lists have the same length, as the new order is a rearranged copy. Equal rows are
    // skipped at the top and the bottom, leaving the stretch that differs.
    const qsizetype n = coches_.size();
    qsizetype primero = 0;
    while (primero < n && ordenados[primero] == coches_[primero])
        ++primero;
    qsizetype ultimo = n - 1;
    while (ultimo > primero && ordenados[ultimo] == coches_[ultimo])
        --ultimo;
    if (primero >= ultimo)
        return false;
    const auto antes = coches_.cbegin(), despues = ordenados.cbegin();
    // One car moved up: from A B C D E to A D B C E the stretch is rows 1 to 3, D comes from its
    // end, and B C follow shifted by one.
    if (ordenados[primero] == coches_[ultimo] &&
        std::equal(antes + primero, antes + ultimo, despues + primero + 1)) {
        beginMoveRows({}, int(ultimo), int(ultimo), {}, int(primero));
        coches_.move(ultimo, primero);
    } else if (ordenados[ultimo] == coches_[primero] &&
               std::equal(antes + primero + 1, antes + ultimo + 1, despues + primero)) {
        // Qt counts the destination before the move, as the row to insert in front of. From A B C
        // D E to A C D B E, B goes from 1 to destination 4, whereas move() takes its final place,
        // 3.
        beginMoveRows({}, int(primero), int(primero), {}, int(ultimo) + 1);
        coches_.move(primero, ultimo);
    } else {
        return false;
    }
    filasValidas_ = false;
    FilasMovidas();
    endMoveRows();
    return true;
}

void CarListModel::Ordenar(const CarSortOrder &orden)
{
    Reordenar([&orden](TListaCoches &c) { orden.Ordenar(c); });
}

void CarListModel::OrdenarPorSalida()
{
    // The qualifier is required: inside the class the plain name finds this member, which takes no
    // list.
    Reordenar([](TListaCoches &c) { timing::OrdenarPorSalida(c); });
}

void CarListModel::MarcarFila(TCoche *coche, bool aviso)
{
    if (!coche->ItemLista)
        return;
    // Clearing writes -1 whatever the icon was, so a stopped or fastest icon goes too.
    coche->ItemLista->SetImageIndex(aviso ? IconoAviso : -1);
    CambioFila(FilaDe(coche), {Qt::DecorationRole});
}

void CarListModel::SetContexto(const TContextoFilas &contexto)
{
    contexto_ = contexto;
    // The context enters every row's style, so no kept look can still be relied on.
    aspectos_.clear();
    if (!coches_.isEmpty())
        Q_EMIT dataChanged(index(0, 0), index(int(coches_.size()) - 1, NumeroColumnasLista - 1));
}

QString CarListModel::TextoPortapapeles() const
{
    // Lines come from the car's own text, not from the shown columns; an empty list gives the
    // header line alone.
    QString texto = CabeceraPortapapeles + FinLinea;
    for (const TCoche *c : coches_)
        texto += c->Texto() + FinLinea;
    return texto;
}

// Cells have no children: a valid parent must give 0, or a tree view would find the whole list
// again under a row.
int CarListModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(coches_.size()); }

int CarListModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : NumeroColumnasLista; }

QString MarcaStopGo(const TCoche &coche)
{
    // A count of 0 or less gives nothing, 1 gives "  [S&G]" and 3 gives "  [S&G x3]"; the leading
    // spaces part it from the name.
    if (coche.ContadorStopGo <= 0)
        return {};
    return coche.ContadorStopGo == 1 ? QStringLiteral("  [S&G]")
                                     : QStringLiteral("  [S&G x%1]").arg(coche.ContadorStopGo);
}

QVariant CarListModel::data(const QModelIndex &index, int role) const
{
    // An invalid index has row -1, for which Coche returns null, so it is turned away here too.
    const TCoche *coche = Coche(index.row());
    if (!coche || index.column() < 0 || index.column() >= NumeroColumnasLista)
        return {};
    const auto columna = ColumnaCoche(index.column());
    const TFilaCoche *fila = coche->ItemLista;
    switch (role) {
    case Qt::DisplayRole:
        if (columna == ColumnaCoche::C)
            return QString();
    {
        // A car whose row race control has not written yet shows its own texts.
        const QString texto =
            fila ? fila->Texto(columna) : TextosFilaNueva(*coche, SinTiempoVuelta())[std::size_t(columna)];
        return columna == ColumnaCoche::Piloto ? texto + MarcaStopGo(*coche) : texto;
    }
    case Qt::ToolTipRole:
        if (columna != ColumnaCoche::Piloto || coche->ContadorStopGo <= 0)
            return {};
        return platform::Translate("Penalizaciones Stop&Go: %1").arg(coche->ContadorStopGo);
    case Qt::TextAlignmentRole:
        return int(ColumnaLista(index.column()).alineacion);
    case CocheRole:
        // Travels as an untyped pointer without const; the reader has to cast it back to TCoche.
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
        // Bit 1 is italic and bit 2 bold, so a row with both gives 3.
        return (e.cursiva ? 1 : 0) | (e.negrita ? 2 : 0);
    }
    case Qt::DecorationRole:
        // IconoEstilo calls through the style pointer, so a null style must stop here.
        if (columna != ColumnaCoche::Num || !QApplication::style())
            return {};
        if (!fila)
            return {};
        switch (fila->ImageIndex()) {
        case IconoAviso:
            return coche->Finalizado ? IconoBanderaACuadros() : IconoEstilo(QStyle::SP_MessageBoxWarning);
        case TFilaCoche::IconoParado:
            return IconoEstilo(QStyle::SP_MediaStop);
        case TFilaCoche::IconoMasRapido:
            return IconoEstilo(QStyle::SP_ArrowUp);
        default:
            return {};
        }
    default:
        return {};
    }
}

QVariant CarListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The section is the logical column, so a dragged column keeps its caption.
    if (orientation != Qt::Horizontal || section < 0 || section >= NumeroColumnasLista)
        return {};
    if (role == Qt::DisplayRole)
        return platform::Translate(ColumnaLista(section).titulo);
    if (role == Qt::TextAlignmentRole)
        return int(ColumnaLista(section).alineacion);
    return {};
}

}  // namespace timing

/*
 * Holds the lap grid as a table model, one column per car and one row per lap number. Cells are
 * plain pointers to the session's laps, which the grid does not own, so it remembers the session's
 * generation and treats its cells as unreadable once that number moves on, until it is laid out
 * again. Row 0 and column 0 of the inner table are the headings; the Qt model leaves them out, so
 * its indexes are one lower. New laps come in through AgregarVuelta, while hand corrections shift
 * single cells, rebuild the cars' lists from them and end with Confirmar.
 */
#include "LapGrid.h"

#include "TextEscape.h"
#include "Translate.h"
#include "uAjustes.h"
#include "uGlobal.h"

#include <QHash>
#include <QMetaObject>

#include <algorithm>

namespace timing {

// The first three limits are offsets added to the reference, the last one a multiple of it:
// reference 60 with offsets -2, -1 and 3 and factor 1.5 gives 58, 59, 63 and 90.
UmbralesVuelta UmbralesVuelta::Calcular(double referencia, double muyBuena, double buena, double mala, double factor)
{
    return {referencia + muyBuena, referencia + buena, referencia + mala, referencia * factor};
}

// With limits 58, 59, 63 and 90, a lap of 58 is very good, 59 good, 61 normal, 63 bad and 90 very
// bad. The very bad limit is tested before the bad one, since a lap of 95 passes both. Parts of a
// split lap get their own mark whatever their time.
MarcaVuelta MarcaCalidad(const TVueltaCorredor &v, const UmbralesVuelta &u)
{
    if (v.Siguiente || v.Anterior)
        return MarcaDesdoblada;
    const double t = v.TiempoVuelta;
    if (t <= u.muyBuena)
        return MarcaMuyBuena;
    if (t <= u.buena)
        return MarcaBuena;
    if (t >= u.muyMala)
        return MarcaMuyMala;
    if (t >= u.mala)
        return MarcaMala;
    return MarcaNormal;
}

// A stored value that is neither of the two named references falls back to the driver's average.
ReferenciaVueltas ReferenciaDesdeAjuste(int valor)
{
    return valor == RefMinCircuito || valor == RefMejorPiloto ? ReferenciaVueltas(valor) : RefMediaPiloto;
}

// Best, split and excluded laps have a background of their own; the other marks only colour the
// text and keep the row's stripe, black on odd rows and dark grey on even ones.
ColoresMarca ColoresDeMarca(int marca, int fila)
{
    const QColor franja = fila % 2 ? QColor(Qt::black) : QColor(0x25, 0x25, 0x25);
    switch (marca) {
    case MarcaMejor: return {QColor(0xFF, 0xFF, 0x00), QColor(0x80, 0x00, 0x80)};
    case MarcaDesdoblada: return {QColor(0xFF, 0x00, 0x00), QColor(0x00, 0xFF, 0xFF)};
    case MarcaMuyBuena: return {QColor(0x00, 0xFF, 0x00), franja};
    case MarcaBuena: return {QColor(0x00, 0x80, 0x00), franja};
    case MarcaMala: return {QColor(0xFF, 0xFF, 0x00), franja};
    case MarcaMuyMala: return {QColor(0xFF, 0x00, 0x00), franja};
    case MarcaExcluida: return {QColor(0x80, 0x00, 0x80), QColor(0xFF, 0xFF, 0x00)};
    default: return {QColor(Qt::white), franja};
    }
}

// Orders by race time at the end of the lap, then by the best time so far. A result of 0 is a real
// tie, which the callers settle by column.
int CompararVueltasFila(const TVueltaCorredor *a, const TVueltaCorredor *b)
{
    if (a->TiempoTotal != b->TiempoTotal)
        return a->TiempoTotal < b->TiempoTotal ? -1 : 1;
    if (a->MejorHastaAhora != b->MejorHastaAhora)
        return a->MejorHastaAhora < b->MejorHastaAhora ? -1 : 1;
    return 0;
}

namespace {

// Spare rows reserved when a column outgrows its room: growing to 3001 rows reserves 4025, so the
// next thousand or so laps move no memory.
constexpr std::size_t PasoFilas = 1024;

bool AntesEnFila(const TVueltaCorredor *a, const TVueltaCorredor *b) { return CompararVueltasFila(a, b) < 0; }

}  // namespace

LapGridModel::LapGridModel(LapGridHost &host, QObject *parent) : QAbstractTableModel(parent), host_(host)
{
    muyBuena_ = UmbralMuyBuena;
    buena_ = UmbralBuena;
    mala_ = UmbralMala;
    factor_ = FactorMuyMala();
    // The heading row plus one empty lap row, the same size the grid goes back to when cleared.
    Redimensionar(2);
    // A reset tells the views every column.
    connect(this, &QAbstractItemModel::modelReset, this, [this] { columnasSinAvisar_ = false; });
}

// Null for column 0, for a column out of range and for one whose car was removed.
TCoche *LapGridModel::CocheColumna(int columna) const
{
    return columna > 0 && columna < Columnas() ? cabecera_[columna] : nullptr;
}

// Returns -1 for a car without a column. Pass a real car: null would match a column emptied by
// EliminarCoche.
int LapGridModel::ColumnaDe(const TCoche *coche) const
{
    for (int c = 1; c < Columnas(); ++c)
        if (cabecera_[c] == coche)
            return c;
    return -1;
}

// Checks the range only, not whether the grid is stale; a caller that reads through the pointer
// must have checked that first.
TVueltaCorredor *LapGridModel::Celda(int columna, int fila) const
{
    if (columna <= 0 || columna >= Columnas() || fila <= 0 || fila >= filas_)
        return nullptr;
    return celdas_[columna][fila];
}

QString LapGridModel::TextoCelda(int columna, int fila) const
{
    if (fila == 0) {
        if (columna == 0)
            return platform::Translate("Num.");
        const TCoche *c = CocheColumna(columna);
        return c ? c->Nombre : QString::number(columna);
    }
    if (columna == 0)
        return QString::number(fila);
    const TVueltaCorredor *v = Celda(columna, fila);
    if (!v)
        return {};
    QString texto = TiempoATexto(3, v->TiempoVuelta);
    // The mark shows a first lap whose race time differs from its lap time, outside practice and
    // Le Mans starts.
    if (v->NumeroVuelta == 1 && !host_.SalidaLeMans() && !host_.Practica() && v->TiempoTotal != v->TiempoVuelta)
        texto += QStringLiteral("(*)");
    if (v->Excluida())
        texto = QStringLiteral("(-)") + texto;
    return texto;
}

QList<TVueltaCorredor *> LapGridModel::FilaVueltas(int n) const
{
    // Rows are not kept: a day's race has tens of thousands of them. Equal laps keep the columns' order.
    QList<TVueltaCorredor *> fila;
    if (n <= 0 || n >= filas_ || !Legible())
        return fila;
    for (int c = 1; c < Columnas(); ++c)
        if (TVueltaCorredor *v = celdas_[c][n]; v && v->Coche)
            fila << v;
    std::stable_sort(fila.begin(), fila.end(), AntesEnFila);
    return fila;
}

// Counts the laps that come before this one without building the row. Ties go to the lower column,
// so the result matches the lap's index in FilaVueltas. With totals 100, 90 and 100 in columns 1
// to 3, column 3 gets 2, column 1 gets 1 and column 2 gets 0. No readable lap gives -1.
int LapGridModel::PuestoEnFila(int columna, int n) const
{
    const TVueltaCorredor *v = Legible() ? Celda(columna, n) : nullptr;
    if (!v || !v->Coche)
        return -1;
    int puesto = 0;
    for (int c = 1; c < Columnas(); ++c)
        if (const TVueltaCorredor *w = celdas_[c][n]; w && w->Coche && c != columna) {
            const int orden = CompararVueltasFila(w, v);
            puesto += orden < 0 || (orden == 0 && c < columna);
        }
    return puesto;
}

// Searches from the bottom, as the last rows may be empty; 0 means no laps, or a grid waiting to
// be rebuilt.
int LapGridModel::NumeroFilasVueltas() const
{
    if (!Legible())
        return 0;
    for (int r = filas_ - 1; r > 0; --r)
        for (int c = 1; c < Columnas(); ++c)
            if (const TVueltaCorredor *v = celdas_[c][r]; v && v->Coche)
                return r;
    return 0;
}

// Only notes the session's present generation; no laps are laid out here. Without a session the
// grid counts as current at all times.
void LapGridModel::Vincular(TListaVueltas *sesion)
{
    sesion_ = sesion;
    generacion_ = sesion ? sesion->Generacion() : 0;
}

bool LapGridModel::Vigente() const { return !sesion_ || sesion_->Generacion() == generacion_; }

bool LapGridModel::Legible() const
{
    // Laps left the session behind the grid's back: its cells are not read until it is rebuilt.
    if (Vigente())
        return true;
    ProgramarReconstruccion();
    return false;
}

// The car's pointer is only compared with the live list, not read, so the test holds even for a
// car already freed. Without a live list the column counts as alive.
bool LapGridModel::ColumnaViva(int columna) const
{
    const TCoche *c = CocheColumna(columna);
    return !c || !vivos_ || vivos_->contains(const_cast<TCoche *>(c));
}

// Called from const readers such as data(), where a model reset in the middle of a view's painting
// would be unsound, so the work is queued for the event loop. The flag folds the requests of many
// cells into one rebuild, and having the model as context drops the call if the model is destroyed
// first.
void LapGridModel::ProgramarReconstruccion() const
{
    if (reconstruccionPendiente_)
        return;
    auto *m = const_cast<LapGridModel *>(this);
    m->reconstruccionPendiente_ = true;
    QMetaObject::invokeMethod(m, [m] {
        m->reconstruccionPendiente_ = false;
        // Cars go first, since syncing them may already lay the laps out again; the check below
        // then avoids a second rebuild.
        if (m->vivos_)
            m->SincronizarCoches(*m->vivos_);
        if (!m->Vigente())
            m->RehacerDesdeSesion();
    }, Qt::QueuedConnection);
}

// Sends no model signals: callers wrap it in an insert, a remove or a reset.
void LapGridModel::Redimensionar(int filas)
{
    filas_ = std::max(filas, 1);
    for (auto &columna : celdas_) {
        // A long race adds a row a lap: the columns grow by a step rather than doubling their room.
        if (std::size_t(filas_) > columna.capacity())
            columna.reserve(std::size_t(filas_) + PasoFilas);
        columna.resize(filas_, nullptr);
    }
}

void LapGridModel::AsegurarFilas(int filas)
{
    if (filas <= filas_)
        return;
    // The heading row is not a model row, so growing from 5 to 8 inserts model rows 4 to 6.
    beginInsertRows({}, filas_ - 1, filas - 2);
    Redimensionar(filas);
    endInsertRows();
}

// Empties the cells but keeps the columns and their cars; the laps themselves are not freed.
void LapGridModel::LimpiarRejilla()
{
    beginResetModel();
    for (auto &columna : celdas_)
        std::fill(columna.begin(), columna.end(), nullptr);
    Redimensionar(2);
    endResetModel();
}

void LapGridModel::CargarCoches(const TListaCoches &coches)
{
    coches_ = coches;
    beginResetModel();
    // Only the row number column is left; AgregarCoche then announces each car's column as it is
    // added.
    cabecera_.assign(1, nullptr);
    celdas_.assign(1, {});
    Redimensionar(2);
    endResetModel();
    for (TCoche *c : coches_) {
        c->VaciarVueltas();
        AgregarCoche(c);
    }
    // Marks the session's present state as seen, so the freshly emptied grid is not rebuilt from
    // it at once.
    if (sesion_)
        generacion_ = sesion_->Generacion();
    if (!coches_.isEmpty())
        host_.RefrescarGrafica();
}

// Tries the cheapest way first: nothing if the columns already match and the grid is current, then
// moving whole columns, and only then new columns filled from the session.
void LapGridModel::SincronizarCoches(const TListaCoches &coches)
{
    std::vector<TCoche *> cabecera{nullptr};
    for (TCoche *c : coches)
        cabecera.push_back(c);
    coches_ = coches;
    if (cabecera == cabecera_ && Vigente())
        return;
    if (MoverColumnas(cabecera))
        return;
    for (TCoche *c : coches)
        if (std::find(cabecera_.begin(), cabecera_.end(), c) == cabecera_.end())
            host_.CocheAgregado(*c);
    beginResetModel();
    cabecera_ = cabecera;
    celdas_.assign(cabecera_.size(), std::vector<TVueltaCorredor *>(filas_, nullptr));
    endResetModel();
    RehacerDesdeSesion();
    Q_EMIT ColumnasCambiadas();
}

bool LapGridModel::MoverColumnas(const std::vector<TCoche *> &cabecera)
{
    // The same cars in another order (the classification moved them): each column goes with its laps, without
    // reading the session again. Its cost stays the same however long the race.
    if (!Vigente() || cabecera.size() != cabecera_.size() || celdas_.size() != cabecera_.size())
        return false;
    QHash<const TCoche *, std::size_t> antes;
    antes.reserve(qsizetype(cabecera_.size()));
    for (std::size_t i = 1; i < cabecera_.size(); ++i) {
        // An emptied column or a repeated car cannot be matched one to one, so the caller lays the
        // grid out again.
        if (!cabecera_[i] || antes.contains(cabecera_[i]))
            return false;
        antes.insert(cabecera_[i], i);
    }
    std::vector<std::vector<TVueltaCorredor *>> celdas(cabecera.size());
    celdas[0] = std::move(celdas_[0]);
    for (std::size_t i = 1; i < cabecera.size(); ++i) {
        const auto it = antes.find(cabecera[i]);
        if (it == antes.end())
            return false;
        // The columns already moved are not put back if a later car is not found: after a false
        // result the caller must replace all the cells, as SincronizarCoches does.
        celdas[i] = std::move(celdas_[*it]);
        // Taking the car out makes a second appearance in the new order fail the search instead of
        // getting an emptied column.
        antes.erase(it);
    }
    // While the grid is not on show, the reset is put off and remembered, which spares the views a
    // full reread at each change of order.
    if (muestra_ && !muestra_()) {
        cabecera_ = cabecera;
        celdas_ = std::move(celdas);
        columnasSinAvisar_ = true;
        return true;
    }
    beginResetModel();
    cabecera_ = cabecera;
    celdas_ = std::move(celdas);
    endResetModel();
    Q_EMIT ColumnasCambiadas();
    return true;
}

void LapGridModel::AvisarColumnas()
{
    if (!columnasSinAvisar_)
        return;
    // The data has already moved, so an empty reset is enough to make the views read it again. The
    // modelReset handler clears the flag.
    beginResetModel();
    endResetModel();
    Q_EMIT ColumnasCambiadas();
}

void LapGridModel::AgregarCoche(TCoche *coche)
{
    if (!coches_.contains(coche))
        coches_.append(coche);
    const int numero = int(coches_.indexOf(coche)) + 1;
    if (numero >= Columnas()) {
        // With two cars, Columnas() is 3; a third car gets column 3, which is model column 2.
        beginInsertColumns({}, Columnas() - 1, numero - 1);
        while (Columnas() <= numero) {
            cabecera_.push_back(nullptr);
            celdas_.emplace_back(filas_, nullptr);
        }
        cabecera_[numero] = coche;
        endInsertColumns();
    } else {
        cabecera_[numero] = coche;
        Q_EMIT headerDataChanged(Qt::Horizontal, numero - 1, numero - 1);
    }
    Q_EMIT ColumnasCambiadas();
    host_.CocheAgregado(*coche);
}

void LapGridModel::MostrarCabecera(TCoche *coche)
{
    const int c = ColumnaDe(coche);
    if (c > 0)
        Q_EMIT headerDataChanged(Qt::Horizontal, c - 1, c - 1);
}

// Announces the car headings only; no row or cell is touched.
void LapGridModel::RecargarFilas()
{
    if (Columnas() > 1)
        Q_EMIT headerDataChanged(Qt::Horizontal, 0, Columnas() - 2);
}

// Grows the rows without signals, so the caller must have made room with AsegurarFilas or be
// inside a reset. A lap already in the cell is replaced.
void LapGridModel::Colocar(TVueltaCorredor *v)
{
    int c = ColumnaDe(v->Coche);
    if (c < 0) {
        AgregarCoche(v->Coche);
        c = ColumnaDe(v->Coche);
    }
    const int n = v->NumeroVuelta;
    if (n >= filas_)
        Redimensionar(n + 1);
    celdas_[c][n] = v;
}

// Shrinks to the smallest size and lets Colocar grow the rows as laps arrive, all inside one
// reset. The old pointers are overwritten without being read, as their laps may be gone.
void LapGridModel::RehacerDesdeSesion()
{
    reconstruccionPendiente_ = false;
    beginResetModel();
    for (auto &columna : celdas_)
        std::fill(columna.begin(), columna.end(), nullptr);
    Redimensionar(2);
    if (sesion_) {
        for (TVueltaCorredor *v : *sesion_)
            if (v->NumeroVuelta > 0 && v->Coche && ColumnaDe(v->Coche) > 0)
                Colocar(v);
        generacion_ = sesion_->Generacion();
    }
    endResetModel();
}

void LapGridModel::AgregarVuelta(TVueltaCorredor *v)
{
    if (!Vigente())
        RehacerDesdeSesion();
    if (!v || v->NumeroVuelta <= 0 || !v->Coche)
        return;
    const int n = v->NumeroVuelta;
    const bool filaNueva = n >= filas_;
    // The rows grow here, with their signals, so that Colocar finds room and does not resize
    // silently.
    if (filaNueva)
        AsegurarFilas(n + 1);
    if (ColumnaDe(v->Coche) < 0)
        AgregarCoche(v->Coche);
    Colocar(v);
    if (filaNueva) {
        // Put-off column changes are announced first, so listeners to the new row see the columns
        // in their present order.
        AvisarColumnas();
        Q_EMIT FilaAgregada(n);
    }
    host_.RefrescarGrafica();
    MostrarVuelta(v);
    // A new best lap takes the mark from the earlier one, whose cell must be redrawn too.
    if (v->EsMejor)
        Repintar();
    host_.VueltaAgregada(*v);
}

// Also writes the lap into its cell, so it serves to place a lap as well as to redraw it. The
// model index is one less each way: lap 1 of column 1 is index (0, 0).
void LapGridModel::MostrarVuelta(TVueltaCorredor *v)
{
    const int c = ColumnaDe(v->Coche);
    const int n = v->NumeroVuelta;
    if (c <= 0 || n <= 0)
        return;
    if (n >= filas_)
        AsegurarFilas(n + 1);
    celdas_[c][n] = v;
    const QModelIndex i = index(n - 1, c - 1);
    Q_EMIT dataChanged(i, i);
}

// Refills the column from the car's own list, clearing it first so that laps no longer listed
// disappear. Laps numbered beyond the rows are left out.
void LapGridModel::MostrarVueltasCoche(TCoche *coche)
{
    const int c = ColumnaDe(coche);
    if (c <= 0)
        return;
    AsegurarFilas(coche->Vueltas + 1);
    for (int r = 1; r < filas_; ++r)
        celdas_[c][r] = nullptr;
    for (TVueltaCorredor *v : coche->ListaVueltas)
        if (v->NumeroVuelta > 0 && v->NumeroVuelta < filas_)
            celdas_[c][v->NumeroVuelta] = v;
    Q_EMIT dataChanged(index(0, c - 1), index(filas_ - 2, c - 1));
}

void LapGridModel::QuitarVueltasCoche(TCoche *coche)
{
    // The laps are gone from the session already (and may be freed): the grid is laid out from it again.
    coche->VaciarVueltas();
    if (sesion_) {
        RehacerDesdeSesion();
    } else {
        // The car's laps may be freed already: its cells are emptied, never read.
        const int c = ColumnaDe(coche);
        if (c > 0)
            for (int r = 1; r < filas_; ++r)
                celdas_[c][r] = nullptr;
    }
    RecortarFilas();
    Repintar();
}

// The column stays with an empty heading, so the other cars keep their places. The host is told
// last, when the grid no longer refers to the car.
void LapGridModel::EliminarCoche(TCoche *coche)
{
    host_.Log(platform::Translate("BORRANDO COCHE NUM. EN MANGA=") + QString::number(ColumnaDe(coche)), 5);
    const int c = ColumnaDe(coche);
    if (c > 0) {
        for (int r = 1; r < filas_; ++r)
            celdas_[c][r] = nullptr;
        cabecera_[c] = nullptr;
    }
    coches_.removeOne(coche);
    RecortarFilas();
    Repintar();
    Q_EMIT ColumnasCambiadas();
    host_.CocheEliminado(*coche);
}

// Sets the single reference behind Umbrales(); the cells' own marks take theirs lap by lap from
// ReferenciaDe.
void LapGridModel::AsignarTiempoMinimo(bool repintar, double referencia)
{
    tiempoReferencia_ = referencia;
    if (repintar)
        Repintar();
}

// Does not redraw: the cells show the new limits at their next repaint.
void LapGridModel::AsignarDesplazamientos(double muyBuena, double buena, double mala, double factor)
{
    muyBuena_ = muyBuena;
    buena_ = buena;
    mala_ = mala;
    factor_ = factor;
}

void LapGridModel::AsignarReferencia(ReferenciaVueltas referencia)
{
    referencia_ = referencia;
    // Only the circuit's minimum is one value for the whole grid; the other references depend on
    // the car and are looked up for each lap.
    if (referencia == RefMinCircuito)
        tiempoReferencia_ = host_.TiempoMinimoCircuito();
    Repintar();
}

UmbralesVuelta LapGridModel::Umbrales() const
{
    return UmbralesVuelta::Calcular(tiempoReferencia_, muyBuena_, buena_, mala_, factor_);
}

double LapGridModel::ReferenciaDe(const TVueltaCorredor &v) const
{
    switch (referencia_) {
    case RefMinCircuito: return host_.TiempoMinimoCircuito();
    case RefMejorPiloto: return v.Coche ? v.Coche->TiempoMejor : 0;
    default: return v.Coche ? v.Coche->TiempoMedio : 0;
    }
}

// Exclusion wins and leaves the stored mark as it was; then comes the best or qualifying lap, and
// only then the time limits. A lap without a positive time keeps its earlier mark. The lap is
// written to even though the model is const, so reading a cell's colour also refreshes its mark.
int LapGridModel::Marcar(TVueltaCorredor &v) const
{
    if (v.Excluida())
        return MarcaExcluida;
    if (!v.Coche)
        return v.Clasificacion;
    if (v.NumeroVuelta == v.Coche->VueltaMejor || host_.EsVueltaClasificatoria(&v))
        v.Clasificacion = MarcaMejor;
    else if (v.TiempoVuelta > 0)
        v.Clasificacion = MarcaCalidad(
            v, UmbralesVuelta::Calcular(ReferenciaDe(v), muyBuena_, buena_, mala_, factor_));
    return v.Clasificacion;
}

// Sets the marks of all the laps without waiting for a view to paint them; a stale grid is laid
// out again first, since the loop reads through the pointers.
void LapGridModel::CalcularMarcas()
{
    if (!Vigente())
        RehacerDesdeSesion();
    for (std::size_t c = 1; c < celdas_.size(); ++c)
        for (TVueltaCorredor *v : celdas_[c])
            if (v && v->Coche)
                Marcar(*v);
}

// Works the cars' lap counts and lists out again from the cells, so the cells must already be
// right. All cars are emptied first, then the rows are read from the top so that each car gets its
// laps in ascending order.
void LapGridModel::ReconstruirFilas()
{
    for (TCoche *c : coches_) {
        c->Vueltas = 0;
        c->VaciarVueltas();
        c->VaciarVentanasConsecutivas();
    }
    const ReglasClasificacion reglas = host_.Reglas();
    for (int r = 1; r < filas_; ++r)
        for (int c = 1; c < Columnas(); ++c) {
            TVueltaCorredor *v = celdas_[c][r];
            if (!v || !v->Coche)
                continue;
            // The count is the highest lap number, not the number of cells filled: laps 1, 2 and 4
            // give 4.
            v->Coche->Vueltas = std::max(v->Coche->Vueltas, v->NumeroVuelta);
            v->Coche->AgregarVueltaLista(v, reglas);
        }
    Repintar();
}

// Drops the empty rows at the end but keeps at least one lap row; empty rows between laps stay.
void LapGridModel::RecortarFilas()
{
    int filas = filas_;
    if (filas < 2) {
        filas = 2;
    } else {
        while (filas > 1) {
            const int r = filas - 1;
            bool vacia = true;
            for (int c = 1; c < Columnas() && vacia; ++c)
                vacia = celdas_[c][r] == nullptr;
            if (!vacia)
                break;
            filas = r;
        }
        if (filas <= 1)
            filas = 2;
    }
    if (filas == filas_)
        return;
    if (filas < filas_) {
        // With 11 rows of which 9 and 10 are empty, the new size is 9 and model rows 8 to 9 go.
        beginRemoveRows({}, filas - 1, filas_ - 2);
        Redimensionar(filas);
        endRemoveRows();
    } else {
        AsegurarFilas(filas);
    }
}

void LapGridModel::Repintar()
{
    if (!Vigente()) {
        // The rebuild ends in a reset, which already makes the views redraw everything.
        RehacerDesdeSesion();
        return;
    }
    if (filas_ > 1 && Columnas() > 1)
        Q_EMIT dataChanged(index(0, 0), index(filas_ - 2, Columnas() - 2));
}

// Opens a gap in one column and renumbers the laps below it; other columns are not moved.
// Inserting at 3 in a column with laps 1 to 5 moves 5 to 6, 4 to 5 and 3 to 4, starting from the
// bottom so that no cell is overwritten before it has moved.
void LapGridModel::InsertarCelda(int columna, int fila, TVueltaCorredor *vuelta)
{
    int ultima = filas_ - 1;
    while (ultima >= fila && !celdas_[columna][ultima])
        --ultima;
    // Room for the last lap one row further down, or for the new cell if it lies beyond the
    // column's laps.
    AsegurarFilas(std::max(ultima + 2, fila + 1));
    for (int r = ultima; r >= fila; --r) {
        TVueltaCorredor *v = celdas_[columna][r];
        celdas_[columna][r + 1] = v;
        if (v)
            v->NumeroVuelta = r + 1;
    }
    celdas_[columna][fila] = vuelta;
    Repintar();
}

// The reverse of InsertarCelda: removing 3 from laps 1 to 5 turns 4 into 3 and 5 into 4. The lap
// taken out is not freed, and the rows stay until RecortarFilas.
void LapGridModel::RetirarCelda(int columna, int fila)
{
    for (int r = fila; r < filas_ - 1; ++r) {
        TVueltaCorredor *v = celdas_[columna][r + 1];
        celdas_[columna][r] = v;
        if (v)
            v->NumeroVuelta = r;
    }
    // Without this the last lap would remain in two rows after the shift.
    celdas_[columna][filas_ - 1] = nullptr;
    Repintar();
}

// Overwrites the cell without shifting or renumbering; column and row must be at least 1.
void LapGridModel::PonerCelda(int columna, int fila, TVueltaCorredor *vuelta)
{
    AsegurarFilas(fila + 1);
    celdas_[columna][fila] = vuelta;
    const QModelIndex i = index(fila - 1, columna - 1);
    Q_EMIT dataChanged(i, i);
}

// Accepts the session's present generation without a rebuild. Call it only when the cells already
// match the session: after it, stale pointers would be read as good ones.
void LapGridModel::Confirmar()
{
    if (sesion_)
        generacion_ = sesion_->Generacion();
}

QString LapGridModel::TextoCopia() const
{
    QString texto;
    for (int r = 0; r < filas_; ++r) {
        for (int c = 0; c < Columnas(); ++c)
            texto += TextoCelda(c, r) + QLatin1Char('\t');
        texto += QStringLiteral("\r\n");
    }
    return texto;
}

// Columns follow the order of `cochesCarrera`, not that of the grid. Car names and lap texts are
// escaped, as they go into the markup.
QString LapGridModel::TablaHTML(const TListaCoches &cochesCarrera) const
{
    if (coches_.isEmpty())
        return {};
    // Built in one text, its lines separated by CR LF: the table of a race of a million laps is held once, not as
    // a list of rows joined into a copy.
    QString tabla;
    const auto linea = [&tabla](const QString &texto) {
        if (!tabla.isEmpty())
            tabla += QStringLiteral("\r\n");
        tabla += texto;
    };
    linea(QStringLiteral("<h3 align=center>") + platform::Translate("Tiempos por Vuelta") + QStringLiteral("</h3>") +
          QStringLiteral("<table align=center border=2 cellpadding=2 cellspacing=2>") +
          QStringLiteral("<tr bgcolor=\"navy\" textcolor=\"white\" class=\"CabeceraVuelta\">"));
    linea(QStringLiteral("<td align=right>") + platform::Translate("Vuelta") + QStringLiteral("</td>"));
    for (const TCoche *c : cochesCarrera)
        linea(QStringLiteral("<td align=center width=110>") + EscaparHTML(c->Nombre) + QStringLiteral("</td>"));
    linea(QStringLiteral("</tr>"));
    QString fila;
    for (int n = 1; n < filas_; ++n) {
        fila = (n % 2 == 0 ? QStringLiteral("<tr class=\"FilaOnVuelta\" align=right>")
                           : QStringLiteral("<tr class=\"FilaOffVuelta\" align=right>")) +
               QStringLiteral("\n<td>%1</td>\n").arg(n);
        for (const TCoche *c : cochesCarrera) {
            const int columna = ColumnaDe(c);
            // Rows past the car's own lap count stay blank, and so does a car without a column,
            // for which TextoCelda finds no lap.
            const QString texto = n <= c->Vueltas ? EscaparHTML(TextoCelda(columna, n)) : QString();
            // A car without this lap keeps its column: an empty cell, whatever the classification.
            fila += n == c->VueltaMejor && !texto.isEmpty()
                        ? QStringLiteral("<td class=\"MejorVuelta\">") + texto + QStringLiteral("</td>")
                        : QStringLiteral("<td>") + texto + QStringLiteral("</td>");
        }
        linea(fila + QStringLiteral("</tr>"));
    }
    linea(QStringLiteral("</table><br/>"));
    // Gives back the spare room left by the growing text, as the caller may keep it.
    tabla.squeeze();
    return tabla;
}

// The heading row is not counted; a valid parent gives 0 because a table's cells have no children.
int LapGridModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : filas_ - 1; }

int LapGridModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : Columnas() - 1; }

TVueltaCorredor *LapGridModel::Vuelta(const QModelIndex &index) const
{
    return index.isValid() ? Celda(index.column() + 1, index.row() + 1) : nullptr;
}

QVariant LapGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const int c = index.column() + 1;
    const int r = index.row() + 1;
    if (!Vigente() || !ColumnaViva(c)) {
        // Laps or cars left the session behind the grid's back: nothing is read until the grid is rebuilt.
        ProgramarReconstruccion();
        return {};
    }
    TVueltaCorredor *v = Celda(c, r);
    const TCoche *coche = CocheColumna(c);
    // A cell beyond the car's lap count is shown empty even if a lap is still in it.
    if (v && (!coche || coche->Vueltas < r || !v->Coche))
        v = nullptr;
    switch (role) {
    case Qt::DisplayRole: return v ? TextoCelda(c, r) : QString();
    case Qt::TextAlignmentRole: return int(Qt::AlignRight | Qt::AlignVCenter);
    // -1 tells a cell without a lap from any real mark.
    case RolMarca: return v ? Marcar(*v) : -1;
    case Qt::ForegroundRole:
    case Qt::BackgroundRole: {
        int marca = MarcaNormal;
        if (v) {
            // Marking calls into the host; an exception must not escape into Qt's painting, so the
            // cell is logged and drawn as normal.
            try {
                marca = Marcar(*v);
                // Without a positive time the mark is only what was left from before, so the cell
                // is drawn as normal.
                if (marca != MarcaExcluida && marca != MarcaMejor && v->TiempoVuelta <= 0)
                    marca = MarcaNormal;
            } catch (const std::exception &) {
                host_.Log(platform::Translate("Excepcion en GridVueltasDrawCell(Col=%1,Row=%2). v=%3, lap can't be drawn")
                              .arg(c)
                              .arg(r)
                              .arg(quintptr(v), 0, 16),
                          5);
            }
        }
        const ColoresMarca colores = ColoresDeMarca(marca, r);
        return role == Qt::ForegroundRole ? colores.texto : colores.fondo;
    }
    default: return {};
    }
}

QVariant LapGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == Qt::DisplayRole) {
        // The heading's text reads the car's name, so a car no longer alive gets its column number
        // until the rebuild has run.
        if (orientation == Qt::Horizontal && !ColumnaViva(section + 1)) {
            ProgramarReconstruccion();
            return QString::number(section + 1);
        }
        return orientation == Qt::Horizontal ? TextoCelda(section + 1, 0) : TextoCelda(0, section + 1);
    }
    if (orientation == Qt::Horizontal && role == Qt::ForegroundRole)
        return QColor(Qt::white);
    if (orientation == Qt::Horizontal && role == Qt::BackgroundRole)
        return QColor(0x00, 0x00, 0xE0);
    return {};
}

}  // namespace timing

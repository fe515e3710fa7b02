#include "CarSortOrder.h"

#include "RaceSettings.h"
#include "StandingsOrder.h"
#include "uGlobal.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

namespace timing {

namespace {

constexpr double SinTiempo = 2147483647.0;

int Signo(double d) { return d < 0 ? -1 : (d > 0 ? 1 : 0); }
int Signo(int d) { return d < 0 ? -1 : (d > 0 ? 1 : 0); }
int Direccion(int natural, bool ascendente) { return ascendente ? natural : -natural; }

// Names are compared as 8-bit text without regard to ASCII case.
int CompararTexto(const QString &a, const QString &b)
{
    return Signo(qstricmp(a.toLatin1().constData(), b.toLatin1().constData()));
}

// Totals compare to the whole millisecond they are shown with: sums of the same laps in another order may differ in
// their last bits.
std::int64_t TotalOMaximo(const TCoche &c) { return TiempoAMs(c.TotalTiempo == 0 ? SinTiempo : c.TotalTiempo); }

// Ties broken by position in the list's direction.
int ConPosicion(int natural, const TCoche &a, const TCoche &b, bool ascendente)
{
    if (natural == 0)
        natural = Signo(a.Posicion - b.Posicion);
    return Direccion(natural, ascendente);
}

}  // namespace

int CompararTiempoTotal(const TCoche *a, const TCoche *b)
{
    const std::int64_t ta = TotalOMaximo(*a), tb = TotalOMaximo(*b);
    const int porTotal = ta < tb ? -1 : (ta > tb ? 1 : 0);
    if (porTotal != 0)
        return porTotal;
    const bool aVueltas = a->NumVueltas() > 0, bVueltas = b->NumVueltas() > 0;
    if (!aVueltas && bVueltas)
        return 1;
    if (aVueltas && !bVueltas)
        return -1;
    return Signo(a->NumVueltas() - b->NumVueltas());
}

int CompararLlegada(const TCoche *a, const TCoche *b)
{
    if (a->NumVueltas() != b->NumVueltas())
        return a->NumVueltas() > b->NumVueltas() ? -1 : 1;
    return CompararTiempoTotal(a, b);
}

int CompararNumero(const TCoche &a, const TCoche &b, bool ascendente)
{
    switch (MostrarNumeracion) {
    case 0: return Direccion(Signo(a.Dorsal - b.Dorsal), ascendente);
    case 2: return Direccion(Signo(QString::compare(a.Licencia, b.Licencia, Qt::CaseInsensitive)), ascendente);
    default: return Direccion(Signo(a.Numero - b.Numero), ascendente);
    }
}

int CompararSalida(const TCoche &a, const TCoche &b, bool ascendente)
{
    return Direccion(Signo(a.PosicionSalida - b.PosicionSalida), ascendente);
}

int CompararAbreviatura(const TCoche &a, const TCoche &b, bool ascendente)
{
    return Direccion(CompararTexto(a.Abreviatura, b.Abreviatura), ascendente);
}

int CompararPiloto(const TCoche &a, const TCoche &b, bool ascendente)
{
    return Direccion(CompararTexto(a.Nombre, b.Nombre), ascendente);
}

int CompararPosicion(const TCoche &a, const TCoche &b, bool ascendente)
{
    return Direccion(Signo(a.Posicion - b.Posicion), ascendente);
}

int CompararTotal(const TCoche &a, const TCoche &b, bool ascendente)
{
    return Direccion(CompararTiempoTotal(&a, &b), ascendente);
}

int CompararVueltas(const TCoche &a, const TCoche &b, bool ascendente)
{
    const int natural = Signo(a.NumVueltas() - b.NumVueltas());
    // Equal laps: the smaller total first whatever the direction, then the position, as the classification has it.
    return natural != 0 ? Direccion(natural, ascendente) : ConPosicion(CompararTiempoTotal(&a, &b), a, b, true);
}

int CompararUltima(const TCoche &a, const TCoche &b, bool ascendente)
{
    return ConPosicion(Signo(a.UltimaVuelta - b.UltimaVuelta), a, b, ascendente);
}

int CompararMejor(const TCoche &a, const TCoche &b, bool ascendente)
{
    const double ma = a.TiempoMejor == 0 ? SinTiempo : a.TiempoMejor;
    const double mb = b.TiempoMejor == 0 ? SinTiempo : b.TiempoMejor;
    const int natural = Signo(ma - mb);
    return natural != 0 ? Direccion(natural, ascendente) : CompararTotal(a, b, true);
}

int CompararMedia(const TCoche &a, const TCoche &b, bool ascendente)
{
    return ConPosicion(Signo(a.TiempoMedio - b.TiempoMedio), a, b, ascendente);
}

int CompararEstimacion(const TCoche &a, const TCoche &b, bool ascendente)
{
    return ConPosicion(Signo(a.VueltasEstimadas - b.VueltasEstimadas), a, b, ascendente);
}

int CompararDesviacion(const TCoche &a, const TCoche &b, bool ascendente)
{
    return ConPosicion(Signo(a.Desviacion - b.Desviacion), a, b, ascendente);
}

int CompararConsistencia(const TCoche &a, const TCoche &b, bool ascendente)
{
    return ConPosicion(Signo(a.Consistencia - b.Consistencia), a, b, ascendente);
}

int CompararMediaUltimas(const TCoche &a, const TCoche &b, bool ascendente)
{
    return ConPosicion(Signo(a.MediaUltimas - b.MediaUltimas), a, b, ascendente);
}

ComparadorCoches ComparadorColumna(int columna)
{
    switch (ColumnaCoche(columna)) {
    case ColumnaCoche::Num: return CompararNumero;
    case ColumnaCoche::Abr: return CompararAbreviatura;
    case ColumnaCoche::Piloto: return CompararPiloto;
    case ColumnaCoche::Pos: return CompararPosicion;
    case ColumnaCoche::Vueltas: return CompararVueltas;
    case ColumnaCoche::Total: return CompararTotal;
    case ColumnaCoche::Ultima: return CompararUltima;
    case ColumnaCoche::Mejor: return CompararMejor;
    case ColumnaCoche::Media: return CompararMedia;
    case ColumnaCoche::Est: return CompararEstimacion;
    case ColumnaCoche::StdDev: return CompararDesviacion;
    case ColumnaCoche::Cons: return CompararConsistencia;
    case ColumnaCoche::MediaUltimas: return CompararMediaUltimas;
    default: return nullptr;
    }
}

void CarSortOrder::Click(int columna)
{
    if (columna == columna_) {
        ascendente_ = !ascendente_;
    } else {
        columna_ = columna;
        ascendente_ = true;
    }
}

namespace {

// Stable sort of a list that is most often sorted already (a passing seldom changes the order) or sorted but for
// its last car (a car just added): those cost one look at each car instead of a full sort.
template <typename Menor>
void OrdenarEstable(TListaCoches &coches, Menor menor)
{
    // Looked at through const iterators: a list shared with the shown one is copied only when a car moves.
    const auto fin = std::is_sorted_until(coches.cbegin(), coches.cend(), menor);
    if (fin == coches.cend())
        return;
    if (fin + 1 == coches.cend()) {
        TCoche *ultimo = coches.constLast();
        const qsizetype sitio = std::upper_bound(coches.cbegin(), fin, ultimo, menor) - coches.cbegin();
        coches.removeLast();
        coches.insert(sitio, ultimo);
        return;
    }
    std::stable_sort(coches.begin(), coches.end(), menor);
}

}  // namespace

namespace {

// How a column compares its keys; each mirrors the column's comparator above.
enum class Forma { Valor, ValorPosicion, Texto, Licencia, Vueltas, Total, Mejor, Ninguna };

Forma FormaColumna(int columna)
{
    switch (ColumnaCoche(columna)) {
    case ColumnaCoche::Num: return MostrarNumeracion == 2 ? Forma::Licencia : Forma::Valor;
    case ColumnaCoche::Abr:
    case ColumnaCoche::Piloto: return Forma::Texto;
    case ColumnaCoche::Pos: return Forma::Valor;
    case ColumnaCoche::Vueltas: return Forma::Vueltas;
    case ColumnaCoche::Total: return Forma::Total;
    case ColumnaCoche::Mejor: return Forma::Mejor;
    case ColumnaCoche::Ultima:
    case ColumnaCoche::Media:
    case ColumnaCoche::Est:
    case ColumnaCoche::StdDev:
    case ColumnaCoche::Cons:
    case ColumnaCoche::MediaUltimas: return Forma::ValorPosicion;
    default: return Forma::Ninguna;
    }
}

// The car's values the column reads, without what is worked out from them.
ClaveCoche Leer(TCoche *c, int columna)
{
    ClaveCoche k;
    k.coche = c;
    switch (ColumnaCoche(columna)) {
    case ColumnaCoche::Num:
        if (MostrarNumeracion == 2)
            k.texto = c->Licencia;
        else
            k.valor = MostrarNumeracion == 0 ? c->Dorsal : c->Numero;
        break;
    case ColumnaCoche::Abr: k.texto = c->Abreviatura; break;
    case ColumnaCoche::Piloto: k.texto = c->Nombre; break;
    case ColumnaCoche::Pos: k.valor = c->Posicion; break;
    case ColumnaCoche::Vueltas:
        k.vueltas = c->NumVueltas();
        k.total = c->TotalTiempo;
        k.posicion = c->Posicion;
        break;
    case ColumnaCoche::Total:
        k.vueltas = c->NumVueltas();
        k.total = c->TotalTiempo;
        break;
    case ColumnaCoche::Mejor:
        k.valor = c->TiempoMejor == 0 ? SinTiempo : c->TiempoMejor;
        k.vueltas = c->NumVueltas();
        k.total = c->TotalTiempo;
        break;
    case ColumnaCoche::Ultima: k.valor = c->UltimaVuelta; break;
    case ColumnaCoche::Media: k.valor = c->TiempoMedio; break;
    case ColumnaCoche::Est: k.valor = c->VueltasEstimadas; break;
    case ColumnaCoche::StdDev: k.valor = c->Desviacion; break;
    case ColumnaCoche::Cons: k.valor = c->Consistencia; break;
    case ColumnaCoche::MediaUltimas: k.valor = c->MediaUltimas; break;
    default: break;
    }
    if (FormaColumna(columna) == Forma::ValorPosicion)
        k.posicion = c->Posicion;
    return k;
}

// The milliseconds and the 8-bit text the comparisons use.
void Completar(ClaveCoche &k)
{
    k.totalMs = TotalOMaximo(*k.coche);
    if (!k.texto.isNull())
        k.latin1 = k.texto.toLatin1();
}

bool MismosValores(const ClaveCoche &a, const ClaveCoche &b)
{
    return a.coche == b.coche && __builtin_bit_cast(std::uint64_t, a.valor) == __builtin_bit_cast(std::uint64_t, b.valor) &&
           __builtin_bit_cast(std::uint64_t, a.total) == __builtin_bit_cast(std::uint64_t, b.total) &&
           a.vueltas == b.vueltas && a.posicion == b.posicion && a.texto == b.texto;
}

int Signo(double a, double b) { return a < b ? -1 : (a > b ? 1 : 0); }

// CompararTiempoTotal on keys.
int PorTotal(const ClaveCoche &a, const ClaveCoche &b)
{
    if (a.totalMs != b.totalMs)
        return a.totalMs < b.totalMs ? -1 : 1;
    const bool aVueltas = a.vueltas > 0, bVueltas = b.vueltas > 0;
    if (aVueltas != bVueltas)
        return aVueltas ? -1 : 1;
    return Signo(a.vueltas - b.vueltas);
}

template <Forma F>
int CompararClaves(const ClaveCoche &a, const ClaveCoche &b, bool asc)
{
    if constexpr (F == Forma::Valor) {
        return Direccion(Signo(a.valor, b.valor), asc);
    } else if constexpr (F == Forma::ValorPosicion) {
        const int natural = Signo(a.valor, b.valor);
        return Direccion(natural != 0 ? natural : Signo(a.posicion - b.posicion), asc);
    } else if constexpr (F == Forma::Texto) {
        return Direccion(Signo(qstricmp(a.latin1.constData(), b.latin1.constData())), asc);
    } else if constexpr (F == Forma::Licencia) {
        return Direccion(Signo(QString::compare(a.texto, b.texto, Qt::CaseInsensitive)), asc);
    } else if constexpr (F == Forma::Vueltas) {
        const int natural = Signo(a.vueltas - b.vueltas);
        if (natural != 0)
            return Direccion(natural, asc);
        const int total = PorTotal(a, b);
        return total != 0 ? total : Signo(a.posicion - b.posicion);
    } else if constexpr (F == Forma::Total) {
        return Direccion(PorTotal(a, b), asc);
    } else {
        const int natural = Signo(a.valor, b.valor);
        return natural != 0 ? Direccion(natural, asc) : PorTotal(a, b);
    }
}

// The keys compare as the cars' values do unless a value is not a number (it compares equal to every other).
bool Comparables(const ClaveCoche &k) { return !std::isnan(k.valor); }

template <Forma F>
void OrdenarClaves(TListaCoches &coches, std::vector<ClaveCoche> &claves, qsizetype cambiado, bool asc)
{
    const auto menor = [asc](const ClaveCoche &a, const ClaveCoche &b) { return CompararClaves<F>(a, b, asc) < 0; };
    const qsizetype n = qsizetype(claves.size());
    if (cambiado >= 0) {
        const qsizetype b = SitioEstable(claves.data(), n, cambiado, menor);
        if (b != cambiado) {
            MoverA(claves.data(), cambiado, b);
            MoverA(coches.data(), cambiado, b);
        }
        return;
    }
    // A list already in order is left alone: shared with the shown one, it is copied only when a car moves.
    if (std::is_sorted(claves.cbegin(), claves.cend(), menor))
        return;
    std::stable_sort(claves.begin(), claves.end(), menor);
    TCoche **d = coches.data();
    for (qsizetype i = 0; i < n; ++i)
        d[i] = claves[std::size_t(i)].coche;
}

void OrdenarClaves(Forma forma, TListaCoches &coches, std::vector<ClaveCoche> &claves, qsizetype cambiado, bool asc)
{
    switch (forma) {
    case Forma::Valor: return OrdenarClaves<Forma::Valor>(coches, claves, cambiado, asc);
    case Forma::ValorPosicion: return OrdenarClaves<Forma::ValorPosicion>(coches, claves, cambiado, asc);
    case Forma::Texto: return OrdenarClaves<Forma::Texto>(coches, claves, cambiado, asc);
    case Forma::Licencia: return OrdenarClaves<Forma::Licencia>(coches, claves, cambiado, asc);
    case Forma::Vueltas: return OrdenarClaves<Forma::Vueltas>(coches, claves, cambiado, asc);
    case Forma::Total: return OrdenarClaves<Forma::Total>(coches, claves, cambiado, asc);
    case Forma::Mejor: return OrdenarClaves<Forma::Mejor>(coches, claves, cambiado, asc);
    case Forma::Ninguna: return;
    }
}

}  // namespace

void CarSortOrder::Ordenar(TListaCoches &coches) const
{
    const ComparadorCoches comparar = ComparadorColumna(columna_);
    if (!comparar)
        return;
    const Forma forma = FormaColumna(columna_);
    const qsizetype n = coches.size();
    const qsizetype vistos = qsizetype(claves_.size());
    // Read through the list's array: every car is looked at on each passing.
    TCoche *const *d = std::as_const(coches).constData();
    // The one car whose values changed since the last sort (a car added at the end counts as changed); -2 for
    // more than one.
    qsizetype cambiado = -2;
    if (vistos > 0 && columnaVista_ == columna_ && ascendenteVisto_ == ascendente_ &&
        numeracionVista_ == MostrarNumeracion && (n == vistos || n == vistos + 1)) {
        cambiado = n == vistos + 1 ? n - 1 : -1;
        for (qsizetype i = 0; i < vistos; ++i) {
            if (MismosValores(claves_[std::size_t(i)], Leer(d[i], columna_)))
                continue;
            if (cambiado >= 0) {
                cambiado = -2;
                break;
            }
            cambiado = i;
        }
    }
    if (cambiado == -1)
        return;
    if (cambiado >= 0) {
        ClaveCoche k = Leer(d[cambiado], columna_);
        if (Comparables(k)) {
            Completar(k);
            if (cambiado == vistos)
                claves_.push_back(std::move(k));
            else
                claves_[std::size_t(cambiado)] = std::move(k);
            OrdenarClaves(forma, coches, claves_, cambiado, ascendente_);
            return;
        }
    }
    columnaVista_ = columna_;
    ascendenteVisto_ = ascendente_;
    numeracionVista_ = MostrarNumeracion;
    claves_.clear();
    claves_.reserve(std::size_t(n));
    bool comparables = true;
    for (qsizetype i = 0; i < n; ++i) {
        ClaveCoche k = Leer(d[i], columna_);
        comparables = comparables && Comparables(k);
        Completar(k);
        claves_.push_back(std::move(k));
    }
    if (comparables) {
        OrdenarClaves(forma, coches, claves_, -1, ascendente_);
        return;
    }
    // Values that are not numbers make the comparison no strict weak order: the cars are sorted by it directly,
    // and the next sort starts afresh.
    claves_.clear();
    const bool asc = ascendente_;
    OrdenarEstable(coches, [comparar, asc](const TCoche *a, const TCoche *b) { return comparar(*a, *b, asc) < 0; });
}

void OrdenarPorSalida(TListaCoches &coches)
{
    OrdenarEstable(coches, [](const TCoche *a, const TCoche *b) { return CompararSalida(*a, *b, true) < 0; });
}

}  // namespace timing

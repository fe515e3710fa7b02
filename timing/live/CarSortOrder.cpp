#include "CarSortOrder.h"

#include "RaceListRows.h"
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

// What a sort column reads of a car (the number column by the numbering mode).
enum class Campo {
    Dorsal, Numero, Licencia, Abreviatura, Nombre, Posicion, Vueltas, Total, Mejor, Ultima, Media, Estimadas,
    Desviacion, Consistencia, MediaUltimas, Ninguno
};

Campo CampoColumna(int columna)
{
    switch (ColumnaCoche(columna)) {
    case ColumnaCoche::Num:
        return MostrarNumeracion == 0 ? Campo::Dorsal : (MostrarNumeracion == 2 ? Campo::Licencia : Campo::Numero);
    case ColumnaCoche::Abr: return Campo::Abreviatura;
    case ColumnaCoche::Piloto: return Campo::Nombre;
    case ColumnaCoche::Pos: return Campo::Posicion;
    case ColumnaCoche::Vueltas: return Campo::Vueltas;
    case ColumnaCoche::Total: return Campo::Total;
    case ColumnaCoche::Mejor: return Campo::Mejor;
    case ColumnaCoche::Ultima: return Campo::Ultima;
    case ColumnaCoche::Media: return Campo::Media;
    case ColumnaCoche::Est: return Campo::Estimadas;
    case ColumnaCoche::StdDev: return Campo::Desviacion;
    case ColumnaCoche::Cons: return Campo::Consistencia;
    case ColumnaCoche::MediaUltimas: return Campo::MediaUltimas;
    default: return Campo::Ninguno;
    }
}

// Calls f with the field as a compile-time constant.
template <typename F>
void ConCampo(Campo campo, F &&f)
{
    using C = Campo;
    switch (campo) {
    case C::Dorsal: return f(std::integral_constant<C, C::Dorsal>{});
    case C::Numero: return f(std::integral_constant<C, C::Numero>{});
    case C::Licencia: return f(std::integral_constant<C, C::Licencia>{});
    case C::Abreviatura: return f(std::integral_constant<C, C::Abreviatura>{});
    case C::Nombre: return f(std::integral_constant<C, C::Nombre>{});
    case C::Posicion: return f(std::integral_constant<C, C::Posicion>{});
    case C::Vueltas: return f(std::integral_constant<C, C::Vueltas>{});
    case C::Total: return f(std::integral_constant<C, C::Total>{});
    case C::Mejor: return f(std::integral_constant<C, C::Mejor>{});
    case C::Ultima: return f(std::integral_constant<C, C::Ultima>{});
    case C::Media: return f(std::integral_constant<C, C::Media>{});
    case C::Estimadas: return f(std::integral_constant<C, C::Estimadas>{});
    case C::Desviacion: return f(std::integral_constant<C, C::Desviacion>{});
    case C::Consistencia: return f(std::integral_constant<C, C::Consistencia>{});
    case C::MediaUltimas: return f(std::integral_constant<C, C::MediaUltimas>{});
    case C::Ninguno: return;
    }
}

constexpr bool EsTexto(Campo c) { return c == Campo::Licencia || c == Campo::Abreviatura || c == Campo::Nombre; }
constexpr bool ConTotal(Campo c) { return c == Campo::Vueltas || c == Campo::Total || c == Campo::Mejor; }
// The columns whose equal values go by position.
constexpr bool ConPosicion(Campo c)
{
    return c == Campo::Vueltas || c == Campo::Ultima || c == Campo::Media || c == Campo::Estimadas ||
           c == Campo::Desviacion || c == Campo::Consistencia || c == Campo::MediaUltimas;
}

template <Campo C>
const QString &Texto(const TCoche &c)
{
    if constexpr (C == Campo::Licencia)
        return c.Licencia;
    else if constexpr (C == Campo::Abreviatura)
        return c.Abreviatura;
    else
        return c.Nombre;
}

template <Campo C>
double Valor(const TCoche &c)
{
    if constexpr (C == Campo::Dorsal)
        return c.Dorsal;
    else if constexpr (C == Campo::Numero)
        return c.Numero;
    else if constexpr (C == Campo::Posicion)
        return c.Posicion;
    else if constexpr (C == Campo::Mejor)
        return c.TiempoMejor == 0 ? SinTiempo : c.TiempoMejor;
    else if constexpr (C == Campo::Ultima)
        return c.UltimaVuelta;
    else if constexpr (C == Campo::Media)
        return c.TiempoMedio;
    else if constexpr (C == Campo::Estimadas)
        return c.VueltasEstimadas;
    else if constexpr (C == Campo::Desviacion)
        return c.Desviacion;
    else if constexpr (C == Campo::Consistencia)
        return c.Consistencia;
    else if constexpr (C == Campo::MediaUltimas)
        return c.MediaUltimas;
    else
        return 0;
}

// Whether the key was read from the car as it is now.
template <Campo C>
bool SinCambios(const ClaveCoche &k, const TCoche *c, const ClavesCoches &todas)
{
    if (k.coche != c)
        return false;
    if constexpr (EsTexto(C))
        return todas.textos[std::size_t(k.texto)] == Texto<C>(*c);
    if (!MismoValor(k.valor, Valor<C>(*c)))
        return false;
    if constexpr (ConTotal(C)) {
        if (k.vueltas != c->NumVueltas() || !MismoValor(k.total, c->TotalTiempo))
            return false;
    }
    if constexpr (ConPosicion(C))
        return k.posicion == c->Posicion;
    return true;
}

// The car's key, with its whole milliseconds and 8-bit text worked out; the text goes to index `texto` of the
// texts (added there when it is their size).
template <Campo C>
ClaveCoche Leer(TCoche *c, ClavesCoches &todas, int texto)
{
    ClaveCoche k;
    k.coche = c;
    if constexpr (EsTexto(C)) {
        k.texto = texto;
        if (std::size_t(texto) == todas.textos.size()) {
            todas.textos.emplace_back();
            todas.latin1.emplace_back();
        }
        todas.textos[std::size_t(texto)] = Texto<C>(*c);
        todas.latin1[std::size_t(texto)] = todas.textos[std::size_t(texto)].toLatin1();
    }
    k.valor = Valor<C>(*c);
    if constexpr (ConTotal(C)) {
        k.vueltas = c->NumVueltas();
        k.total = c->TotalTiempo;
        k.totalMs = TotalOMaximo(*c);
    }
    if constexpr (ConPosicion(C))
        k.posicion = c->Posicion;
    return k;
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

// The column's comparator on keys.
template <Campo C>
int CompararClaves(const ClaveCoche &a, const ClaveCoche &b, bool asc, const ClavesCoches &todas)
{
    if constexpr (C == Campo::Licencia) {
        return Direccion(Signo(QString::compare(todas.textos[std::size_t(a.texto)],
                                                todas.textos[std::size_t(b.texto)], Qt::CaseInsensitive)),
                         asc);
    } else if constexpr (EsTexto(C)) {
        return Direccion(Signo(qstricmp(todas.latin1[std::size_t(a.texto)].constData(),
                                        todas.latin1[std::size_t(b.texto)].constData())),
                         asc);
    } else if constexpr (C == Campo::Vueltas) {
        const int natural = Signo(a.vueltas - b.vueltas);
        if (natural != 0)
            return Direccion(natural, asc);
        const int total = PorTotal(a, b);
        return total != 0 ? total : Signo(a.posicion - b.posicion);
    } else if constexpr (C == Campo::Total) {
        return Direccion(PorTotal(a, b), asc);
    } else if constexpr (C == Campo::Mejor) {
        const int natural = Signo(a.valor, b.valor);
        return natural != 0 ? Direccion(natural, asc) : PorTotal(a, b);
    } else if constexpr (ConPosicion(C)) {
        const int natural = Signo(a.valor, b.valor);
        return Direccion(natural != 0 ? natural : Signo(a.posicion - b.posicion), asc);
    } else {
        return Direccion(Signo(a.valor, b.valor), asc);
    }
}

// The keys compare as the cars do unless a value is not a number (such a value compares equal to every other).
bool Comparables(const ClaveCoche &k) { return !std::isnan(k.valor); }

// The sort of the column C, from the keys of the last sort (none for none).
template <Campo C>
bool Ordenar(TListaCoches &coches, ClavesCoches &todas, bool asc)
{
    const auto menor = [asc, &todas](const ClaveCoche &a, const ClaveCoche &b) {
        return CompararClaves<C>(a, b, asc, todas) < 0;
    };
    std::vector<ClaveCoche> &claves = todas.claves;
    const qsizetype n = coches.size();
    const qsizetype vistos = qsizetype(claves.size());
    // Read through the list's array: every car is looked at on each passing.
    TCoche *const *d = std::as_const(coches).constData();
    if (vistos > 0 && (n == vistos || n == vistos + 1)) {
        // The one car whose values changed since (a car added at the end counts as changed); -2 for more.
        qsizetype cambiado = n == vistos + 1 ? n - 1 : -1;
        const ClaveCoche *k = claves.data();
        for (qsizetype i = 0; i < vistos; ++i) {
            if (SinCambios<C>(k[i], d[i], todas))
                continue;
            if (cambiado >= 0) {
                cambiado = -2;
                break;
            }
            cambiado = i;
        }
        if (cambiado == -1)
            return true;
        if (cambiado >= 0) {
            const int texto = cambiado == vistos ? int(todas.textos.size()) : claves[std::size_t(cambiado)].texto;
            const ClaveCoche nueva = Leer<C>(d[cambiado], todas, texto);
            if (Comparables(nueva)) {
                if (cambiado == vistos)
                    claves.push_back(nueva);
                else
                    claves[std::size_t(cambiado)] = nueva;
                const qsizetype b = SitioEstable(claves.data(), n, cambiado, menor);
                if (b != cambiado) {
                    MoverA(claves.data(), cambiado, b);
                    MoverA(coches.data(), cambiado, b);
                }
                return true;
            }
        }
    }
    claves.clear();
    todas.textos.clear();
    todas.latin1.clear();
    claves.reserve(std::size_t(n));
    for (qsizetype i = 0; i < n; ++i) {
        claves.push_back(Leer<C>(d[i], todas, int(todas.textos.size())));
        if (!Comparables(claves.back()))
            return false;
    }
    // A list already in order is left alone: shared with the shown one, it is copied only when a car moves.
    if (std::is_sorted(claves.cbegin(), claves.cend(), menor))
        return true;
    std::stable_sort(claves.begin(), claves.end(), menor);
    TCoche **w = coches.data();
    for (qsizetype i = 0; i < n; ++i)
        w[i] = claves[std::size_t(i)].coche;
    return true;
}

}  // namespace

void CarSortOrder::Ordenar(TListaCoches &coches) const
{
    const ComparadorCoches comparar = ComparadorColumna(columna_);
    if (!comparar)
        return;
    const Campo campo = CampoColumna(columna_);
    // Keys read for another column or direction are of no use.
    if (columnaVista_ != columna_ || ascendenteVisto_ != ascendente_ || numeracionVista_ != MostrarNumeracion)
        claves_.claves.clear();
    columnaVista_ = columna_;
    ascendenteVisto_ = ascendente_;
    numeracionVista_ = MostrarNumeracion;
    bool ordenado = false;
    ConCampo(campo, [&](auto c) { ordenado = timing::Ordenar<decltype(c)::value>(coches, claves_, ascendente_); });
    if (ordenado)
        return;
    // Values that are not numbers make the comparison no strict weak order: the cars are sorted by it directly,
    // and the next sort starts afresh.
    claves_.claves.clear();
    const bool asc = ascendente_;
    OrdenarEstable(coches, [comparar, asc](const TCoche *a, const TCoche *b) { return comparar(*a, *b, asc) < 0; });
}

void OrdenarPorSalida(TListaCoches &coches)
{
    OrdenarEstable(coches, [](const TCoche *a, const TCoche *b) { return CompararSalida(*a, *b, true) < 0; });
}

}  // namespace timing

#include "CarSortOrder.h"

#include "RaceSettings.h"
#include "uGlobal.h"

#include <algorithm>
#include <climits>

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

void CarSortOrder::Ordenar(TListaCoches &coches) const
{
    const ComparadorCoches comparar = ComparadorColumna(columna_);
    if (!comparar)
        return;
    const bool asc = ascendente_;
    OrdenarEstable(coches, [comparar, asc](const TCoche *a, const TCoche *b) { return comparar(*a, *b, asc) < 0; });
}

void OrdenarPorSalida(TListaCoches &coches)
{
    OrdenarEstable(coches, [](const TCoche *a, const TCoche *b) { return CompararSalida(*a, *b, true) < 0; });
}

}  // namespace timing

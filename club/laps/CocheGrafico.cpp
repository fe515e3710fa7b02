/*
 * Keeps the running lap figures of a chart car, stores the cars of a lap file sorted by number,
 * and supplies the comparisons that order them for display or classification. Times are doubles in
 * days and become whole milliseconds only when formatted. Each lap goes through AnadirVuelta,
 * which updates the totals, best lap and mean that Texto and the comparisons later read. Zero
 * doubles as "not set yet" for the best lap and the start offset, so several branches test for it.
 */
#include "CocheGrafico.h"

#include "uFormatW.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace manager {

namespace {

qint64 Ms(double dias)
{
    // Rounded, not truncated, because a day fraction is rarely exact in binary: a lap of 21.6 s is
    // 0.00025 days and must give 21600.
    return std::llround(dias * 86400000.0);
}

// "nn:ss" or "h:nn:ss", the locale's decimal separator and "zzz"; the largest unit keeps the whole duration.
QString FormatoCorto(double dias, bool conHoras)
{
    // The sign is dropped. 3725000 ms gives "62:05" without hours and "1:02:05" with them, each
    // followed by the separator and "000".
    const qint64 ms = std::llabs(Ms(dias));
    const auto dos = [](qint64 v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    const QString cola = dos(ms / 1000 % 60) + QLocale().decimalPoint() + QStringLiteral("%1").arg(ms % 1000, 3, 10, QLatin1Char('0'));
    if (conHoras)
        return QString::number(ms / 3600000) + QLatin1Char(':') + dos(ms / 60000 % 60) + QLatin1Char(':') + cola;
    return dos(ms / 60000) + QLatin1Char(':') + cola;
}

int Signo(double a, double b)
{
    return a < b ? -1 : (a > b ? 1 : 0);
}

int Orientar(int r, bool ascendente)
{
    // A tie stays 0 in both directions.
    return ascendente ? r : -r;
}

}  // namespace

TCoche::TCoche(int numero, const QString &nombre) : NombreVisible(nombre), Numero(numero), Nombre(nombre) {}

void TCoche::Reiniciar(double valor)
{
    // Carried-over laps are cleared too, so they have to be set after this call. Names, the lap
    // list and the chart points are left alone.
    Posicion = Vueltas = VueltasExtra = VueltasEstimadas = Contador = NumMejorVuelta = 0;
    TiempoTotal = UltimaVuelta = MejorVuelta = VueltaMedia = OffsetSalida = TiempoEstimado = 0;
    Reiniciado = 0;
    EnteroMaximo = INT_MAX;
    ValorReinicio = valor;
}

void TCoche::AnadirVuelta(bool descartarPrimera, double vuelta, double total)
{
    TiempoTotal = total;
    UltimaVuelta = vuelta;
    // An offset of 0 counts as unset and is worked out again at the next lap: laps of 10 s and 12
    // s with totals 10 and 22 leave 0 first, then 10.
    if (OffsetSalida == 0) {
        OffsetSalida = total - vuelta;
        Reiniciado = 0;
    }
    ++Vueltas;
    // Carried-over laps count here, so a car that has them does not lose its first new lap. An
    // equal lap keeps the earlier lap number.
    if ((vuelta < MejorVuelta || MejorVuelta == 0) && !(descartarPrimera && NumVueltas() <= 1)) {
        MejorVuelta = vuelta;
        NumMejorVuelta = Vueltas;
    }
    // Both divisions need a guard: with the first lap discarded, n = 1 would divide by zero. In
    // the offset example the mean is (22 - 10) / 1 = 12 s.
    const int n = NumVueltas();
    if (n < 1)
        VueltaMedia = 0;
    else if (!descartarPrimera)
        VueltaMedia = total / n;
    else
        VueltaMedia = n > 1 ? (total - OffsetSalida) / (n - 1) : 0;
}

QString TCoche::Texto() const
{
    const QString tab = QStringLiteral("\t");
    return FormatW(QStringLiteral("%d%s%.20s%s%d%s%d%s%d%s%.9s%s%.12s%s%.9s%s%.9s%s%d"),
                   {Numero, tab, Nombre, tab, Vueltas, tab, VueltasExtra, tab, Posicion, tab,
                    FormatoCorto(UltimaVuelta, false), tab, FormatoCorto(TiempoTotal, true), tab,
                    FormatoCorto(MejorVuelta, false), tab, FormatoCorto(VueltaMedia, false), tab, Contador});
}

void TCoche::SetNick(const QString &texto)
{
    Nick = TrimW(texto);
    // An empty text clears the nick but keeps the names already in use.
    if (Nick.isEmpty())
        return;
    Nombre = Nick;
    if (NombreVisible.isEmpty())
        NombreVisible = Nick;
}

void TCoche::SetNombreVisible(const QString &texto)
{
    NombreVisible = texto.isEmpty() ? Nombre : texto;
}

QColor TCoche::ColorDeNumero(int numero)
{
    static const QColor colores[14] = {{0, 255, 255},   {255, 0, 255},   {128, 128, 128}, {0, 255, 0},    {0, 0, 255},
                                       {192, 192, 192}, {128, 0, 0},     {128, 128, 0},   {128, 0, 128},  {255, 0, 0},
                                       {192, 192, 192}, {0, 128, 128},   {255, 255, 255}, {255, 255, 0}};
    // The remainder of a negative number is negative in C++, so 14 is added first: -1 gives index
    // 13, and 15 gives 1.
    return colores[((numero % 14) + 14) % 14];
}

// The list is kept in number order: a lookup is a binary search, as a feed looks a car up at every lap.
TCoche *TListaCoches::BuscarCoche(int numero) const
{
    // Changing the Numero of a car already in the list would break this search.
    const auto c = std::lower_bound(items_.begin(), items_.end(), numero,
                                    [](const std::unique_ptr<TCoche> &a, int n) { return a->Numero < n; });
    return c != items_.end() && (*c)->Numero == numero ? c->get() : nullptr;
}

TCoche *TListaCoches::InsertarCoche(std::unique_ptr<TCoche> coche)
{
    // A repeated number goes after its equals, so BuscarCoche keeps finding the first one
    // inserted. Tope is not checked here; that is left to the caller through Lleno.
    const auto donde = std::upper_bound(items_.begin(), items_.end(), coche->Numero,
                                        [](int n, const std::unique_ptr<TCoche> &a) { return n < a->Numero; });
    return items_.insert(donde, std::move(coche))->get();
}

int CompararCochesNumero(const TCoche &a, const TCoche &b, bool ascendente)
{
    return Orientar(Signo(a.Numero, b.Numero), ascendente);
}

int CompararCochesNombre(const TCoche &a, const TCoche &b, bool ascendente)
{
    return Orientar(a.Nombre.compare(b.Nombre, Qt::CaseInsensitive), ascendente);
}

int CompararCochesPosicion(const TCoche &a, const TCoche &b, bool ascendente)
{
    return Orientar(Signo(a.Posicion, b.Posicion), ascendente);
}

int CompararCochesTiempoTotal(const TCoche &a, const TCoche &b, bool ascendente)
{
    // A car with no total takes a huge one, so it comes last in ascending order instead of first.
    const auto total = [](const TCoche &c) { return c.TiempoTotal == 0 ? 2147483647.0 : c.TiempoTotal; };
    int r = Signo(total(a), total(b));
    if (r == 0) {
        if ((a.NumVueltas() == 0) != (b.NumVueltas() == 0))
            r = a.NumVueltas() == 0 ? 1 : -1;
        else
            r = Signo(a.NumVueltas(), b.NumVueltas());
    }
    return Orientar(r, ascendente);
}

int CompararCochesVueltas(const TCoche &a, const TCoche &b, bool ascendente)
{
    const int r = Signo(a.NumVueltas(), b.NumVueltas());
    // The tie-break receives the same direction, so a descending sort also puts the longer total
    // first.
    return r != 0 ? Orientar(r, ascendente) : CompararCochesTiempoTotal(a, b, ascendente);
}

int CompararCochesUltimaVuelta(const TCoche &a, const TCoche &b, bool ascendente)
{
    const int r = Signo(a.UltimaVuelta, b.UltimaVuelta);
    return Orientar(r != 0 ? r : Signo(a.Posicion, b.Posicion), ascendente);
}

int CompararCochesMejorVuelta(const TCoche &a, const TCoche &b, bool ascendente)
{
    // A car without a best lap holds 0 and so comes first in ascending order, unlike in
    // CompararCochesMejorVueltaClasificacion.
    const int r = Signo(a.MejorVuelta, b.MejorVuelta);
    return r != 0 ? Orientar(r, ascendente) : CompararCochesTiempoTotal(a, b, ascendente);
}

int CompararCochesMedia(const TCoche &a, const TCoche &b, bool ascendente)
{
    const int r = Signo(a.VueltaMedia, b.VueltaMedia);
    return Orientar(r != 0 ? r : Signo(a.Posicion, b.Posicion), ascendente);
}

int CompararCochesEstimadas(const TCoche &a, const TCoche &b, bool ascendente)
{
    const int r = Signo(a.VueltasEstimadas, b.VueltasEstimadas);
    return Orientar(r != 0 ? r : Signo(a.Posicion, b.Posicion), ascendente);
}

int CompararCochesClasificacion(const TCoche &a, const TCoche &b)
{
    if (a.NumVueltas() != b.NumVueltas())
        return a.NumVueltas() > b.NumVueltas() ? -1 : 1;
    const int r = Signo(a.TiempoTotal, b.TiempoTotal);
    return r != 0 ? r : Signo(a.Numero, b.Numero);
}

int CompararCochesMejorVueltaClasificacion(const TCoche &a, const TCoche &b)
{
    if ((a.MejorVuelta == 0) != (b.MejorVuelta == 0))
        return a.MejorVuelta == 0 ? 1 : -1;
    const int r = Signo(a.MejorVuelta, b.MejorVuelta);
    if (r != 0)
        return r;
    if (a.ValorReinicio == 0 || b.ValorReinicio == 0) {
        if ((a.ValorReinicio == 0) != (b.ValorReinicio == 0))
            return a.ValorReinicio == 0 ? 1 : -1;
        // Two cars with equal best laps and no reset value tie, whatever their totals.
        return 0;
    }
    return Signo(a.TiempoTotal, b.TiempoTotal);
}

}  // namespace manager

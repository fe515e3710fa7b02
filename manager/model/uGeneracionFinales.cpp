/*
 * Divides rows into finals, or into a direct final plus two ladders of semifinals, and lists the
 * resulting sizes. AjustesFinales turns texts into numbers, and PlanFinales or PlanSemifinales
 * uses them to hand out zero-based row indexes in sequence, so the rows must already be in the
 * wanted order. DistribucionFinales runs the same plans and keeps just names and capacities, so
 * its lines agree with them.
 */
#include "uGeneracionFinales.h"

#include "Exception.h"
#include "Translate.h"
#include "uDatosUtil.h"
#include "uGeneracionMangas.h"
#include "uManga.h"

#include <algorithm>

namespace manager {

namespace {

// Only text that is not a whole number takes the default: " 10 " gives 10 and "" gives porDefecto,
// but "0" stays 0, which is why ComprobarPorFinal is needed.
int Numero(const QString &texto, int porDefecto)
{
    bool ok = false;
    const int n = texto.trimmed().toInt(&ok);
    return ok ? n : porDefecto;
}

void ComprobarPorFinal(int porFinal)
{
    if (porFinal <= 0)
        throw platform::Exception(platform::Translate("No ha definido el número de participantes en cada final"));
}

// The semifinal sizes of a ladder of n drivers, top semifinal first.
std::vector<int> CapacidadesEscalera(int n, int porFinal, int promocion)
{
    if (n <= 0)
        return {};
    if (n <= promocion)
        return {n};
    const int hueco = porFinal - promocion;
    const int c = (n - promocion) / hueco;
    const int resto = (n - promocion) % hueco;
    // Each semifinal but the last keeps promocion places free for drivers coming up from below.
    // With porFinal 8 and promocion 2, 14 drivers give {6, 8} and 10 give {6, 4}. The last has
    // nobody below it, so it fills those places itself.
    std::vector<int> r(size_t(c), hueco);
    if (resto == 0)
        r.back() = porFinal;
    else
        r.push_back(resto + promocion);
    return r;
}

}  // namespace

TAjustesFinales AjustesFinales(const QString &porFinal, const QString &minimo, const QString &directos,
                               const QString &promocion)
{
    TAjustesFinales a;
    a.porFinal = Numero(porFinal, 8);
    // Needs porFinal first, as its default. With that default any remainder is below the minimum,
    // so PlanFinales always merges it into the last full final.
    a.minimo = Numero(minimo, a.porFinal);
    a.directos = Numero(directos, 8);
    a.promocion = Numero(promocion, 0);
    return a;
}

std::vector<TPlanFinal> PlanFinales(int filas, const TAjustesFinales &a)
{
    ComprobarPorFinal(a.porFinal);
    std::vector<TPlanFinal> plan;
    if (filas <= 0)
        return plan;
    const int q = filas / a.porFinal;
    const int r = filas % a.porFinal;
    for (int i = 1; i <= q; ++i)
        plan.push_back({i, a.porFinal, {}});
    // A remainder below the minimum joins the last full final. For 20 rows at 8 per final, a
    // minimum of 5 gives 8 and 12, and a minimum of 4 gives 8, 8 and 4. With no full final, the
    // few rows still get a final of their own.
    if (!plan.empty() && r < a.minimo)
        plan.back().capacidad += r;
    else if (r > 0)
        plan.push_back({q + 1, r, {}});
    int fila = 0;
    for (TPlanFinal &f : plan)
        for (int s = 0; s < f.capacidad; ++s)
            f.filas.push_back(fila++);
    return plan;
}

std::vector<TPlanFinal> PlanSemifinales(int filas, const TAjustesFinales &a)
{
    ComprobarPorFinal(a.porFinal);
    // CapacidadesEscalera divides by porFinal minus promocion, so the difference must stay above
    // zero.
    if (a.promocion >= a.porFinal)
        throw platform::Exception(
            platform::Translate("Los pilotos que promocionan deben ser menos que los participantes en cada final"));
    std::vector<TPlanFinal> plan;
    if (filas <= 0)
        return plan;
    const int directos = std::clamp(a.directos, 0, filas);
    if (directos > 0) {
        plan.push_back({1, directos, {}});
        for (int i = 0; i < directos; ++i)
            plan.back().filas.push_back(i);
    }
    for (int escalera = 0; escalera < 2; ++escalera) {
        std::vector<int> filasEscalera;
        // The ladders take alternate rows after the direct ones. With 28 rows, 8 direct, 8 per
        // final and 2 promoted, final 2 gets rows 8 to 18 by twos, final 4 gets 20 to 26, and
        // finals 3 and 5 get the odd rows.
        for (int i = directos + escalera; i < filas; i += 2)
            filasEscalera.push_back(i);
        size_t siguiente = 0;
        int numero = 2 + escalera;
        for (int c : CapacidadesEscalera(int(filasEscalera.size()), a.porFinal, std::max(a.promocion, 0))) {
            TPlanFinal f{numero, c, {}};
            for (int s = 0; s < c && siguiente < filasEscalera.size(); ++s)
                f.filas.push_back(filasEscalera[siguiente++]);
            plan.push_back(std::move(f));
            numero += 2;
        }
    }
    // The ladders were added one after the other, as 2, 4, 3, 5, so sorting puts them in number
    // order.
    std::sort(plan.begin(), plan.end(), [](const TPlanFinal &x, const TPlanFinal &y) { return x.numero < y.numero; });
    return plan;
}

std::vector<TLineaDistribucion> DistribucionMangas(int entradas, const QString &pilotosPorManga)
{
    std::vector<TLineaDistribucion> r;
    int i = 0;
    for (int c : CapacidadesMangas(entradas, PilotosPorManga(pilotosPorManga)))
        r.push_back({LetraManga(++i), c});
    return r;
}

std::vector<TLineaDistribucion> DistribucionFinales(int entradas, const TAjustesFinales &a, bool semifinales)
{
    std::vector<TLineaDistribucion> r;
    if (!semifinales) {
        for (const TPlanFinal &f : PlanFinales(entradas, a))
            r.push_back({LetraManga(f.numero), f.capacidad});
        return r;
    }
    const std::vector<TPlanFinal> plan = PlanSemifinales(entradas, a);
    for (const TPlanFinal &f : plan)
        if (f.numero == 1)
            r.push_back({LetraManga(1), f.capacidad});
    // Ladder A holds the even finals, ladder B the odd ones.
    for (int paridad : {0, 1}) {
        // An empty line goes before each ladder, even one without finals.
        r.push_back({});
        for (const TPlanFinal &f : plan)
            if (f.numero > 1 && f.numero % 2 == paridad)
                r.push_back({NombreFinalEscalera(f.numero), f.capacidad});
    }
    return r;
}

}  // namespace manager

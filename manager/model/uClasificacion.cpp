// Stage classification from runs.

#include "uClasificacion.h"

#include <algorithm>
#include <map>
#include <unordered_map>

namespace manager {

namespace {

// Turns the results of the runs in a stage into one ranked result per entry, editing the caller's
// list in place. ClasificarSeries groups the results by inscripcion_id, then either folds the best
// n runs of each entry into one result or gives each run points from a table and ranks the totals.
// The remaining functions are simpler merges: sort and drop repeats, or accumulate and sort.
// Results are owned by the list and move between vectors, while plain pointers serve as temporary
// indexes into them. Comparators return a negative number when the first argument ranks ahead.
int SignoTiempoPuntos(double a, double b)
{
    if (a < b)
        return -1;
    return a > b ? 1 : 0;
}

TComparacion ComparacionModo(int modo) { return modo == ComparaMejorTiempo ? CompararMejorTiempo : CompararVueltas; }

// The sort is stable, so entries that the points comparison leaves equal keep the order they came
// in.
void OrdenarPuntos(std::vector<PResultado> &items, bool comoMangas, const TAjustesPuntos &ajustes)
{
    std::stable_sort(items.begin(), items.end(), [&](const PResultado &a, const PResultado &b) {
        return (comoMangas ? CompararPuntos(*a, *b, ajustes) : CompararFinalPuntos(*a, *b, ajustes)) < 0;
    });
}

// Guards the arrays indexed by run number, whose places start at 1; a run outside the range still
// takes part in the classification but gets no entry there.
bool SerieValida(int numero) { return numero >= 1 && numero <= MaxSeriesPuntuan; }

// Step 1: the results of each entry, in order of first appearance; ordinary finals keep the lowest final only.
std::vector<std::vector<PResultado>> AgruparPorInscripcion(std::vector<PResultado> &items, bool comoMangas)
{
    std::vector<std::vector<PResultado>> grupos;
    std::unordered_map<int, size_t> indice;
    for (auto &r : items) {
        // The candidate index is the size of grupos before the insertion, which is exactly where
        // the new group lands when the entry had not been seen.
        auto [it, nuevo] = indice.emplace(r->inscripcion_id, grupos.size());
        if (nuevo) {
            grupos.emplace_back();
            grupos.back().push_back(std::move(r));
            continue;
        }
        auto &grupo = grupos[it->second];
        // An entry that drove in several finals keeps the lowest numbered one, whatever the order
        // of arrival: results from finals 2, 1, 2 leave only the one from final 1. Several runs of
        // the same final all stay.
        if (!comoMangas && !grupo.empty()) {
            const int finalGrupo = grupo.front()->grupo;
            if (r->grupo > finalGrupo)
                continue;  // freed
            if (r->grupo < finalGrupo)
                grupo.clear();
        }
        grupo.push_back(std::move(r));
    }
    items.clear();
    return grupos;
}

void ClasificarSumaMedia(TListaClasificacion &lista, std::vector<std::vector<PResultado>> &grupos, int n,
                         int tipoSeries, int modo, bool comoMangas)
{
    for (auto g = grupos.rbegin(); g != grupos.rend(); ++g) {
        auto &grupo = *g;
        // Best run first, so that cutting the group to n drops the worst ones. The caller
        // guarantees n is at least 1 and no group is empty, which makes the front() below valid.
        Ordenar(grupo, ComparacionModo(modo));
        if (int(grupo.size()) > n)
            grupo.resize(size_t(n));
        PResultado fusion = std::move(grupo.front());
        // Position 1 is a mark that the run was kept, not a place: each kept run gets the same
        // value.
        if (SerieValida(fusion->numero_carrera))
            fusion->PuntosSeries[fusion->numero_carrera].posicion = 1;
        for (size_t i = 1; i < grupo.size(); ++i) {
            if (SerieValida(grupo[i]->numero_carrera))
                fusion->PuntosSeries[grupo[i]->numero_carrera].posicion = 1;
            AcumularResultado(*fusion, *grupo[i]);
        }
        const int k = int(grupo.size());
        // The mean divides by the runs really kept, not by n: with n at 3, an entry that has two
        // runs is divided by 2.
        if (tipoSeries == SeriesMedia && k > 0) {
            fusion->numero_vueltas /= k;
            fusion->tiempo_total /= k;
            fusion->tiempo_mejor /= k;
        }
        if (fusion->numero_vueltas > 0)
            fusion->tiempo_medio = fusion->tiempo_total / fusion->numero_vueltas;
        lista.Add(std::move(fusion));
    }
    if (comoMangas)
        Ordenar(lista.Items, ComparacionModo(modo));
    else
        Ordenar(lista.Items, modo == ComparaMejorTiempo ? CompararFinalMejorTiempo : CompararFinalVueltas);
}

// Works in passes over one flat list: place each run, turn the places of surplus runs negative,
// write the points into one holder per entry, then reduce the list to the holders and sort them.
// Each pass relies on the order left by the previous one.
void ClasificarPorPuntos(TListaClasificacion &lista, std::vector<std::vector<PResultado>> &grupos, int n,
                         bool desempateAcumulado, int modo, const TClasificacionPuntos &tabla, bool comoMangas)
{
    for (auto g = grupos.rbegin(); g != grupos.rend(); ++g) {
        Ordenar(*g, ComparacionModo(modo));
        for (auto &r : *g)
            lista.Add(std::move(r));
    }
    auto &items = lista.Items;

    // Positions in each run, over all heats (or within each final for ordinary finals).
    std::map<std::pair<int, int>, TResultadoCarrera *> primeroEnSerie;
    {
        TListaPilotos series;
        for (auto &r : items) {
            if (auto *grupo = series.BuscarPorClave(r->numero_carrera))
                grupo->push_back(r.get());
            else
                series.Items.push_back({r.get()});
        }
        for (auto &serie : series.Items) {
            // Ordinary finals are placed by CompararFinalVueltas whatever modo says; modo only
            // chooses the comparison for heats.
            const TComparacion comparar = comoMangas ? ComparacionModo(modo) : CompararFinalVueltas;
            std::stable_sort(serie.begin(), serie.end(),
                             [comparar](TResultadoCarrera *a, TResultadoCarrera *b) { return comparar(*a, *b) < 0; });
            int posicion = 0;
            int finalAnterior = 0;
            for (size_t i = 0; i < serie.size(); ++i) {
                // Places restart at 1 with each final, so finals 1, 1, 2 give places 1, 2, 1,
                // while heats number straight through as 1, 2, 3.
                if (!comoMangas && (i == 0 || serie[i]->grupo != finalAnterior))
                    posicion = 0;
                finalAnterior = serie[i]->grupo;
                serie[i]->posicion = ++posicion;
                // emplace does not overwrite, so an entry that appears twice in one run keeps its
                // better placed result here. The pointers are borrowed from items, whose results
                // must stay alive until the points are written.
                primeroEnSerie.emplace(std::make_pair(serie[i]->numero_carrera, serie[i]->inscripcion_id), serie[i]);
            }
        }
    }

    // Each entry's best run positions first; what lies beyond the first n does not count.
    Ordenar(items, modo == ComparaMejorTiempo ? CompararInscripcionPosicionTiempo : CompararInscripcionPosicion);
    // k is the zero-based rank of the run within its entry, which needs the entry's runs side by
    // side. With n at 2, places 1, 3, 5 become 1, 3, -5: the sign excludes the run and the place
    // stays readable.
    for (size_t i = 0, k = 0; i < items.size(); ++i) {
        k = (i > 0 && items[i]->inscripcion_id == items[i - 1]->inscripcion_id) ? k + 1 : 0;
        if (int(k) >= n)
            items[i]->posicion = -items[i]->posicion;
    }

    // Points of every run go to the entry's holder.
    TResultadoCarrera *titular = nullptr;
    for (auto &r : items) {
        // The first result of each entry in the sorted list, its best run, becomes the holder of
        // the points of all its runs.
        if (!titular || titular->inscripcion_id != r->inscripcion_id) {
            titular = r.get();
            titular->puntos = 0;
        }
        // Read through the map and not from r, so repeated results of one run write the same place
        // and points twice instead of competing.
        const TResultadoCarrera &enSerie = *primeroEnSerie.at({r->numero_carrera, r->inscripcion_id});
        const int p = enSerie.posicion;
        if (SerieValida(r->numero_carrera)) {
            // As in the standings: a disqualified run is worth nothing, the worst points of a low-points table.
            const bool dsq = enSerie.descalificado;
            const int puntos = p <= 0 ? 0 : !dsq ? tabla.PuntosDe(p) : tabla.Ascendente() ? tabla.PuntosDefecto() : 0;
            titular->PuntosSeries[r->numero_carrera] = {puntos, p, dsq};
            titular->PuntosOrdenados[r->numero_carrera].posicion = p;
        }
    }

    // The holder keeps its counted runs and leaves the others.
    const int contadas = std::min(n, MaxSeriesPuntuan);
    std::vector<PResultado> titulares;
    for (size_t i = 0; i < items.size();) {
        PResultado holder = std::move(items[i]);
        // The holder may have other runs accumulated into it below, so an untouched copy of its
        // own run goes into Series[1] for the run by run comparison in CompararPuntos.
        auto copia = std::make_unique<TResultadoCarrera>();
        copia->Assign(*holder);
        holder->Series[1] = std::move(copia);
        holder->OrdenarSeries();
        int lugar = 1;
        for (++i; i < items.size() && items[i]->inscripcion_id == holder->inscripcion_id; ++i) {
            // The holder is place 1. With two counted runs, the second result goes to Series[2]
            // and a third stays in items until the vector is replaced.
            if (++lugar > contadas)
                continue;  // freed
            // Must precede the move on the next statement, which empties items[i]. Only places
            // that earned points add laps and time to the tie-break.
            if (desempateAcumulado && holder->PuntosOrdenados[lugar].puntos > 0)
                AcumularResultado(*holder, *items[i]);
            holder->Series[lugar] = std::move(items[i]);
        }
        holder->puntos = 0;
        // A place without a run costs the table's default points: with three counted places, a
        // default of 20 and runs worth 1 and 3, the total is 24.
        for (int l = 1; l <= contadas; ++l)
            holder->puntos += holder->PuntosOrdenados[l].posicion == 0 ? tabla.PuntosDefecto()
                                                                       : holder->PuntosOrdenados[l].puntos;
        titulares.push_back(std::move(holder));
    }
    items = std::move(titulares);

    OrdenarPuntos(items, comoMangas, {tabla.Ascendente(), desempateAcumulado});
    // The individual runs were needed only as the last tie-break of the sort above, so they are
    // released once it is done.
    for (auto &r : items)
        for (auto &s : r->Series)
            s.reset();
}

}  // namespace

// Compares in turn disqualification, points and then one of two tie-breaks. The accumulated one
// decides by laps, total time and best time and stops there; count-back compares the places and
// afterwards the runs themselves.
int CompararPuntos(const TResultadoCarrera &a, const TResultadoCarrera &b, const TAjustesPuntos &ajustes)
{
    if (&a == &b)
        return 0;
    if (a.descalificado != b.descalificado)
        return a.descalificado ? 1 : -1;
    if (int c = ajustes.ascendente ? a.puntos - b.puntos : b.puntos - a.puntos)
        return c;
    if (ajustes.acumulado) {
        if (int c = b.numero_vueltas - a.numero_vueltas)
            return c;
        if (int c = SignoTiempoPuntos(a.tiempo_total, b.tiempo_total))
            return c;
        if (int c = SignoTiempoPuntos(a.tiempo_mejor, b.tiempo_mejor))
            return c;
        return 0;
    }
    for (int lugar = 1; lugar <= MaxSeriesPuntuan; ++lugar) {
        // Places are compared from best to worst: 1, 3 beats 1, 4 at the second place. A place of
        // zero or less means no counted run, and an entry that still has one wins.
        const int pa = a.PuntosOrdenados[lugar].posicion, pb = b.PuntosOrdenados[lugar].posicion;
        if (pa <= 0 && pb <= 0)
            break;
        if (pb <= 0)
            return -1;
        if (pa <= 0)
            return 1;
        if (pa != pb)
            return pa - pb;
    }
    for (int lugar = 1; lugar <= MaxSeriesPuntuan; ++lugar) {
        const TResultadoCarrera *ra = a.Series[lugar].get(), *rb = b.Series[lugar].get();
        // Once either entry runs out of stored runs, the best time settles the tie.
        if (!ra || !rb)
            return SignoTiempoPuntos(a.tiempo_mejor, b.tiempo_mejor);
        if (int c = rb->numero_vueltas - ra->numero_vueltas)
            return c;
        if (int c = rb->tramo - ra->tramo)
            return c;
        if (int c = SignoTiempoPuntos(ra->tiempo_total, rb->tiempo_total))
            return c;
    }
    return 0;
}

int CompararFinalPuntos(const TResultadoCarrera &a, const TResultadoCarrera &b, const TAjustesPuntos &ajustes)
{
    if (int c = a.grupo - b.grupo)
        return c;
    return CompararPuntos(a, b, ajustes);
}

void ClasificarSeries(TListaClasificacion &lista, int n, int tipoSeries, bool desempateAcumulado, int modo,
                      const TClasificacionPuntos &tabla, bool comoMangas)
{
    // Zero or a negative n counts as one run, which both branches need to keep at least one result
    // per entry.
    n = std::max(1, n);
    auto grupos = AgruparPorInscripcion(lista.Items, comoMangas);
    if (tipoSeries == SeriesPuntos)
        ClasificarPorPuntos(lista, grupos, n, desempateAcumulado, modo, tabla, comoMangas);
    else
        ClasificarSumaMedia(lista, grupos, n, tipoSeries, modo, comoMangas);
}

void ClasificarSeries(TListaClasificacion &lista, int n, int tipoSeries, bool desempateAcumulado, int modo,
                      const QSqlDatabase &db, int idPuntuacion, bool comoMangas)
{
    TClasificacionPuntos tabla;
    // The database is touched only for points; sum and mean receive an empty table that they do
    // not read.
    if (tipoSeries == SeriesPuntos)
        tabla.Cargar(db, idPuntuacion);
    ClasificarSeries(lista, n, tipoSeries, desempateAcumulado, modo, tabla, comoMangas);
}

void AcumularSeries(TListaClasificacion &lista, bool sumarMejores)
{
    std::vector<PResultado> fusionados;
    std::unordered_map<int, TResultadoCarrera *> primero;
    for (auto &r : lista.Items) {
        auto it = primero.find(r->inscripcion_id);
        if (it == primero.end()) {
            // The address is taken before the move. It stays valid afterwards because moving the
            // owner, or growing fusionados, does not relocate the result.
            primero.emplace(r->inscripcion_id, r.get());
            fusionados.push_back(std::move(r));
            continue;
        }
        TResultadoCarrera &m = *it->second;
        DesviacionCombinada(m, *r);
        // Comes before the best time and the laps are updated, since it needs both old values. The
        // lap number is counted across the merged runs: after 20 laps, a best on lap 5 of the next
        // run becomes lap 25.
        if (r->tiempo_mejor > 0 && r->tiempo_mejor < m.tiempo_mejor)
            m.vuelta_mejor = m.numero_vueltas + r->vuelta_mejor;
        if (sumarMejores)
            m.tiempo_mejor += r->tiempo_mejor;
        else if (r->tiempo_mejor > 0 && r->tiempo_mejor < m.tiempo_mejor)
            m.tiempo_mejor = r->tiempo_mejor;
        m.numero_vueltas += r->numero_vueltas;
        m.tiempo_total += r->tiempo_total;
        if (m.numero_vueltas > 0)
            m.tiempo_medio = m.tiempo_total / m.numero_vueltas;
    }
    lista.Items = std::move(fusionados);
}

void ClasificarMejorResultadoVueltas(TListaClasificacion &lista)
{
    Ordenar(lista.Items, CompararVueltas);
    QuitarRepetidos(lista);
}

void ClasificarMejorResultadoTiempo(TListaClasificacion &lista)
{
    Ordenar(lista.Items, CompararMejorTiempo);
    QuitarRepetidos(lista);
}

void ClasificarAcumuladoVueltas(TListaClasificacion &lista)
{
    AcumularSeries(lista, false);
    Ordenar(lista.Items, CompararVueltas);
}

void ClasificarAcumuladoTiempo(TListaClasificacion &lista)
{
    // Best times are added up, so two runs with bests of 10.1 and 10.3 rank the entry with 20.4.
    AcumularSeries(lista, true);
    Ordenar(lista.Items, CompararMejorTiempo);
}

void ClasificarEscalera(TListaClasificacion &lista)
{
    Ordenar(lista.Items, CompararEscalera);
    QuitarRepetidos(lista);
}

void ClasificarEscaleraTiempo(TListaClasificacion &lista)
{
    Ordenar(lista.Items, CompararEscaleraTiempo);
    QuitarRepetidos(lista);
}

void RenumerarPosicionesFinales(TListaClasificacion &lista)
{
    // The old positions give the order and are then replaced, which closes gaps: 1, 3, 4 becomes
    // 1, 2, 3. The restart test below relies on runs and finals arriving in ascending order.
    Ordenar(lista.Items, CompararSerieFinalPosicion);
    const TResultadoCarrera *anterior = nullptr;
    int cuenta = 0;
    for (auto &r : lista.Items) {
        if (!anterior || r->numero_carrera > anterior->numero_carrera || r->grupo > anterior->grupo)
            cuenta = 1;
        else
            ++cuenta;
        r->posicion = cuenta;
        anterior = r.get();
    }
}

}  // namespace manager

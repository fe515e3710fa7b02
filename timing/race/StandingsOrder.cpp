#include "StandingsOrder.h"

#include "RaceListRows.h"
#include "uGlobal.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>
#include <cmath>
#include <limits>

namespace timing {

namespace {

bool TiempoOrdenable(double t) { return std::isfinite(t) && t >= 0; }

constexpr double MenosInfinito = -std::numeric_limits<double>::infinity();
constexpr double Infinito = std::numeric_limits<double>::infinity();

}  // namespace

bool OrdenableClasificacion(const TCoche *c)
{
    return TiempoOrdenable(c->TotalTiempo) && TiempoOrdenable(c->TiempoMejor) && TiempoOrdenable(c->ReferenciaSalida);
}

void OrdenarEstable(TListaCoches &coches, MenorCoche menor, CocheOrdenable ordenable)
{
    const qsizetype n = coches.size();
    if (n < 2)
        return;
    // Every car is checked before any moves: with a comparison that is no strict weak order the result depends
    // on the order the sort starts from.
    if (!std::all_of(coches.cbegin(), coches.cend(), ordenable)) {
        std::stable_sort(coches.begin(), coches.end(), menor);
        return;
    }
    // Insertion sort is stable, and with a strict weak order a stable sort has one result. A list far from sorted
    // (a change of mode) goes to the merge sort once the moves pass a few per car: insertion keeps equal cars in
    // their order, so the result is still the same.
    const qsizetype limite = 8 * n + 64;
    qsizetype movidos = 0;
    TCoche **d = coches.data();
    for (qsizetype i = 1; i < n; ++i) {
        TCoche *x = d[i];
        if (!menor(x, d[i - 1]))
            continue;
        qsizetype j = i;
        do {
            d[j] = d[j - 1];
            --j;
        } while (j > 0 && menor(x, d[j - 1]));
        d[j] = x;
        movidos += i - j;
        if (movidos > limite) {
            std::stable_sort(coches.begin(), coches.end(), menor);
            return;
        }
    }
}

void OrdenIncremental::Guardar(TCoche *const *d, qsizetype desde, qsizetype hasta, CocheOrdenable ordenable)
{
    Valores *v = valores_.data();
    for (qsizetype i = desde; i <= hasta; ++i) {
        const TCoche *c = d[i];
        noOrdenables_ -= v[i].coche && !v[i].ordenable;
        coches_[std::size_t(i)] = c;
        v[i] = {c, c->Vueltas + c->VueltasAjuste, c->PosicionSalida, c->TotalTiempo, c->TiempoMejor,
                c->ReferenciaSalida, ordenable(c)};
        noOrdenables_ += !v[i].ordenable;
    }
}

[[gnu::always_inline]] inline signed char OrdenIncremental::Lectura::Atencion(const TCoche *c, qsizetype indice) const
{
    if (c->Posicion != indice + 1)
        return Siempre;
    if (c->Vueltas + c->VueltasAjuste <= 0 && !(c->ReferenciaSalida > 0))
        return Quieta;
    if (enMarcha && !c->Finalizado && c->TiempoMedio > 0 && tiempo - c->UltimaDeteccion > 2 * c->TiempoMedio)
        return Siempre;
    const TFilaCoche *fila = c->ItemLista;
    if (!fila)
        return Quieta;
    if (c->FilaIcono != fila)
        return Siempre;
    const int icono = c->IconoFila;
    if (iconoEstado)
        return icono == IconoEstado(c->Estado) ? Quieta : Siempre;
    if (enMarcha && c->Finalizado)
        return icono == 1 ? Quieta : Siempre;
    // The icons differ from car to car: the answer is worked out, not guessed by a branch.
    return static_cast<signed char>(Siempre - (Siempre - SiNoPropia) * (icono == TFilaCoche::IconoMasRapido) -
                                    (Siempre - SiPropia) * (icono == -1));
}

namespace {

void Leer(TCoche *const *d, qsizetype desde, qsizetype hasta, OrdenIncremental::Lectura &lectura)
{
    double *medias = lectura.medias.data();
    int *posiciones = lectura.posiciones.data();
    signed char *atencion = lectura.atencion.data();
    for (qsizetype i = desde; i < hasta; ++i) {
        medias[i] = d[i]->MediaUltimas;
        posiciones[i] = d[i]->Posicion;
        atencion[i] = lectura.Atencion(d[i], i);
    }
}

}  // namespace

void OrdenIncremental::Ordenar(TListaCoches &coches, MenorCoche menor, CocheOrdenable ordenable, qsizetype &desde,
                               qsizetype &hasta, Lectura *lectura)
{
    const qsizetype n = coches.size();
    qsizetype cambiado = -1;
    // A car added at the end since (a car that joins the session) counts as the one that changed.
    const qsizetype vistos = qsizetype(valores_.size());
    bool varios = menor != menor_ || ordenable != ordenable_ || (n != vistos && n != vistos + 1);
    if (!varios && n == vistos + 1) {
        cambiado = n - 1;
        valores_.emplace_back();
        coches_.emplace_back();
    }
    // Read through the list's array: every car of the field is looked at on each passing.
    TCoche *const *d = std::as_const(coches).constData();
    const Valores *v = valores_.data();
    double *medias = nullptr;
    int *posiciones = nullptr;
    signed char *atencion = nullptr;
    if (lectura) {
        lectura->medias.resize(std::size_t(n));
        lectura->posiciones.resize(std::size_t(n));
        lectura->atencion.resize(std::size_t(n));
        medias = lectura->medias.data();
        posiciones = lectura->posiciones.data();
        atencion = lectura->atencion.data();
        if (n == vistos + 1)
            Leer(d, n - 1, n, *lectura);
    }
    // Each car against what it was: one car whose values differ is the changed one, a second or another car in
    // its place makes a sort of everything (the rest is then not read). The values are compared as bits, at once.
    const auto bits = [](double x) { return __builtin_bit_cast(std::uint64_t, x); };
    const qsizetype adelanto = n - 8;  // the cars are fetched this far ahead
    const auto comparar = [&](auto conLectura) {
        for (qsizetype i = 0; i < vistos; ++i) {
            if (i < adelanto) {
                __builtin_prefetch(d[i + 8]);
                if constexpr (decltype(conLectura)::value)
                    __builtin_prefetch(reinterpret_cast<const char *>(d[i + 8]) + 64);
            }
            const TCoche *c = d[i];
            const Valores &g = v[i];
            if constexpr (decltype(conLectura)::value) {
                medias[i] = c->MediaUltimas;
                posiciones[i] = c->Posicion;
                atencion[i] = lectura->Atencion(c, i);
            }
            const std::uint64_t diferencia =
                std::uint64_t(std::uint32_t(g.vueltas ^ (c->Vueltas + c->VueltasAjuste)) |
                              std::uint32_t(g.salida ^ c->PosicionSalida)) |
                (bits(g.total) ^ bits(c->TotalTiempo)) | (bits(g.mejor) ^ bits(c->TiempoMejor)) |
                (bits(g.referencia) ^ bits(c->ReferenciaSalida));
            if (g.coche != c || (diferencia != 0 && cambiado >= 0)) [[unlikely]] {
                varios = true;
                return;
            }
            if (diferencia != 0) [[unlikely]]
                cambiado = i;
        }
    };
    if (!varios) {
        if (medias)
            comparar(std::true_type{});
        else
            comparar(std::false_type{});
    }
    // A list with a car that is not ordenable is sorted again every time, as OrdenarEstable sorts it.
    if (!varios && cambiado < 0 && noOrdenables_ == 0) {
        desde = 0;
        hasta = -1;
        cambiado_ = nullptr;
        todos_ = false;
        return;
    }
    if (!varios && cambiado >= 0 && Recolocar(coches, cambiado, menor, ordenable, desde, hasta, lectura))
        return;
    OrdenarEstable(coches, menor, ordenable);
    if (lectura)
        Leer(std::as_const(coches).constData(), 0, n, *lectura);
    cambiado_ = nullptr;
    todos_ = true;
    menor_ = menor;
    ordenable_ = ordenable;
    valores_.assign(std::size_t(n), Valores{});
    coches_.assign(std::size_t(n), nullptr);
    noOrdenables_ = 0;
    desde = 0;
    hasta = n - 1;
    Guardar(std::as_const(coches).constData(), desde, hasta, ordenable);
}

void OrdenIncremental::OrdenarCambiado(TListaCoches &coches, MenorCoche menor, CocheOrdenable ordenable,
                                       const TCoche *cambiado, qsizetype &desde, qsizetype &hasta)
{
    const qsizetype n = coches.size();
    TCoche *const *d = std::as_const(coches).constData();
    if (menor != menor_ || ordenable != ordenable_ || n != qsizetype(coches_.size()) || noOrdenables_ != 0 ||
        (n > 0 && std::memcmp(d, coches_.data(), std::size_t(n) * sizeof(*d)) != 0))
        return Ordenar(coches, menor, ordenable, desde, hasta);
    qsizetype a = 0;
    if (cambiado)
        while (a < n && d[a] != cambiado)
            ++a;
    if (!cambiado || a == n) {
        desde = 0;
        hasta = -1;
        cambiado_ = nullptr;
        todos_ = false;
        return;
    }
    if (!Recolocar(coches, a, menor, ordenable, desde, hasta))
        Ordenar(coches, menor, ordenable, desde, hasta);
}

bool OrdenIncremental::Recolocar(TListaCoches &coches, qsizetype a, MenorCoche menor, CocheOrdenable ordenable,
                                 qsizetype &desde, qsizetype &hasta, Lectura *lectura)
{
    const qsizetype n = coches.size();
    TCoche *const *d = std::as_const(coches).constData();
    TCoche *x = d[a];
    if (!ordenable(x))
        return false;
    // The others were ordenable when last looked at and have not changed since.
    const Valores &propio = valores_[std::size_t(a)];
    if (noOrdenables_ - (propio.coche && !propio.ordenable) > 0)
        return false;
    const qsizetype b = SitioEstable(d, n, a, menor);
    desde = std::min(a, b);
    hasta = std::max(a, b);
    // The others kept their values: what was kept of them moves with them, and the car alone is read again.
    if (a != b) {
        MoverA(coches.data(), a, b);
        MoverA(valores_.data(), a, b);
        MoverA(coches_.data(), a, b);
        if (lectura) {
            MoverA(lectura->medias.data(), a, b);
            MoverA(lectura->posiciones.data(), a, b);
            MoverA(lectura->atencion.data(), a, b);
        }
    }
    Guardar(std::as_const(coches).constData(), b, b, ordenable);
    cambiado_ = x;
    todos_ = false;
    return true;
}

namespace {

// One more mean in a prefix's greatest, the index of its car and the greatest of the others. A mean that is not a
// number never compares greater: it is left out as the direct rule leaves it.
void Acumular(double v, std::size_t j, double &mayor, double &segundo, int &indice)
{
    if (v > mayor) {
        segundo = mayor;
        mayor = v;
        indice = int(j);
    } else if (v > segundo) {
        segundo = v;
    }
}

// The index up to which a car looks at the cars ahead: its previous position - 2, at most the last; -1 when none.
using Indice = long long;
Indice Alcance(int anterior, Indice n)
{
    const Indice tope = Indice(anterior) - 2;
    return tope < n - 1 ? tope : n - 1;
}

// The last index whose flag the step of the car at i clears (the slower cars ahead it looked at, up to `alcance`;
// those after it set theirs later): -1 when none.
Indice Borra(Indice alcance, Indice i) { return alcance < i - 1 ? alcance : i - 1; }

}  // namespace

void MarcasRapido::Calcular(const std::vector<double> &media, const std::vector<int> &anterior)
{
    const std::size_t n = media.size();
    const double *m = media.data();
    const int *ant = anterior.data();
    if (calculado_ && n == medias_.size() + 1)
        Crecer();
    if (!calculado_ || n != medias_.size()) {
        CalcularTodo(m, ant, n);
        return;
    }
    // The cars whose mean or previous position changed: blocks that are the same are passed at once.
    constexpr std::size_t Bloque = 16;
    const double *mv = medias_.data();
    const int *av = anteriores_.data();
    const auto igual = [&](std::size_t i) { return MismoValor(m[i], mv[i]) && ant[i] == av[i]; };
    std::size_t desde = 0;
    while (desde + Bloque <= n && std::memcmp(m + desde, mv + desde, Bloque * sizeof(double)) == 0 &&
           std::memcmp(ant + desde, av + desde, Bloque * sizeof(int)) == 0)
        desde += Bloque;
    while (desde < n && igual(desde))
        ++desde;
    if (desde == n)
        return;
    std::size_t hasta = n;
    while (hasta >= desde + Bloque &&
           std::memcmp(m + hasta - Bloque, mv + hasta - Bloque, Bloque * sizeof(double)) == 0 &&
           std::memcmp(ant + hasta - Bloque, av + hasta - Bloque, Bloque * sizeof(int)) == 0)
        hasta -= Bloque;
    while (igual(hasta - 1))
        --hasta;
    --hasta;
    // Every car outside them must be in its place: else everything is worked out again.
    std::size_t fuera = fueraDeSitio_;
    for (std::size_t i = desde; i <= hasta; ++i)
        fuera -= av[i] != int(i) + 1;
    if (fuera != 0) {
        CalcularTodo(m, ant, n);
        return;
    }
    CalcularCambiados(m, ant, n, desde, hasta);
}

void MarcasRapido::Crecer()
{
    // The new last place is worked out as a changed car's: its mean no mean equals (a not-a-number of its own bits)
    // and its previous position 0, which no car in its place has.
    constexpr std::uint64_t Nuevo = 0x7ff8'6e75'6576'6f00;
    propia_.push_back(0);
    final_.push_back(0);
    mayor_.push_back(MenosInfinito);
    segundo_.push_back(MenosInfinito);
    indiceMayor_.push_back(-1);
    menorHasta_.push_back(Infinito);
    menorDesde_.push_back(Infinito);
    medias_.push_back(std::bit_cast<double>(Nuevo));
    anteriores_.push_back(0);
    ++fueraDeSitio_;
}

void MarcasRapido::PasoPropio(const double *m, const int *ant, std::size_t n, std::size_t i, bool borra)
{
    const Indice l = Alcance(ant[i], Indice(n));
    propia_[i] = 0;
    if (l < 0 || !(m[i] > 0))
        return;
    const double otro = indiceMayor_[std::size_t(l)] == int(i) ? segundo_[std::size_t(l)] : mayor_[std::size_t(l)];
    propia_[i] = otro > m[i];
    const Indice r = Borra(l, Indice(i));
    if (borra && r >= 0 && m[i] < menorHasta_[std::size_t(r)])
        menorHasta_[std::size_t(r)] = m[i];
}

void MarcasRapido::CalcularCambiados(const double *m, const int *ant, std::size_t n, std::size_t desde,
                                     std::size_t hasta)
{
    const Indice nn = Indice(n);
    double *mv = medias_.data();
    int *av = anteriores_.data();
    double *mayorHasta = mayor_.data();
    double *segundoHasta = segundo_.data();
    int *indiceHasta = indiceMayor_.data();
    double *menorHasta = menorHasta_.data();
    double *menorDesde = menorDesde_.data();
    char *propia = propia_.data();
    char *final = final_.data();
    // The flags the changed cars clear, before and now: those indices get their smallest mean again.
    Indice rBajo = nn, rAlto = -1;
    for (std::size_t i = desde; i <= hasta; ++i) {
        for (const int a : {av[i], ant[i]}) {
            const Indice l = Alcance(a, nn);
            const Indice r = Borra(l, Indice(i));
            if (l >= 0 && r >= 0) {
                rBajo = std::min(rBajo, r);
                rAlto = std::max(rAlto, r);
            }
        }
        fueraDeSitio_ += (ant[i] != int(i) + 1) - (av[i] != int(i) + 1);
        mv[i] = m[i];
        av[i] = ant[i];
    }
    // Outside the changed cars each car at i clears up to i - 1 alone.
    for (Indice r = rBajo; r <= rAlto; ++r) {
        const Indice i = r + 1;
        menorHasta[r] = (i < Indice(desde) || i > Indice(hasta)) && m[i] > 0 ? m[i] : Infinito;
    }
    // The greatest means of each prefix, from the first changed car until they are again those of the last call.
    double mayor = desde > 0 ? mayorHasta[desde - 1] : MenosInfinito;
    double segundo = desde > 0 ? segundoHasta[desde - 1] : MenosInfinito;
    int indice = desde > 0 ? indiceHasta[desde - 1] : -1;
    std::size_t finPrefijos = desde;
    for (; finPrefijos < n; ++finPrefijos) {
        const std::size_t j = finPrefijos;
        Acumular(m[j], j, mayor, segundo, indice);
        if (j > hasta && MismoValor(mayor, mayorHasta[j]) && MismoValor(segundo, segundoHasta[j]) &&
            indice == indiceHasta[j])
            break;
        mayorHasta[j] = mayor;
        segundoHasta[j] = segundo;
        indiceHasta[j] = indice;
    }
    // Each car's own flag: the changed cars, and the cars behind them while the prefixes they look at changed
    // (those clear what they cleared before).
    const std::size_t finPropias = std::min(n, finPrefijos + 1);
    for (std::size_t i = desde; i < finPropias; ++i)
        PasoPropio(m, ant, n, i, i <= hasta);
    // The smallest means from each index to the end, down from the last changed one until they are those of the
    // last call; the final flags wherever a flag or those changed.
    Indice k = std::max(rAlto, Indice(finPropias) - 1);
    double menor = k + 1 < nn ? menorDesde[k + 1] : Infinito;
    for (; k >= 0; --k) {
        if (menorHasta[k] < menor)
            menor = menorHasta[k];
        if (k < rBajo && k < Indice(desde) && MismoValor(menor, menorDesde[k]))
            break;
        menorDesde[k] = menor;
        final[k] = propia[k] && !(menor < m[k]);
    }
}

void MarcasRapido::CalcularTodo(const double *m, const int *ant, std::size_t n)
{
    // Every array is written in full below (resize grows them by doubling: a field that gains a car per passing
    // does not allocate every time).
    propia_.resize(n);
    final_.resize(n);
    mayor_.resize(n);
    segundo_.resize(n);
    indiceMayor_.resize(n);
    menorHasta_.resize(n);
    menorDesde_.resize(n);
    char *propia = propia_.data();
    char *final = final_.data();
    double *mayorHasta = mayor_.data();
    double *segundoHasta = segundo_.data();
    int *indiceHasta = indiceMayor_.data();
    double *menorHasta = menorHasta_.data();
    double mayor = MenosInfinito, segundo = MenosInfinito;
    int indice = -1;
    for (std::size_t j = 0; j < n; ++j) {
        Acumular(m[j], j, mayor, segundo, indice);
        mayorHasta[j] = mayor;
        segundoHasta[j] = segundo;
        indiceHasta[j] = indice;
        menorHasta[j] = Infinito;
    }
    for (std::size_t i = 0; i < n; ++i)
        PasoPropio(m, ant, n, i, true);
    double menor = Infinito;
    double *menorDesde = menorDesde_.data();
    for (std::size_t i = n; i-- > 0;) {
        if (menorHasta[i] < menor)
            menor = menorHasta[i];
        menorDesde[i] = menor;
        final[i] = propia[i] && !(menor < m[i]);
    }
    medias_.assign(m, m + n);
    anteriores_.assign(ant, ant + n);
    fueraDeSitio_ = 0;
    for (std::size_t i = 0; i < n; ++i)
        fueraDeSitio_ += ant[i] != int(i) + 1;
    calculado_ = true;
}

}  // namespace timing

#include "KolvarTest.h"
#include "StandingsOrder.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <random>

using namespace timing;

namespace {

bool PorVueltas(const TCoche *a, const TCoche *b) { return CompararCoches(a, b) < 0; }
bool PorMejorVuelta(const TCoche *a, const TCoche *b)
{
    const int d = CompararCochesMejorVuelta(a, b);
    return d != 0 ? d < 0 : a->PosicionSalida < b->PosicionSalida;
}

struct DatosCoche {
    int vueltas;
    double total, mejor, referencia;  // seconds
    int salida;
};

struct CasoOrdenEstable {
    const char *nombre;
    QList<DatosCoche> coches;  // in the list's order before the sort
};
void PrintTo(const CasoOrdenEstable &caso, std::ostream *os) { *os << caso.nombre; }

class OrdenEstable : public ::testing::TestWithParam<CasoOrdenEstable> {
protected:
    std::vector<std::unique_ptr<TCoche>> propios;
    TListaCoches Lista(const QList<DatosCoche> &datos)
    {
        TListaCoches lista;
        for (const DatosCoche &d : datos) {
            auto c = std::make_unique<TCoche>();
            c->Vueltas = d.vueltas;
            c->TotalTiempo = d.total / 86400;
            c->TiempoMejor = d.mejor / 86400;
            c->ReferenciaSalida = d.referencia / 86400;
            c->PosicionSalida = d.salida;
            lista << c.get();
            propios.push_back(std::move(c));
        }
        return lista;
    }
};

// Either mode sorts into the very order std::stable_sort gives, ties and oddities included.
TEST_P(OrdenEstable, IsTheStableSortOrder)
{
    for (const MenorCoche menor : {&PorVueltas, &PorMejorVuelta}) {
        TListaCoches lista = Lista(GetParam().coches);
        TListaCoches esperada = lista;
        std::stable_sort(esperada.begin(), esperada.end(), menor);
        OrdenarEstable(lista, menor);
        EXPECT_EQ(lista, esperada) << GetParam().nombre << (menor == &PorVueltas ? " (laps)" : " (best lap)");
    }
}

constexpr double Nan = std::numeric_limits<double>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    Casos, OrdenEstable,
    ::testing::Values(
        CasoOrdenEstable{"already in order", {{5, 100, 19, 1, 1}, {5, 101, 19.5, 1, 2}, {4, 90, 20, 1, 3}}},
        CasoOrdenEstable{"the passing car gains two places",
                  {{6, 120, 19, 1, 1}, {6, 121, 19, 1, 2}, {6, 122, 20, 1, 3}, {7, 123, 18, 1, 4}}},
        CasoOrdenEstable{"the last car goes first", {{3, 60, 20, 1, 1}, {3, 61, 20, 1, 2}, {3, 62, 20, 1, 3},
                                              {3, 63, 20, 1, 4}, {4, 64, 15, 1, 5}}},
        CasoOrdenEstable{"equal cars keep their order", {{2, 40, 20, 1, 7}, {2, 40, 20, 1, 3}, {1, 0, 0, 0, 2},
                                                  {2, 40, 20, 1, 7}, {1, 0, 0, 0, 2}}},
        CasoOrdenEstable{"no laps, no times: start positions", {{0, 0, 0, 0, 3}, {0, 0, 0, 0, 1}, {0, 0, 0, 0, 2}}},
        CasoOrdenEstable{"reversed", {{0, 0, 0, 0, 6}, {1, 30, 30, 1, 5}, {2, 60, 29, 1, 4}, {3, 90, 28, 1, 3},
                               {4, 120, 27, 1, 2}, {5, 150, 26, 1, 1}}},
        CasoOrdenEstable{"a negative total beside a zero one",
                  {{2, 0, 20, 1, 1}, {2, -5, 20, 1, 2}, {2, 3, 20, 1, 3}, {2, 0, 19, 1, 4}}},
        CasoOrdenEstable{"a time that is not a number", {{2, 50, 20, 1, 1}, {2, Nan, 20, 1, 2}, {2, 40, Nan, 1, 3}}}));

// Many race situations: the list as the previous refresh left it, then one car's passing.
TEST(OrdenTrasPasada, IsTheStableSortOrderInEverySituation)
{
    std::mt19937 azar(20260501);
    for (int caso = 0; caso < 300; ++caso) {
        const int n = 1 + int(azar() % 40);
        std::vector<std::unique_ptr<TCoche>> coches;
        TListaCoches lista;
        for (int i = 0; i < n; ++i) {
            auto c = std::make_unique<TCoche>();
            c->Vueltas = int(azar() % 4);
            c->TotalTiempo = c->Vueltas == 0 && azar() % 2 ? 0 : double(azar() % 200) / 86400;
            c->TiempoMejor = azar() % 5 == 0 ? 0 : double(18 + azar() % 4) / 86400;
            c->ReferenciaSalida = azar() % 6 == 0 ? 0 : 1.0 / 86400;
            c->PosicionSalida = int(azar() % 10);
            lista << c.get();
            coches.push_back(std::move(c));
        }
        for (const MenorCoche menor : {&PorVueltas, &PorMejorVuelta}) {
            std::stable_sort(lista.begin(), lista.end(), menor);
            TCoche *pasa = lista[qsizetype(azar() % std::uint32_t(n))];
            ++pasa->Vueltas;
            pasa->TotalTiempo += double(15 + azar() % 10) / 86400;
            pasa->TiempoMejor = std::min(pasa->TiempoMejor > 0 ? pasa->TiempoMejor : 1.0, 17.5 / 86400);
            TListaCoches esperada = lista;
            std::stable_sort(esperada.begin(), esperada.end(), menor);
            OrdenarEstable(lista, menor);
            ASSERT_EQ(lista, esperada) << "case " << caso;
        }
    }
}

// Random cars in a list for the sort tests: often equal laps, totals, best laps and start places.
struct CochesAzar {
    CochesAzar(std::mt19937 &a, int n) : azar(a)
    {
        for (int i = 0; i < n; ++i)
            Nuevo();
    }
    std::mt19937 &azar;
    std::vector<std::unique_ptr<TCoche>> coches;
    TListaCoches lista;

    void Nuevo()
    {
        auto c = std::make_unique<TCoche>();
        c->Vueltas = int(azar() % 3);
        c->TotalTiempo = double(azar() % 60) / 86400;
        c->TiempoMejor = azar() % 4 == 0 ? 0 : double(18 + azar() % 3) / 86400;
        c->ReferenciaSalida = azar() % 6 == 0 ? 0 : 1.0 / 86400;
        c->PosicionSalida = int(azar() % 6);
        lista << c.get();
        coches.push_back(std::move(c));
    }
    TCoche *Alguno() { return lista[qsizetype(azar() % std::uint32_t(lista.size()))]; }
    // A lap, a longer total, now and then a best lap or a time that is not a number.
    void Cambiar(TCoche *c)
    {
        if (azar() % 2)
            ++c->Vueltas;
        c->TotalTiempo += double(azar() % 3) / 86400;
        if (azar() % 3 == 0)
            c->TiempoMejor = double(17 + azar() % 4) / 86400;
        if (azar() % 40 == 0)
            c->TotalTiempo = azar() % 2 ? Nan : 0;
        else if (std::isnan(c->TotalTiempo))
            c->TotalTiempo = double(azar() % 60) / 86400;
    }
};

// One list sorted again and again while its cars change between the sorts: none, one (the usual passing), two, a
// car that joins at the end, a time that is not a number. Every sort gives the stable sort of the order before it.
TEST(OrdenIncremental, IsTheStableSortOfThePreviousOrderAfterEveryChange)
{
    std::mt19937 azar(20261217);
    for (const MenorCoche menor : {&PorVueltas, &PorMejorVuelta}) {
        CochesAzar c(azar, 25);
        TListaCoches &lista = c.lista;
        OrdenIncremental orden;
        for (int paso = 0; paso < 2000; ++paso) {
            const unsigned que = azar() % 20;
            const int cambios = que == 0 ? 0 : que < 16 ? 1 : 2;
            for (int k = 0; k < cambios; ++k)
                c.Cambiar(c.Alguno());
            if (que == 19 && lista.size() < 60)
                c.Nuevo();
            TListaCoches esperada = lista;
            std::stable_sort(esperada.begin(), esperada.end(), menor);
            qsizetype desde = 0, hasta = -1;
            orden.Ordenar(lista, menor, OrdenableClasificacion, desde, hasta);
            ASSERT_EQ(lista, esperada) << "step " << paso << (menor == &PorVueltas ? " (laps)" : " (best lap)");
        }
    }
}

// A list whose owner tells the one car it changed: the car told (or none), a car added at the end, two cars
// changed while the owner tells one of them after a sort of everything, the list put in another order by someone
// else, a time that is not a number. Every sort gives the stable sort of the order before it.
TEST(OrdenIncremental, ToldTheChangedCarIsTheStableSortOfThePreviousOrder)
{
    std::mt19937 azar(20261218);
    for (const MenorCoche menor : {&PorVueltas, &PorMejorVuelta}) {
        CochesAzar c(azar, 25);
        TListaCoches &lista = c.lista;
        OrdenIncremental orden;
        bool todo = true;
        for (int paso = 0; paso < 2000; ++paso) {
            const unsigned que = azar() % 20;
            TCoche *cambiado = nullptr;
            if (que < 15) {
                cambiado = c.Alguno();
                c.Cambiar(cambiado);
            } else if (que == 15 && lista.size() < 60) {
                c.Nuevo();
            } else if (que == 16) {
                std::swap(lista[0], lista[lista.size() - 1]);
            } else if (que == 17) {
                // Two changed: the owner sorts everything.
                c.Cambiar(c.Alguno());
                c.Cambiar(c.Alguno());
                todo = true;
            }
            const TListaCoches antes = lista;
            TListaCoches esperada = lista;
            std::stable_sort(esperada.begin(), esperada.end(), menor);
            qsizetype desde = 0, hasta = -1;
            if (todo)
                orden.Ordenar(lista, menor, OrdenableClasificacion, desde, hasta);
            else
                orden.OrdenarCambiado(lista, menor, OrdenableClasificacion, cambiado, desde, hasta);
            todo = false;
            ASSERT_EQ(lista, esperada) << "step " << paso << (menor == &PorVueltas ? " (laps)" : " (best lap)");
            // The cars outside the range told did not move.
            for (qsizetype i = 0; i < lista.size(); ++i) {
                if (i < desde || i > hasta) {
                    ASSERT_EQ(lista[i], antes[i]) << "step " << paso << ", index " << i;
                }
            }
        }
    }
}

// The flags as the refresh sets them car after car: each car's own step, then everything once all are done.
void MarcasDirectas(const std::vector<double> &media, const std::vector<int> &anterior, std::vector<char> &propia,
                    std::vector<char> &final)
{
    const int n = int(media.size());
    final.assign(std::size_t(n), 0);
    propia.assign(std::size_t(n), 0);
    for (int i = 0; i < n; ++i) {
        final[std::size_t(i)] = 0;
        for (int j = 0; j <= anterior[std::size_t(i)] - 2 && j < n; ++j) {
            if (j != i && media[std::size_t(i)] > 0 && media[std::size_t(j)] > 0 &&
                media[std::size_t(j)] > media[std::size_t(i)]) {
                final[std::size_t(i)] = 1;
                final[std::size_t(j)] = 0;
            }
        }
        propia[std::size_t(i)] = final[std::size_t(i)];
    }
}

void CompararMarcas(const std::vector<double> &media, const std::vector<int> &anterior, const std::string &caso)
{
    std::vector<char> propia, final;
    MarcasDirectas(media, anterior, propia, final);
    MarcasRapido marcas;
    marcas.Calcular(media, anterior);
    for (std::size_t i = 0; i < media.size(); ++i) {
        EXPECT_EQ(marcas.Propia(i), propia[i] != 0) << caso << ", car " << i;
        EXPECT_EQ(marcas.Final(i), final[i] != 0) << caso << ", car " << i;
    }
}

struct CasoMarcas {
    const char *nombre;
    std::vector<double> media;  // recent-lap means in the new order
    std::vector<int> anterior;  // previous positions
};
void PrintTo(const CasoMarcas &caso, std::ostream *os) { *os << caso.nombre; }

class MarcasRapidoQueDelante : public ::testing::TestWithParam<CasoMarcas> {};

TEST_P(MarcasRapidoQueDelante, AreThoseOfTheCarByCarRule)
{
    CompararMarcas(GetParam().media, GetParam().anterior, GetParam().nombre);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, MarcasRapidoQueDelante,
    ::testing::Values(
        CasoMarcas{"first refresh: no previous positions", {20, 19, 18}, {0, 0, 0}},
        CasoMarcas{"faster cars behind slower ones", {21, 20, 19, 22}, {1, 2, 3, 4}},
        CasoMarcas{"a faster car behind clears the flag of the one ahead", {22, 20, 19}, {1, 2, 3}},
        CasoMarcas{"a car that gained places looks at the cars it passed", {19, 21, 22, 20}, {4, 1, 2, 3}},
        CasoMarcas{"a car that lost places", {20, 22, 19, 21}, {1, 4, 2, 3}},
        CasoMarcas{"means of 0 and not a number count for nothing",
                   {0, 21, std::numeric_limits<double>::quiet_NaN(), 19, 0, 18}, {1, 2, 3, 4, 5, 6}},
        CasoMarcas{"equal means", {20, 20, 20, 19, 19}, {1, 2, 3, 4, 5}},
        CasoMarcas{"previous positions beyond the list", {20, 19}, {7, 9}}));

TEST(MarcasTrasPasada, AreThoseOfTheCarByCarRuleInEverySituation)
{
    std::mt19937 azar(7);
    for (int caso = 0; caso < 500; ++caso) {
        const int n = 1 + int(azar() % 30);
        std::vector<double> media(static_cast<std::size_t>(n));
        for (double &m : media)
            m = azar() % 7 == 0 ? 0 : double(18 + azar() % 5);
        // The previous order, then a few cars moved: previous positions are a permutation, or 0 for new cars.
        std::vector<int> anterior(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i)
            anterior[std::size_t(i)] = i + 1;
        for (int k = int(azar() % 4); k > 0; --k)
            std::swap(anterior[azar() % std::uint32_t(n)], anterior[azar() % std::uint32_t(n)]);
        if (azar() % 5 == 0)
            anterior[azar() % std::uint32_t(n)] = 0;
        CompararMarcas(media, anterior, "case " + std::to_string(caso));
    }
}

// One object through a race: each refresh changes a few cars' means and moves one car, the others in their place
// from the refresh before; now and then positions come from elsewhere, a car joins (at the end or at its place) or
// nothing changed.
TEST(MarcasTrasPasada, FollowTheCarByCarRuleFromRefreshToRefresh)
{
    std::mt19937 azar(11);
    for (int carrera = 0; carrera < 100; ++carrera) {
        int n = 2 + int(azar() % 40);
        std::vector<double> media(static_cast<std::size_t>(n));
        // Means far apart, a few equal or 0.
        const auto mediaAlAzar = [&azar] { return azar() % 9 == 0 ? 0 : double(150 + azar() % 100) / 10; };
        for (double &m : media)
            m = mediaAlAzar();
        std::vector<int> anterior(static_cast<std::size_t>(n));
        MarcasRapido marcas;
        for (int paso = 0; paso < 60; ++paso) {
            for (int i = 0; i < n; ++i)
                anterior[std::size_t(i)] = i + 1;
            const unsigned que = azar() % 10;
            if (que < 6) {
                // A car moves from a to b: the cars between shift one place, each keeping its mean.
                const int a = int(azar() % std::uint32_t(n)), b = int(azar() % std::uint32_t(n));
                const double m = azar() % 9 == 0 ? std::numeric_limits<double>::quiet_NaN() : mediaAlAzar();
                media.erase(media.begin() + a);
                media.insert(media.begin() + b, m);
                anterior.erase(anterior.begin() + a);
                anterior.insert(anterior.begin() + b, a + 1);
            } else if (que < 7) {
                // Positions from elsewhere.
                std::swap(anterior[azar() % std::uint32_t(n)], anterior[azar() % std::uint32_t(n)]);
            } else if (que < 8) {
                // A car joins: at the end, or sorted in at its place with the cars behind shifting one place.
                const int b = azar() % 2 == 0 ? n : int(azar() % std::uint32_t(n + 1));
                media.insert(media.begin() + b, mediaAlAzar());
                anterior.insert(anterior.begin() + b, 0);
                ++n;
            } else if (que < 9) {
                media[azar() % std::uint32_t(n)] = mediaAlAzar();
            }
            std::vector<char> propia, final;
            MarcasDirectas(media, anterior, propia, final);
            marcas.Calcular(media, anterior);
            for (std::size_t i = 0; i < media.size(); ++i) {
                ASSERT_EQ(marcas.Propia(i), propia[i] != 0) << "race " << carrera << ", step " << paso << ", car " << i;
                ASSERT_EQ(marcas.Final(i), final[i] != 0) << "race " << carrera << ", step " << paso << ", car " << i;
            }
            anterior.resize(std::size_t(n));
        }
    }
}

}  // namespace

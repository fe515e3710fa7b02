/*
 * Checks how a CarSortOrder arranges a list of cars by a chosen column and direction, along with
 * the finish-order comparison and the start-order sort that go with it. The small tests build a
 * Parrilla from literal rows, sort it through Ordenado and compare the resulting Dorsal numbers.
 * The last test instead keeps one CarSortOrder through hundreds of random changes and compares
 * each result with OrdenarComoAntes run on a copy of the same list. MostrarNumeracion is a global
 * that the number column reads, so the tests that change it save its value first.
 */
#include "CarSortOrder.h"
#include "KolvarTest.h"
#include "RaceSettings.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

using namespace timing;

namespace {

// Cars hold times as fractions of a day, so seconds are multiplied by this: 90 s is stored as
// 90/86400, about 0.00104.
constexpr double Seg = 1.0 / 86400;

// Trailing fields default to zero, so a row can stop at the last value its test needs. A zero time
// stands for a time the car does not have.
struct DatosCoche {
    int dorsal;
    int vueltas;
    double total;  // seconds
    double mejor = 0;
    double ultima = 0;
    int posicion = 0;
};

// A list of cars built from rows; the list's order is the order of the rows.
class Parrilla {
public:
    // The list takes the raw pointer before the owner moves into coches_. Moving a unique_ptr
    // leaves the car at its address, so the pointers stay valid as the vector grows.
    explicit Parrilla(std::initializer_list<DatosCoche> datos)
    {
        for (const DatosCoche &d : datos) {
            auto c = std::make_unique<TCoche>();
            c->Dorsal = c->Numero = d.dorsal;
            c->Vueltas = d.vueltas;
            c->TotalTiempo = d.total * Seg;
            c->TiempoMejor = d.mejor * Seg;
            c->UltimaVuelta = d.ultima * Seg;
            c->Posicion = d.posicion;
            lista.append(c.get());
            coches_.push_back(std::move(c));
        }
    }
    QList<int> Dorsales() const
    {
        QList<int> d;
        for (const TCoche *c : lista)
            d << c->Dorsal;
        return d;
    }
    // Borrows the cars owned by coches_ and must not be used after the Parrilla is gone. Tests
    // reach in here to set fields the rows lack.
    TListaCoches lista;

private:
    std::vector<std::unique_ptr<TCoche>> coches_;
};

// Each call uses a new CarSortOrder, so no sort state carries over, but it sorts p.lista in place:
// a second call starts from the order the first one left.
QList<int> Ordenado(Parrilla &p, ColumnaCoche columna, bool ascendente)
{
    CarSortOrder orden;
    orden.Establecer(int(columna), ascendente);
    orden.Ordenar(p.lista);
    return p.Dorsales();
}

}  // namespace

TEST(CarSortOrder, TotalAscendingPutsCarsWithoutATotalLast)
{
    // Car 1 has total 0, the smallest number, yet goes below 80 and 90.
    Parrilla p{{1, 0, 0}, {2, 3, 90}, {3, 3, 80}};
    EXPECT_EQ(Ordenado(p, ColumnaCoche::Total, true), (QList<int>{3, 2, 1}));
}

TEST(CarSortOrder, BestDescendingPutsCarsWithoutABestFirstAndKeepsTheSmallerTotalFirstAmongEqualBests)
{
    // The missing best of car 3 ranks above 20 here. Cars 1 and 2 tie at 20 and go by total, 90
    // before 100, even though the column is descending.
    Parrilla p{{1, 5, 100, 20}, {2, 5, 90, 20}, {3, 2, 40, 0}, {4, 5, 95, 19}};
    EXPECT_EQ(Ordenado(p, ColumnaCoche::Mejor, false), (QList<int>{3, 2, 1, 4}));
}

TEST(CarSortOrder, LastAscendingPutsCarsWithoutALastLapFirst)
{
    // Unlike the total column, a zero last lap sorts as the plain number: 0, 20, 21.
    Parrilla p{{1, 3, 60, 0, 21, 1}, {2, 0, 0, 0, 0, 3}, {3, 3, 61, 0, 20, 2}};
    EXPECT_EQ(Ordenado(p, ColumnaCoche::Ultima, true), (QList<int>{2, 3, 1}));
}

TEST(CarSortOrder, LapsDescendingListsMostLapsFirstThenTheSmallerTotal)
{
    Parrilla p{{1, 4, 100}, {2, 5, 120}, {3, 5, 110}, {4, 4, 90}};
    EXPECT_EQ(Ordenado(p, ColumnaCoche::Vueltas, false), (QList<int>{3, 2, 4, 1}));
}

// Laps of 1.1, 1.2 and 1.3 s summed one by one against 3.6 s at once: the totals differ in their last bits only.
TEST(CarSortOrder, LapsDescendingKeepsCarsWhoseTotalsShowTheSameMillisecondInTheirPositions)
{
    Parrilla p{{1, 3, 3.6, 0, 0, 1}, {2, 3, 3.6, 0, 0, 2}, {3, 2, 2.4, 0, 0, 3}};
    p.lista[1]->TotalTiempo = 1.1 * Seg + 1.2 * Seg + 1.3 * Seg;
    // Guards the premise: if both sums came out identical, the test would no longer show that the
    // last bits are ignored.
    ASSERT_NE(p.lista[0]->TotalTiempo, p.lista[1]->TotalTiempo);
    EXPECT_EQ(Ordenado(p, ColumnaCoche::Vueltas, false), (QList<int>{1, 2, 3}));
    // Positions the other way round: the position still decides, whichever total is smaller in its last bits.
    p.lista[0]->Posicion = 2;
    // The previous sort left the list as 1, 2, 3, so these indexes still mean cars 1 and 2.
    p.lista[1]->Posicion = 1;
    EXPECT_EQ(Ordenado(p, ColumnaCoche::Vueltas, false), (QList<int>{2, 1, 3}));
}

TEST(CarSortOrder, EqualLastLapsFollowThePositionInTheListsDirection)
{
    // Both last laps are 20, so only the positions decide: car 2 in position 1 leads ascending,
    // and car 1 in position 2 leads descending.
    Parrilla p{{1, 3, 60, 0, 20, 2}, {2, 3, 61, 0, 20, 1}};
    EXPECT_EQ(Ordenado(p, ColumnaCoche::Ultima, true), (QList<int>{2, 1}));
    EXPECT_EQ(Ordenado(p, ColumnaCoche::Ultima, false), (QList<int>{1, 2}));
}

TEST(CarSortOrder, ClickingTheSameColumnTwiceFlipsTheDirection)
{
    Parrilla p{{1, 0, 0, 0, 0, 2}, {2, 0, 0, 0, 0, 1}, {3, 0, 0, 0, 0, 3}};
    CarSortOrder orden;
    orden.Click(int(ColumnaCoche::Pos));
    orden.Ordenar(p.lista);
    EXPECT_EQ(p.Dorsales(), (QList<int>{2, 1, 3}));
    // The flip depends on the column remembered from the first click, so the same object has to
    // take both clicks.
    orden.Click(int(ColumnaCoche::Pos));
    EXPECT_FALSE(orden.Ascendente());
    orden.Ordenar(p.lista);
    EXPECT_EQ(p.Dorsales(), (QList<int>{3, 1, 2})) << "position 1 at the bottom";
}

TEST(CarSortOrder, ColumnsWithoutASortKeyChangeTheColumnButNotTheOrder)
{
    for (ColumnaCoche c : {ColumnaCoche::C, ColumnaCoche::Intervalo, ColumnaCoche::Gap, ColumnaCoche::Transponder,
                           ColumnaCoche::Clase}) {
        // The rows are out of order by number and by laps, so falling back to either key would
        // move them.
        Parrilla p{{3, 1, 10, 0, 0, 1}, {1, 2, 20, 0, 0, 2}, {2, 0, 0, 0, 0, 3}};
        CarSortOrder orden;
        orden.Click(int(c));
        EXPECT_EQ(orden.Columna(), int(c));
        orden.Ordenar(p.lista);
        EXPECT_EQ(p.Dorsales(), (QList<int>{3, 1, 2})) << int(c);
    }
}

TEST(CarSortOrder, NumberColumnFollowsTheNumberingMode)
{
    const auto antes = MostrarNumeracion;
    Parrilla p{{2, 0, 0}, {1, 0, 0}};
    // Dorsal and Numero are crossed, and the licences agree with Dorsal. Since each sort starts
    // from the previous result, the three modes each have to reverse the list to pass.
    p.lista[0]->Numero = 1;
    p.lista[1]->Numero = 2;
    p.lista[0]->Licencia = QStringLiteral("b-7");
    p.lista[1]->Licencia = QStringLiteral("A-9");
    MostrarNumeracion = 0;
    EXPECT_EQ(Ordenado(p, ColumnaCoche::Num, true), (QList<int>{1, 2}));
    MostrarNumeracion = 1;
    EXPECT_EQ(Ordenado(p, ColumnaCoche::Num, true), (QList<int>{2, 1}));
    MostrarNumeracion = 2;
    EXPECT_EQ(Ordenado(p, ColumnaCoche::Num, true), (QList<int>{1, 2})) << "licences without case";
    MostrarNumeracion = antes;
}

TEST(CarSortOrder, NamesCompareWithoutCase)
{
    Parrilla p{{1, 0, 0}, {2, 0, 0}, {3, 0, 0}};
    p.lista[0]->Nombre = QStringLiteral("carlos");
    p.lista[1]->Nombre = QStringLiteral("Ana");
    p.lista[2]->Nombre = QStringLiteral("BEA");
    EXPECT_EQ(Ordenado(p, ColumnaCoche::Piloto, true), (QList<int>{2, 3, 1}));
}

TEST(CarSortOrder, FinishOrder)
{
    struct Caso {
        DatosCoche a, b;
        int signo;
        const char *porque;
    };
    // Totals are compared as rounded milliseconds, not by their distance. 100.0004 and 99.9996 are
    // 0.8 ms apart but both round to 100.000, while 100.0006 rounds to 100.001 and so loses to
    // 100.0004, only 0.2 ms away.
    const Caso casos[] = {
        {{1, 5, 100}, {2, 4, 50}, -1, "more laps first"},
        {{1, 5, 100}, {2, 5, 90}, 1, "equal laps: smaller total first"},
        {{1, 0, 0}, {2, 1, 0}, 1, "equal zero totals: the car with laps first"},
        {{1, 5, 0}, {2, 5, 0}, 0, "nothing tells them apart"},
        {{1, 5, 100.0004}, {2, 5, 99.9996}, 0, "totals that show the same millisecond"},
        {{1, 5, 100.0006}, {2, 5, 100.0004}, 1, "a millisecond apart"},
    };
    for (const Caso &c : casos) {
        Parrilla p{c.a, c.b};
        const int r = CompararLlegada(p.lista[0], p.lista[1]);
        // Reduces the result to -1, 0 or 1, because only the sign of a comparison matters, not its
        // size.
        EXPECT_EQ((r > 0) - (r < 0), c.signo) << c.porque;
    }
}

TEST(CarSortOrder, StartOrderIsStable)
{
    // Cars 1 and 3 share start position 2 and must keep their relative order behind car 2.
    Parrilla p{{1, 0, 0}, {2, 0, 0}, {3, 0, 0}};
    p.lista[0]->PosicionSalida = 2;
    p.lista[1]->PosicionSalida = 1;
    p.lista[2]->PosicionSalida = 2;
    OrdenarPorSalida(p.lista);
    EXPECT_EQ(p.Dorsales(), (QList<int>{2, 1, 3}));
}

namespace {

// The sort as it was before it kept keys: the column's comparator on the cars at every comparison, a list in order
// left alone, a last car out of order inserted, else a stable sort.
void OrdenarComoAntes(TListaCoches &coches, int columna, bool ascendente)
{
    // A column without a comparator leaves the list as it is.
    const ComparadorCoches comparar = ComparadorColumna(columna);
    if (!comparar)
        return;
    const auto menor = [&](const TCoche *a, const TCoche *b) { return comparar(*a, *b, ascendente) < 0; };
    const auto fin = std::is_sorted_until(coches.begin(), coches.end(), menor);
    if (fin == coches.end())
        return;
    if (fin + 1 == coches.end()) {
        TCoche *ultimo = coches.last();
        // upper_bound puts the last car after those equal to it, where a stable sort would leave
        // it too. The place is kept as an index because removing the car can invalidate iterators,
        // and it stays in range since it never lies past fin.
        const qsizetype sitio = std::upper_bound(coches.begin(), fin, ultimo, menor) - coches.begin();
        coches.removeLast();
        coches.insert(sitio, ultimo);
        return;
    }
    std::stable_sort(coches.begin(), coches.end(), menor);
}

// Values from small sets, so that many cars tie; times that differ below the millisecond; now and then a value that
// is not a number.
class CambiosAlAzar {
public:
    // A fixed seed makes a failing run repeatable.
    explicit CambiosAlAzar(unsigned semilla) : azar_(semilla) {}

    int Entre(int desde, int hasta) { return std::uniform_int_distribution<int>(desde, hasta)(azar_); }
    double Tiempo(bool conNan)
    {
        if (conNan && Entre(0, 30) == 0)
            return std::nan("");
        const int k = Entre(0, 5);
        // One draw in six is no time at all. Otherwise k = 2, for example, gives 40 s or 40.0004
        // s, each with or without 1e-12 of a day (under a tenth of a microsecond), and all four
        // show the same millisecond.
        return k == 0 ? 0 : (k * 20 + (Entre(0, 1) ? 0.0004 : 0.0)) * Seg + (Entre(0, 1) ? 1e-12 : 0.0);
    }
    void Cambiar(TCoche &c)
    {
        switch (Entre(0, 8)) {
        case 0: c.Vueltas = Entre(0, 4); break;
        // Totals never get a NaN: a later passing adds to the total, and the NaN would carry on
        // through the sums.
        case 1: c.TotalTiempo = Tiempo(false); break;
        case 2: c.TiempoMejor = Tiempo(true); break;
        case 3: c.UltimaVuelta = Tiempo(true); break;
        case 4: c.Posicion = Entre(0, 6); break;
        case 5: c.TiempoMedio = Tiempo(true); break;
        case 6:
            // Spellings that differ only in case, and the empty name, produce ties in the text
            // columns.
            c.Nombre = QStringList{"ana", "Ana", "bea", "BEA", "carlos", ""}[Entre(0, 5)];
            c.Licencia = c.Nombre.toUpper() + QString::number(Entre(0, 1));
            c.Abreviatura = c.Nombre.left(Entre(1, 3));
            break;
        case 7: c.VueltasEstimadas = Entre(0, 3); break;
        default:
            // A passing: a lap more, its time and the new total.
            c.Vueltas += 1;
            c.UltimaVuelta = Tiempo(false);
            c.TotalTiempo += c.UltimaVuelta;
            break;
        }
    }
    void Llenar(TCoche &c)
    {
        // Nine random draws can repeat a field and miss another, so some fields keep the value a
        // new TCoche starts with.
        for (int i = 0; i < 9; ++i)
            Cambiar(c);
        // Thirty cars share nine numbers, so duplicates are certain.
        c.Dorsal = Entre(1, 9);
        c.Numero = Entre(1, 9);
    }

private:
    std::mt19937 azar_;
};

}  // namespace

// Passings, cars that join, leave or trade places, and now and then several cars changed at once: after each, the
// list is in the order the sort with a comparison per pair of cars gives, for every sortable column both ways.
TEST(CarSortOrder, KeptKeysSortLikeTheComparatorsThroughManyChanges)
{
    const auto numeracion = MostrarNumeracion;
    const ColumnaCoche columnas[] = {ColumnaCoche::Num,    ColumnaCoche::Abr,     ColumnaCoche::Piloto,
                                     ColumnaCoche::Pos,    ColumnaCoche::Vueltas, ColumnaCoche::Total,
                                     ColumnaCoche::Ultima, ColumnaCoche::Mejor,   ColumnaCoche::Media,
                                     ColumnaCoche::Est,    ColumnaCoche::StdDev,  ColumnaCoche::Cons,
                                     ColumnaCoche::MediaUltimas};
    for (const ColumnaCoche columna : columnas) {
        for (const bool ascendente : {true, false}) {
            // Gives each column and direction its own seed, 2n and 2n + 1 for column n.
            CambiosAlAzar azar(unsigned(columna) * 2 + ascendente);
            // Cars taken off the list stay owned here until the run ends, so their addresses are
            // neither freed nor reused by a new car while orden is alive.
            std::vector<std::unique_ptr<TCoche>> coches;
            TListaCoches lista;
            const auto nuevo = [&] {
                coches.push_back(std::make_unique<TCoche>());
                azar.Llenar(*coches.back());
                lista.append(coches.back().get());
            };
            for (int i = 0; i < 30; ++i)
                nuevo();
            // Lives through all the steps, so whatever it keeps from one sort is put to the test
            // by the next change.
            CarSortOrder orden;
            orden.Establecer(int(columna), ascendente);
            for (int paso = 0; paso < 400; ++paso) {
                const int que = azar.Entre(0, 19);
                if (que < 12) {
                    azar.Cambiar(*lista[azar.Entre(0, int(lista.size()) - 1)]);
                } else if (que < 15) {
                    // The size check below keeps at least two cars, so the index draws always have
                    // a valid range. A 15 drawn on a shorter list falls through to the last
                    // branch.
                    nuevo();
                } else if (que == 15 && lista.size() > 2) {
                    lista.removeAt(azar.Entre(0, int(lista.size()) - 1));
                } else if (que == 16) {
                    lista.swapItemsAt(azar.Entre(0, int(lista.size()) - 1), azar.Entre(0, int(lista.size()) - 1));
                } else if (que == 17) {
                    for (int k = 0; k < 3; ++k)
                        azar.Cambiar(*lista[azar.Entre(0, int(lista.size()) - 1)]);
                } else if (que == 18) {
                    // Can change the number column's order without touching a car.
                    MostrarNumeracion = azar.Entre(0, 2);
                } else {
                    // The list sorted by another column meanwhile (a print, a change of column and back).
                    CarSortOrder otro;
                    // Reorders the list behind orden's back.
                    otro.Establecer(int(ColumnaCoche::Pos), true);
                    otro.Ordenar(lista);
                }
                // Copied before sorting, because ties keep the order they had: both sorts must
                // start from the same arrangement.
                TListaCoches esperada = lista;
                OrdenarComoAntes(esperada, int(columna), ascendente);
                orden.Ordenar(lista);
                ASSERT_EQ(lista, esperada) << "column " << int(columna) << (ascendente ? " ascending" : " descending")
                                           << ", step " << paso;
            }
        }
    }
    MostrarNumeracion = numeracion;
}

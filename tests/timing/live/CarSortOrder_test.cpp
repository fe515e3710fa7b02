#include "CarSortOrder.h"
#include "KolvarTest.h"
#include "RaceSettings.h"

#include <memory>
#include <vector>

using namespace timing;

namespace {

constexpr double Seg = 1.0 / 86400;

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
    TListaCoches lista;

private:
    std::vector<std::unique_ptr<TCoche>> coches_;
};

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
    Parrilla p{{1, 0, 0}, {2, 3, 90}, {3, 3, 80}};
    EXPECT_EQ(Ordenado(p, ColumnaCoche::Total, true), (QList<int>{3, 2, 1}));
}

TEST(CarSortOrder, BestDescendingPutsCarsWithoutABestFirstAndKeepsTheSmallerTotalFirstAmongEqualBests)
{
    Parrilla p{{1, 5, 100, 20}, {2, 5, 90, 20}, {3, 2, 40, 0}, {4, 5, 95, 19}};
    EXPECT_EQ(Ordenado(p, ColumnaCoche::Mejor, false), (QList<int>{3, 2, 1, 4}));
}

TEST(CarSortOrder, LastAscendingPutsCarsWithoutALastLapFirst)
{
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
    ASSERT_NE(p.lista[0]->TotalTiempo, p.lista[1]->TotalTiempo);
    EXPECT_EQ(Ordenado(p, ColumnaCoche::Vueltas, false), (QList<int>{1, 2, 3}));
    // Positions the other way round: the position still decides, whichever total is smaller in its last bits.
    p.lista[0]->Posicion = 2;
    p.lista[1]->Posicion = 1;
    EXPECT_EQ(Ordenado(p, ColumnaCoche::Vueltas, false), (QList<int>{2, 1, 3}));
}

TEST(CarSortOrder, EqualLastLapsFollowThePositionInTheListsDirection)
{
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
    orden.Click(int(ColumnaCoche::Pos));
    EXPECT_FALSE(orden.Ascendente());
    orden.Ordenar(p.lista);
    EXPECT_EQ(p.Dorsales(), (QList<int>{3, 1, 2})) << "position 1 at the bottom";
}

TEST(CarSortOrder, ColumnsWithoutASortKeyChangeTheColumnButNotTheOrder)
{
    for (ColumnaCoche c : {ColumnaCoche::C, ColumnaCoche::Intervalo, ColumnaCoche::Gap, ColumnaCoche::Transponder,
                           ColumnaCoche::Clase}) {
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
        EXPECT_EQ((r > 0) - (r < 0), c.signo) << c.porque;
    }
}

TEST(CarSortOrder, StartOrderIsStable)
{
    Parrilla p{{1, 0, 0}, {2, 0, 0}, {3, 0, 0}};
    p.lista[0]->PosicionSalida = 2;
    p.lista[1]->PosicionSalida = 1;
    p.lista[2]->PosicionSalida = 2;
    OrdenarPorSalida(p.lista);
    EXPECT_EQ(p.Dorsales(), (QList<int>{2, 1, 3}));
}

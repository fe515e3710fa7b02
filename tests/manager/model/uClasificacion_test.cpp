/*
 * Checks how run results are merged and ordered into standings by mean, sum, points, accumulation,
 * best result and ladder. Each row of the case table gives plain run results, one call that
 * classifies them in place, and the assertions made on the list afterwards. Cargar turns the plain
 * rows into result objects in the fixture's list, emptying it first so that the cases can share
 * it. The tests after the table exercise the points comparison, the renumbering and the points
 * table on their own.
 */
#include "uClasificacion.h"

#include "KolvarTest.h"

#include <functional>

using namespace manager;

namespace {

// The list holds times as fractions of a day, so 100 seconds becomes 100 / 86400, about 0.001157.
// Such values are rarely exact in binary, hence the 1e-12 tolerance in the comparisons, which is
// less than a ten-millionth of a second.
double SegundosDia(double s) { return s / 86400.0; }

// One run result of an entry.
struct FilaResultado {
    int inscripcion;
    int serie;
    int vueltas;
    double total;  // seconds
    double mejor;  // seconds
    // The final the run belongs to. It matters only to the cases that classify by finals; the rest
    // leave every row in 1.
    int grupo = 1;
    bool dsq = false;
};

// The entry must be in the list, because the search result is dereferenced at once. Cases where
// the merge could drop an entry should check the identifiers or the count first.
const TResultadoCarrera &ResultadoDe(const TListaClasificacion &l, int inscripcion) { return *BuscarResultado(l, inscripcion); }

// The identifiers come out in list order, which after a classification is the ranking, so one
// comparison checks both who is left and in what order.
std::vector<int> IdsDe(const TListaClasificacion &l)
{
    std::vector<int> ids;
    for (const auto &r : l.Items)
        ids.push_back(r->inscripcion_id);
    return ids;
}

// Places count from 1, so {10, 8, 6} gives 10 points to the first, 8 to the second and 6 to the
// third.
TClasificacionPuntos TablaPuntos(std::initializer_list<int> puntos)
{
    TClasificacionPuntos t;
    int p = 0;
    for (int v : puntos)
        t.Fijar(++p, v);
    return t;
}

class Clasificacion : public ::testing::Test {
protected:
    // Rows go in exactly in the order given and without a position, so a test that needs positions
    // sets them itself after loading.
    void Cargar(const std::vector<FilaResultado> &filas)
    {
        lista.Clear();
        for (const FilaResultado &f : filas) {
            auto r = std::make_unique<TResultadoCarrera>();
            r->inscripcion_id = f.inscripcion;
            r->numero_carrera = f.serie;
            r->numero_vueltas = f.vueltas;
            r->tiempo_total = SegundosDia(f.total);
            r->tiempo_mejor = SegundosDia(f.mejor);
            r->grupo = f.grupo;
            r->descalificado = f.dsq;
            lista.Add(std::move(r));
        }
    }

    TListaClasificacion lista;
};

struct CasoClasificacion {
    const char *nombre;
    std::vector<FilaResultado> filas;
    // Changes the list in place; the check that follows receives the same list as const.
    std::function<void(TListaClasificacion &)> clasificar;
    std::function<void(const TListaClasificacion &)> comprobar;
};

std::vector<CasoClasificacion> CasosClasificacion()
{
    // The lambdas capture these tables by value, since the cases outlive this function's locals.
    const TClasificacionPuntos diez = TablaPuntos({10, 8, 6});
    const TClasificacionPuntos baja = TablaPuntos({1, 2, 3});
    return {
        {"MeanOfTwoRunsTruncatesTheLaps",
         {{1, 1, 10, 100, 9}, {1, 2, 11, 110, 10}},
         [](TListaClasificacion &l) { ClasificarSeries(l, 2, SeriesMedia, false, ComparaVueltas, TClasificacionPuntos{}, true); },
         [](const TListaClasificacion &l) {
             ASSERT_EQ(l.Count(), 1);
             // The mean of 10 and 11 laps is 10.5, kept as 10, while the times keep their
             // fraction: (100 + 110) / 2 = 105 and (9 + 10) / 2 = 9.5.
             EXPECT_EQ(l[0]->numero_vueltas, 10);
             EXPECT_NEAR(l[0]->tiempo_total, SegundosDia(105), 1e-12);
             EXPECT_NEAR(l[0]->tiempo_mejor, SegundosDia(9.5), 1e-12);
             EXPECT_EQ(l[0]->PuntosSeries[1].posicion, 1);
             EXPECT_EQ(l[0]->PuntosSeries[2].posicion, 1);
         }},
        {"SumWithOneRunKeepsTheBestRun",
         {{1, 1, 10, 100, 9}, {1, 2, 11, 120, 10}, {2, 1, 10, 99, 9}},
         [](TListaClasificacion &l) { ClasificarSeries(l, 1, SeriesSuma, false, ComparaVueltas, TClasificacionPuntos{}, true); },
         [](const TListaClasificacion &l) {
             // Only one run counts, so entry 1 keeps its 11 laps and beats the 10 laps of entry 2,
             // although entry 2 was faster than entry 1's first run.
             EXPECT_EQ(IdsDe(l), (std::vector<int>{1, 2}));
             EXPECT_EQ(ResultadoDe(l, 1).numero_vueltas, 11);
             EXPECT_NEAR(ResultadoDe(l, 1).tiempo_total, SegundosDia(120), 1e-12);
             EXPECT_EQ(ResultadoDe(l, 1).numero_carrera, 2);
         }},
        {"PointsAMissingRunCountsTheLastRow",
         {{1, 1, 12, 100, 8}, {2, 1, 11, 100, 8}, {2, 2, 11, 100, 8}},
         [diez](TListaClasificacion &l) { ClasificarSeries(l, 2, SeriesPuntos, false, ComparaVueltas, diez, true); },
         [](const TListaClasificacion &l) {
             // Entry 1 won run 1 and did not take part in run 2, which is worth the table's last
             // row, 6, and not zero.
             EXPECT_EQ(ResultadoDe(l, 1).puntos, 16);  // 10 + 6
             EXPECT_EQ(ResultadoDe(l, 2).puntos, 18);  // 8 + 10
             EXPECT_EQ(IdsDe(l), (std::vector<int>{2, 1}));
         }},
        {"PointsARunBeyondNIsWorthNothing",
         {{1, 1, 12, 100, 8}, {1, 2, 11, 100, 8}, {1, 3, 5, 100, 8},
          {2, 1, 11, 100, 8}, {2, 2, 12, 100, 8}, {2, 3, 9, 100, 8},
          {3, 3, 8, 100, 8}, {4, 3, 7, 100, 8}},
         [diez](TListaClasificacion &l) { ClasificarSeries(l, 2, SeriesPuntos, false, ComparaVueltas, diez, true); },
         [](const TListaClasificacion &l) {
             const TResultadoCarrera &r = ResultadoDe(l, 1);
             EXPECT_EQ(r.PuntosSeries[3].puntos, 0);
             // With 5 laps entry 1 is fourth in run 3, behind 9, 8 and 7. The run lies beyond the
             // two that count, so its place is kept with a negative sign and it adds no points.
             EXPECT_EQ(r.PuntosSeries[3].posicion, -4);
             EXPECT_EQ(r.puntos, 18);  // positions 1 and 2
         }},
        {"CountBackPrefersTheBetterBestPosition",
         {{1, 1, 12, 100, 8}, {2, 1, 11, 100, 8}, {3, 1, 10, 100, 8},
          {3, 2, 12, 100, 8}, {2, 2, 11, 100, 8}, {1, 2, 10, 100, 8}},
         [diez](TListaClasificacion &l) { ClasificarSeries(l, 2, SeriesPuntos, false, ComparaVueltas, diez, true); },
         [](const TListaClasificacion &l) {
             // 1: (1, 3) = 16; 2: (2, 2) = 16; 3: (3, 1) = 16
             EXPECT_EQ(ResultadoDe(l, 1).puntos, 16);
             EXPECT_EQ(ResultadoDe(l, 2).puntos, 16);
             // All three are level on 16 points, and a first place beats two second places.
             // Entries 1 and 3 have the same pair of places, so their order is not checked.
             EXPECT_LT(l.IndiceInscripcion(1), l.IndiceInscripcion(2));
             EXPECT_LT(l.IndiceInscripcion(3), l.IndiceInscripcion(2));
         }},
        {"OrdinaryFinalsUseTheLowestFinalAndListItFirst",
         {{1, 1, 20, 100, 5, 2}, {2, 1, 15, 100, 5, 2}, {1, 1, 10, 100, 5, 1}},
         [](TListaClasificacion &l) { ClasificarSeries(l, 2, SeriesSuma, false, ComparaVueltas, TClasificacionPuntos{}, false); },
         [](const TListaClasificacion &l) {
             // Entry 1 ran finals 2 and 1. Its 10 laps in final 1 are the ones used, not the 20 of
             // final 2, and they still put it ahead of entry 2's 15 laps in the lower final.
             EXPECT_EQ(IdsDe(l), (std::vector<int>{1, 2}));
             EXPECT_EQ(ResultadoDe(l, 1).grupo, 1);
             EXPECT_EQ(ResultadoDe(l, 1).numero_vueltas, 10);
         }},
        {"OrdinaryFinalsPointsNumberWithinEachFinal",
         {{1, 1, 10, 100, 5, 1}, {2, 1, 12, 100, 5, 2}, {3, 1, 11, 100, 5, 2}},
         [diez](TListaClasificacion &l) { ClasificarSeries(l, 1, SeriesPuntos, false, ComparaVueltas, diez, false); },
         [](const TListaClasificacion &l) {
             // The final comes before the points: entry 1 leads with 10 laps because it ran final
             // 1. Places restart in final 2, so entry 2 also earns a winner's 10 points and entry
             // 3 the 8 of a second place.
             EXPECT_EQ(IdsDe(l), (std::vector<int>{1, 2, 3}));
             EXPECT_EQ(ResultadoDe(l, 1).puntos, 10);
             EXPECT_EQ(ResultadoDe(l, 2).puntos, 10);
             EXPECT_EQ(ResultadoDe(l, 3).puntos, 8);
         }},
        {"LowPointsTableMissingRunScoresTheWorstPoints",
         {{1, 1, 12, 100, 8}, {2, 1, 11, 100, 8}, {2, 2, 11, 100, 8}},
         [baja](TListaClasificacion &l) { ClasificarSeries(l, 2, SeriesPuntos, false, ComparaVueltas, baja, true); },
         [](const TListaClasificacion &l) {
             EXPECT_EQ(ResultadoDe(l, 1).puntos, 4);  // 1 + 3
             EXPECT_EQ(ResultadoDe(l, 2).puntos, 3);  // 2 + 1
             // When points rise with the place, the lowest total wins, so 3 goes ahead of 4.
             EXPECT_EQ(IdsDe(l), (std::vector<int>{2, 1}));
         }},
        {"PointsADisqualifiedResultRanksLast",
         {{1, 1, 30, 100, 8, 1, true}, {2, 1, 11, 100, 8}, {3, 1, 10, 100, 8}},
         [diez](TListaClasificacion &l) { ClasificarSeries(l, 1, SeriesPuntos, false, ComparaVueltas, diez, true); },
         [](const TListaClasificacion &l) { EXPECT_EQ(IdsDe(l), (std::vector<int>{2, 3, 1})); }},
        // The standings give a disqualified run nothing: neither does the merge, which keeps its place and marks it.
        {"PointsADisqualifiedRunScoresNothing",
         {{1, 1, 30, 100, 8, 1, true}, {2, 1, 11, 100, 8}, {3, 1, 10, 100, 8}, {1, 2, 12, 100, 8}, {2, 2, 11, 100, 8}},
         [diez](TListaClasificacion &l) { ClasificarSeries(l, 2, SeriesPuntos, false, ComparaVueltas, diez, true); },
         [](const TListaClasificacion &l) {
             const TResultadoCarrera &r = ResultadoDe(l, 1);
             // The 30 laps of run 1 would have won it, but the disqualification puts the row
             // behind 11 and 10 laps. Run 2 is unaffected and gives the full 10 points.
             EXPECT_EQ(r.PuntosSeries[1].posicion, 3);
             EXPECT_EQ(r.PuntosSeries[1].puntos, 0);
             EXPECT_TRUE(r.PuntosSeries[1].descalificado);
             EXPECT_FALSE(r.PuntosSeries[2].descalificado);
             EXPECT_EQ(r.puntos, 10);  // 0 + 10
             EXPECT_EQ(ResultadoDe(l, 2).puntos, 18);
         }},
        {"LowPointsTableADisqualifiedRunScoresTheWorstPoints",
         {{1, 1, 30, 100, 8, 1, true}, {2, 1, 11, 100, 8}},
         [baja](TListaClasificacion &l) { ClasificarSeries(l, 1, SeriesPuntos, false, ComparaVueltas, baja, true); },
         [](const TListaClasificacion &l) {
             // Zero would be the best score in a table where low points win, so the disqualified
             // run takes the worst value, 3.
             EXPECT_EQ(ResultadoDe(l, 1).PuntosSeries[1].puntos, 3);
             EXPECT_EQ(ResultadoDe(l, 1).puntos, 3);
         }},
        {"AccumulatedBestLapZeroStaysWithoutTheSum",
         {{1, 1, 10, 100, 0}, {1, 2, 10, 100, 25}},
         [](TListaClasificacion &l) { AcumularSeries(l, false); },
         [](const TListaClasificacion &l) {
             ASSERT_EQ(l.Count(), 1);
             // The zero of the first run is kept and the 25 seconds of the second do not replace
             // it. The mean lap comes from the sums: 200 seconds over 20 laps is 10.
             EXPECT_EQ(l[0]->tiempo_mejor, 0);
             EXPECT_EQ(l[0]->numero_vueltas, 20);
             EXPECT_NEAR(l[0]->tiempo_medio, SegundosDia(10), 1e-12);
         }},
        {"AccumulatedBestLapsSummed",
         {{1, 1, 10, 100, 0}, {1, 2, 10, 100, 25}},
         [](TListaClasificacion &l) { AcumularSeries(l, true); },
         [](const TListaClasificacion &l) {
             ASSERT_EQ(l.Count(), 1);
             EXPECT_NEAR(l[0]->tiempo_mejor, SegundosDia(25), 1e-12);
         }},
    };
}

}  // namespace

// The trace puts the case's name in a failure message. A failed ASSERT inside a check leaves only
// that lambda, so the loop goes on to the next case.
TEST_F(Clasificacion, TableOfCases)
{
    for (const CasoClasificacion &c : CasosClasificacion()) {
        SCOPED_TRACE(c.nombre);
        Cargar(c.filas);
        c.clasificar(lista);
        c.comprobar(lista);
    }
}

TEST_F(Clasificacion, DisqualifiedWithTheMostPointsStillGoesLast)
{
    // A high-points table, a disqualified result holding more points than the others after the merge.
    TResultadoCarrera a, b;
    a.descalificado = true;
    a.puntos = 30;
    b.puntos = 10;
    // A positive value puts the first argument after the second. Both orders and the comparison
    // with itself are checked because sorting needs a consistent answer.
    EXPECT_GT(CompararPuntos(a, b, {}), 0);
    EXPECT_LT(CompararPuntos(b, a, {}), 0);
    EXPECT_EQ(CompararPuntos(a, a, {}), 0);
}

TEST_F(Clasificacion, AccumulatedTieBreakUsesLapsThenTime)
{
    TResultadoCarrera a, b;
    a.puntos = b.puntos = 16;
    a.numero_vueltas = 20;
    b.numero_vueltas = 21;
    // Points are level at 16, so 21 laps beat 20; once the laps are level too, 200 seconds beat
    // 201.
    EXPECT_GT(CompararPuntos(a, b, {false, true}), 0);
    b.numero_vueltas = 20;
    a.tiempo_total = SegundosDia(200);
    b.tiempo_total = SegundosDia(201);
    EXPECT_LT(CompararPuntos(a, b, {false, true}), 0);
}

TEST_F(Clasificacion, RenumerarPosicionesFinalesRestartsPerRunAndFinal)
{
    Cargar({{1, 1, 0, 0, 0, 1}, {2, 1, 0, 0, 0, 1}, {3, 1, 0, 0, 0, 2}, {4, 2, 0, 0, 0, 1}});
    // Within run 1 and final 1 the old places 5 and 2 become 2 and 1, which swaps entries 1 and 2.
    // Entry 3 is alone in its final and entry 4 in its run, so both become 1.
    lista[0]->posicion = 5;
    lista[1]->posicion = 2;
    lista[2]->posicion = 7;
    lista[3]->posicion = 3;
    RenumerarPosicionesFinales(lista);
    EXPECT_EQ(IdsDe(lista), (std::vector<int>{2, 1, 3, 4}));
    std::vector<int> posiciones;
    for (const auto &r : lista.Items)
        posiciones.push_back(r->posicion);
    EXPECT_EQ(posiciones, (std::vector<int>{1, 2, 1, 1}));
}

TEST_F(Clasificacion, BestResultAndLadderKeepOneResultPerEntry)
{
    Cargar({{1, 1, 10, 100, 9}, {2, 1, 12, 100, 9}, {1, 2, 13, 100, 9}});
    // Entry 1 has runs of 10 and 13 laps; the 13 are kept and beat the 12 of entry 2.
    ClasificarMejorResultadoVueltas(lista);
    EXPECT_EQ(IdsDe(lista), (std::vector<int>{1, 2}));
    EXPECT_EQ(ResultadoDe(lista, 1).numero_vueltas, 13);

    // Ladder: final 1 is level 1, finals 2 and 3 level 2.
    Cargar({{1, 1, 5, 100, 9, 2}, {2, 1, 20, 100, 9, 3}, {3, 1, 4, 100, 9, 1}});
    // The level outranks the laps: entry 3 leads with only 4. Entries 2 and 1 share level 2
    // although their finals differ, so there 20 laps go before 5.
    ClasificarEscalera(lista);
    EXPECT_EQ(IdsDe(lista), (std::vector<int>{3, 2, 1}));
}

TEST_F(Clasificacion, PointsTableFollowsItsRows)
{
    const TClasificacionPuntos t = TablaPuntos({1, 2, 3});
    EXPECT_TRUE(t.Ascendente());
    EXPECT_EQ(t.PuntosDefecto(), 3);
    // A place past the last row, here 9 of 3, gets the default points, which are the last row's.
    EXPECT_EQ(t.PuntosDe(9), 3);
}

/*
 * Checks how classified drivers are dealt into finals and semifinal ladders, how entries are dealt
 * into heats, and the lines that preview both. PlanFinales and PlanSemifinales take a number of
 * rows and the settings, and return finals that list row indexes counted from 0 in classification
 * order. Settings that cannot work are refused with an exception. DistribucionMangas and
 * DistribucionFinales return labels with driver counts, and the last test compares the preview's
 * total with the plan built from the same settings.
 */
#include "Exception.h"
#include "uGeneracionFinales.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

using namespace manager;

namespace {

// Number and size of each final.
std::vector<std::pair<int, int>> Tamanos(const std::vector<TPlanFinal> &plan)
{
    // Leaves out the rows of each final, which tests on the dealing order compare separately.
    std::vector<std::pair<int, int>> r;
    for (const TPlanFinal &f : plan)
        r.emplace_back(f.numero, f.capacidad);
    return r;
}

// Follows the field order of TAjustesFinales: drivers per final, minimum, straight in, promoted.
// The last two have defaults for the tests of plain finals.
TAjustesFinales Ajustes(int porFinal, int minimo, int directos = 8, int promocion = 0)
{
    return {porFinal, minimo, directos, promocion};
}

TEST(PlanFinales, ASmallRemainderJoinsTheLastFinalAndALargerOneIsAFinalOfItsOwn)
{
    // Of 20 rows, two finals of 8 leave 4. With a minimum of 5 they join the last final, which
    // grows to 12; with a minimum of 4 they form a third. A remainder equal to the minimum is
    // enough, as the 5 left of 21 show.
    struct Caso {
        int filas, porFinal, minimo;
        std::vector<std::pair<int, int>> finales;
    } casos[] = {
        {20, 8, 5, {{1, 8}, {2, 12}}},
        {21, 8, 5, {{1, 8}, {2, 8}, {3, 5}}},
        {6, 8, 5, {{1, 6}}},
        {16, 8, 5, {{1, 8}, {2, 8}}},
        {16, 8, 0, {{1, 8}, {2, 8}}},  // no empty third final
        {20, 8, 4, {{1, 8}, {2, 8}, {3, 4}}},
        {0, 8, 5, {}},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(Tamanos(PlanFinales(c.filas, Ajustes(c.porFinal, c.minimo))), c.finales) << c.filas << " rows";
}

TEST(PlanFinales, RowsFillTheFinalsFromTheTopInClassificationOrder)
{
    // The second final holds twelve rows, 8 to 19, as it took in the remainder of 4.
    const auto plan = PlanFinales(20, Ajustes(8, 5));
    ASSERT_EQ(plan.size(), 2u);
    EXPECT_EQ(plan[0].filas, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(plan[1].filas.front(), 8);
    EXPECT_EQ(plan[1].filas.back(), 19);
}

TEST(PlanFinales, NoDriversPerFinalIsRefusedWithTheMessage)
{
    for (int porFinal : {0, -3}) {
        try {
            PlanFinales(10, Ajustes(porFinal, 5));
            // Reached only if the call returns. The exception is caught by hand instead of with
            // EXPECT_THROW so that its message can be compared.
            ADD_FAILURE() << porFinal << " accepted";
        } catch (const platform::Exception &e) {
            EXPECT_EQ(e.message(), QStringLiteral("No ha definido el número de participantes en cada final"));
        }
    }
}

TEST(PlanSemifinales, TheFinalTakesTheTopRowsAndTheLaddersAlternate)
{
    // 15 classified, 3 straight in, 8 per final, 2 promoted.
    const auto plan = PlanSemifinales(15, Ajustes(8, 8, 3, 2));
    // The 12 rows after the first three are dealt in turn to two ladders, so neighbours in the
    // classification land in different ones. Each ladder has 6 drivers and needs a single
    // semifinal.
    ASSERT_EQ(Tamanos(plan), (std::vector<std::pair<int, int>>{{1, 3}, {2, 6}, {3, 6}}));
    EXPECT_EQ(plan[0].filas, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(plan[1].filas, (std::vector<int>{3, 5, 7, 9, 11, 13}));
    EXPECT_EQ(plan[2].filas, (std::vector<int>{4, 6, 8, 10, 12, 14}));
}

TEST(PlanSemifinales, LadderSizes)
{
    // A ladder that fits in one final stays whole, like the 7 drivers here. A larger one is split,
    // and its upper final takes 8 - 2 = 6 to leave room for those promoted from below. Finals are
    // numbered level by level: with 31 rows, 2 and 3 are the semifinals of both ladders, and 4 and
    // 5 the finals under them. A ladder without drivers gets no final.
    struct Caso {
        int filas, directos, porFinal, promocion;
        std::vector<std::pair<int, int>> finales;
    } casos[] = {
        // Ladders of 14 and 14: two semifinals each, the upper keeping 2 places free.
        {31, 3, 8, 2, {{1, 3}, {2, 6}, {3, 6}, {4, 8}, {5, 8}}},
        // A ladder of 7 and one of 6 (rest 1 and 0 above the promoted places).
        {16, 3, 8, 2, {{1, 3}, {2, 7}, {3, 6}}},
        // Ladders no larger than the promoted places: one semifinal of all their drivers.
        {6, 3, 8, 2, {{1, 3}, {2, 2}, {3, 1}}},
        {5, 3, 8, 2, {{1, 3}, {2, 1}, {3, 1}}},
        {4, 3, 8, 2, {{1, 3}, {2, 1}}},
        // The final cut to the classification; no ladders.
        {2, 3, 8, 2, {{1, 2}}},
        {0, 3, 8, 2, {}},
        // Without promotion the ladders are plain finals of the drivers per final.
        {19, 3, 4, 0, {{1, 3}, {2, 4}, {3, 4}, {4, 4}, {5, 4}}},
    };
    for (const Caso &c : casos) {
        const auto plan = PlanSemifinales(c.filas, Ajustes(c.porFinal, c.porFinal, c.directos, c.promocion));
        EXPECT_EQ(Tamanos(plan), c.finales) << c.filas << " rows";
        // Every classified driver is in exactly one final.
        std::vector<int> todas;
        for (const TPlanFinal &f : plan) {
            EXPECT_EQ(int(f.filas.size()), f.capacidad) << c.filas << " rows, final " << f.numero;
            todas.insert(todas.end(), f.filas.begin(), f.filas.end());
        }
        // The ladders interleave the rows, so they are sorted before being compared with 0 to
        // filas - 1; a driver left out or placed twice breaks the match.
        std::sort(todas.begin(), todas.end());
        std::vector<int> esperadas(size_t(c.filas));
        std::iota(esperadas.begin(), esperadas.end(), 0);
        EXPECT_EQ(todas, esperadas) << c.filas << " rows";
    }
}

TEST(PlanSemifinales, PromotedPlacesNotBelowTheDriversPerFinalAreRefused)
{
    // With 8 per final, 8 promoted would leave no place for the semifinal's own drivers and 9
    // would leave less than none.
    for (int promocion : {8, 9}) {
        try {
            PlanSemifinales(15, Ajustes(8, 8, 3, promocion));
            ADD_FAILURE() << promocion << " accepted";
        } catch (const platform::Exception &e) {
            EXPECT_FALSE(e.message().isEmpty());
        }
    }
    // Zero per final fails the same rule even without promotion, since 0 is not below 0.
    EXPECT_THROW(PlanSemifinales(15, Ajustes(0, 0, 3, 0)), platform::Exception);
}

TEST(AjustesFinales, TextsThatAreNoNumberTakeTheDefaults)
{
    const TAjustesFinales a = AjustesFinales(QStringLiteral("x"), QString(), QStringLiteral("?"), QStringLiteral(""));
    EXPECT_EQ(a.porFinal, 8);
    EXPECT_EQ(a.minimo, 8);
    EXPECT_EQ(a.directos, 8);
    EXPECT_EQ(a.promocion, 0);
    const TAjustesFinales b = AjustesFinales(QStringLiteral("6"), QStringLiteral("x"), QStringLiteral(" 3 "), QStringLiteral("2"));
    EXPECT_EQ(b.porFinal, 6);
    // The minimum falls back to the drivers per final read just before, 6 here, and not to a fixed
    // 8.
    EXPECT_EQ(b.minimo, 6);  // the drivers per final
    // Spaces around the number are ignored.
    EXPECT_EQ(b.directos, 3);
    EXPECT_EQ(b.promocion, 2);
}

}  // namespace

namespace {

using Lineas = std::vector<TLineaDistribucion>;

TEST(DistribucionMangas, HeatsAsTheGenerationDealsThem)
{
    // Heats are evened out, unlike finals, which fill from the top. 11 entries at 8 per heat need
    // two heats, and they get 5 and 6 instead of 8 and 3, the later heat taking the odd driver.
    struct Caso {
        int entradas;
        const char *porManga;
        Lineas lineas;
    } casos[] = {
        {11, "8", {{QStringLiteral("A"), 5}, {QStringLiteral("B"), 6}}},
        {16, "8", {{QStringLiteral("A"), 8}, {QStringLiteral("B"), 8}}},
        // No number counts as 8 for both kinds of heats.
        {11, "x", {{QStringLiteral("A"), 5}, {QStringLiteral("B"), 6}}},
        {11, "0", {{QStringLiteral("A"), 5}, {QStringLiteral("B"), 6}}},
        {0, "8", {}},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(DistribucionMangas(c.entradas, QString::fromLatin1(c.porManga)), c.lineas) << c.entradas << " per " << c.porManga;
}

TEST(DistribucionFinales, StandardAndLadderFinals)
{
    // An empty label with 0 drivers is the blank line set before each ladder.
    const QString vacia;
    // With 30 entries, 4 go straight in and the other 26 make two ladders of 13: 6 in the
    // semifinal and 7 below. With 21 the ladders have 9 and 8; the 9 split into 6 and 3, while the
    // 8 fit in one semifinal.
    struct Caso {
        const char *nombre;
        int entradas;
        TAjustesFinales ajustes;
        bool semifinales;
        Lineas lineas;
    } casos[] = {
        {"minimum 5", 20, {8, 5, 8, 0}, false, {{QStringLiteral("A"), 8}, {QStringLiteral("B"), 12}}},
        {"minimum 4", 20, {8, 4, 8, 0}, false, {{QStringLiteral("A"), 8}, {QStringLiteral("B"), 8}, {QStringLiteral("C"), 4}}},
        {"ladders of 8", 20, {8, 8, 4, 2}, true,
         {{QStringLiteral("A"), 4}, {vacia, 0}, {QStringLiteral("Semifinal A"), 8}, {vacia, 0}, {QStringLiteral("Semifinal B"), 8}}},
        {"ladders of 13", 30, {8, 8, 4, 2}, true,
         {{QStringLiteral("A"), 4},
          {vacia, 0},
          {QStringLiteral("Semifinal A"), 6},
          {QStringLiteral("Cuartos A"), 7},
          {vacia, 0},
          {QStringLiteral("Semifinal B"), 6},
          {QStringLiteral("Cuartos B"), 7}}},
        // An odd remainder: the first ladder is the larger, as built.
        {"ladders of 9 and 8", 21, {8, 8, 4, 2}, true,
         {{QStringLiteral("A"), 4},
          {vacia, 0},
          {QStringLiteral("Semifinal A"), 6},
          {QStringLiteral("Cuartos A"), 3},
          {vacia, 0},
          {QStringLiteral("Semifinal B"), 8}}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        const Lineas lineas = DistribucionFinales(c.entradas, c.ajustes, c.semifinales);
        EXPECT_EQ(lineas, c.lineas);
        // The preview lists the finals the generation builds.
        const auto plan = c.semifinales ? PlanSemifinales(c.entradas, c.ajustes) : PlanFinales(c.entradas, c.ajustes);
        // Only totals are compared, because the preview goes ladder by ladder while the plan goes
        // level by level. The blank lines add 0, so they do not disturb the sum, and the total
        // must also equal the entries.
        int previstos = 0, construidos = 0;
        for (const auto &l : lineas)
            previstos += l.pilotos;
        for (const auto &f : plan)
            construidos += f.capacidad;
        EXPECT_EQ(previstos, construidos);
        EXPECT_EQ(construidos, c.entradas);
    }
}

}  // namespace

/*
 * Checks the texts of the lap window against tables of literal cases: the laps cell, times in
 * three formats, and file names made from race descriptions.
 */
#include "CocheGrafico.h"
#include "LapTexts.h"

#include <gtest/gtest.h>

namespace viewer {
namespace {

// Times are fractions of a day, so a second is 1/86400.
constexpr double UnSegundo = 1.0 / 86400;

TEST(LapTexts, LapsColumnShowsAdjustmentLaps)
{
    struct Caso {
        int vueltas;
        int extra;
        double reinicio;
        const char *esperado;
    };
    // The adjustment is already added to the count shown: 10 laps with -2 give 8, then "(2-)".
    // Zero laps give "-", unless ValorReinicio is set.
    const Caso casos[] = {
        {10, -2, 0, "8(2-)"}, {10, 3, 0, "13(3+)"}, {10, 0, 0, "10"}, {0, 0, 0, "-"}, {0, 0, 1.0, "0"},
    };
    for (const Caso &c : casos) {
        manager::TCoche coche(1, QStringLiteral("Ana"));
        coche.Vueltas = c.vueltas;
        coche.VueltasExtra = c.extra;
        coche.ValorReinicio = c.reinicio;
        EXPECT_EQ(TextoFila(coche, ColV), QString::fromUtf8(c.esperado)) << c.vueltas << " " << c.extra;
    }
}

TEST(LapTexts, TimesAndClock)
{
    struct Caso {
        QString texto;
        QString esperado;
    };
    // The clock shows tenths below an hour; 3723 s is 1 h 2 min 3 s, without them.
    const Caso casos[] = {
        {TextoTiempoRejilla(9.5 * UnSegundo), QStringLiteral("09.500")},
        {TextoTiempoRejilla(75.25 * UnSegundo), QStringLiteral("01:15.250")},
        {TextoReloj(599.9 * UnSegundo), QStringLiteral("09:59.9")},
        {TextoReloj(3723 * UnSegundo), QStringLiteral("01:02:03")},
        {TextoLocucion(4.5 * UnSegundo), QStringLiteral("4,500")},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(c.texto, c.esperado);
}

TEST(LapTexts, RecordingNameStaysAPlainFileName)
{
    struct Caso {
        const char *descripcion;
        const char *esperado;
    };
    // Each pair of dots and each separator becomes one underscore, so "../../x" gets four.
    const Caso casos[] = {
        {"Final A", "Final A"},
        {"../../x", "____x"},
        {"a\\..\\b:c", "a___b_c"},
        {"....", "__"},
    };
    for (const Caso &c : casos) {
        EXPECT_EQ(NombreFicheroLimpio(QString::fromUtf8(c.descripcion)), QString::fromUtf8(c.esperado))
            << c.descripcion;
    }
}

}  // namespace
}  // namespace viewer

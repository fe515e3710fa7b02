/*
 * Checks the race parameter helpers: font sizes on both sides of 99/100 and 999/1000 laps, the
 * reading of the time to finish, and a duration built from three editors and split again.
 * Durations are fractions of a day, so the checks multiply by 86400.
 */
#include "KolvarTest.h"
#include "RaceParameters.h"

using namespace timing;

TEST(RaceParameters, LapFontSizes)
{
    struct Caso {
        int vueltas, ventana, monitor;
    };
    for (const Caso c : {Caso{99, 25, 50}, Caso{RaceParameters::SinLimiteVueltas, 25, 50}, Caso{100, 20, 35},
                         Caso{999, 20, 35}, Caso{1000, 15, 25}}) {
        const TTamanosVueltas t = RaceParameters::TamanosVueltas(c.vueltas);
        EXPECT_EQ(t.ventana, c.ventana) << c.vueltas;
        EXPECT_EQ(t.monitor, c.monitor) << c.vueltas;
    }
}

TEST(RaceParameters, TimeToFinish)
{
    const auto t = RaceParameters::TiempoParaTerminar(QStringLiteral("90,5"));
    ASSERT_TRUE(t.has_value());
    EXPECT_DOUBLE_EQ(*t * 86400, 90.5);
    EXPECT_FALSE(RaceParameters::TiempoParaTerminar(QStringLiteral("abc")).has_value());
}

TEST(RaceParameters, DurationFromEditorsAndBack)
{
    // The unreadable minutes "x" count as 0, which leaves 25 × 3600 + 30 = 90030 seconds.
    const double d = RaceParameters::DuracionEditores(QStringLiteral("25"), QStringLiteral("x"), QStringLiteral("30"));
    EXPECT_DOUBLE_EQ(d * 86400, 25 * 3600 + 30);
    const THorasMinutosSegundos p = RaceParameters::PartesDuracion(d);
    EXPECT_EQ(p.horas, 25) << "whole days count as hours";
    EXPECT_EQ(p.minutos, 0);
    EXPECT_EQ(p.segundos, 30);
}

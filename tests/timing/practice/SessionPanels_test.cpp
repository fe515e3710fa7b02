/*
 * Checks the calculations behind the practice and team windows on plain values, without opening a
 * window. Times are fractions of a day, which Seg makes from seconds. The fastest-member checks
 * pass each answer into the next call, as a running result would be kept. The last test needs a
 * database, since it checks which rows a deletion takes.
 */
#include "KolvarTest.h"
#include "../data/RaceDataDatabase.h"

#include "SessionPanels.h"
#include "uGlobal.h"

using namespace timing;

namespace {
double Seg(double s) { return s / 86400.0; }
}  // namespace

TEST(SessionPanels, BestResultTable)
{
    // More laps win whatever the time, and with equal laps only a strictly lower total does, even
    // if by one millisecond.
    const struct {
        ResultadoSesion guardado, coche;
        bool mejora;
    } casos[] = {
        {{19, Seg(540)}, {20, Seg(600)}, true},
        {{20, Seg(600)}, {20, Seg(605)}, false},
        {{20, Seg(600)}, {20, Seg(600)}, false},  // equal times keep the older result
        {{20, Seg(600)}, {20, Seg(599.999)}, true},
        {{0, 0}, {1, Seg(30)}, true},
        {{5, Seg(100)}, {0, 0}, false},           // a session without a lap
    };
    for (const auto &c : casos)
        EXPECT_EQ(MejoraResultadoSesion(c.guardado, c.coche), c.mejora)
            << c.guardado.vueltas << " vs " << c.coche.vueltas;
}

TEST(SessionPanels, GridGrowthAndTotalLaps)
{
    // Lap 12 needs 13 rows because the header takes one. A grid that already has 20 rows keeps
    // them.
    EXPECT_EQ(FilasRejillaVueltas(2, 12), 13);
    EXPECT_EQ(FilasRejillaVueltas(20, 12), 20);
    // Empty or non-numeric cells count as 0, so the sum here is 12 + 0 + 8.
    EXPECT_EQ(TotalVueltasSesiones({QStringLiteral("12"), QString(), QStringLiteral("8")}), 20);
    EXPECT_EQ(TotalVueltasSesiones({QStringLiteral("x")}), 0);
}

TEST(SessionPanels, TeamLeastTotalThresholdAndFastest)
{
    EXPECT_EQ(CalcularMinimoEquipo({}, -1, 20).minimo, 2147483647.0) << "a team without members";
    // Each member is given as total time, then best lap.
    const QList<MiembroEquipoStats> m{{Seg(600), 0}, {Seg(300), Seg(20)}, {Seg(900), Seg(19)}};
    // The turn is in minutes: 300 s as the least total plus 10 minutes gives a threshold of 900 s.
    // The member is named only when the one passed in holds the least total, so 1 gives 1 and 0
    // gives -1.
    const MinimoEquipo conTurno = CalcularMinimoEquipo(m, 1, 10);
    EXPECT_EQ(TiempoAMs(conTurno.minimo), 300000);
    EXPECT_EQ(TiempoAMs(conTurno.umbral), 900000);
    EXPECT_EQ(conTurno.miembroMinimo, 1);
    EXPECT_EQ(CalcularMinimoEquipo(m, 0, 10).miembroMinimo, -1);
    // Turn length 0: every member above the least total passes the threshold.
    const MinimoEquipo sinTurno = CalcularMinimoEquipo(m, -1, 0);
    // With no turn the threshold is the least total itself, 300 s. The comparison is strict, so
    // the member who holds it does not pass.
    EXPECT_GT(m[0].total, sinTurno.umbral);
    EXPECT_FALSE(m[1].total > sinTurno.umbral);

    int rapido = MiembroMasRapido(m, -1, 0);
    EXPECT_EQ(rapido, 0) << "the first member updated, even with no best lap";
    rapido = MiembroMasRapido(m, rapido, 1);
    EXPECT_EQ(rapido, 0) << "the fastest has no best lap (0), which is never above another";
    // Traced through the calls: 21 s starts as the fastest, 20 s replaces it, the member without a
    // best lap is ignored, and 22 s is too slow.
    const QList<MiembroEquipoStats> n{{0, Seg(21)}, {0, Seg(20)}, {0, 0}, {0, Seg(22)}};
    rapido = MiembroMasRapido(n, -1, 0);
    rapido = MiembroMasRapido(n, rapido, 1);
    EXPECT_EQ(rapido, 1);
    EXPECT_EQ(MiembroMasRapido(n, rapido, 2), 1);
    EXPECT_EQ(MiembroMasRapido(n, rapido, 3), 1);
}

TEST(SessionPanels, ScalingUpThenDown)
{
    const QSize inicio(400, 200);
    const QSize arriba = EscalarTamano(inicio, 5);
    EXPECT_EQ(arriba, QSize(420, 210));
    // Each step is a percentage of the current size, so up and down do not cancel: 420 * 0.95 =
    // 399 and 210 * 0.95 = 199.5, rounded to 200.
    EXPECT_EQ(EscalarTamano(arriba, -5), QSize(399, 200));  // 99.75 % of the start, rounded
}

TEST(SessionPanels, FlowLayout)
{
    // Windows stand one pixel apart. The second starts at 101; the third would reach 302, past
    // 250, so it opens a row at 61, below the tallest window of the first row.
    EXPECT_EQ(OrganizarEnFilas({{100, 50}, {100, 60}, {100, 40}}, 250),
              (QList<QPoint>{{0, 0}, {101, 0}, {0, 61}}));
    // A window wider than the panel starts a new row even as the first one.
    EXPECT_EQ(OrganizarEnFilas({{300, 50}}, 250), QList<QPoint>{QPoint(0, 1)});
    EXPECT_EQ(OrganizarEnFilas({}, 250), QList<QPoint>{});
}

TEST(SessionPanels, PracticeTimesWithSpanishDecimals)
{
    // Hours appear only when there are any: 3725 s is 1 h 2 min 5 s. With milliseconds, minutes
    // are dropped below one minute, and 59.999 s must not round up to a minute.
    const struct {
        bool ms;
        double s;
        const char *texto;
    } casos[] = {
        {true, 90, "01:30,000"}, {true, 45, "45,000"}, {true, 3725, "01:02:05,000"}, {false, 300, "05:00"},
        {true, 59.999, "59,999"},
    };
    for (const auto &c : casos)
        EXPECT_EQ(FormatoTiempoEntreno(c.ms, Seg(c.s), QLatin1Char(',')), QString::fromLatin1(c.texto)) << c.s;
}

TEST(SessionPanels, DeletingAStoredPracticeTakesItsLaps)
{
    racedatatest::SchemaDatabase db;
    db.Exec(QStringLiteral("INSERT INTO CARRERA (carrera_id, piloto_id) VALUES (5, 1), (6, 1)"));
    db.Exec(QStringLiteral("INSERT INTO VUELTA (carrera_id, piloto_id, vuelta) VALUES (5, 1, 1), (5, 1, 2), (6, 1, 1)"));
    db.Exec(QStringLiteral("INSERT INTO RESULTADO_ENTRENAMIENTO (carrera_id, piloto_id, fecha) VALUES (5, 1, 45000.5), "
                           "(6, 1, 45001.5), (0, 1, 45002.25), (0, 1, 45002.75)"));
    EliminarResultadoEntreno(db.db(), 1, 5, 45000.5);
    EXPECT_EQ(db.Filas(QStringLiteral("SELECT carrera_id FROM VUELTA")), QStringList{"6"});
    EXPECT_EQ(db.Filas(QStringLiteral("SELECT carrera_id FROM CARRERA")), QStringList{"6"});
    // Two results share race 0 and driver 1, so only the date tells them apart. Quarters of a day
    // are exact in binary, which lets the dates be compared for equality.
    EliminarResultadoEntreno(db.db(), 1, 0, 45002.25);
    EXPECT_EQ(db.Filas(QStringLiteral("SELECT fecha FROM RESULTADO_ENTRENAMIENTO ORDER BY fecha")),
              (QStringList{"45001.5", "45002.75"}));
}

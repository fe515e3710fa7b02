/*
 * Checks how laps read from a text file are gathered into one group per lap number and ranked
 * inside each group. A test writes its laps to a temporary file, loads it with Cargar, sorts with
 * Ordenar and compares each group as "car:rank" texts. The order matters: after Cargar the ranks
 * are still 0, and a successful Ordenar sets them.
 */
#include "ClasificacionVueltas.h"

#include "ScriptedPrompt.h"
#include "TempDir.h"
#include "TextFile.h"

#include "KolvarTest.h"

using namespace manager;

namespace {

QString LineaVuelta(int numero, const QString &nombre, int vuelta, const QString &total, const QString &tiempo)
{
    // All five values go into a single arg call, so a percent sign in a name is not taken for a
    // placeholder. The name is padded to 20 characters but a longer one is not cut.
    return QStringLiteral("%1\t%2\t%3\t%4\t%5\tA\tRnk 0\tN\t0")
        .arg(QString::number(numero), nombre.leftJustified(20, QLatin1Char(' ')), QString::number(vuelta), total, tiempo);
}

class LapByLap : public ::testing::Test {
protected:
    // Adds the closing "-1" line after the laps. The file name is the same on each call, so a path
    // returned earlier then leads to the new laps.
    QString Fichero(const QStringList &lineas)
    {
        const QString f = dir.file(QStringLiteral("serie.dat"));
        platform::SaveTextLines(f, lineas + QStringList{QStringLiteral("-1")}, platform::TextEncoding::Utf8);
        return f;
    }
    // The car numbers of group n in rank order, with their ranks.
    QStringList Grupo(const TClasificacionVueltas &c, int n) const
    {
        QStringList r;
        for (const TVueltaCorredor *v : c.Grupo(n))
            r << QStringLiteral("%1:%2").arg(v->Coche->Numero).arg(v->Rango);
        return r;
    }

    testsupport::TempDir dir;
    TListaCoches coches;
};

}  // namespace

TEST_F(LapByLap, EqualTotalsAfterALapRankByTheBestLapSoFar)
{
    TClasificacionVueltas c;
    c.Cargar(Fichero({LineaVuelta(1, "Ana", 1, "00:00:31.000", "00:31.000"), LineaVuelta(2, "Bea", 1, "00:00:30.000", "00:30.000"),
                      LineaVuelta(1, "Ana", 2, "00:01:00.000", "00:29.000"), LineaVuelta(2, "Bea", 2, "00:01:00.000", "00:30.000")}),
             &coches);
    ASSERT_EQ(c.NumGrupos(), 2);
    ASSERT_TRUE(c.Ordenar(TClasificacionVueltas::PorVueltas));
    EXPECT_EQ(Grupo(c, 1), (QStringList{"2:1", "1:2"}));
    // Both at 1:00.000 after lap 2: Ana's 29 s beats Bea's 30 s.
    EXPECT_EQ(Grupo(c, 2), (QStringList{"1:1", "2:2"}));
    ASSERT_TRUE(c.Ordenar(TClasificacionVueltas::PorMejorTiempo));
    EXPECT_EQ(Grupo(c, 1), (QStringList{"2:1", "1:2"}));
}

TEST_F(LapByLap, ALapThatSkipsAheadGoesToTheGroupOfItsNumber)
{
    TClasificacionVueltas c;
    // Ana has no lap 2, and her lap 3 comes in the file before Bea's lap 2. It must still land in
    // group 3, where her 1:30.000 beats Bea's 1:31.000, and group 2 holds Bea alone.
    c.Cargar(Fichero({LineaVuelta(1, "Ana", 1, "00:00:31.000", "00:31.000"), LineaVuelta(2, "Bea", 1, "00:00:30.000", "00:30.000"),
                      LineaVuelta(1, "Ana", 3, "00:01:30.000", "00:59.000"), LineaVuelta(2, "Bea", 2, "00:01:00.000", "00:30.000"),
                      LineaVuelta(2, "Bea", 3, "00:01:31.000", "00:31.000")}),
             &coches);
    ASSERT_EQ(c.NumGrupos(), 3);
    c.Ordenar(TClasificacionVueltas::PorVueltas);
    EXPECT_EQ(Grupo(c, 2), QStringList{"2:1"});
    EXPECT_EQ(Grupo(c, 3), (QStringList{"1:1", "2:2"}));
}

TEST_F(LapByLap, NoFileOrNoCarsGiveNoGroupsAndAnUnknownTypeSortsNothing)
{
    TClasificacionVueltas c;
    c.Cargar(dir.file(QStringLiteral("falta.dat")), &coches);
    EXPECT_EQ(c.NumGrupos(), 0);
    EXPECT_TRUE(c.Ordenar(7) == false);  // no groups: nothing to say
    c.Cargar(Fichero({LineaVuelta(1, "Ana", 1, "00:00:31.000", "00:31.000")}), nullptr);
    EXPECT_EQ(c.NumGrupos(), 0);

    c.Cargar(Fichero({LineaVuelta(1, "Ana", 1, "00:00:31.000", "00:31.000"), LineaVuelta(2, "Bea", 1, "00:00:30.000", "00:30.000")}),
             &coches);
    testsupport::ScriptedPrompt prompt;
    // With groups loaded, an unknown type is reported once and nothing moves: the ranks stay 0 and
    // Ana stays ahead of the faster Bea, as in the file.
    EXPECT_FALSE(c.Ordenar(2));
    ASSERT_EQ(prompt.shown.size(), 1);
    EXPECT_EQ(prompt.shown[0].text, QStringLiteral("Classification sort type 2 is unknown. Please report to developer team"));
    EXPECT_EQ(Grupo(c, 1), (QStringList{"1:0", "2:0"}));
}

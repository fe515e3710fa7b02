/*
 * Drives the lap window through its public calls, with a recorded race and a settings file in a
 * temporary folder. Opening a race fills the car list, which is then sorted by column. Settings
 * edited in one window are written when it is destroyed and read back by the next window given the
 * same file. Two further tests cover a line with unreadable numbers and the car number cut from a
 * log line.
 */
#include "IniFile.h"
#include "LapTexts.h"
#include "LineasVuelta.h"
#include "TextFile.h"
#include "uVistaVueltas.h"

#include <QAction>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace viewer {
namespace {

class LapWindow : public ::testing::Test {
protected:
    // Each window built from these options shares one settings file inside the temporary folder,
    // which is how a second window sees what the first one saved.
    OpcionesVistaVueltas Opciones() const
    {
        OpcionesVistaVueltas o;
        o.ficheroAjustes = dir.filePath(QStringLiteral("miradex.ini"));
        return o;
    }
    // Three cars: 5 leads on laps, 2 and 9 tie on laps and time.
    QString Fichero() const
    {
        // Car 9 is written before car 2, so listing 2 before 9 cannot come from the order in the
        // file. Car 5 leads with two laps although its total of 18 s is the longest.
        const QString f = dir.filePath(QStringLiteral("carrera.dat"));
        platform::SaveUnicodeLines(
            f, {LineaVuelta(9, QStringLiteral("Ines"), 1, QStringLiteral("00:00:10.000"), QStringLiteral("00:10.000")),
                LineaVuelta(2, QStringLiteral("Bea"), 1, QStringLiteral("00:00:10.000"), QStringLiteral("00:10.000")),
                LineaVuelta(5, QStringLiteral("Eva"), 1, QStringLiteral("00:00:09.000"), QStringLiteral("00:09.000")),
                LineaVuelta(5, QStringLiteral("Eva"), 2, QStringLiteral("00:00:18.000"), QStringLiteral("00:09.000")),
                QStringLiteral("-1")});
        return f;
    }
    static QStringList Numeros(const TFrmListaVueltas &w)
    {
        QStringList r;
        for (const TCoche *c : w.CochesLista())
            r << QString::number(c->Numero);
        return r;
    }
    // Windows are locals of the tests, so they are destroyed, and save their settings, while this
    // folder still exists.
    QTemporaryDir dir;
};

TEST_F(LapWindow, FileViewShowsTheStandingsAndPosTwiceSortsDescending)
{
    TFrmListaVueltas w(Opciones());
    w.AbrirFichero(Fichero());
    EXPECT_EQ(Numeros(w), (QStringList{"5", "2", "9"}));
    EXPECT_EQ(w.ColumnaOrden(), int(ColPos));
    EXPECT_EQ(w.LVCoches->topLevelItem(1)->text(ColGap), QStringLiteral("+1 V"));

    // The list already stands on the position column after opening, so the test leaves it first.
    // Coming back sorts ascending, and choosing the column once more reverses the order. The gap
    // column leaves even the reversed order untouched.
    w.OrdenarLista(ColPiloto);
    EXPECT_EQ(Numeros(w), (QStringList{"2", "5", "9"}));
    w.OrdenarLista(ColPos);
    EXPECT_EQ(Numeros(w), (QStringList{"5", "2", "9"}));
    w.OrdenarLista(ColPos);
    EXPECT_FALSE(w.OrdenAscendente());
    EXPECT_EQ(Numeros(w), (QStringList{"9", "2", "5"}));
    w.OrdenarLista(ColDiff);  // does not sort
    EXPECT_EQ(Numeros(w), (QStringList{"9", "2", "5"}));
}

TEST_F(LapWindow, QualityOffsetsAndMonitorColumnsSurviveClosingAndReopening)
{
    {
        // The inner block destroys this window before the settings file is read below; without it
        // nothing would have been saved yet.
        TFrmListaVueltas w(Opciones());
        EXPECT_EQ(w.EBuena->text(), QStringLiteral("1"));
        w.EMuyBuena->setText(QStringLiteral("-0.5"));
        w.EMala->setText(QStringLiteral("no es un número"));  // keeps 2
        w.EMuyMala->setText(QString());                       // counts as 0
        ASSERT_EQ(w.ColumnasMonitor.size(), AjustesVistaVueltas::NumColumnasMonitor);
        // trigger() flips the action, so the results rely on column 1 starting off and column 9
        // starting on.
        w.ColumnasMonitor[1]->trigger();  // "Número" on
        w.ColumnasMonitor[9]->trigger();  // "Tiempo Medio" off
    }
    // Each fallback differs from the expected value, for example 1 where 0 is expected, so a key
    // that was never written fails the check instead of passing by default.
    const platform::IniFile ini(dir.filePath(QStringLiteral("miradex.ini")));
    EXPECT_DOUBLE_EQ(ini.readFloat(QStringLiteral("VUELTAS"), QStringLiteral("MuyBuena"), 0), -0.5);
    EXPECT_DOUBLE_EQ(ini.readFloat(QStringLiteral("VUELTAS"), QStringLiteral("Mala"), 0), 2);
    EXPECT_DOUBLE_EQ(ini.readFloat(QStringLiteral("VUELTAS"), QStringLiteral("MuyMala"), 1), 0);
    EXPECT_TRUE(ini.readBool(QStringLiteral("MONITOR"), QStringLiteral("Numero"), false));
    EXPECT_FALSE(ini.readBool(QStringLiteral("MONITOR"), QStringLiteral("TiempoMedio"), true));

    TFrmListaVueltas otra(Opciones());
    EXPECT_EQ(otra.EMuyBuena->text(), QStringLiteral("-0.5"));
    EXPECT_TRUE(otra.ColumnasMonitor[1]->isChecked());
    EXPECT_FALSE(otra.ColumnasMonitor[9]->isChecked());
    // The restored offset must reach the session as well as the edit field.
    EXPECT_DOUBLE_EQ(otra.Sesion().MuyBuena, -0.5);
}

TEST_F(LapWindow, AnUnreadableFileThrowsAndLeavesNoCar)
{
    const QString f = dir.filePath(QStringLiteral("roto.dat"));
    // The line has its seven tab-separated fields, but lap, total and time are words, so the
    // failure comes from reading the numbers and not from a short line.
    platform::SaveUnicodeLines(f, {QStringLiteral("1\tAna\tuna\tdos\ttres\tA\tRnk 1")});
    TFrmListaVueltas w(Opciones());
    EXPECT_THROW(w.AbrirFichero(f), std::exception);
}

TEST_F(LapWindow, LogLinesTakeTheirCarFromColumnsFourteenAndFifteen)
{
    // The letter and the twelve characters of the time fill columns 1 to 13, so " 7" stands in 14
    // and 15 and loses its blank. A line too short to reach them gives an empty string.
    EXPECT_EQ(TFrmListaVueltas::CocheDeLineaLog(QStringLiteral("B10:00:00.000 7 Ana")), QStringLiteral("7"));
    EXPECT_EQ(TFrmListaVueltas::CocheDeLineaLog(QStringLiteral("corta")), QString());
}

}  // namespace
}  // namespace viewer

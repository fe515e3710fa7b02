/*
 * Checks how the manager starts: what it takes from its command line, how it gets a settings file,
 * and how its list of recent races is kept. The command line cases are a table of arguments and
 * expected fields run through one parameterised test. The list is driven through Agregar, Renovar,
 * Cargar and Grabar and judged mostly by its captions, which carry number, championship and name
 * together. Tests that need a file make it in a temporary folder of their own.
 */
#include "uArranqueGestor.h"
#include "uRecientes.h"

#include "IniFile.h"
#include "TempDir.h"

#include <gtest/gtest.h>

using manager::LeerLineaComandos;
using manager::TListaRecientes;
using testsupport::TempDir;

namespace {

// One command line and the four fields expected from it. The program folder is "/prog/" in the
// test, so an expected path under it means that the default settings file was taken.
struct LineaCase {
    QStringList arguments;
    QString ini;
    bool debug, iniEnLinea, sinReintento;
};

class LineaComandos : public ::testing::TestWithParam<LineaCase> {};

TEST_P(LineaComandos, SwitchesWithoutCaseOtherArgumentsIgnored)
{
    const LineaCase c = GetParam();
    const auto linea = LeerLineaComandos(c.arguments, QStringLiteral("/prog/"));
    EXPECT_EQ(linea.ficheroIni, c.ini);
    EXPECT_EQ(linea.modoDebug, c.debug);
    EXPECT_EQ(linea.iniEnLinea, c.iniEnLinea);
    EXPECT_EQ(linea.sinReintentoPipe, c.sinReintento);
}

// A word without its dash is no switch, and an unknown switch is passed over. "-ini" takes
// whatever follows as the file: in "-Ini -debug" the file is "-debug" and debug mode stays off. As
// the last argument it leaves an empty path, while iniEnLinea is still true.
INSTANTIATE_TEST_SUITE_P(
    Cases, LineaComandos,
    ::testing::Values(
        LineaCase{{}, QStringLiteral("/prog/kolvar.ini"), false, false, false},
        LineaCase{{QStringLiteral("race.rcf"), QStringLiteral("debug")}, QStringLiteral("/prog/kolvar.ini"), false, false,
                  false},
        LineaCase{{QStringLiteral("-DEBUG"), QStringLiteral("-NOPIPERETRY")}, QStringLiteral("/prog/kolvar.ini"), true,
                  false, true},
        LineaCase{{QStringLiteral("-Ini"), QStringLiteral("-debug")}, QStringLiteral("-debug"), false, true, false},
        LineaCase{{QStringLiteral("-debug"), QStringLiteral("-ini")}, QString(), true, true, false},
        LineaCase{{QStringLiteral("-minimized"), QStringLiteral("-ini"), QStringLiteral("/tmp/o.ini"),
                   QStringLiteral("-noPipeRetry")},
                  QStringLiteral("/tmp/o.ini"), false, true, true}));

TEST(PrepararFicheroIni, AMissingFileGetsTheShippedDefaultAnExistingOneStays)
{
    TempDir dir;
    const QString defecto = dir.write(QStringLiteral("resources/kolvar.ini"), "[CONFIGURACION]\r\nCarpetaDatos=Datos\r\n");
    const QString ini = dir.file(QStringLiteral("kolvar.ini"));
    EXPECT_TRUE(manager::PrepararFicheroIni(ini, defecto));
    EXPECT_EQ(dir.read(QStringLiteral("kolvar.ini")), "[CONFIGURACION]\r\nCarpetaDatos=Datos\r\n");
    dir.write(QStringLiteral("kolvar.ini"), "[OWN]\r\n");
    // The call succeeds here too, but leaves the file alone: the user's settings win over the
    // default, which still exists beside them.
    EXPECT_TRUE(manager::PrepararFicheroIni(ini, defecto));
    EXPECT_EQ(dir.read(QStringLiteral("kolvar.ini")), "[OWN]\r\n");
}

// ---------------------------------------------------------------------------------------------------------------
// Recent races

QStringList Captions(const TListaRecientes &l)
{
    QStringList c;
    for (const auto &i : l.Items())
        c << i.caption;
    return c;
}

TEST(Recientes, SevenRacesKeepSixAndDropTheBottomOne)
{
    TListaRecientes l;
    // Each race goes in at the top. Race 7 makes the list seven long, which gives it the number 7,
    // and then race 1 at the bottom is dropped: ids 7 to 2 remain.
    for (int id = 1; id <= 7; ++id)
        l.Agregar(id, QStringLiteral("[F1] Liga"), QStringLiteral("R%1").arg(id));
    ASSERT_EQ(l.Count(), 6);
    EXPECT_EQ(l.Items().first().pruebaId, 7);
    EXPECT_EQ(l.Items().last().pruebaId, 2);
    // A new item takes the count after insertion as its number; the others keep theirs.
    EXPECT_EQ(l.Items().first().caption, QStringLiteral("&7 - [F1] Liga: R7"));
    EXPECT_EQ(l.Items()[1].caption, QStringLiteral("&6 - [F1] Liga: R6"));
}

TEST(Recientes, ReopeningAListedRaceRenumbersItInPlace)
{
    TListaRecientes l;
    l.Agregar(1, QStringLiteral("[A] X"), QStringLiteral("uno"));
    l.Agregar(2, QStringLiteral("[A] X"), QStringLiteral("dos"));
    l.Agregar(3, QStringLiteral("[A] X"), QStringLiteral("tres"));
    // Race 1 is at the bottom with number 1. Added again it stays there, takes the new name and
    // the present count, 3, as its number, which the race at the top has as well.
    l.Agregar(1, QStringLiteral("[A] X"), QStringLiteral("uno bis"));
    EXPECT_EQ(Captions(l), (QStringList{QStringLiteral("&3 - [A] X: tres"), QStringLiteral("&2 - [A] X: dos"),
                                        QStringLiteral("&3 - [A] X: uno bis")}));
}

// The caption of a recent race: no colon when a part is missing.
TEST(Recientes, ACaptionHasNoSeparatorForAMissingPart)
{
    // Blanks alone count as a missing championship, as the third row shows.
    const struct {
        const char *campeonato, *nombre, *caption;
    } casos[] = {
        {"[Buggy] Liga", "Open Buggy Diciembre", "&1 - [Buggy] Liga: Open Buggy Diciembre"},
        {"", "Open Buggy Diciembre", "&1 - Open Buggy Diciembre"},
        {"  ", "Open Buggy Diciembre", "&1 - Open Buggy Diciembre"},
        {"[Buggy] Liga", "", "&1 - [Buggy] Liga"},
    };
    for (const auto &c : casos) {
        TListaRecientes l;
        l.Agregar(3, QString::fromUtf8(c.campeonato), QString::fromUtf8(c.nombre));
        EXPECT_EQ(Captions(l), QStringList{QString::fromUtf8(c.caption)});
        // The same texts come back through the references, so a caption rebuilt by Renovar must
        // equal the one Agregar made, number included.
        l.Renovar([&c](int, QString &titulo, QString &nombre) {
            titulo = QString::fromUtf8(c.campeonato);
            nombre = QString::fromUtf8(c.nombre);
            return true;
        });
        EXPECT_EQ(Captions(l), QStringList{QString::fromUtf8(c.caption)});
    }
}

TEST(Recientes, BadEntriesAreSkippedAndTheRestNumberedWithoutGaps)
{
    TempDir dir;
    platform::IniFile ini(dir.file(QStringLiteral("kolvar.ini")));
    const QString s = QStringLiteral("PRUEBAS_RECIENTES");
    // The counter says 7 although there is no Prueba6: a gap must not end the reading, or the
    // valid seventh entry would be lost. Of the others, the first, third, fourth and fifth are
    // refused for a zero id, an id that is no number, a missing comma and a blank text.
    ini.writeInteger(s, QStringLiteral("Contador"), 7);
    ini.writeString(s, QStringLiteral("Prueba1"), QStringLiteral("0, zero id"));
    ini.writeString(s, QStringLiteral("Prueba2"), QStringLiteral("12, [F1] Liga: Jarama"));
    ini.writeString(s, QStringLiteral("Prueba3"), QStringLiteral("abc, not a number"));
    ini.writeString(s, QStringLiteral("Prueba4"), QStringLiteral("14 no comma"));
    ini.writeString(s, QStringLiteral("Prueba5"), QStringLiteral("15,   "));
    ini.writeString(s, QStringLiteral("Prueba7"), QStringLiteral("16,: Open"));
    TListaRecientes l;
    l.Cargar(ini);
    // A race without championship stored by older versions as ": Open" loses the stray colon.
    EXPECT_EQ(Captions(l), (QStringList{QStringLiteral("&1 - [F1] Liga: Jarama"), QStringLiteral("&2 - Open")}));
    EXPECT_EQ(l.Items()[0].pruebaId, 12);
    EXPECT_EQ(l.Items()[1].pruebaId, 16);
}

TEST(Recientes, TextsAreKeptOverARestart)
{
    TempDir dir;
    const QString path = dir.file(QStringLiteral("kolvar.ini"));
    TListaRecientes antes;
    // The championship holds a comma and the name a dash, the signs that separate the parts of an
    // entry and of a caption. Reading must split the entry at its first comma only.
    antes.Agregar(5, QStringLiteral("[GT] Copa, 2024"), QStringLiteral("Ronda - 1"));
    antes.Agregar(9, QString(), QStringLiteral("Suelta"));
    {
        // The writer goes out of scope before the second IniFile is made, so what is read below
        // comes from the file.
        platform::IniFile ini(path);
        antes.Grabar(ini);
    }
    platform::IniFile ini(path);
    EXPECT_EQ(ini.readString(QStringLiteral("PRUEBAS_RECIENTES"), QStringLiteral("Prueba1")), QStringLiteral("9, Suelta"));
    TListaRecientes despues;
    despues.Cargar(ini);
    // Numbers are not stored but given again from the top: race 9 was number 2 when it was added
    // and is 1 after loading, and race 5 goes from 1 to 2.
    EXPECT_EQ(Captions(despues), (QStringList{QStringLiteral("&1 - Suelta"), QStringLiteral("&2 - [GT] Copa, 2024: Ronda - 1")}));
    EXPECT_EQ(despues.Items()[1].pruebaId, 5);
}

}  // namespace

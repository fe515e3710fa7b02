/*
 * Tests of how lap files become laps and cars, and of the comparisons that order cars. Most
 * readings start from tab-separated lines built by Linea, with Sesion wrapping them as a practice
 * session; they go to Leer as a list or through a file to CargarFichero. One reading fills two
 * lists together, the laps and the cars, and the laps point to their cars, so the tests declare
 * the car list first and it is destroyed last. Several tests then check what remains after a bad
 * line, a refused file or a stopped reading.
 */
#include "VueltasSesion.h"

#include "Exception.h"
#include "TempDir.h"
#include "TextFile.h"

#include "KolvarTest.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

using namespace manager;

namespace {

// Times held as double are fractions of a day, so a second is 1/86400.
constexpr double kSegundo = 1.0 / 86400;

double Segundos(double dias)
{
    // Rounding to whole milliseconds first removes the error of the day fraction. The result is
    // then the double nearest to the decimal figure, which EXPECT_DOUBLE_EQ needs, as it allows a
    // difference of just a few units in the last place.
    return std::round(dias * 86400000.0) / 1000.0;
}

// A lap line as the timing program writes it (with its two fields after the rank).
QString Linea(int numero, const QString &nombre, int vuelta, const QString &total, const QString &tiempo, int rango = 1)
{
    // The name is padded to 20 characters, which is why tests that read it back trim it. The two
    // times go in one arg call and fill %4 and %5.
    return QStringLiteral("%1\t%2\t%3\t%4\t%5\tA\tRnk %6\tN\t0")
        .arg(numero)
        .arg(nombre.leftJustified(20, QLatin1Char(' ')))
        .arg(vuelta)
        .arg(total, tiempo)
        .arg(rango);
}

// One practice session of the practice file.
QStringList Sesion(const QStringList &vueltas)
{
    // The closing figures are fixed and do not follow the laps given: a session with a single lap
    // of 33 s still ends with a total of 01:10. Expected values therefore have to come from the
    // lap lines.
    return QStringList{QStringLiteral("[2024-05-01 10:00:00.000] SESION DE ENTRENAMIENTO DE [Ana] [tx=1234]"),
                       QStringLiteral("N\tPILOTO              \tV\tT.Total     \tT.Vuelta\tD\tRnk")} +
           vueltas +
           QStringList{QString(), QStringLiteral("Tiempo Total: 00:01:10.000"), QStringLiteral("Tiempo Medio: 35.000"),
                       QStringLiteral("Mejor Vuelta: 30.000 [2]")};
}

}  // namespace

TEST(HoraSesion, ReadsTheTimeFormsOfLapFiles)
{
    // With two parts the text is minutes and seconds, with three it starts with hours, which may
    // pass 24: 25:03:00.000 is 90180 s. Two decimals are hundredths, so .45 means 450 ms and not
    // 45.
    const struct {
        const char *texto;
        double segundos;
    } casos[] = {
        {"00:01:23.456", 83.456},         {"00:01:23.45", 83.450},   {"01:23.456", 83.456},
        {"25:03:00.000", 25 * 3600 + 180}, {"123:00:00.001", 123 * 3600 + 0.001},
        {"00:00:00.000", 0},               {"576:00:00.000", 576 * 3600},  // 24 days, the longest
    };
    for (const auto &c : casos)
        EXPECT_DOUBLE_EQ(Segundos(HoraSesion(QString::fromLatin1(c.texto))), c.segundos) << c.texto;
    // Refused here are an empty text, missing digits, minutes or seconds of 60 and more, letters,
    // a sign, one millisecond past the longest time, and an hour count too large for a 64-bit
    // integer. Each has to throw instead of giving a time that looks valid.
    for (const char *malo : {"", "1:23.4", "00:61:00.000", "00:00:60.000", "ab:cd.efg", "00:01:2x.456", "-0:01:23.45",
                             "576:00:00.001", "99999999999999999999:00:00.000"})
        EXPECT_THROW(HoraSesion(QString::fromLatin1(malo)), platform::EConvertError) << malo;
}

TEST(LeerFloat, EitherSeparator)
{
    EXPECT_DOUBLE_EQ(LeerFloat(QStringLiteral("3,5")), 3.5);
    EXPECT_DOUBLE_EQ(LeerFloat(QStringLiteral("3.5")), 3.5);
    // A text without a number throws; it does not turn into 0.
    EXPECT_THROW(LeerFloat(QStringLiteral("tres")), platform::EConvertError);
}

TEST(TListaVueltas, RaceFileWithTheDiscardFlagStopsAtTheEndMark)
{
    // Bea's line comes first although her number is higher, so the check of the car order below
    // cannot pass by file order alone. The lines after -1 are a ranking and a best time, which
    // must not be read as laps.
    const QStringList lineas{
        QStringLiteral("RACE PARAMETERS:DISCARD FIRST TIME = 1"),
        Linea(9, QStringLiteral("Bea"), 1, QStringLiteral("00:00:25.000"), QStringLiteral("00:25.000"), 1),
        Linea(7, QStringLiteral("Ana"), 1, QStringLiteral("00:00:20.000"), QStringLiteral("00:20.000"), 2),
        Linea(7, QStringLiteral("Ana"), 2, QStringLiteral("00:00:50.000"), QStringLiteral("00:30.000"), 1),
        Linea(7, QStringLiteral("Ana"), 3, QStringLiteral("00:01:25.000"), QStringLiteral("00:35.000"), 1),
        QStringLiteral("-1"),
        QStringLiteral("1\t7\tAna                 \t3\t00.01.25.000\t00.30.000"),
        QString(),
        QStringLiteral("BEST LAP TIME:\t00.20.000\tAna"),
    };
    TListaCoches coches;
    TListaVueltas vueltas;
    vueltas.Leer(coches, lineas);

    EXPECT_TRUE(vueltas.DescartarPrimera);
    // Two cars with one and three laps; the ranking line after the mark adds none.
    ASSERT_EQ(vueltas.Count(), 4);
    ASSERT_EQ(coches.Count(), 2);
    const TCoche *ana = coches.Items(0);
    const TCoche *bea = coches.Items(1);
    EXPECT_EQ(ana->Numero, 7);  // cars in number order
    EXPECT_EQ(ana->Nombre.trimmed(), QStringLiteral("Ana"));
    EXPECT_EQ(bea->Numero, 9);
    // The discarded first lap still counts as a lap run; it is left out of the best and the mean.
    EXPECT_EQ(ana->Vueltas, 3);
    // The fastest lap was the first, which does not count.
    EXPECT_DOUBLE_EQ(Segundos(ana->MejorVuelta), 30);
    // Of 20, 30 and 35 s the first is discarded, so the best is the 30 s of lap 2 and the mean is
    // (30 + 35) / 2 = 32.5.
    EXPECT_EQ(ana->NumMejorVuelta, 2);
    EXPECT_DOUBLE_EQ(Segundos(ana->VueltaMedia), 32.5);
    // Bea's one lap is the discarded one, so she has no best lap, which is held as 0.
    EXPECT_EQ(bea->MejorVuelta, 0);
    // Laps keep the order of the file, unlike cars: index 0 is Bea's, and 1 to 3 are Ana's.
    EXPECT_FALSE(vueltas.Items(0)->EsMejor);
    EXPECT_FALSE(vueltas.Items(1)->EsMejor);
    EXPECT_TRUE(vueltas.Items(2)->EsMejor);
    // Ana's third lap took 35 s, but it carries her best time, the 30 s of the lap before.
    EXPECT_DOUBLE_EQ(Segundos(vueltas.Items(3)->MejorVuelta), 30);
    EXPECT_EQ(ana->ListaVueltas.size(), 3);
    EXPECT_EQ(ana->Puntos.size(), 3);
    EXPECT_EQ(ana->Color, TCoche::ColorDeNumero(7));
    EXPECT_EQ(vueltas.Items(2)->Rango, 1);
    EXPECT_EQ(vueltas.Items(2)->Detalle, QStringLiteral("A"));
}

TEST(TListaVueltas, WithoutParametersEveryLineIsALap)
{
    TListaCoches coches;
    TListaVueltas vueltas;
    // Set beforehand to show that a reading replaces the flag: with no parameters line it must end
    // up false, even if an earlier file had turned it on.
    vueltas.DescartarPrimera = true;
    vueltas.Leer(coches, {Linea(3, QStringLiteral("Cris"), 1, QStringLiteral("00:00:20.000"), QStringLiteral("00:20.000")),
                          Linea(3, QStringLiteral("Cris"), 2, QStringLiteral("00:00:45.000"), QStringLiteral("00:25.000"))});
    EXPECT_FALSE(vueltas.DescartarPrimera);
    ASSERT_EQ(coches.Count(), 1);
    // Nothing is discarded, so the first lap of 20 s is the best and the mean is (20 + 25) / 2 =
    // 22.5.
    EXPECT_DOUBLE_EQ(Segundos(coches.Items(0)->MejorVuelta), 20);
    EXPECT_DOUBLE_EQ(Segundos(coches.Items(0)->VueltaMedia), 22.5);
}

TEST(TListaVueltas, LapZeroIsListedButNotCounted)
{
    TListaCoches coches;
    TListaVueltas vueltas;
    vueltas.Leer(coches, {Linea(5, QStringLiteral("Dani"), 0, QStringLiteral("00:00:03.000"), QStringLiteral("00:03.000")),
                          Linea(5, QStringLiteral("Dani"), 1, QStringLiteral("00:00:33.000"), QStringLiteral("00:30.000"))});
    const TCoche *dani = coches.Items(0);
    EXPECT_EQ(vueltas.Count(), 2);
    // Lap zero goes into the car's list and its points, which makes two of each, while the lap
    // counter stays at 1.
    EXPECT_EQ(dani->ListaVueltas.size(), 2);
    EXPECT_EQ(dani->Puntos.size(), 2);
    EXPECT_EQ(dani->Vueltas, 1);
    // Had lap zero counted, its 3 s would be the best lap. They are kept as the start offset
    // instead.
    EXPECT_DOUBLE_EQ(Segundos(dani->MejorVuelta), 30);
    EXPECT_DOUBLE_EQ(Segundos(dani->OffsetSalida), 3);
}

TEST(TListaVueltas, PracticeFileGivesOneCarPerSession)
{
    // Both sessions carry number 12 and the name Ana, yet they must not merge into one car. The
    // cars are numbered and named by the order of the sessions in the file.
    const QStringList lineas =
        Sesion({Linea(12, QStringLiteral("Ana"), 1, QStringLiteral("00:00:40.000"), QStringLiteral("00:40.000")),
                Linea(12, QStringLiteral("Ana"), 2, QStringLiteral("00:01:10.000"), QStringLiteral("00:30.000"))}) +
        QStringList{QString()} +
        Sesion({Linea(12, QStringLiteral("Ana"), 1, QStringLiteral("00:00:33.000"), QStringLiteral("00:33.000"))});
    TListaCoches coches;
    TListaVueltas vueltas;
    vueltas.Leer(coches, lineas);
    ASSERT_EQ(coches.Count(), 2);
    EXPECT_EQ(coches.Items(0)->Nombre, QStringLiteral("Sesion 1"));
    EXPECT_EQ(coches.Items(0)->Numero, 1);
    EXPECT_EQ(coches.Items(0)->Vueltas, 2);
    EXPECT_EQ(coches.Items(1)->Nombre, QStringLiteral("Sesion 2"));
    EXPECT_EQ(coches.Items(1)->Vueltas, 1);
    // Two laps and one lap; titles, column headings, blank lines and totals give none.
    EXPECT_EQ(vueltas.Count(), 3);
}

TEST(TListaVueltas, ABadLineReportsItsNumberAndKeepsTheLapsBefore)
{
    // The fourth line has a letter in its total time. The line after it is good, but must not be
    // read, since the reading ends at the error.
    const QStringList lineas{
        QStringLiteral("RACE PARAMETERS:"),
        Linea(1, QStringLiteral("Eva"), 1, QStringLiteral("00:00:20.000"), QStringLiteral("00:20.000")),
        Linea(1, QStringLiteral("Eva"), 2, QStringLiteral("00:00:41.000"), QStringLiteral("00:21.000")),
        Linea(1, QStringLiteral("Eva"), 3, QStringLiteral("00:01:0x.000"), QStringLiteral("00:21.000")),
        Linea(1, QStringLiteral("Eva"), 4, QStringLiteral("00:01:23.000"), QStringLiteral("00:21.000")),
    };
    TListaCoches coches;
    TListaVueltas vueltas;
    try {
        vueltas.Leer(coches, lineas);
        FAIL() << "no error";
    } catch (const platform::Exception &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Error en linea (4). "))) << e.message();
    }
    // The bad line leaves no half-made lap: the list of laps, the car's counter and the car's own
    // list all agree on two.
    EXPECT_EQ(vueltas.Count(), 2);
    EXPECT_EQ(coches.Items(0)->Vueltas, 2);
    EXPECT_EQ(coches.Items(0)->ListaVueltas.size(), 2);
}

TEST(TListaVueltas, LoadsTheFileTheTimingProgramWrites)
{
    testsupport::TempDir dir;
    const QString fichero = dir.file(QStringLiteral("carrera.dat"));
    const QString linea = Linea(4, QStringLiteral("Íñigo"), 1, QStringLiteral("00:00:21.500"), QStringLiteral("00:21.500"));
    // The accented name shows that letters outside ASCII survive the trip through the file.
    platform::SaveUnicodeLines(fichero, {linea, QStringLiteral("-1")});
    TListaCoches coches;
    TListaVueltas vueltas;
    // Neither a missing file nor an empty one throws, and neither adds a lap.
    vueltas.CargarFichero(dir.file(QStringLiteral("missing.dat")), coches);
    dir.write(QStringLiteral("empty.dat"), QByteArray());
    vueltas.CargarFichero(dir.file(QStringLiteral("empty.dat")), coches);
    EXPECT_EQ(vueltas.Count(), 0);
    vueltas.CargarFichero(fichero, coches);
    ASSERT_EQ(vueltas.Count(), 1);
    EXPECT_EQ(coches.Items(0)->Nombre.trimmed(), QStringLiteral("Íñigo"));
    // Written back, the line is the timing program's up to the rank.
    EXPECT_EQ(vueltas.Items(0)->Texto(), linea.section(QLatin1Char('\t'), 0, 6));
}

TEST(TCoche, OrderingsOfTheLapWindow)
{
    TCoche a(1, QStringLiteral("a")), b(2, QStringLiteral("b")), c(3, QStringLiteral("c"));
    a.Vueltas = 10, a.TiempoTotal = 300 * kSegundo, a.MejorVuelta = 25 * kSegundo;
    b.Vueltas = 10, b.TiempoTotal = 290 * kSegundo, b.MejorVuelta = 0;
    c.Vueltas = 11, c.TiempoTotal = 310 * kSegundo, c.MejorVuelta = 24 * kSegundo;
    QList<TCoche *> lista{&a, &b, &c};
    // The comparison gives a negative, zero or positive number, while std::sort wants a strict
    // "comes before", hence the < 0. More laps go first, then the shorter total: c has 11 laps,
    // and b beats a with 290 s against 300.
    std::sort(lista.begin(), lista.end(), [](TCoche *x, TCoche *y) { return CompararCochesClasificacion(*x, *y) < 0; });
    EXPECT_EQ(lista, (QList<TCoche *>{&c, &b, &a}));
    // A best lap of 0 means there is none, so b goes last; compared as a plain number it would
    // come first.
    std::sort(lista.begin(), lista.end(), [](TCoche *x, TCoche *y) { return CompararCochesMejorVueltaClasificacion(*x, *y) < 0; });
    EXPECT_EQ(lista, (QList<TCoche *>{&c, &a, &b}));
    EXPECT_LT(CompararCochesNumero(a, b), 0);
    // The third argument set to false reverses the order.
    EXPECT_GT(CompararCochesNumero(a, b, false), 0);
    // A car without a total time comes after one with.
    TCoche d(4);
    EXPECT_GT(CompararCochesTiempoTotal(d, a), 0);

    TCoche e(5, QStringLiteral("Eva"));
    // The nick is trimmed and takes the place of Nombre, while the visible name stays the one
    // given at construction. Emptying the visible name makes it fall back to "Flash".
    e.SetNick(QStringLiteral("  Flash "));
    EXPECT_EQ(e.Nick, QStringLiteral("Flash"));
    EXPECT_EQ(e.Nombre, QStringLiteral("Flash"));
    EXPECT_EQ(e.NombreVisible, QStringLiteral("Eva"));
    e.SetNombreVisible(QString());
    EXPECT_EQ(e.NombreVisible, QStringLiteral("Flash"));
}

namespace {

// What a reading leaves: each lap with its car, and each car's counters.
QStringList Leido(const TListaVueltas &vueltas, const TListaCoches &coches)
{
    // Everything is put into text so that two readings compare with one EXPECT_EQ. A new field
    // that both ways of reading must agree on has to be added here, or a difference in it goes
    // unnoticed.
    QStringList r{QStringLiteral("descartar %1").arg(vueltas.DescartarPrimera)};
    for (int i = 0; i < vueltas.Count(); ++i) {
        const TVueltaCorredor &v = *vueltas.Items(i);
        r << QStringLiteral("%1 %2 %3 %4 %5 [%6] %7 %8")
                 .arg(v.Coche->Numero)
                 .arg(v.NumeroVuelta)
                 .arg(v.TiempoTotal.Ms())
                 .arg(v.TiempoVuelta.Ms())
                 .arg(v.MejorVuelta.Ms())
                 .arg(v.Detalle)
                 .arg(v.Rango)
                 .arg(v.EsMejor);
    }
    for (int i = 0; i < coches.Count(); ++i) {
        const TCoche &c = *coches.Items(i);
        // The car's times are doubles in days; rounded to milliseconds they compare exactly, as
        // the laps' own Ms() values do.
        r << QStringLiteral("%1 [%2] %3 %4 %5 %6 %7 %8 %9")
                 .arg(c.Numero)
                 .arg(c.Nombre)
                 .arg(c.Vueltas)
                 .arg(std::llround(c.MejorVuelta * 86400000.0))
                 .arg(c.NumMejorVuelta)
                 .arg(std::llround(c.VueltaMedia * 86400000.0))
                 .arg(std::llround(c.OffsetSalida * 86400000.0))
                 .arg(c.ListaVueltas.size())
                 .arg(c.Puntos.size());
    }
    return r;
}

}  // namespace

// A file read a line at a time gives the laps and cars that its lines read at once give, in each form the timing
// program has written.
TEST(TListaVueltas, AFileReadAsItGoesGivesTheLapsOfItsLines)
{
    testsupport::TempDir dir;
    // The race mixes the special cases: the discard flag, a lap zero, a time with two decimals, a
    // total beyond 24 hours and an end mark followed by ranking lines. Linea writes "A" as the
    // detail, so one line has it swapped for "M", with the tabs in the pattern to leave other
    // letters alone.
    const QStringList carrera{
        QStringLiteral("RACE PARAMETERS:DISCARD FIRST TIME = 1"),
        Linea(9, QStringLiteral("Íñigo"), 0, QStringLiteral("00:00:02.000"), QStringLiteral("00:02.000")),
        Linea(9, QStringLiteral("Íñigo"), 1, QStringLiteral("00:00:25.000"), QStringLiteral("00:23.000"), 2),
        Linea(7, QStringLiteral("Ana"), 1, QStringLiteral("00:00:20.50"), QStringLiteral("00:20.500"), 1),
        Linea(7, QStringLiteral("Ana"), 2, QStringLiteral("00:00:50.000"), QStringLiteral("00:29.500"), 1),
        Linea(9, QStringLiteral("Íñigo"), 2, QStringLiteral("00:00:51.001"), QStringLiteral("00:26.001"), 2)
            .replace(QStringLiteral("\tA\t"), QStringLiteral("\tM\t")),
        Linea(7, QStringLiteral("Ana"), 3, QStringLiteral("25:00:10.000"), QStringLiteral("00:20.000"), 1),
        QStringLiteral("-1"),
        QStringLiteral("1\t7\tAna                 \t3\t00.01.25.000\t00.30.000"),
    };
    const QStringList entreno =
        Sesion({Linea(12, QStringLiteral("Ana"), 1, QStringLiteral("00:00:40.000"), QStringLiteral("00:40.000")),
                Linea(12, QStringLiteral("Ana"), 2, QStringLiteral("00:01:10.000"), QStringLiteral("00:30.000"))}) +
        QStringList{QString()} +
        Sesion({Linea(12, QStringLiteral("Ana"), 1, QStringLiteral("00:00:33.000"), QStringLiteral("00:33.000"))});
    // The accented letters of the race exist in Windows-1252 too, so the same lines can be saved
    // in the three encodings without loss.
    const struct {
        const char *caso;
        QStringList lineas;
        platform::TextEncoding codificacion;
    } casos[] = {
        {"race, UTF-16", carrera, platform::TextEncoding::Utf16LE},
        {"race, UTF-8", carrera, platform::TextEncoding::Utf8},
        {"race, Windows-1252", carrera, platform::TextEncoding::Windows1252},
        {"practice, UTF-16", entreno, platform::TextEncoding::Utf16LE},
    };
    for (const auto &c : casos) {
        const QString fichero = dir.file(QStringLiteral("sesion.dat"));
        platform::SaveTextLines(fichero, c.lineas, c.codificacion);
        // New lists for each case, so nothing of the previous reading can hide a difference.
        TListaCoches cochesLineas, cochesFichero;
        TListaVueltas deLineas, deFichero;
        // Both sides start from the same saved file: one loads its lines whole and passes them to
        // Leer, the other lets CargarFichero read it.
        deLineas.Leer(cochesLineas, platform::LoadTextLines(fichero));
        EXPECT_TRUE(deFichero.CargarFichero(fichero, cochesFichero));
        EXPECT_EQ(Leido(deFichero, cochesFichero), Leido(deLineas, cochesLineas)) << c.caso;
        // Two empty readings would also be equal, so a minimum of laps is asked for.
        EXPECT_GT(deFichero.Count(), 2) << c.caso;
    }
    // The texts the laps hold, and times beyond a day.
    TListaCoches coches;
    TListaVueltas vueltas;
    // The last case left the practice session under this name, so the race is saved again.
    platform::SaveUnicodeLines(dir.file(QStringLiteral("sesion.dat")), carrera);
    vueltas.CargarFichero(dir.file(QStringLiteral("sesion.dat")), coches);
    ASSERT_EQ(vueltas.Count(), 6);
    EXPECT_EQ(vueltas.Items(4)->Detalle, QStringLiteral("M"));
    // 25:00:10.000 is 90010 s: the hours are not cut at a day.
    EXPECT_EQ(vueltas.Items(5)->TiempoTotal.Ms(), 90010000);
    // "20.50" is 20 s and 50 hundredths, so 20500 ms.
    EXPECT_EQ(vueltas.Items(2)->TiempoTotal.Ms(), 20500);
}

// A lap line whose lap number no race reaches, or whose time no race lasts, is a bad line.
TEST(TListaVueltas, ALapNoRaceHoldsIsABadLine)
{
    const QString bueno = QStringLiteral("00:00:20.000");
    // The second line's lap number and total time.
    const std::pair<int, QString> casos[] = {
        {MaxNumeroVuelta + 1, bueno},
        {100000000, bueno},
        {-2, bueno},
        {1, QStringLiteral("99999999999999999999:00:00.000")},
    };
    for (const auto &[vuelta, total] : casos) {
        TListaCoches coches;
        TListaVueltas vueltas;
        const QStringList lineas{Linea(1, QStringLiteral("Eva"), 1, bueno, QStringLiteral("00:20.000")),
                                 Linea(1, QStringLiteral("Eva"), vuelta, total, QStringLiteral("00:20.000"))};
        try {
            vueltas.Leer(coches, lineas);
            // ADD_FAILURE does not leave the test, unlike FAIL, so the remaining cases still run.
            ADD_FAILURE() << vuelta;
        } catch (const platform::Exception &e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Error en linea (2). "))) << e.message().toStdString();
        }
        // The good first line stays, and the refused one changes neither the list nor the car's
        // counter.
        EXPECT_EQ(vueltas.Count(), 1) << vuelta;
        EXPECT_EQ(coches.Items(0)->Vueltas, 1) << vuelta;
    }
    TListaCoches coches;
    TListaVueltas vueltas;
    // The limit itself is still a valid lap number.
    vueltas.Leer(coches, {Linea(1, QStringLiteral("Eva"), MaxNumeroVuelta, bueno, QStringLiteral("00:20.000"))});
    EXPECT_EQ(vueltas.Items(0)->NumeroVuelta, MaxNumeroVuelta);
}

// A file larger than any race's is refused before a line of it is read: the laps already held stay.
TEST(TListaVueltas, AFileLargerThanAnyRaceIsRefused)
{
    testsupport::TempDir dir;
    const QString fichero = dir.file(QStringLiteral("carrera.dat"));
    platform::SaveUnicodeLines(fichero, {Linea(4, QStringLiteral("Ana"), 1, QStringLiteral("00:00:21.500"),
                                               QStringLiteral("00:21.500"))});
    TListaCoches coches;
    TListaVueltas vueltas;
    // A good file goes first, so that there are laps to lose if the refusal came after the lists
    // were cleared.
    vueltas.CargarFichero(fichero, coches);
    // One byte past the limit, the smallest size that must be refused.
    const QString grande = dir.sparse(QStringLiteral("grande.dat"), MaxBytesFicheroVueltas + 1);
    try {
        vueltas.CargarFichero(grande, coches);
        FAIL() << "no error";
    } catch (const platform::FileError &e) {
        EXPECT_TRUE(e.message().contains(grande)) << e.message().toStdString();
    }
    EXPECT_EQ(vueltas.Count(), 1);
    EXPECT_EQ(coches.Count(), 1);
}

// The progress hears of a long file as it is read and may stop it: the laps read so far stay.
TEST(TListaVueltas, TheProgressOfAReadingMayStopIt)
{
    testsupport::TempDir dir;
    const QString fichero = dir.file(QStringLiteral("larga.dat"));
    platform::UnicodeLineWriter escritor(fichero);
    for (int v = 1; v <= 10000; ++v) {
        // Laps of 20 s each, with the total split into hours, minutes and seconds: lap 200 is at
        // 4000000 ms, written 01:06:40.000, and lap 10000 at 55:33:20.000.
        const qint64 ms = v * 20000LL;
        escritor.Write(Linea(1, QStringLiteral("Ana"), v,
                             QStringLiteral("%1:%2:%3.000")
                                 .arg(ms / 3600000, 2, 10, QLatin1Char('0'))
                                 .arg(ms / 60000 % 60, 2, 10, QLatin1Char('0'))
                                 .arg(ms / 1000 % 60, 2, 10, QLatin1Char('0')),
                             QStringLiteral("00:20.000")));
    }
    // The readings below open the file by its name, so the writing has to be finished first.
    escritor.Commit();

    QList<qint64> avisos;
    qint64 tamano = 0;
    TListaCoches coches;
    TListaVueltas vueltas;
    EXPECT_TRUE(vueltas.CargarFichero(fichero, coches, [&](qint64 leidos, qint64 total) {
        avisos << leidos;
        tamano = total;
        return true;
    }));
    EXPECT_EQ(vueltas.Count(), 10000);
    // A single notice at the end would not do: a long file has to report along the way.
    ASSERT_GE(avisos.size(), 2);
    // The bytes read never go back, and the last notice equals the file's size, so a progress bar
    // reaches its end.
    EXPECT_TRUE(std::is_sorted(avisos.begin(), avisos.end()));
    EXPECT_EQ(avisos.last(), QFileInfo(fichero).size());
    EXPECT_EQ(tamano, QFileInfo(fichero).size());

    TListaCoches otros;
    TListaVueltas parada;
    // The callback refuses at its first notice, and the reading answers false. That notice has to
    // come after some laps and before the last, so the count lies strictly between 0 and 10000.
    EXPECT_FALSE(parada.CargarFichero(fichero, otros, [](qint64, qint64) { return false; }));
    EXPECT_GT(parada.Count(), 0);
    EXPECT_LT(parada.Count(), 10000);
    // The file has one car, whose counter must match the laps kept: stopping leaves both lists in
    // step.
    EXPECT_EQ(otros.Items(0)->Vueltas, parada.Count());
}

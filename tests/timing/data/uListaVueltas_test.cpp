/*
 * Exercises the in-memory lap session and its files: one lap's text line, the whole lap file with
 * its summary and final figures, and the practice file. Laps are built by hand, added to the list
 * and linked to their cars, then written, read back, split, joined, excluded or removed. Adding a
 * lap only lists it, so tests that need car figures set them or have them calculated. The Le Mans
 * and first detection settings are globals, and the fixture clears them after each test.
 */
#include "KolvarTest.h"
#include "RaceDataTestSupport.h"
#include "TempDir.h"

#include "Exception.h"
#include "RaceSettings.h"
#include "TextFile.h"
#include "uAjustesCarrera.h"

#include "VueltasSesion.h"
#include "uConfig.h"
#include "uFormatW.h"
#include "uGlobal.h"
#include "uListaVueltas.h"

using namespace timing;
using namespace racedatatest;

namespace {

// A race definition with cars of race numbers 1..n and a session lap list.
class SessionTest : public ::testing::Test {
protected:
    // Cars get race numbers 1 to 3 and driver ids 11 to 13, so a mix-up of the two kinds of number
    // shows up.
    SessionTest()
    {
        for (int i = 1; i <= 3; ++i) {
            auto *c = new TCoche;
            c->Dorsal = i;
            c->IdPiloto = 10 + i;
            c->SetNombre(QStringLiteral("Piloto %1").arg(i));
            config_.Coches << c;
        }
    }
    // Both flags are globals that tests switch on; left set, they would change the lap files and
    // means of later tests.
    ~SessionTest() override { CountFirstLapLeMans = ContarPrimeraDeteccion = false; }

    // Race numbers start at 1 and the cars were added in order, so the index is one less.
    TCoche *Car(int dorsal) { return config_.Coches[dorsal - 1]; }

    // The new lap belongs to the caller until it is added to the list. Its position equals the
    // race number, so car 2 prints as Rnk 2.
    TVueltaCorredor *Vuelta(int dorsal, int numero, double segundos, double total)
    {
        auto *v = new TVueltaCorredor;
        v->Coche = Car(dorsal);
        v->NumeroVuelta = numero;
        v->TiempoVuelta = S(segundos);
        v->TiempoTotal = S(total);
        v->Origen = QStringLiteral("A");
        v->PosicionEnVuelta = dorsal;
        return v;
    }

    // Uses the same file name on each call, so a second call within a test replaces the first
    // file.
    QString Guardar(const QStringList &lineas)
    {
        platform::SaveUnicodeLines(dir_.file(QStringLiteral("carrera.dat")), lineas);
        return dir_.file(QStringLiteral("carrera.dat"));
    }

    testsupport::TempDir dir_;
    TConfiguracion config_;
    TListaVueltas vueltas_;
};

}  // namespace

TEST_F(SessionTest, LapLineFields)
{
    // The name field is exactly 20 characters wide: these 26 letters are cut after T, and shorter
    // names are padded with blanks.
    Car(1)->SetNombre(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ"));
    // The total always shows hours and does not wrap at a day: 90000.5 s is 25:00:00.500. A lap
    // time gains its hours field when it reaches an hour, so 83.456 s is 01:23.456 but 61 minutes
    // is 01:01:00.000.
    const struct {
        int dorsal;
        double vuelta, total;
        bool excluida;
        const char *linea;
    } casos[] = {
        {1, 83.456, 3723.004, false, "1\tABCDEFGHIJKLMNOPQRST\t4\t01:02:03.004\t01:23.456\tA\tRnk 1\tN\t0"},
        {2, 61 * 60.0, 90000.5, true, "2\tPiloto 2            \t4\t25:00:00.500\t01:01:00.000\tA\tRnk 2\tS\t0"},
    };
    for (const auto &caso : casos) {
        std::unique_ptr<TVueltaCorredor> v(Vuelta(caso.dorsal, 4, caso.vuelta, caso.total));
        v->SetExcluida(caso.excluida);
        EXPECT_EQ(v->Texto(), QString::fromLatin1(caso.linea));
        // Every line reads back to the same lap, hours included.
        TVueltaCorredor leida;
        leida.Leer(v->Texto(), config_.Coches, false);
        // Times are compared in whole milliseconds, the precision of the text.
        EXPECT_EQ(TiempoAMs(leida.TiempoVuelta), TiempoAMs(v->TiempoVuelta)) << caso.linea;
        EXPECT_EQ(TiempoAMs(leida.TiempoTotal), TiempoAMs(v->TiempoTotal)) << caso.linea;
        EXPECT_EQ(leida.Excluida(), caso.excluida);
        // Leer counted the lap into the car, so the car is reset before the next case.
        Car(caso.dorsal)->Reiniciar(0);
    }
}

TEST_F(SessionTest, ReadingALapCountsItIntoItsCar)
{
    TVueltaCorredor v;
    // The car is found by race number; the name x plays no part. The empty last field means no
    // team member.
    v.Leer(QStringLiteral("2\tx\t1\t00:00:25.000\t00:25.000\tM\tRnk 3\tN\t"), config_.Coches, false);
    EXPECT_EQ(v.Coche, Car(2));
    EXPECT_EQ(v.Origen, QStringLiteral("M"));
    EXPECT_EQ(v.PosicionEnVuelta, 3);
    // The first counted lap of a car is its best, having nothing to beat.
    EXPECT_TRUE(v.EsMejor);
    EXPECT_EQ(Car(2)->Vueltas, 1);
    EXPECT_EQ(v.Miembro, nullptr);
}

// A lap keeps its origin in two bytes; whatever text a lap file gave comes back in its line as it was.
TEST_F(SessionTest, TheOriginOfALapLineComesBackAsRead)
{
    // X2 fills both bytes, and the empty origin must still keep its tab, or the fields after it
    // would shift.
    for (const QString &origen : {QStringLiteral("A"), QStringLiteral("M"), QStringLiteral("X2"), QString()}) {
        TVueltaCorredor v;
        const QString linea = QStringLiteral("2\tPiloto 2            \t1\t00:00:25.000\t00:25.000\t%1\tRnk 3\tN\t0")
                                  .arg(origen);
        v.Leer(linea, config_.Coches, false);
        EXPECT_EQ(v.Origen, origen);
        EXPECT_EQ(v.Texto(), linea);
        Car(2)->Reiniciar(0);
    }
}

TEST_F(SessionTest, MemberField)
{
    auto *miembro = new TCoche;
    miembro->IdPiloto = 77;
    Car(1)->Miembros << miembro;
    const struct {
        const char *campo;
        bool conMiembro;
    } casos[] = {{"", false}, {"  ", false}, {"X", false}, {"77", true}, {"78", false}};
    // Empty, blank, non-numeric and unknown ids all give a lap without a member instead of an
    // error. Only 77 matches a member's driver id.
    for (const auto &caso : casos) {
        TVueltaCorredor v;
        v.Leer(QStringLiteral("1\tx\t1\t00:00:25.000\t00:25.000\tA\tRnk 1\tN\t") + QLatin1String(caso.campo),
               config_.Coches, false);
        EXPECT_EQ(v.Miembro != nullptr, caso.conMiembro) << caso.campo;
    }
    // Five lines were read for the car, but only the one naming this member counts for it.
    EXPECT_EQ(miembro->Vueltas, 1);
    EXPECT_DOUBLE_EQ(miembro->TiempoMejor, S(25));
}

TEST_F(SessionTest, BadLinesThrowAndLeaveTheCarUntouched)
{
    // A null message means that any platform exception will do, since the text is not compared.
    const struct {
        const char *linea;
        const char *mensaje;
    } casos[] = {
        {"9\tx\t1\t00:00:25.000\t00:25.000\tA\tRnk 1\tN\t0", "Error procesando fichero de datos: Piloto no existe"},
        {"1\tx\tuno\t00:00:25.000\t00:25.000\tA\tRnk 1\tN\t0", nullptr},
        {"1\tx\t1\t00:00:25.000\t00:25.000\tA\tRnk z\tN\t0", nullptr},
        {"1\tx\t1\t00:00:2x.000\t00:25.000\tA\tRnk 1\tN\t0", nullptr},
    };
    for (const auto &caso : casos) {
        TVueltaCorredor v;
        try {
            v.Leer(QLatin1String(caso.linea), config_.Coches, false);
            ADD_FAILURE() << caso.linea;
        } catch (const platform::Exception &e) {
            if (caso.mensaje) {
                EXPECT_EQ(e.message(), QLatin1String(caso.mensaje));
            }
        }
        // The bad field may sit late in the line, so all fields have to be read before the car is
        // changed; otherwise a rejected line would leave a lap counted.
        EXPECT_EQ(Car(1)->Vueltas, 0) << caso.linea;
    }
}

TEST_F(SessionTest, LapFileOfASessionWithoutLapsIsNotWritten)
{
    vueltas_.GuardarListado(dir_.file(QStringLiteral("vacia.dat")), config_);
    EXPECT_FALSE(QFileInfo::exists(dir_.file(QStringLiteral("vacia.dat"))));
}

TEST_F(SessionTest, LapFileLines)
{
    config_.lemans = true;
    CountFirstLapLeMans = ContarPrimeraDeteccion = true;
    vueltas_.AgregarVuelta(Vuelta(1, 1, 20.5, 20.5));
    vueltas_.AgregarVuelta(Vuelta(2, 0, 21, 21));  // no lap: left out
    // The summary below the laps takes its numbers from the cars, not from the list, so they are
    // filled in here.
    Car(1)->Vueltas = 1;
    Car(1)->TotalTiempo = S(20.5);
    Car(1)->TiempoMejor = S(20.5);
    const QString fichero = dir_.file(QStringLiteral("carrera.dat"));
    vueltas_.GuardarListado(fichero, config_, VueltaRapidaSesion{1, S(20.5)});
    // These two bytes mark the file as little-endian UTF-16.
    EXPECT_TRUE(dir_.read(QStringLiteral("carrera.dat")).startsWith("\xFF\xFE"));
    // The -1 line ends the laps. The summary after it has a row for each car, with hundredths
    // after a dot: 20.5 s is 00.20.50. Final figures appear only for car 1, the one with a lap.
    EXPECT_EQ(platform::LoadTextLines(fichero),
              (QStringList{QStringLiteral("RACE PARAMETERS:DISCARD FIRST TIME = 1"),
                           QStringLiteral("1\tPiloto 1            \t1\t00:00:20.500\t00:20.500\tA\tRnk 1\tN\t0"),
                           QStringLiteral("-1"),
                           QStringLiteral("1\t1\tPiloto 1             \t1\t00.00.20.50 \t00.20.50 "),
                           QStringLiteral("2\t2\tPiloto 2             \t0\t00.00.00.00 \t00.00.00 "),
                           QStringLiteral("3\t3\tPiloto 3             \t0\t00.00.00.00 \t00.00.00 "), QString(),
                           QStringLiteral("BEST LAP TIME:\t00.20.50 \tPiloto 1             "),
                           QStringLiteral("FINAL FIGURES:\t1\t0\t00:00:00.000\t00:00:00.000\t00:00:00.000\t100.0000")}));
    // With the clock started by the first detection that detection is no lap, whatever CountFirstLapLeMans says.
    ContarPrimeraDeteccion = false;
    vueltas_.GuardarListado(fichero, config_, VueltaRapidaSesion{1, S(20.5)});
    EXPECT_FALSE(platform::LoadTextLines(fichero).first().startsWith(QStringLiteral("RACE PARAMETERS:")));
}

// The figures a car ended with come back to the car of that race number; a line that names no car or holds no
// time changes nothing.
TEST_F(SessionTest, FinalFiguresGoBackToTheirCars)
{
    vueltas_.AgregarVuelta(Vuelta(1, 1, 20.5, 20.5));
    TCoche &c = *Car(1);
    c.Vueltas = 1;
    c.VueltasEstimadas = 29;
    c.TiempoEstimado = S(601.25);
    c.TiempoMedio = S(20.5);
    c.Desviacion = S(0.125);
    c.Consistencia = 99.3902;
    const QString fichero = dir_.file(QStringLiteral("carrera.dat"));
    vueltas_.GuardarListado(fichero, config_, VueltaRapidaSesion{});
    // The written file supplies the line for car 1, and two faulty lines are added: one for car 2
    // with a letter in a time, one for car 9, which is not in the list.
    QStringList lineas = platform::LoadTextLines(fichero);
    lineas << QStringLiteral("FINAL FIGURES:\t2\t7\t00:00:0x.000\t00:00:01.000\t00:00:00.000\t100.0000")
           << QStringLiteral("FINAL FIGURES:\t9\t7\t00:00:01.000\t00:00:01.000\t00:00:00.000\t100.0000");
    TListaCoches coches;
    for (int dorsal = 1; dorsal <= 2; ++dorsal) {
        coches << new TCoche;
        coches.last()->Dorsal = dorsal;
        // A value other than 0 or 7 shows whether a faulty line touched the car.
        coches.last()->VueltasEstimadas = 3;
    }
    TListaVueltas::CifrasFinalesListado(lineas, coches);
    EXPECT_EQ(coches[0]->VueltasEstimadas, 29);
    EXPECT_EQ(TiempoAMs(coches[0]->TiempoEstimado), 601250);
    EXPECT_EQ(TiempoAMs(coches[0]->TiempoMedio), 20500);
    EXPECT_EQ(TiempoAMs(coches[0]->Desviacion), 125);
    EXPECT_DOUBLE_EQ(coches[0]->Consistencia, 99.3902);
    // The 7 laps on the faulty line were readable, but the time after them was not. Nothing from
    // such a line may be applied, so the 3 stays.
    EXPECT_EQ(coches[1]->VueltasEstimadas, 3);
    coches.Vaciar();
}

// A car's consistency comes back from the lap file as it was, so the reloaded race shows the two decimals it
// ended with: 88.53504 shows 88.54, and as 88.5350 it came back as 88.53. A value of four decimals keeps its text.
TEST_F(SessionTest, TheConsistencyComesBackAsItWas)
{
    vueltas_.AgregarVuelta(Vuelta(1, 1, 20.5, 20.5));
    TCoche &c = *Car(1);
    c.Vueltas = 1;
    c.TiempoMedio = S(20.5);
    struct Caso {
        double consistencia;
        const char *texto;  // in the file, when it is written with four decimals
    };
    // A third has no finite decimal form, and 88.534999999 would become 88.5350 with four
    // decimals. Such values need more digits in the file, while those that fit in four keep the
    // short form.
    for (const Caso &caso : {Caso{99.3902, "99.3902"}, Caso{100, "100.0000"}, Caso{88.53504, nullptr},
                             Caso{88.534999999, nullptr}, Caso{-12.25, "-12.2500"}, Caso{1.0 / 3, nullptr}}) {
        c.Consistencia = caso.consistencia;
        const QString fichero = dir_.file(QStringLiteral("carrera.dat"));
        vueltas_.GuardarListado(fichero, config_, VueltaRapidaSesion{});
        const QStringList lineas = platform::LoadTextLines(fichero);
        const QString linea = lineas.filter(QStringLiteral("FINAL FIGURES:")).value(0);
        if (caso.texto) {
            EXPECT_TRUE(linea.endsWith(QLatin1Char('\t') + QLatin1String(caso.texto))) << linea.toStdString();
        }
        TListaCoches coches;
        coches << new TCoche;
        coches.last()->Dorsal = c.Dorsal;
        TListaVueltas::CifrasFinalesListado(lineas, coches);
        // Compared exactly, not with a tolerance, because a tiny difference can tip the rounding
        // of the second decimal.
        EXPECT_EQ(coches[0]->Consistencia, caso.consistencia) << linea.toStdString();
        EXPECT_EQ(manager::FormatW(QStringLiteral("%.2n%%"), {coches[0]->Consistencia}),
                  manager::FormatW(QStringLiteral("%.2n%%"), {caso.consistencia}));
        coches.Vaciar();
    }
}

TEST_F(SessionTest, ReloadingALapFileReplacesTheSession)
{
    const QString fichero = Guardar({
        QStringLiteral("1\tx\t1\t00:00:30.000\t00:30.000\tA\tRnk 1\tN\t0"),
        QStringLiteral("2\tx\t1\t00:00:31.000\t00:31.000\tA\tRnk 2\tN\t0"),
        QStringLiteral("1\tx\t2\t00:00:58.000\t00:28.000\tA\tRnk 1\tN\t0"),
        QStringLiteral("-1"),
        QStringLiteral("1\t1\tPiloto 1\t2\t00.00.58.00 \t00.28.00 "),
    });
    // The second pass starts from cars that already have laps, so loading has to reset their
    // figures and lap lists as well as the session.
    for (int vez = 0; vez < 2; ++vez) {
        vueltas_.CargarListado(fichero, config_);
        EXPECT_EQ(vueltas_.Count(), 3) << "reading twice never doubles the laps";
        EXPECT_EQ(Car(1)->Vueltas, 2);
        EXPECT_EQ(Car(1)->ListaVueltas.size(), 2);
        EXPECT_DOUBLE_EQ(Car(1)->TiempoMejor, S(28));
        EXPECT_EQ(Car(1)->VueltaMejor, 2);
        // The mean is the total divided by the laps: 58 s over 2.
        EXPECT_NEAR(Car(1)->TiempoMedio, S(29), 1e-12);
    }
}

TEST_F(SessionTest, AReloadLeavesTheConsistencyOfLapByLapCounting)
{
    // All of these are whole milliseconds, so the text lines lose nothing and the reloaded figures
    // can match.
    const double tiempos[] = {30, 28, 31, 29.5};
    QStringList lineas;
    double total = 0;
    int n = 0;
    for (double t : tiempos) {
        total += t;
        TVueltaCorredor *v = Vuelta(2, ++n, t, total);
        lineas << v->Texto();
        // Here the figures grow lap by lap, whereas the reload below works them out from the file.
        // Both ways must agree.
        Car(2)->AnadirVuelta(false, false, v->TiempoVuelta, v->TiempoTotal);
        vueltas_.AgregarVuelta(v);
    }
    const double desviacion = Car(2)->Desviacion;
    const double consistencia = Car(2)->Consistencia;
    // With a deviation of zero the comparisons below would prove nothing.
    ASSERT_GT(desviacion, 0);
    vueltas_.CargarListado(Guardar(lineas), config_);
    EXPECT_DOUBLE_EQ(Car(2)->Desviacion, desviacion);
    EXPECT_DOUBLE_EQ(Car(2)->Consistencia, consistencia);
    EXPECT_DOUBLE_EQ(Car(1)->Consistencia, 0) << "a car without laps gets none";
}

TEST_F(SessionTest, LeMansParameterLineDiscardsTheFirstLap)
{
    // Stands in for the race window: it reports a Le Mans race and notes each value it is told to
    // show.
    struct Ventana : RaceWindowLink {
        QList<bool> mostrado;
        bool LeMans() const override { return true; }
        void MostrarPrimeraVuelta(bool contar) override { mostrado << contar; }
        void EnviarActualizacionPrincipal() override {}
    } ventana;
    config_.Servicios.ventana = &ventana;
    const QString fichero = Guardar({
        QStringLiteral("RACE PARAMETERS:DISCARD FIRST TIME = 1"),
        QStringLiteral("1\tx\t1\t00:00:35.000\t00:30.000\tA\tRnk 1\tN\t0"),
        QStringLiteral("1\tx\t2\t00:01:05.000\t00:30.000\tA\tRnk 1\tN\t0"),
        QStringLiteral("1\tx\t3\t00:01:25.000\t00:20.000\tA\tRnk 1\tN\t0"),
    });
    vueltas_.CargarListado(fichero, config_);
    EXPECT_TRUE(CountFirstLapLeMans);
    // The window is told exactly once, with the value from the file.
    EXPECT_EQ(ventana.mostrado, QList<bool>{true});
    // The first lap starts at 5 s; the mean leaves it out: (85 - 5) / 2.
    EXPECT_NEAR(Car(1)->TiempoMedio, S(40), 1e-12);

    CountFirstLapLeMans = true;
    vueltas_.CargarListado(Guardar({QStringLiteral("1\tx\t1\t00:00:35.000\t00:30.000\tA\tRnk 1\tN\t0")}), config_);
    EXPECT_TRUE(CountFirstLapLeMans) << "a file without the line clears nothing";
    EXPECT_EQ(vueltas_.Count(), 1) << "laps start at line 1";
}

TEST_F(SessionTest, BadLinesAreLoggedAndSkippedAndTheSummaryIsNeverRead)
{
    LogCapture log;
    const QString malo = QStringLiteral("9\tx\t1\t00:00:30.000\t00:30.000\tA\tRnk 1\tN\t0");
    // The line after -1 is a valid lap of car 2, which shows that reading stops at the marker and
    // not because of an error.
    vueltas_.CargarListado(Guardar({QStringLiteral("1\tx\t1\t00:00:30.000\t00:30.000\tA\tRnk 1\tN\t0"), malo,
                                    QStringLiteral("-1"),
                                    QStringLiteral("2\tx\t1\t00:00:30.000\t00:30.000\tA\tRnk 1\tN\t0")}),
                           config_);
    EXPECT_EQ(vueltas_.Count(), 1);
    EXPECT_EQ(Car(2)->Vueltas, 0);
    // The log entry joins the exception's text with the rejected line, so the line can be found in
    // the file. The lap before it was still loaded.
    EXPECT_EQ(log.Textos(4),
              QStringList{QStringLiteral("Error procesando fichero de datos: Piloto no existe. ") + malo});
}

// A missing lap file, or one larger than any race's, throws and keeps the session as it was.
TEST_F(SessionTest, ALapFileNotReadKeepsTheSession)
{
    vueltas_.AgregarVuelta(Vuelta(1, 1, 30, 30));
    // The second file is one byte over the limit. Both faults have to be noticed before the
    // session is cleared.
    for (const QString &fichero : {dir_.file(QStringLiteral("no.dat")),
                                   dir_.sparse(QStringLiteral("grande.dat"), manager::MaxBytesFicheroVueltas + 1)}) {
        EXPECT_THROW(vueltas_.CargarListado(fichero, config_), platform::FileError) << fichero.toStdString();
        EXPECT_THROW(TListaVueltas::RelojFinalListado(fichero), platform::FileError) << fichero.toStdString();
        EXPECT_EQ(vueltas_.Count(), 1);
    }
}

TEST_F(SessionTest, SplittingALapHalvesIt)
{
    TVueltaCorredor *o = Vuelta(1, 5, 20, 100);
    o->MejorHastaAhora = S(15);
    Car(1)->TiempoMejor = S(15);
    vueltas_.AgregarVuelta(o);
    auto *n = new TVueltaCorredor;
    // The 20 s lap ending at 100 s becomes two of 10 s, ending at 90 and 100. The new lap takes
    // the second half and the next number.
    n->Dividir(*o);
    EXPECT_DOUBLE_EQ(o->TiempoVuelta, S(10));
    EXPECT_DOUBLE_EQ(o->TiempoTotal, S(90));
    EXPECT_DOUBLE_EQ(n->TiempoVuelta, S(10));
    EXPECT_DOUBLE_EQ(n->TiempoTotal, S(100));
    EXPECT_EQ(n->NumeroVuelta, 6);
    EXPECT_EQ(o->Siguiente, n);
    EXPECT_EQ(n->Anterior, o);
    // Each half of 10 s beats the former best of 15 s, and on the tie the earlier lap 5 holds it.
    EXPECT_DOUBLE_EQ(Car(1)->TiempoMejor, S(10));
    EXPECT_EQ(Car(1)->VueltaMejor, 5);
    EXPECT_DOUBLE_EQ(n->MejorHastaAhora, S(10));
    // Dividir links the two laps to each other but does not list the new one; that takes this
    // separate call.
    vueltas_.InsertarVuelta(n);

    // Joining restores 20 s ending at 100 s and unlinks the second half, but leaves it in the
    // list.
    o->UnirSiguiente();
    EXPECT_DOUBLE_EQ(o->TiempoVuelta, S(20));
    EXPECT_DOUBLE_EQ(o->TiempoTotal, S(100));
    EXPECT_EQ(o->Siguiente, nullptr);
    // Take the lap out before deleting it, or the list and the car would keep a dangling pointer.
    // Once out, it is the caller's to delete.
    vueltas_.QuitarVuelta(n);
    delete n;
    EXPECT_EQ(Car(1)->ListaVueltas.size(), 1);
}

TEST_F(SessionTest, InsertedLapGoesBeforeTheCarsLaterLap)
{
    vueltas_.AgregarVuelta(Vuelta(1, 1, 30, 30));
    vueltas_.AgregarVuelta(Vuelta(2, 1, 30, 31));
    vueltas_.AgregarVuelta(Vuelta(1, 3, 30, 90));
    // The list holds car 1 lap 1, car 2 lap 1 and car 1 lap 3, so this lap goes in at index 2,
    // just before lap 3.
    TVueltaCorredor *nueva = Vuelta(1, 2, 30, 60);
    vueltas_.InsertarVuelta(nueva);
    EXPECT_EQ(vueltas_.IndexOf(nueva), 2);
    // Car 3 has no later lap, so this one goes to the end although its total of 60 s is below the
    // 90 s already listed. Total time does not decide the place.
    TVueltaCorredor *ultima = Vuelta(3, 9, 30, 60);
    vueltas_.InsertarVuelta(ultima);
    EXPECT_EQ(vueltas_.IndexOf(ultima), 4);
    TVueltaCorredor ajena;
    vueltas_.QuitarVuelta(&ajena);  // not listed: left alone
    EXPECT_EQ(vueltas_.Count(), 5);
}

TEST_F(SessionTest, ExcludingAndCountingAgainKeepTheBest)
{
    TVueltaCorredor *a = Vuelta(1, 1, 30, 30);
    TVueltaCorredor *b = Vuelta(1, 2, 28, 58);
    vueltas_.AgregarVuelta(a);
    vueltas_.AgregarVuelta(b);
    // Adding laps does not set the best, so it is worked out once before the exclusions start.
    Car(1)->RecalcularMejorVuelta();
    b->SetExcluida(true);
    EXPECT_DOUBLE_EQ(Car(1)->TiempoMejor, S(30));
    b->SetExcluida(false);
    EXPECT_DOUBLE_EQ(Car(1)->TiempoMejor, S(28)) << "a lap counted again that beats the best is the best";
    a->SetExcluida(true);
    b->SetExcluida(true);
    // With no counted lap left the best goes back to zero, which stands for no best.
    EXPECT_DOUBLE_EQ(Car(1)->TiempoMejor, 0);
}

TEST_F(SessionTest, ClearUnlinksEveryLap)
{
    vueltas_.Reglas = {1, 3, 0, true};
    vueltas_.AgregarVuelta(Vuelta(1, 1, 30, 30));
    vueltas_.AgregarVuelta(Vuelta(2, 1, 30, 31));
    vueltas_.Clear();
    EXPECT_EQ(vueltas_.Count(), 0);
    // The cars outlive the laps and point to them from their own list and from the windows of
    // consecutive laps. Clear has to empty both, or the cars would keep pointers to laps that have
    // left the session.
    for (TCoche *c : config_.Coches) {
        EXPECT_TRUE(c->ListaVueltas.isEmpty());
        for (const auto &ventana : c->VentanasConsecutivas)
            EXPECT_TRUE(ventana.isEmpty());
    }
}

TEST_F(SessionTest, LapJson)
{
    std::unique_ptr<TVueltaCorredor> v(Vuelta(1, 3, 23.4565, 80));
    Car(1)->TiempoMejor = S(23.4565);
    // Times are whole milliseconds, rounded: 23.4565 s gives 23457. The b field is 1 here because
    // the lap equals the car's best.
    EXPECT_EQ(v->JSON(), QByteArray(R"({"l": 3, "tt": 80000, "lt": 23457, "b": 1})"));
}

TEST_F(SessionTest, PracticeFileNameStaysInItsFolder)
{
    TCoche c;
    c.IdPiloto = 7;
    c.SetNombre(QStringLiteral("A/B"));
    c.Transponder = QStringLiteral("123");
    // The name is driver id, name and transponder joined by dots. The slash in A/B becomes a dash,
    // since it would otherwise name a subfolder.
    EXPECT_EQ(FicheroEntreno(QStringLiteral("/datos/Entrenamientos/2024/may/06"), c),
              QStringLiteral("/datos/Entrenamientos/2024/may/06/7.A-B.123.dat"));
    const struct {
        const char *nombre;
        const char *limpio;
    } casos[] = {
        {"../../etc/passwd", "----etc-passwd"}, {"a\\b:c", "a-b-c"}, {"<x>*?|\"q\"", "-x----q"},
        {"tab\there\x01", "tabhere"},             {"..", "-"},           {"Muñoz", "Muñoz"},
    };
    for (const auto &caso : casos)
        EXPECT_EQ(NombreFicheroValido(QString::fromUtf8(caso.nombre)), QString::fromUtf8(caso.limpio))
            << caso.nombre;
}

TEST_F(SessionTest, PracticeFileAppendsEachSession)
{
    TCoche &c = *Car(1);
    c.IdPiloto = 7;
    c.Transponder = QStringLiteral("123");
    // The start reference is added to the session start, so the header reads 10:00:02.500.
    c.ReferenciaSalida = S(2.5);
    vueltas_.AgregarVuelta(Vuelta(1, 0, 5, 5));  // a lap without number is in the practice file
    vueltas_.AgregarVuelta(Vuelta(1, 1, 75, 80));
    // A lap of another car, which must not appear in this car's file.
    vueltas_.AgregarVuelta(Vuelta(2, 1, 30, 30));
    c.TotalTiempo = S(80);
    c.TiempoMedio = S(75);
    c.TiempoMejor = S(75);
    c.VueltaMejor = 1;
    const QDateTime inicio(QDate(2024, 5, 6), QTime(10, 0, 0));
    // None of these nested folders exists yet, so the call has to create them.
    const QString carpeta = dir_.file(QStringLiteral("Entrenamientos/2024/may/06"));
    const QString fichero = vueltas_.GuardarFicheroEntrenamiento(carpeta, c, inicio);
    vueltas_.GuardarFicheroEntrenamiento(carpeta, c, inicio);
    const QStringList sesion{
        QStringLiteral("[2024-05-06 10:00:02.500] SESION DE ENTRENAMIENTO DE [Piloto 1] [tx=123]"),
        QStringLiteral("N\tPILOTO              \tV\tT.Total     \tT.Vuelta\tD\tRnk"),
        QStringLiteral("1\tPiloto 1            \t0\t00:00:05.000\t00:05.000\tA\tRnk 1\tN\t0"),
        QStringLiteral("1\tPiloto 1            \t1\t00:01:20.000\t01:15.000\tA\tRnk 1\tN\t0"),
        QString(),
        QStringLiteral("Tiempo Total: 00:01:20.000"),
        QStringLiteral("Tiempo Medio: 75.000"),
        QStringLiteral("Mejor Vuelta: 75.000 [1]"),
    };
    EXPECT_EQ(fichero, carpeta + QStringLiteral("/7.Piloto 1.123.dat"));
    // The second call appends after a blank line and leaves the first session as it was.
    EXPECT_EQ(platform::LoadTextLines(fichero), sesion + QStringList{QString()} + sesion);
}

/*
 * Checks how a race file becomes a configuration and how a configuration is written back as a
 * file. Most tests write a few lines to a temporary file, read them and compare the fields; driver
 * lookups go to a recording directory, so the calls and their order can be checked as well.
 * Refused files have to leave the definition untouched, whereas a bad number met while reading
 * keeps what came before it. Times are held as fractions of a day, hence the factor 86400 in the
 * comparisons. The last tests take the number formatter, the field splitters, the sorting and the
 * top-Q list on their own, without a file.
 */
#include "KolvarTest.h"
#include "RaceDataTestSupport.h"
#include "TempDir.h"

#include "Exception.h"
#include "TextFile.h"
#include "uConfig.h"
#include "uGlobal.h"

#include <QMap>

#include <utility>

using namespace timing;
using namespace racedatatest;

namespace {

// A race file written as the program writes them (UTF-16LE with BOM, CR LF) from its lines.
QString FicheroCarrera(testsupport::TempDir &dir, const QStringList &lineas,
                       const QString &nombre = QStringLiteral("carrera.rcf"))
{
    // Calls with the default name share one file, so each case of a loop overwrites the file of
    // the case before.
    platform::SaveUnicodeLines(dir.file(nombre), lineas);
    return dir.file(nombre);
}

class RaceFileTest : public ::testing::Test {
protected:
    // Reads into the fixture's own configuration, not a new one, so a test can still look at what
    // is left in it after the reading has thrown.
    TConfiguracion &Leer(const QStringList &lineas, bool mantener = false)
    {
        config_.LeerFicheroCarrera(FicheroCarrera(dir_, lineas), mantener);
        return config_;
    }

    testsupport::TempDir dir_;
    // Answers from the drivers a test puts in it and notes each call as text. It is declared
    // before config_, which keeps its address.
    RecordingDirectory pilotos_;
    TConfiguracion config_{ServiciosCarrera{QString(), &pilotos_, nullptr, nullptr}};
};

}  // namespace

TEST_F(RaceFileTest, DurationValues)
{
    // A number followed by "laps" sets mode 1 and the lap count; a plain number is seconds, kept
    // as a fraction of a day (300 becomes 300/86400). A text that is no number gives 0 and does
    // not throw, unlike a bad value for run.
    const struct {
        const char *valor;
        int modo;
        int vueltas;
        double segundos;
    } casos[] = {{"20 laps", 1, 20, 0}, {"300", 0, 0, 300}, {"cinco", 0, 0, 0}, {"90.5", 0, 0, 90.5}};
    for (const auto &caso : casos) {
        // A new configuration for each case, so that a key that had no effect shows the default
        // and not the value of the case before.
        TConfiguracion c;
        c.LeerFicheroCarrera(FicheroCarrera(dir_, {QStringLiteral("duration: ") + QLatin1String(caso.valor)}), false);
        EXPECT_EQ(c.ModoDuracion, caso.modo) << caso.valor;
        EXPECT_EQ(c.VueltasDuracion, caso.vueltas) << caso.valor;
        EXPECT_NEAR(c.duration * 86400, caso.segundos, 1e-9) << caso.valor;
    }
}

TEST_F(RaceFileTest, FlagsAndNumbers)
{
    // The two flags follow different rules. lemans is on for any of the values here except 0, even
    // an empty one, while BestLapConsecutive takes 1 but not "true". Keys match in any case, and
    // the minimum lap time accepts a comma or a point: both "2,5" and "2.5" give 2500 ms.
    const struct {
        const char *linea;
        bool lemans;
        bool consecutivas;
        int minimoMs;
    } casos[] = {
        {"lemans: 1", true, false, 0},          {"lemans: cualquiera", true, false, 0},
        {"lemans:", true, false, 0},            {"LEMANS: 0", false, false, 0},
        {"BestLapConsecutive: true", false, false, 0}, {"BestLapConsecutive: 1", false, true, 0},
        {"min_lap_time: 2,5", false, false, 2500},     {"min_lap_time: 2.5", false, false, 2500},
        {"min_lap_time: 2.55", false, false, 2550},
    };
    for (const auto &caso : casos) {
        TConfiguracion c;
        c.LeerFicheroCarrera(FicheroCarrera(dir_, {QLatin1String(caso.linea)}), false);
        EXPECT_EQ(c.lemans, caso.lemans) << caso.linea;
        EXPECT_EQ(c.BestLapConsecutive, caso.consecutivas) << caso.linea;
        EXPECT_EQ(c.MinVueltaMs, caso.minimoMs) << caso.linea;
    }
}

TEST_F(RaceFileTest, OwnCarLineLooksUpTheDriverByTransponder)
{
    // The transponder of the first line is known, so driver 42 and his full name win over the
    // "Pedro" of the line.
    pilotos_.pilotos = {{42, QStringLiteral("Ana Ruiz"), QStringLiteral("ZX81")}};
    Leer({QStringLiteral("CAR: 3 0 ZX81 3.500 Pedro"), QStringLiteral("car: 4 0 1234 1.234.567 Luis Gil")});
    ASSERT_EQ(config_.Coches.size(), 2);
    const TCoche *c = config_.Coches[0];
    EXPECT_EQ(c->Numero, 3);
    // The point is read as a thousands mark and the first one is removed: 3.500 becomes 3500. In
    // 1.234.567 one point is left, which makes 1234.567, no integer, hence the 0 below.
    EXPECT_EQ(c->Frecuencia, 3500);
    EXPECT_EQ(c->IdPiloto, 42);
    EXPECT_EQ(c->Nombre, QStringLiteral("Ana Ruiz")) << "the full name comes from the drivers table";
    EXPECT_EQ(c->Dorsal, 1);
    EXPECT_EQ(c->Tecla, 114);
    const TCoche *d = config_.Coches[1];
    EXPECT_EQ(d->Frecuencia, 0) << "two points: not a number after the first is removed";
    EXPECT_EQ(d->PosicionSalida, 2);
    EXPECT_EQ(d->Nombre, QStringLiteral("Luis Gil")) << "the line's name runs to the end of the line";
    // Order of the lookups: first the driver id of the line, here 0, then the transponder. A
    // driver found by neither is stored under the name of the line, which is why Luis Gil has a
    // third call and Ana Ruiz has not.
    EXPECT_EQ(pilotos_.llamadas,
              (QStringList{QStringLiteral("CargarPiloto 0"), QStringLiteral("BuscarPilotoTransponder ZX81"),
                           QStringLiteral("CargarPiloto 0"), QStringLiteral("BuscarPilotoTransponder 1234"),
                           QStringLiteral("GuardarPiloto Luis Gil")}));
}

TEST_F(RaceFileTest, CarWithoutTransponderIsNotLookedUp)
{
    // The two blanks enclose an empty field, the transponder. It must count as a field, or the 0
    // after it would be taken for the transponder and the name would move one place forward.
    Leer({QStringLiteral("car: 3 0  0 Pedro")});
    ASSERT_EQ(config_.Coches.size(), 1);
    EXPECT_EQ(config_.Coches[0]->Transponder, QString());
    EXPECT_EQ(config_.Coches[0]->Nombre, QStringLiteral("Pedro"));
    EXPECT_EQ(pilotos_.llamadas, (QStringList{QStringLiteral("CargarPiloto 0"), QStringLiteral("GuardarPiloto Pedro")}));
}

TEST_F(RaceFileTest, ManagerRunReadsEveryKeyAndTheTopQ)
{
    config_.LeerFicheroCarrera(Fixture(QStringLiteral("race-manager.rcf")), false);
    EXPECT_TRUE(config_.EsGestor());
    EXPECT_EQ(config_.run, 41);
    EXPECT_EQ(config_.race, 9);
    EXPECT_EQ(config_.heat, 1);
    EXPECT_EQ(config_.leg, 2);
    EXPECT_EQ(config_.description, QStringLiteral("Copa - Manga 1"));
    EXPECT_NEAR(config_.TimeToFinish * 86400, 120, 1e-9);
    EXPECT_EQ(config_.MinVueltaMs, 10000);
    // auto_start, StaggeredMaxTimeStart and tqCount are globals that the reading sets, not members
    // of the configuration.
    EXPECT_TRUE(auto_start);
    EXPECT_NEAR(StaggeredMaxTimeStart * 86400, 30, 1e-9);
    EXPECT_EQ(config_.BestLapCount, 3);
    EXPECT_EQ(config_.BestLapMethod, 1);
    EXPECT_TRUE(config_.BestLapConsecutive);
    EXPECT_EQ(config_.className, QStringLiteral("Touring"));
    EXPECT_EQ(config_.classId, 4);
    EXPECT_EQ(config_.raceGuid, QStringLiteral("fedcba9876543210fedcba9876543210"));
    EXPECT_EQ(config_.raceNum, QStringLiteral("3/8"));
    // For a manager's run the drivers are looked up by their entry, 501 and 502, with no search by
    // transponder and nothing stored.
    EXPECT_EQ(pilotos_.llamadas, (QStringList{QStringLiteral("CargarPilotoInscripcion 501"),
                                              QStringLiteral("CargarPilotoInscripcion 502")}));
    ASSERT_EQ(config_.Coches.size(), 2);
    EXPECT_EQ(config_.Coches[1]->Numero, 14);

    EXPECT_EQ(tqCount, 2) << "raised to the cars read before it";
    ASSERT_EQ(config_.CochesTQ.size(), 1) << "an entry without laps is dropped";
    const TCoche *tq = config_.CochesTQ[0];
    // The nick of the line is shown as the name.
    EXPECT_EQ(tq->Nombre, QStringLiteral("Flash"));
    EXPECT_EQ(tq->Vueltas, 12);
    EXPECT_NEAR(tq->TotalTiempo * 86400, 301.25, 1e-9);
    EXPECT_NEAR(tq->TiempoMejor * 86400, 24.1, 1e-9);
    EXPECT_EQ(tq->Marca, QStringLiteral("R"));
    EXPECT_EQ(tq->Posicion, 1);
    EXPECT_TRUE(config_.Coches[0]->EnTQ) << "the entry's driver runs in this race";
    EXPECT_FALSE(tq->Finalizado);
    // The start time field of a top-Q entry is filled with its total time, 301.25 s here.
    EXPECT_DOUBLE_EQ(tq->HoraSalida, tq->TotalTiempo);
}

TEST_F(RaceFileTest, NineFieldTopQLineHasNoMark)
{
    // The fields are separated by tabs and an empty nick still takes its place, the sixth. The
    // licence is the ninth field; the mark would be the tenth, and a line without it is accepted
    // with an empty mark.
    Leer({QStringLiteral("tq: Ana\t5\t00:03:00.000\t00:30.000\t0\t\t1\t1\tL")});
    ASSERT_EQ(config_.CochesTQ.size(), 1);
    EXPECT_EQ(config_.CochesTQ[0]->MarcaTQ, QString());
    EXPECT_EQ(config_.CochesTQ[0]->Licencia, QStringLiteral("L"));
    EXPECT_TRUE(config_.CochesTQ[0]->Finalizado);
}

TEST_F(RaceFileTest, AnIntegerThatIsNotEndsTheReadingAtItsLine)
{
    // The lines are applied one by one: car 1 is already in the list when the bad run number
    // throws, and car 2 is not reached. There is no going back to the state before the file.
    EXPECT_THROW(Leer({QStringLiteral("car: 1 0 11 0 Ana"), QStringLiteral("run: uno"),
                       QStringLiteral("car: 2 0 12 0 Luis")}),
                 platform::EConvertError);
    ASSERT_EQ(config_.Coches.size(), 1) << "the cars read so far stay";
}

// Every text of the file is cut to the width of the column it is stored in, with a log line naming the file's line;
// a 2 MB driver name is taken as its first 50 characters.
TEST_F(RaceFileTest, LongTextsAreCutToTheirColumnsWithALogLine)
{
    const QString mb2(2 * 1024 * 1024, QLatin1Char('N'));
    const QString largo(300, QLatin1Char('x'));
    // 49 characters, then a character outside the BMP that would be split at 50.
    const QString clase = QString(49, QLatin1Char('c')) + QStringLiteral("\U0001F3C1") + QStringLiteral("GT");
    const QString tq = mb2 + QStringLiteral("\t5\t00:03:00.000\t00:30.000\t0\t") + largo + QStringLiteral("\t1\t1\t") +
                       largo + QLatin1Char('\t') + largo;
    const QStringList lineas{QStringLiteral("description: ") + mb2,
                             QStringLiteral("raceName: ") + largo,
                             QStringLiteral("eventName: ") + largo,
                             QStringLiteral("championshipName: ") + largo,
                             QStringLiteral("heatName: ") + largo,
                             QStringLiteral("className: ") + clase,
                             QStringLiteral("championshipGuid: ") + largo,
                             QStringLiteral("eventoGuid: ") + largo,
                             QStringLiteral("raceGuid: ") + largo,
                             QStringLiteral("raceNum: ") + largo,
                             QStringLiteral("car: 1 0 ") + largo + QStringLiteral(" 0 ") + mb2,
                             QStringLiteral("car: 2 0 77 0 Luis Gil"),
                             QStringLiteral("tq: ") + tq,
                             QStringLiteral("manager: ") + largo};
    const LogCapture log;
    Leer(lineas);

    // The expected width for each text. Cars and entries are fetched with value(0), which gives a
    // null pointer for an empty list, so a failed reading shows up as a wrong length and not as a
    // crash.
    const struct {
        const char *campo;
        QString valor;
        qsizetype ancho;
    } casos[] = {
        {"description", config_.description, 100},
        {"raceName", config_.raceName, 100},
        {"eventName", config_.eventName, 100},
        {"championshipName", config_.championshipName, 100},
        {"heatName", config_.heatName, 100},
        {"className", config_.className, 49},
        {"championshipGuid", config_.championshipGuid, 32},
        {"eventoGuid", config_.eventoGuid, 32},
        {"raceGuid", config_.raceGuid, 32},
        {"raceNum", config_.raceNum, 23},
        {"manager", config_.manager, 100},
        {"car transponder", config_.Coches.value(0) ? config_.Coches[0]->Transponder : QString(), 20},
        {"car name", config_.Coches.value(0) ? config_.Coches[0]->NombrePiloto : QString(), 50},
        {"tq name", config_.CochesTQ.value(0) ? config_.CochesTQ[0]->NombrePiloto : QString(), 50},
        {"tq nick", config_.CochesTQ.value(0) ? config_.CochesTQ[0]->Nick : QString(), 50},
        {"tq licence", config_.CochesTQ.value(0) ? config_.CochesTQ[0]->Licencia : QString(), 50},
        {"tq mark", config_.CochesTQ.value(0) ? config_.CochesTQ[0]->MarcaTQ : QString(), 11},
    };
    for (const auto &c : casos)
        EXPECT_EQ(c.valor.size(), c.ancho) << c.campo;
    EXPECT_EQ(config_.className, clase.left(49));
    ASSERT_EQ(config_.Coches.size(), 2);
    EXPECT_EQ(config_.Coches[0]->Nombre, mb2.left(50));
    EXPECT_EQ(config_.Coches[0]->NombreTTS, mb2.left(50)) << "the speech name is the name as kept";
    EXPECT_EQ(config_.Coches[1]->Nombre, QStringLiteral("Luis Gil")) << "short texts stay whole";
    EXPECT_TRUE(pilotos_.llamadas.contains(QStringLiteral("GuardarPiloto ") + mb2.left(50)))
        << "the driver is stored under the name as kept";
    ASSERT_EQ(config_.CochesTQ.size(), 1);
    EXPECT_EQ(config_.CochesTQ[0]->Nombre, largo.left(50)) << "the nick shows in place of the name";

    // One line for each text cut, naming the file's line, the key and the field.
    const QStringList textos = log.Textos(4);
    // Ten texts of the race, the transponder and the name of the first car, four fields of the
    // top-Q line and the manager: 10 + 2 + 4 + 1 = 17. The second car's short name adds none. The
    // failure text is limited to 2000 characters.
    EXPECT_EQ(textos.size(), 17) << textos.join(QLatin1Char('\n')).left(2000).toStdString();
    const QString fichero = dir_.file(QStringLiteral("carrera.rcf"));
    EXPECT_TRUE(textos.contains(QStringLiteral("Fichero de carrera %1, línea 1: el valor de description tiene 2097152 "
                                               "caracteres; se toman los 100 primeros.")
                                    .arg(fichero)));
    // Lines and fields are counted from 1: the first car is the 11th line of the file, and its
    // name is the fifth field after the key.
    EXPECT_TRUE(textos.contains(QStringLiteral("Fichero de carrera %1, línea 11: el campo 5 de car tiene 2097152 "
                                               "caracteres; se toman los 50 primeros.")
                                    .arg(fichero)));
    EXPECT_TRUE(textos.contains(QStringLiteral("Fichero de carrera %1, línea 13: el campo 6 de tq tiene 300 "
                                               "caracteres; se toman los 50 primeros.")
                                    .arg(fichero)));
}

TEST_F(RaceFileTest, ANumberThatIsNotQuotesOnlyTheStartOfItsText)
{
    try {
        // The message keeps the first 100 characters and three dots, so a 2 MB value cannot swell
        // the error text.
        Leer({QStringLiteral("run: ") + QString(2 * 1024 * 1024, QLatin1Char('x'))});
        ADD_FAILURE() << "read";
    } catch (const platform::EConvertError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("'%1...' is not a valid integer value").arg(QString(100, QLatin1Char('x'))));
    }
}

TEST_F(RaceFileTest, KeptParametersAreNotApplied)
{
    // Set to a value other than the one in the file, so that an ignored "classification: 0" can be
    // told from an applied one.
    config_.classification = 1;
    Leer({QStringLiteral("classification: 0"), QStringLiteral("lemans: 1"), QStringLiteral("duration: 600"),
          QStringLiteral("training_duration: 60"), QStringLiteral("run: 8")},
         true);
    // With the second argument true, classification, lemans, duration and training duration keep
    // their former values; the run number is still read, so the flag does not stop the whole file.
    EXPECT_EQ(config_.classification, 1);
    EXPECT_FALSE(config_.lemans);
    EXPECT_DOUBLE_EQ(config_.duration, 0);
    EXPECT_DOUBLE_EQ(config_.training_duration, 0);
    EXPECT_EQ(config_.run, 8);
}

TEST_F(RaceFileTest, AFileWithMoreCarsThanTheProgramTakesIsRefusedBeforeAnythingChanges)
{
    // A definition to lose: it must still be there, with its one car, after both refusals.
    Leer({QStringLiteral("manager: KOLGEST"), QStringLiteral("car: 1 201 26 0 Ana")});
    struct Case {
        const char *key;
        int lines;
        bool refused;
    };
    // The limit holds for cars and for top-Q lines alike, and it is inclusive: MaxCoches cars are
    // read, one more is refused.
    const Case cases[] = {{"car", TConfiguracion::MaxCoches + 1, true},
                          {"tq", TConfiguracion::MaxCoches + 1, true},
                          {"car", TConfiguracion::MaxCoches, false}};
    for (const Case &c : cases) {
        // The announced counts are absurd on purpose. The file with exactly MaxCoches cars is
        // still read, so the number of lines decides and not the number the file claims.
        QStringList lineas{QStringLiteral("manager: KOLGEST"), QStringLiteral("cars: 2000000000"),
                           QStringLiteral("tqCount: 2000000000")};
        for (int i = 1; i <= c.lines; ++i)
            lineas << QStringLiteral("%1: %2\t3\t00:01:00.000\t00:00:20.000\t%2").arg(QLatin1String(c.key)).arg(i);
        if (!c.refused) {
            // The accepted file goes into a configuration of its own, so that the car of the first
            // reading does not count towards its size.
            TConfiguracion fresh{ServiciosCarrera{QString(), &pilotos_, nullptr, nullptr}};
            fresh.LeerFicheroCarrera(FicheroCarrera(dir_, lineas), false);
            EXPECT_EQ(fresh.Coches.size(), TConfiguracion::MaxCoches);
            continue;
        }
        try {
            Leer(lineas);
            ADD_FAILURE() << c.key << " lines over the limit were read";
        } catch (const platform::Exception &e) {
            EXPECT_EQ(e.message(), QStringLiteral("El fichero de carrera tiene %1 coches y el programa admite %2 como "
                                                  "máximo.")
                                       .arg(TConfiguracion::MaxCoches + 1)
                                       .arg(TConfiguracion::MaxCoches));
        }
        // The excess has to be found before the first line is applied; a reading that stopped at
        // the limit would already have changed the cars.
        ASSERT_EQ(config_.Coches.size(), 1) << "the definition is as it was";
        EXPECT_EQ(config_.Coches[0]->Nombre, QStringLiteral("Ana"));
    }
}

// A missing file, or one larger than any race's (read whole, it would take the memory of its size), is refused.
TEST_F(RaceFileTest, AFileNotReadLeavesTheDefinitionAsItWas)
{
    config_.manager = QStringLiteral("KOLGEST");
    // The second file is one byte over the limit. Both cases throw a FileError, and the manager
    // set above shows that nothing was reset before the throw.
    for (const QString &fichero : {dir_.file(QStringLiteral("no-existe.rcf")),
                                   dir_.sparse(QStringLiteral("grande.rcf"), TConfiguracion::MaxBytesFichero + 1)}) {
        EXPECT_THROW(config_.LeerFicheroCarrera(fichero, false), platform::FileError) << fichero.toStdString();
        EXPECT_TRUE(config_.EsGestor());
    }
    // An empty name differs from a missing file: it returns without an exception.
    config_.LeerFicheroCarrera(QString(), false);
    EXPECT_TRUE(config_.EsGestor()) << "an empty name reads nothing";
}

TEST_F(RaceFileTest, OtherEncodingsAreRead)
{
    TConfiguracion be;
    be.LeerFicheroCarrera(Fixture(QStringLiteral("race-utf16be.rcf")), false);
    EXPECT_EQ(be.VueltasDuracion, 20);
    EXPECT_EQ(be.MinVueltaMs, 2500);
    ASSERT_EQ(be.Coches.size(), 1);
    EXPECT_EQ(be.Coches[0]->Transponder, QStringLiteral("4455"));

    TConfiguracion ansi;
    ansi.LeerFicheroCarrera(Fixture(QStringLiteral("race-cp1252.rcf")), false);
    // The ñ is what tells the encodings apart: in Windows-1252 it is the single byte F1, while
    // plain ASCII letters would read the same under a wrong choice.
    EXPECT_EQ(ansi.description, QStringLiteral("Final Muñoz"));
    ASSERT_EQ(ansi.Coches.size(), 1);
    EXPECT_EQ(ansi.Coches[0]->Nombre, QStringLiteral("Muñoz"));
    EXPECT_TRUE(ansi.lemans);
}

TEST_F(RaceFileTest, OwnRaceFileIsWrittenAsUtf16AndReadsBack)
{
    TConfiguracion original;
    original.manager = TConfiguracion::Kolvar;
    original.run = 5;
    original.description = QStringLiteral("Entreno del sábado");
    original.lemans = true;
    // 301 seconds as a fraction of a day; the file has to show it as a whole number of seconds
    // again.
    original.duration = 301.0 / 86400;
    original.SetTiempoMinimoVuelta(2.55);
    original.classification = 1;
    original.StartInterval = 3;
    original.TimeToFinish = 12.25 / 86400;
    const struct {
        int numero;
        const char *transponder;
        int frecuencia;
        // The second car has no transponder, so its line has two blanks in a row. They keep the
        // place of the empty field, and the car reads back with the right frequency and name.
        const char *nombre;
    } coches[] = {{7, "4455", 3500, "Ana Ruiz"}, {9, "", 0, "Luis"}};
    for (const auto &c : coches) {
        auto *coche = new TCoche;
        coche->Numero = c.numero;
        coche->Transponder = QLatin1String(c.transponder);
        coche->Frecuencia = c.frecuencia;
        coche->SetNombre(QString::fromUtf8(c.nombre));
        original.Coches << coche;
    }
    const QString fichero = dir_.file(QStringLiteral("propia.rcf"));
    original.GuardarFicheroCarrera(fichero);

    const QByteArray bytes = dir_.read(QStringLiteral("propia.rcf"));
    // FF FE is the byte order mark of UTF-16 in little-endian order.
    ASSERT_TRUE(bytes.startsWith("\xFF\xFE"));
    EXPECT_EQ(platform::LoadTextLines(fichero),
              (QStringList{QStringLiteral("manager: KOLVAR"), QStringLiteral("run: 5"),
                           QStringLiteral("description: Entreno del sábado"), QStringLiteral("lemans: 1"),
                           QStringLiteral("duration: 301"), QStringLiteral("min_lap_time: 2.55"),
                           QStringLiteral("classification: 1"), QStringLiteral("StartInterval: 3"),
                           QStringLiteral("TimeToFinish: 12.25"), QStringLiteral("cars: 2"),
                           QStringLiteral("car: 7 0 4455 3500 Ana Ruiz "), QStringLiteral("car: 9 0  0 Luis ")}));
    // Looks at the raw text after the two bytes of the mark, because the list of lines above no
    // longer shows which line ending was written.
    EXPECT_TRUE(QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData() + 2), (bytes.size() - 2) / 2)
                    .contains(QStringLiteral("run: 5\r\n")));

    TConfiguracion leida;
    leida.LeerFicheroCarrera(fichero, false);
    EXPECT_EQ(leida.MinVueltaMs, 2550);
    // Compared in milliseconds: the day fraction has passed through decimal text and need not come
    // back bit for bit.
    EXPECT_EQ(TiempoAMs(leida.duration), 301000);
    EXPECT_EQ(TiempoAMs(leida.TimeToFinish), 12250);
    ASSERT_EQ(leida.Coches.size(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(leida.Coches[i]->Numero, coches[i].numero);
        EXPECT_EQ(leida.Coches[i]->Transponder, QLatin1String(coches[i].transponder));
        EXPECT_EQ(leida.Coches[i]->Frecuencia, coches[i].frecuencia);
        EXPECT_EQ(leida.Coches[i]->PosicionSalida, i + 1);
    }
    EXPECT_EQ(leida.Coches[0]->Nombre, QStringLiteral("Ana Ruiz")) << "a name with a blank reads back whole";
    EXPECT_EQ(leida.Coches[1]->Nombre, QStringLiteral("Luis"));
}

// The race's own file is written again after the race, when its cars stand in classification order: they are
// written in their start order, so that a reopened race keeps its grid and each car its number, by which the lap
// file's figures find it (they went to other cars: another's mean, estimate and consistency).
TEST_F(RaceFileTest, CarsAreWrittenBackInTheirStartOrder)
{
    TConfiguracion &config = Leer({QStringLiteral("car: 1 0 2001 0 Maxi"), QStringLiteral("car: 2 0 2002 0 Ana"),
                                   QStringLiteral("car: 3 0 2003 0 Jorge"), QStringLiteral("car: 4 0 2004 0 Lu")});
    ASSERT_EQ(config.Coches.size(), 4);
    QMap<QString, std::pair<int, int>> antes;
    // Keyed by transponder, the one value here that stays with a car through the reordering, the
    // file and the new reading.
    for (const TCoche *c : config.Coches)
        antes[c->Transponder] = {c->PosicionSalida, c->Dorsal};
    // As the classification left them.
    std::swap(config.Coches[0], config.Coches[2]);
    // The list now stands in the start order 3, 4, 1, 2. Written like that, car 2003 would come
    // back with start position 1 instead of 3, because the reading numbers the cars by their
    // lines.
    std::swap(config.Coches[1], config.Coches[3]);
    const QString fichero = dir_.file(QStringLiteral("otra.rcf"));
    config.GuardarFicheroCarrera(fichero);

    TConfiguracion leida;
    leida.LeerFicheroCarrera(fichero, false);
    ASSERT_EQ(leida.Coches.size(), 4);
    for (const TCoche *c : leida.Coches) {
        EXPECT_EQ(c->PosicionSalida, antes.value(c->Transponder).first) << c->Transponder.toStdString();
        EXPECT_EQ(c->Dorsal, antes.value(c->Transponder).second) << c->Transponder.toStdString();
    }
}

// Stop-and-go penalties not yet served are written after the cars, by car line, and read back to the car of that
// line wherever the line stands; lines that name no car, or no count, give nothing, and a file without them loads.
TEST_F(RaceFileTest, StopGoLinesGoToTheCarOfTheirLine)
{
    TConfiguracion original;
    original.manager = TConfiguracion::Kolvar;
    // Counts for cars 1 to 3. The written lines give the car's line first and its count second, so
    // "StopGo: 2 2" is car 2 with two penalties and "StopGo: 3 1" is car 3 with one.
    for (const int penalizaciones : {0, 2, 1}) {
        auto *coche = new TCoche;
        coche->Numero = int(original.Coches.size()) + 1;
        coche->SetNombre(QStringLiteral("C%1").arg(coche->Numero));
        coche->ContadorStopGo = penalizaciones;
        original.Coches << coche;
    }
    const QStringList escritas = original.LineasFicheroCarrera();
    EXPECT_EQ(escritas.mid(escritas.size() - 2), (QStringList{QStringLiteral("StopGo: 2 2"), QStringLiteral("StopGo: 3 1")}));
    // A StopGo line ahead of the cars has to be kept until they have been read. Car lines count
    // from 1, so 0 names no car, just as 5 does in a file with one. A word or a missing count is
    // passed over, where a bad run number would end the reading.
    const struct {
        const char *nombre;
        QStringList lineas;
        QList<int> cuentas;
    } casos[] = {
        {"as written", escritas, {0, 2, 1}},
        {"before the cars, key in capitals",
         {QStringLiteral("STOPGO: 1 3"), QStringLiteral("car: 1 0 11 0 A"), QStringLiteral("car: 2 0 12 0 B")},
         {3, 0}},
        {"no such line, no count, no number",
         {QStringLiteral("car: 1 0 11 0 A"), QStringLiteral("StopGo: 5 1"), QStringLiteral("StopGo: 1"),
          QStringLiteral("StopGo: uno 2"), QStringLiteral("StopGo: 0 2")},
         {0}},
        {"an old file", {QStringLiteral("car: 1 0 11 0 A"), QStringLiteral("car: 2 0 12 0 B")}, {0, 0}},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.nombre);
        TConfiguracion leida;
        leida.LeerFicheroCarrera(FicheroCarrera(dir_, caso.lineas), false);
        QList<int> cuentas;
        for (const TCoche *c : leida.Coches)
            cuentas << c->ContadorStopGo;
        EXPECT_EQ(cuentas, caso.cuentas);
    }
}

TEST_F(RaceFileTest, ManagerRaceFileIsNeverWritten)
{
    // A run of the manager is skipped without an error: the call returns and no file appears.
    config_.manager = TConfiguracion::Kolgest;
    config_.GuardarFicheroCarrera(dir_.file(QStringLiteral("gestor.rcf")));
    EXPECT_FALSE(QFileInfo::exists(dir_.file(QStringLiteral("gestor.rcf"))));
}

TEST(ConfigHelpers, FileNumbersKeepEveryMillisecond)
{
    // The second argument is the least number of decimals: 10 with 1 gives "10.0", 300 with 0
    // gives "300". Further decimals appear as needed, down to the millisecond, so 2.55 keeps both
    // of its digits although the minimum is 1.
    const struct {
        double valor;
        int minimo;
        const char *texto;
    } casos[] = {{10, 1, "10.0"}, {2.55, 1, "2.55"}, {300, 0, "300"}, {0.001, 0, "0.001"}, {1234.5, 1, "1234.5"}};
    for (const auto &caso : casos)
        EXPECT_EQ(NumeroFichero(caso.valor, caso.minimo), QLatin1String(caso.texto)) << caso.valor;
}

TEST(ConfigHelpers, FieldSplitters)
{
    // Each call returns one field and moves p past its separator, so the calls must share p. Two
    // blanks in a row give an empty field, and so does a fifth call on a line with four fields;
    // the caller cannot tell the two apart by the result.
    const QString linea = QStringLiteral("1 2  4");
    qsizetype p = 0;
    QStringList campos;
    for (int i = 0; i < 5; ++i)
        campos << SiguienteCampoEspacio(linea, p);
    EXPECT_EQ(campos, (QStringList{QStringLiteral("1"), QStringLiteral("2"), QString(), QStringLiteral("4"),
                                   QString()}));
    const QString tq = QStringLiteral("a\tb c\t");
    // The position goes back to 0 for the new line. The tab splitter leaves the blank in "b c"
    // alone, and the tab at the end is followed by an empty field.
    p = 0;
    EXPECT_EQ(SiguienteCampoTab(tq, p), QStringLiteral("a"));
    EXPECT_EQ(SiguienteCampoTab(tq, p), QStringLiteral("b c"));
    EXPECT_EQ(SiguienteCampoTab(tq, p), QString());
    QString clave, valor;
    // Without a colon there is no key, and the result is false. Otherwise the first colon divides
    // the line and both parts are trimmed, so the value may hold colons itself: "3/8: x" stays
    // whole.
    EXPECT_FALSE(SepararClaveValor(QStringLiteral("sin clave"), clave, valor));
    EXPECT_TRUE(SepararClaveValor(QStringLiteral(" raceNum :3/8: x "), clave, valor));
    EXPECT_EQ(clave, QStringLiteral("raceNum"));
    EXPECT_EQ(valor, QStringLiteral("3/8: x"));
}

TEST(ConfigCoches, SortingAndTheTopQ)
{
    TConfiguracion config;
    for (int i = 1; i <= 3; ++i) {
        auto *c = new TCoche;
        c->PosicionSalida = i;
        // Car 2 has the most laps, 5 against 4, and car 3 the best time, 27 s against 29 and 28.
        // The two orders therefore put different cars first.
        c->Vueltas = i == 2 ? 5 : 4;
        c->TiempoMejor = S(30 - i);
        c->VueltasEstimadas = 9;
        c->TiempoEstimado = S(100);
        config.Coches << c;
    }
    // Mode 0 puts the car with the most laps first, mode 1 the one with the shortest best lap.
    config.OrdenarCoches(0);
    EXPECT_EQ(config.Coches[0]->PosicionSalida, 2);
    config.OrdenarCoches(1);
    EXPECT_EQ(config.Coches[0]->PosicionSalida, 3);
    config.AgregarATQ(config.Coches[0]);
    ASSERT_EQ(config.CochesTQ.size(), 1);
    // The entry takes the estimated laps, 9, and not the 4 that the car has completed.
    EXPECT_EQ(config.CochesTQ[0]->Vueltas, 9);
    EXPECT_TRUE(config.Coches[0]->EnTQ);
    TCoche *quitado = config.Coches[1];
    // Takes the car out of the list without destroying it. From here on it belongs to the caller,
    // which has to delete it.
    config.QuitarCoche(quitado);
    EXPECT_EQ(config.Coches.size(), 2);
    delete quitado;
}

/*
 * Checks how a race file becomes the loaded race: reading its run number, asking before a raced
 * run is opened again, bringing back laps and results, and finding a run that was cut short.
 * HandOverWindow plays the race window; its definition, laps and database reads are real, while
 * display calls end up as strings that the tests compare. The fixture's helpers first store a race
 * through a separate definition, so that what a later CargarCarrera shows must have come from the
 * database or the lap file. The last test works without a window, on a lock holder and a database
 * of its own.
 */
#include "../data/EndedProcess.h"
#include "../data/RaceDataDatabase.h"
#include "KolvarTest.h"
#include "RaceHandOver.h"
#include "RaceRecords.h"
#include "ScriptedPrompt.h"
#include "SqlDate.h"
#include "TempDir.h"
#include "TextFile.h"
#include "uConfig.h"
#include "uGlobal.h"
#include "uKolvar.h"
#include "uListaVueltas.h"

#include <QCoreApplication>
#include <QSysInfo>

#include <memory>
#include <utility>

using namespace timing;
using racedatatest::RecordingDirectory;
using racedatatest::SchemaDatabase;
using testsupport::ScriptedPrompt;

namespace {

// Times are fractions of a day: 21.6 s becomes 0.00025.
double SegundosADias(double s) { return s / 86400.0; }

// The race window as loading a run sees it: the definition and laps are real, the displays are recorded.
class HandOverWindow : public RaceHandOverHost {
public:
    // The services and the records share one connection, so what a definition saves is what the
    // records read back.
    explicit HandOverWindow(const QString &conexion) : records(conexion) { servicios.conexion = conexion; }

    // One string per call, the method's name followed by its argument, in the order of the calls;
    // several tests depend on that order.
    QStringList calls;
    // The level comes first, as in "1 Cargando información de vueltas...".
    QStringList logs;
    ServiciosCarrera servicios;
    // Definitions get a pointer to it, so it is declared before config and destroyed after it.
    RecordingDirectory pilotos;
    RaceRecords records;
    std::unique_ptr<TConfiguracion> config = std::make_unique<TConfiguracion>();
    TListaVueltas vueltas;  // cleared before the definition it refers to goes
    QString base;
    bool running = false;
    // What the file dialog returns; empty is a cancelled dialog.
    QString dialogAnswer;

    // Members are destroyed after this body, so the cars still exist while the laps are cleared.
    ~HandOverWindow() override { vueltas.Clear(); }

    void EscribirLog(const QString &t, int n) override { logs << QStringLiteral("%1 %2").arg(n).arg(t); }
    TConfiguracion &Configuracion() override { return *config; }
    TListaVueltas &Vueltas() override { return vueltas; }
    bool CarreraIniciada() const override { return running; }
    void AsignarFicheroCarrera(const QString &f) override
    {
        calls << QStringLiteral("AsignarFicheroCarrera ") + f;
        // Drops the extension: "/x/run57.rcf" gives "/x/run57". A name without a dot stays whole,
        // since left(-1) returns the full string.
        base = f.isEmpty() ? QString() : f.left(f.lastIndexOf(QLatin1Char('.')));
    }
    QString NombreBase() const override { return base; }
    bool CarreraTieneVueltas(int id) override { return records.CarreraTieneVueltas(id); }
    void ReiniciarConfiguracion() override
    {
        calls << QStringLiteral("ReiniciarConfiguracion");
        // The laps point to cars of the old definition, so they go before it is replaced.
        vueltas.Clear();
        // Set before the new definition is built, because that receives the services in its
        // constructor.
        servicios.pilotos = &pilotos;
        config = std::make_unique<TConfiguracion>(servicios);
    }
    void CargarTextosDesde(const QString &f) override { calls << QStringLiteral("CargarTextosDesde ") + f; }
    void LeerFechasCarrera(int id) override
    {
        // The dates land in inicio and fin, where a test can compare them with what was stored.
        records.LeerFechasCarrera(id, inicio, fin);
        calls << QStringLiteral("LeerFechasCarrera %1").arg(id);
    }
    void CargarResultadosCarrera(TConfiguracion &c) override { records.CargarResultadosCarrera(c); }
    void MostrarVueltasLider(int n) override { calls << QStringLiteral("MostrarVueltasLider %1").arg(n); }
    void MostrarVueltaRapida(TCoche &c) override { calls << QStringLiteral("MostrarVueltaRapida ") + c.Nombre; }
    void MostrarPrimero(TCoche &c) override { calls << QStringLiteral("MostrarPrimero ") + c.Nombre; }
    // Recorded in whole milliseconds, so 60.9 s reads "MostrarReloj 60900" with no rounding noise
    // from the day fraction.
    void MostrarReloj(double t) override { calls << QStringLiteral("MostrarReloj %1").arg(TiempoAMs(t)); }
    // Laps are only counted, and a reset does not set the count back.
    void AgregarVueltaRejilla(const TVueltaCorredor &) override { ++lapsInGrid; }
    bool HayCoches() const override { return !config->Coches.isEmpty(); }
    QString ElegirFicheroCarrera(const QString &carpeta) override
    {
        calls << QStringLiteral("ElegirFicheroCarrera ") + carpeta;
        return dialogAnswer;
    }
    void LimpiarEntrenamiento() override { calls << QStringLiteral("LimpiarEntrenamiento"); }
    void CargarLog(const QString &f) override { calls << QStringLiteral("CargarLog ") + f; }
    void LimpiarDatosSinGuardar() override { calls << QStringLiteral("LimpiarDatosSinGuardar"); }

    QDateTime inicio, fin;
    int lapsInGrid = 0;
};

// A final, although it also has a heat number. In a car line the number is followed by the driver,
// 201 or 202, and then the transponder; the duration is given in laps, not minutes.
const QByteArray ManagerFinal = "raceName: Round 2\r\ndescription: Round 2 - Final A\r\nmanager: KOLGEST\r\n"
                                "run: 57\r\nrace: 3\r\nheat: 1\r\nfinal: 1\r\nleg: 1\r\nduration: 3 laps\r\n"
                                "min_lap_time: 2.5\r\ncars: 2\r\ncar: 1 201 4455 0 Ana\r\ncar: 2 202 7788 0 Bob\r\n";

class RaceHandOverTest : public ::testing::Test {
protected:
    // The store helpers build definitions from these services before any load, so the directory
    // cannot wait for ReiniciarConfiguracion.
    void SetUp() override { window.servicios.pilotos = &window.pilotos; }

    // Stores a raced run the way the save does: laps and results of both cars, and the run's dates.
    void StoreRaced(const QString &fichero)
    {
        // A definition apart from the window's, which stays empty until the load under test fills
        // it.
        TConfiguracion stored(window.servicios);
        stored.LeerFicheroCarrera(fichero, false);
        TListaVueltas laps;
        TCoche *ana = stored.Coches[0];
        TCoche *bob = stored.Coches[1];
        const auto lap = [&](TCoche *c, int n, double t, double total) {
            auto *v = new TVueltaCorredor;
            v->Coche = c;
            v->NumeroVuelta = n;
            v->TiempoVuelta = SegundosADias(t);
            v->TiempoTotal = SegundosADias(total);
            laps.AgregarVuelta(v);
        };
        lap(ana, 1, 20.5, 20.5);
        lap(bob, 1, 21.0, 21.0);
        lap(ana, 2, 20.1, 40.6);
        lap(bob, 2, 20.9, 41.9);
        lap(ana, 3, 20.3, 60.9);
        // No classification runs here, so the standings are written by hand to agree with the laps
        // above.
        ana->Posicion = 1;
        ana->Vueltas = 3;
        ana->TotalTiempo = SegundosADias(60.9);
        ana->TiempoMejor = SegundosADias(20.1);
        bob->Posicion = 2;
        bob->Vueltas = 2;
        bob->TotalTiempo = SegundosADias(41.9);
        bob->TiempoMejor = SegundosADias(20.9);
        // The save is not handed the lap list, so the laps must already be added, and not yet
        // cleared, when it runs.
        stored.GuardarVueltasYResultados(-1);
        // Eight decimals of a day are about a millisecond. With six significant digits, 45430.4375
        // would turn into 45430.4, which is 09:36 instead of 10:30.
        db.Exec(QStringLiteral("INSERT INTO CARRERA (carrera_id, fecha, fecha_fin) VALUES (57, %1, %2)")
                    .arg(platform::SqlDateValue(QDateTime(QDate(2024, 5, 18), QTime(10, 30))).toDouble(), 0, 'f', 8)
                    .arg(platform::SqlDateValue(QDateTime(QDate(2024, 5, 18), QTime(10, 31))).toDouble(), 0, 'f', 8));
        laps.Clear();
    }

    // One lap of 20 s + its number for every car of the race file, stored as the end of a race does: in the database
    // (drivers' cars only) and, when named, in the lap file.
    void StoreOneLapEach(const QString &fichero, const QString &listado)
    {
        TConfiguracion raced(window.servicios);
        raced.LeerFicheroCarrera(fichero, false);
        TListaVueltas laps;
        for (TCoche *c : raced.Coches) {
            auto *v = new TVueltaCorredor;
            v->Coche = c;
            v->NumeroVuelta = 1;
            // Car 1 gets 21 s and car 3 gets 23 s, so no two cars share a time; with one lap, lap
            // and total are equal.
            v->TiempoVuelta = v->TiempoTotal = SegundosADias(20 + c->Numero);
            laps.AgregarVuelta(v);
        }
        raced.GuardarVueltasYResultados(-1);
        // An empty name leaves the lap file unwritten, the state after a program that died during
        // the race.
        if (!listado.isEmpty())
            laps.GuardarListado(listado, raced);
        laps.Clear();
    }

    // The order of these members matters: the window opens on the connection of db, and handOver
    // refers to the window. Each is built after what it uses and destroyed before it.
    SchemaDatabase db;
    testsupport::TempDir files;
    HandOverWindow window{db.connectionName()};
    RaceHandOver handOver{window};
};

}  // namespace

TEST(RaceHandOverFile, RunIdOfARaceFile)
{
    testsupport::TempDir dir;
    struct Case {
        QByteArray content;
        int id;
    };
    // Two failures are kept apart: a run line without a number gives -1, and a file with no run
    // line gives 1. Of two run lines the first counts, with its blanks removed, so the second case
    // gives 12 and not 13.
    const Case cases[] = {
        {"manager: KOLGEST\r\nrun: 57\r\n", 57},
        {"description: x\r\nrun:  12 \r\nrun: 13\r\n", 12},
        {"description: rerun:4\r\n", 4},  // anywhere in the line, as the format has it
        {"run: next\r\n", -1},
        {"description: no id\r\n", 1},
        {"Run: 8\r\n", 1},  // case-sensitive
    };
    for (const Case &c : cases)
        EXPECT_EQ(RaceHandOver::IdCarreraFichero(dir.write(QStringLiteral("r.rcf"), c.content)), c.id) << c.content.data();
    // The cases above are plain bytes; a file from the Unicode writer must give its number too.
    const QString utf16 = dir.file(QStringLiteral("u.rcf"));
    platform::SaveUnicodeLines(utf16, {QStringLiteral("run: 31")});
    EXPECT_EQ(RaceHandOver::IdCarreraFichero(utf16), 31);
}

TEST(RaceHandOverFile, StageSpeechFileBesideTheSettingsFile)
{
    struct Case {
        int final, heat;
        QString file;
    };
    // A final decides before a heat, so final 1 with heat 2 still takes the mains file; with
    // neither, the name is empty. The stage goes before the extension, and whether the file exists
    // matters only when a race is loaded.
    const Case cases[] = {{1, 0, "/data/kolvar.mains.ini"}, {1, 2, "/data/kolvar.mains.ini"},
                          {0, 2, "/data/kolvar.heats.ini"}, {0, 0, ""}};
    for (const Case &c : cases)
        EXPECT_EQ(RaceHandOver::FicheroTextosEtapa(QStringLiteral("/data/kolvar.ini"), c.final, c.heat), c.file);
}

TEST_F(RaceHandOverTest, ARacedRunIsReopenedOnlyWhenTheOperatorAgrees)
{
    const QString f = files.write(QStringLiteral("run57.rcf"), ManagerFinal);
    // Laps in the database are what make run 57 count as raced.
    StoreRaced(f);
    {
        // Lives in its own block, so that this No is gone before the Yes below is installed.
        ScriptedPrompt prompt{platform::Button::No};
        EXPECT_FALSE(handOver.ConfirmarCarrera(f, true));
        ASSERT_EQ(prompt.shown.size(), 1);
        EXPECT_EQ(prompt.shown[0].kind, platform::PromptKind::Warning);
        EXPECT_TRUE(prompt.shown[0].text.startsWith(QStringLiteral("Esta carrera ya se ha disputado.")));
        EXPECT_TRUE(window.base.isEmpty()) << "no current race file after a no";
    }
    ScriptedPrompt yes{platform::Button::Yes};
    EXPECT_TRUE(handOver.ConfirmarCarrera(f, true));
    EXPECT_EQ(window.base, files.file(QStringLiteral("run57")));
    // A fresh run asks nothing, nor a raced one the manager asked about already.
    const QString fresh = files.write(QStringLiteral("run58.rcf"), "run: 58\r\n");
    // Run 58 has nothing stored. The single question counted at the end shows that neither this
    // call nor the one with false asked again.
    EXPECT_TRUE(handOver.ConfirmarCarrera(fresh, true));
    // Cleared so that the check below proves the unasked call set the name itself.
    window.base.clear();
    EXPECT_TRUE(handOver.ConfirmarCarrera(f, false));
    EXPECT_EQ(window.base, files.file(QStringLiteral("run57")));
    EXPECT_EQ(yes.shown.size(), 1);
}

TEST_F(RaceHandOverTest, ARunHandedOverComesBackWithStageTextsLapsAndStoredResults)
{
    const QString ini = files.write(QStringLiteral("kolvar.ini"), "[CONFIGURACION]\r\n");
    files.write(QStringLiteral("kolvar.mains.ini"), "[TEXTOS]\r\n");
    const QString f = files.write(QStringLiteral("run57.rcf"), ManagerFinal);
    StoreRaced(f);
    // A lap listing that disagrees: the database wins for a run whose cars all have drivers.
    files.write(QStringLiteral("run57.dat"), "garbage\r\n");
    // ConfirmarCarrera leaves the current race file set in the window; this test skips the
    // question, so it sets the file directly.
    window.AsignarFicheroCarrera(f);

    handOver.CargarCarrera(f, false, ini);

    const TConfiguracion &c = *window.config;
    EXPECT_EQ(c.run, 57);
    EXPECT_EQ(c.final, 1);
    EXPECT_EQ(c.VueltasDuracion, 3);
    ASSERT_EQ(c.Coches.size(), 2);
    // Three laps of Ana and two of Bob; the equal grid count shows that each lap was passed on
    // once.
    EXPECT_EQ(window.vueltas.Count(), 5);
    EXPECT_EQ(window.lapsInGrid, 5);
    EXPECT_EQ(c.Coches[0]->Posicion, 1);
    EXPECT_EQ(c.Coches[0]->Vueltas, 3);
    // Compared in milliseconds, because a day fraction need not come back exactly: 41.9 s is
    // 41900.
    EXPECT_EQ(TiempoAMs(c.Coches[1]->TotalTiempo), 41900);
    EXPECT_TRUE(window.calls.contains("CargarTextosDesde " + files.file(QStringLiteral("kolvar.mains.ini"))));
    EXPECT_EQ(window.inicio, QDateTime(QDate(2024, 5, 18), QTime(10, 30)));
    const QStringList shown = window.calls.filter(QRegularExpression(QStringLiteral("^Mostrar")));
    // The order is part of the check. Ana leads with 3 laps and has the fastest one, 20.1 s, and
    // the clock takes her 60.9 s, the longer of the two totals.
    EXPECT_EQ(shown, (QStringList{"MostrarVueltasLider 3", "MostrarVueltaRapida Ana", "MostrarPrimero Ana",
                                  "MostrarReloj 60900"}));
    EXPECT_TRUE(window.logs.contains(QStringLiteral("1 Cargando información de vueltas...")));
}

TEST_F(RaceHandOverTest, ARunWithoutDatabaseLapsComesBackFromItsLapListing)
{
    // Driver -1 on both cars means that neither has a driver, and nothing is saved to the database
    // here, so the listing is the only source.
    const QString f = files.write(QStringLiteral("own.rcf"),
                                  "manager: KOLVAR\r\nrun: 70\r\ncars: 2\r\ncar: 1 -1 4455 0 Ana\r\ncar: 2 -1 7788 0 Bob\r\n");
    // The listing as the save writes it.
    {
        TConfiguracion source(window.servicios);
        source.LeerFicheroCarrera(f, false);
        TListaVueltas laps;
        for (int i = 0; i < 2; ++i) {
            auto *v = new TVueltaCorredor;
            v->Coche = source.Coches[i];
            v->NumeroVuelta = 1;
            v->TiempoVuelta = v->TiempoTotal = SegundosADias(20 + i);
            laps.AgregarVuelta(v);
        }
        laps.GuardarListado(files.file(QStringLiteral("own.dat")), source);
        laps.Clear();
    }
    window.AsignarFicheroCarrera(f);
    // With an empty settings file name there are no stage texts to look for.
    handOver.CargarCarrera(f, false, {});
    EXPECT_EQ(window.vueltas.Count(), 2);
    EXPECT_TRUE(window.calls.contains(QStringLiteral("MostrarVueltasLider 1")));
}

TEST_F(RaceHandOverTest, CarsWithoutADriverKeepTheirLapsFromTheListing)
{
    window.pilotos.pilotos = {{11, QStringLiteral("Ana"), QStringLiteral("4455")},
                              {12, QStringLiteral("Bob"), QStringLiteral("7788")}};
    // Two cars with drivers and one without, so no single source explains the outcome: the
    // database lacks Lane's lap.
    const QString f = files.write(QStringLiteral("own.rcf"), "manager: KOLVAR\r\nrun: 70\r\ncar: 1 11 4455 0 Ana\r\n"
                                                             "car: 2 12 7788 0 Bob\r\ncar: 3 -1 9999 0 Lane\r\n");
    // Saved as the save does: the database takes the laps of the two drivers, the listing all three cars'.
    StoreOneLapEach(f, files.file(QStringLiteral("own.dat")));
    // Makes sure of the starting point: if the database already held three laps, the test would
    // pass without the listing being read.
    ASSERT_EQ(db.Entero(QStringLiteral("SELECT COUNT(*) FROM VUELTA WHERE carrera_id=70")), 2);
    window.AsignarFicheroCarrera(f);
    handOver.CargarCarrera(f, false, {});
    // Three and not five: the drivers' laps are in both sources and must not be loaded twice.
    EXPECT_EQ(window.vueltas.Count(), 3);
    ASSERT_EQ(window.config->Coches.size(), 3);
    EXPECT_EQ(window.config->Coches[2]->ListaVueltas.size(), 1);
    EXPECT_TRUE(window.vueltas.SinRecuperar.isEmpty());
}

// The program died in the race: the database kept the drivers' laps, no lap file was written. The car without a
// driver comes back without its laps, and the reload says so.
TEST_F(RaceHandOverTest, ARaceReloadedWithoutItsLapFileNamesTheCarsWhoseLapsAreNotStored)
{
    window.pilotos.pilotos = {{11, QStringLiteral("Ana"), QStringLiteral("4455")}};
    const QString f = files.write(QStringLiteral("own.rcf"), "manager: KOLVAR\r\nrun: 70\r\ncar: 1 11 4455 0 Ana\r\n"
                                                             "car: 3 -1 9999 0 Lane\r\n");
    // No listing is written, so Ana's lap can come back from the database and Lane's from nowhere.
    StoreOneLapEach(f, {});
    window.AsignarFicheroCarrera(f);
    handOver.CargarCarrera(f, false, {});
    EXPECT_EQ(window.vueltas.Count(), 1);
    // Cars are listed by name, and only those that lost laps: Ana is not among them.
    EXPECT_EQ(window.vueltas.SinRecuperar, QStringList{QStringLiteral("Lane")});
}

TEST_F(RaceHandOverTest, AStageFileStaysOnlyForTheRunsThatHaveOne)
{
    const QString ini = files.write(QStringLiteral("kolvar.ini"), "[CONFIGURACION]\r\n");
    files.write(QStringLiteral("kolvar.heats.ini"), "[TEXTOS]\r\n");
    const QString heat = files.write(QStringLiteral("heat.rcf"), "run: 80\r\nheat: 2\r\n");
    const QString final = files.write(QStringLiteral("final.rcf"), "run: 81\r\nfinal: 1\r\n");
    const QString practice = files.write(QStringLiteral("free.rcf"), "run: 82\r\n");
    // The three loads must keep this order, since each one starts from the texts the one before it
    // left in use.
    handOver.CargarCarrera(heat, false, ini);
    handOver.CargarCarrera(final, false, ini);   // no mains file: back to the settings file's texts
    handOver.CargarCarrera(practice, false, ini);  // nothing more to restore
    // Three loads, two calls: the heat takes its own file, the final goes back to the settings
    // file, and the practice run finds those texts already in use.
    EXPECT_EQ(window.calls.filter(QStringLiteral("CargarTextosDesde")),
              (QStringList{"CargarTextosDesde " + files.file(QStringLiteral("kolvar.heats.ini")),
                           "CargarTextosDesde " + ini}));
}

TEST_F(RaceHandOverTest, AnUnreadableRaceFileIsReportedAndNothingElseIsRead)
{
    // The run number is fine, but "three" is no number for race, so reading stops part of the way
    // through.
    const QString f = files.write(QStringLiteral("bad.rcf"), "run: 5\r\nrace: three\r\n");
    ScriptedPrompt prompt;
    handOver.CargarCarrera(f, false, {});
    ASSERT_EQ(prompt.shown.size(), 1);
    EXPECT_EQ(prompt.shown[0].kind, platform::PromptKind::Error);
    EXPECT_TRUE(prompt.shown[0].text.startsWith(QStringLiteral("No se ha podido procesar el fichero de configuración. ")));
    // The dates would be the next thing read for run 5; the failed file must end the load before
    // that.
    EXPECT_TRUE(window.calls.filter(QStringLiteral("LeerFechasCarrera")).isEmpty());
}

TEST_F(RaceHandOverTest, ALapReloadFailureIsReportedAndPassedOn)
{
    const QString f = files.write(QStringLiteral("run9.rcf"), "run: 9\r\n");
    // A folder under the lap file's name exists but cannot be opened as a file, which makes the
    // reading fail without touching permissions.
    QDir().mkpath(files.file(QStringLiteral("run9.dat")));  // there, but cannot be read
    window.AsignarFicheroCarrera(f);
    ScriptedPrompt prompt;
    // The caller gets the reason (the manager's order is answered with it); the operator sees it.
    const QString refusal = handOver.CargarCarrera(f, false, {});
    ASSERT_EQ(prompt.shown.size(), 1);
    EXPECT_EQ(refusal, prompt.shown[0].text);
    EXPECT_TRUE(prompt.shown[0].text.startsWith(
        QStringLiteral("No se ha podido procesar la información de vueltas. Revise el fichero de configuracion de carrera. ")));
}

TEST_F(RaceHandOverTest, ARegistrationSessionKeepsItsCarsAndLaps)
{
    // Put straight into the window, as if registered earlier in the session; the file written
    // below names no cars, so only a kept definition can still have this one.
    auto *car = new TCoche;
    car->IdPiloto = 5;
    window.config->Coches.append(car);
    auto *v = new TVueltaCorredor;
    v->Coche = car;
    v->NumeroVuelta = 1;
    window.vueltas.AgregarVuelta(v);
    const QString f = files.write(QStringLiteral("registration.rcf"),
                                  "manager: KOLGEST\r\nrace: 3\r\nregistration: 1\r\n");
    // The true marks a registration session. A reset would drop the car and its lap, so the file
    // is read into the definition already there.
    handOver.CargarCarrera(f, true, {});
    EXPECT_FALSE(window.calls.contains(QStringLiteral("ReiniciarConfiguracion")));
    // The definition is kept, yet the file was read: the flag comes from it.
    EXPECT_TRUE(window.config->registration);
    EXPECT_EQ(window.config->Coches.size(), 1);
    EXPECT_EQ(window.vueltas.Count(), 1);
}

TEST_F(RaceHandOverTest, OpenCommand)
{
    const QString f = files.write(QStringLiteral("open.rcf"), "run: 90\r\ndescription: Open\r\n");
    {
        // A running race stops the command at once, with a message and no question.
        window.running = true;
        ScriptedPrompt prompt;
        handOver.BtnAbrirCarreraClick({});
        ASSERT_EQ(prompt.shown.size(), 1);
        EXPECT_EQ(prompt.shown[0].text, QStringLiteral("Debe detener antes la carrera"));
        window.running = false;
    }
    // One car is enough for HayCoches, and with it the command asks before throwing the current
    // data away.
    window.config->Coches.append(new TCoche);
    {
        ScriptedPrompt prompt{platform::Button::No};
        handOver.BtnAbrirCarreraClick({});
        // value(0) gives an empty request if nothing was shown, so the check fails instead of
        // crashing.
        EXPECT_EQ(prompt.shown.value(0).text, QStringLiteral("Se perderá toda la información actual. ¿Continuar?"));
        EXPECT_TRUE(window.calls.filter(QStringLiteral("ElegirFicheroCarrera")).isEmpty());
    }
    // Two answers for two clicks: the cancelled dialog leaves the car in place, so the second
    // click asks again.
    ScriptedPrompt yes{platform::Button::Yes, platform::Button::Yes};
    handOver.BtnAbrirCarreraClick({});  // dialog cancelled
    EXPECT_TRUE(window.calls.filter(QStringLiteral("AsignarFicheroCarrera")).isEmpty());
    window.dialogAnswer = f;
    // Cleared so that first() below is the first call of this click.
    window.calls.clear();
    // CarpetaDatos is a global, so the old value is kept and put back once the check that reads it
    // is done.
    const QString datos = std::exchange(CarpetaDatos, files.file(QStringLiteral("Datos")));
    handOver.BtnAbrirCarreraClick({});
    EXPECT_EQ(window.calls.first(), QStringLiteral("ElegirFicheroCarrera ") + CarpetaDatos) << "no race file yet";
    CarpetaDatos = datos;
    EXPECT_EQ(window.config->description, QStringLiteral("Open"));
    // The log is loaded and the unsaved mark removed last, after the race itself; the log has the
    // race file's name with another extension.
    EXPECT_EQ(window.calls.mid(window.calls.size() - 2),
              (QStringList{"CargarLog " + files.file(QStringLiteral("open.log")), "LimpiarDatosSinGuardar"}));
    EXPECT_TRUE(window.calls.contains(QStringLiteral("LimpiarEntrenamiento")));
}

// Start-up offers the run a stale lock names only when its holder ran here and is gone, and the run has laps
// stored and no end. Run 57 started at 10:30; the hand row (lap 0) is no lap.
TEST(RaceHandOverRecovery, TheRunOfAHolderThatDiedIsOfferedWhenItHasLapsAndNoEnd)
{
    const QString here = QSysInfo::machineHostName();
    const QDateTime written = QDateTime::currentDateTime();
    const QString heat = QStringLiteral("/datos/Touring/heat.rcf");
    const QString start = QStringLiteral("45430.4375");  // 2024-05-18 10:30
    // The number of a real process that has ended, so the check for a living holder runs against
    // the system.
    const qint64 ended = racedatatest::PidDeProcesoTerminado();
    const struct {
        const char *name;
        DataFolderLock::Titular holder;
        int laps;
        // Goes into the SQL as it stands, so NULL needs no quotes. With the start at 45430.4375,
        // an end of 45430.44 (10:33:36) closes the run, while 45430.43 (10:19:12) lies before the
        // start and belongs to an earlier timing of it.
        QString end;  // the run's fecha_fin
        // With no description in the lock, heat.rcf is offered as "heat".
        QString offered;  // "description laps", or empty
    } cases[] = {
        {"holder died mid-race", {ended, here, {}, written, heat, 57, "Round 2 - Heat 1"}, 3, "NULL",
         "Round 2 - Heat 1 3"},
        {"holder still runs", {QCoreApplication::applicationPid(), here, {}, written, heat, 57, "Heat"}, 3, "NULL", ""},
        {"run ended", {ended, here, {}, written, heat, 57, "Heat"}, 3, "45430.44", ""},
        {"run started again after its end", {ended, here, {}, written, heat, 57, "Heat"}, 3, "45430.43", "Heat 3"},
        {"no laps", {ended, here, {}, written, heat, 57, "Heat"}, 0, "NULL", ""},
        {"holder on another machine", {ended, "otra-maquina", {}, written, heat, 57, "Heat"}, 3, "NULL", ""},
        {"holder timed no race", {ended, here, {}, written, {}, 0, {}}, 3, "NULL", ""},
        {"no description: the file's name", {ended, here, {}, written, heat, 57, {}}, 3, "NULL", "heat 3"},
    };
    for (const auto &c : cases) {
        // A new database for each case, so rows of one case are not counted in the next.
        SchemaDatabase db;
        db.Exec(QStringLiteral("INSERT INTO CARRERA (carrera_id, fecha, fecha_fin) VALUES (57, %1, %2)").arg(start, c.end));
        // Present in every case: three laps must count as 3 and not 4, and the case without laps
        // must offer nothing although this row exists.
        db.Exec(QStringLiteral("INSERT INTO VUELTA (carrera_id, piloto_id, vuelta) VALUES (57, 1, 0)"));
        for (int n = 1; n <= c.laps; ++n)
            db.Exec(QStringLiteral("INSERT INTO VUELTA (carrera_id, piloto_id, vuelta) VALUES (57, 1, %1)").arg(n));
        const auto found = RaceHandOver::BuscarCarreraInterrumpida(c.holder, db.db());
        // Folds "nothing found" and "found" into one text; the null string equals the empty one in
        // the table.
        EXPECT_EQ(found ? QStringLiteral("%1 %2").arg(found->descripcion).arg(found->vueltas) : QString(), c.offered)
            << c.name;
        if (found) {
            // The file and run number come from the lock's holder, ready for opening the race
            // again.
            EXPECT_EQ(found->fichero, heat) << c.name;
            EXPECT_EQ(found->run, 57) << c.name;
        }
    }
}

/*
 * Tests of the race window as the manager's partner at the other end of a pipe. Orders go in as
 * "order:file" text, and the window's errors and notifications are read back from
 * client.Received(). Tests start the program through the ManagerWindow fixture, write race files
 * into its folder and feed passings with Pass, then look at the session, the database and the
 * replies. Received() keeps growing during a test, so WaitFor is given the total expected so far,
 * not the number of new messages. RacedRun adds a final that was already raced, and ModalPrompt
 * plays the operator where events must go on while a box is open.
 */
#include "ManagerServices.h"
#include "ManagerWindowFixture.h"
#include "RaceControl.h"
#include "SqlDate.h"
#include "uGlobal.h"
#include "Translate.h"
#include "uKolvar.h"

#include <QAction>
#include <QFileInfo>
#include <QEventLoop>
#include <QLabel>
#include <QTimer>

using namespace timing;
using livetest::ManagerWindow;
using livetest::WaitUntil;
using testsupport::ScriptedPrompt;

namespace {

// Race times are held as fractions of a day: 20.1 s becomes 20.1 / 86400, about 0.00023264, and
// TiempoAMs turns that back into 20100.
double SegundosADias(double seconds) { return seconds / 86400.0; }

const QByteArray Heat = "raceName: Round 2\r\ndescription: Round 2 - Heat 1\r\nmanager: KOLGEST\r\nrun: 57\r\nrace: 3\r\n"
                        "heat: 1\r\nfinal: 0\r\nleg: 1\r\nduration: 300\r\nmin_lap_time: 0.1\r\ncars: 2\r\n"
                        "car: 1 201 26 0 Ana\r\ncar: 2 202 27 0 Bob\r\n";
// Differs from the heat in its run, 58, in being a final, and in a duration given in laps: "3
// laps" is read as TipoDuracion 1 with VueltasCarrera 3.
const QByteArray Final = "raceName: Round 2\r\ndescription: Round 2 - Final A\r\nmanager: KOLGEST\r\nrun: 58\r\nrace: 3\r\n"
                         "heat: 1\r\nfinal: 1\r\nleg: 1\r\nduration: 3 laps\r\nmin_lap_time: 0.1\r\ncars: 2\r\n"
                         "car: 1 201 26 0 Ana\r\ncar: 2 202 27 0 Bob\r\n";
// The registration line makes this a registration session. Ana alone is in it, so a second driver
// can only come from a passing.
const QByteArray Registration = "manager: KOLGEST\r\ndescription: Inscripciones\r\nrace: 3\r\nrun: 60\r\n"
                                "registration: 1\r\ncar: 1 201 26 0 Ana\r\n";

// What an order leaves in the race window.
struct OrderCase {
    const char *order;
    const QByteArray *file;
    bool sessionStarted;   // a practice was prepared at once
    // Compared only when sessionStarted is true.
    bool perDriver;        // ... as a practice per driver
    bool keepsRaceFile;    // the window keeps the file as its race file
    bool automatic;        // the end of the session prepares the next one
    QStringList replies;   // what the manager hears
    QStringList prompts;   // what the operator is asked
};

// GoogleTest finds this function by the argument's type and names the failing case with it;
// otherwise it would print the raw bytes of the struct.
void PrintTo(const OrderCase &c, std::ostream *os) { *os << c.order; }

class OrdersFromThePipe : public ManagerWindow, public ::testing::WithParamInterface<OrderCase> {};

}  // namespace

// The same steps serve each order, and only the expectations differ. The prompt is in place before
// the order is sent, since the handling may ask at once. Its questions are compared as a whole
// list, so one too many fails the case as surely as a missing one.
TEST_P(OrdersFromThePipe, LoadTheRunIntoTheWindowWithTheirOwnSteps)
{
    const OrderCase &c = GetParam();
    ASSERT_TRUE(Start());
    RegisterDrivers({QStringLiteral("Ana"), QStringLiteral("Bob")});
    const QString file = RaceFile(QStringLiteral("run.rcf"), *c.file);
    ScriptedPrompt prompt;
    Order(QLatin1String(c.order) + QLatin1Char(':') + file);

    const TSesionCarrera &s = FrmMain->Sesion();
    EXPECT_EQ(s.SesionEnCurso, c.sessionStarted);
    if (c.sessionStarted) {
        EXPECT_EQ(s.EntrenamientoPorPiloto, c.perDriver);
    }
    EXPECT_EQ(s.FicheroCarrera, c.keepsRaceFile ? Base(file) : QString());
    EXPECT_EQ(auto_start, c.automatic);
    EXPECT_FALSE(s.ModificacionesPendientes);
    // Fatal, because the next check reads the first element.
    ASSERT_FALSE(FrmMain->ListaCoches().isEmpty());
    EXPECT_EQ(FrmMain->ListaCoches()[0]->Nombre, QStringLiteral("Ana")) << "the driver of registration 201";
    // The replies, then a moment for any reply too many.
    EXPECT_TRUE(client.WaitFor(int(c.replies.size()), 10000));
    livetest::Settle(100);
    EXPECT_EQ(client.Received(), c.replies);
    QStringList asked;
    for (const auto &p : prompt.shown)
        asked << p.text;
    EXPECT_EQ(asked, c.prompts);
}

// race and autorace get the same file, but only autorace starts a practice at once and leaves
// auto_start set. inscripcion also starts at once and reports the file's own car to the manager.
// entreno is the one that asks first, and it practises with the heat's cars without keeping the
// file as its race file.
INSTANTIATE_TEST_SUITE_P(
    ManagerWindow, OrdersFromThePipe,
    ::testing::Values(OrderCase{"race", &Heat, false, false, true, false, {}, {}},
                      OrderCase{"autorace", &Heat, true, false, true, true, {}, {}},
                      OrderCase{"inscripcion", &Registration, true, false, true, false,
                                {QStringLiteral("InscriptionUpdate:3\t201\t26\t")}, {}},
                      OrderCase{"entreno", &Heat, true, true, false, false, {},
                                {QStringLiteral("¿Desea reiniciar la sesión?")}}));

// The steps build on each other: a running practice, the same practice ended, the run raced and
// saved, then a change by hand. The message total follows them: 1 after the first refusal, 3 after
// the run, 4 after the second refusal and 6 after the last save.
TEST_F(ManagerWindow, ARunningSessionRefusesNewRunsUntilItsResultsAreSaved)
{
    ASSERT_TRUE(Start());
    RegisterDrivers({QStringLiteral("Ana"), QStringLiteral("Bob")});
    const QString heat = RaceFile(QStringLiteral("heat.rcf"), Heat);
    const QString other = RaceFile(QStringLiteral("other.rcf"), "manager: KOLGEST\r\nrace: 3\r\nrun: 59\r\n");
    Order(QStringLiteral("autorace:") + heat);
    ASSERT_TRUE(WaitUntil([] { return FrmMain->CarreraIniciada(); })) << "the practice runs";
    const QString description = FrmMain->lDescripcion->text();
    EXPECT_TRUE(description.endsWith(QStringLiteral("Round 2 - Heat 1"))) << description;

    Order(QStringLiteral("race:") + other);
    ASSERT_TRUE(client.WaitFor(1));
    EXPECT_EQ(client.Received().last(),
              QStringLiteral("Error:Hay una carrera en marcha. No se puede iniciar una nueva. ") + description);
    EXPECT_TRUE(FrmMain->CarreraIniciada());
    EXPECT_EQ(FrmMain->Sesion().FicheroCarrera, Base(heat));
    EXPECT_TRUE(auto_start) << "the running session keeps its automatic start";

    // The practice's laps are no result of the run: the save button refuses them, stores nothing and leaves the
    // manager free to send the run.
    Pass(QStringLiteral("26"), 200);
    Pass(QStringLiteral("26"), 700);
    // A car's first passing only starts it. The second comes 500 ms later, above the 0.1 s minimum
    // of the file, so two passings make one lap.
    ASSERT_EQ(FrmMain->VueltasSesion().Count(), 1);
    FrmMain->FinalizarCarrera(true);
    {
        ScriptedPrompt prompt;
        FrmMain->BtnGrabarClick();
        // value(0) yields an empty entry when no box was shown, so the comparison fails instead of
        // reading past the end of the list.
        EXPECT_EQ(prompt.shown.value(0).text,
                  QStringLiteral("Una sesión de entrenamiento no se guarda como resultado de la carrera"));
    }
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM VUELTA WHERE carrera_id=57")), 0);
    // If practice laps counted as unsaved data, the manager's next run would be turned away with
    // the "Hay datos sin guardar" error expected further down.
    EXPECT_FALSE(FrmMain->ServiciosGestor().DatosSinGuardar());

    // The run itself, ended and saved; a lap added by hand afterwards keeps new runs out until it is saved.
    ASSERT_TRUE(StartRace());
    Pass(QStringLiteral("26"), 200);
    Pass(QStringLiteral("26"), 700);
    {
        ScriptedPrompt prompt;
        FrmMain->FinalizarCarrera(true);
    }
    ASSERT_TRUE(client.WaitFor(3));
    // Aadirvuelta1Click is given no car, so Ana's is selected beforehand, by its index in the
    // list.
    FrmMain->SeleccionarCocheBuscado(int(FrmMain->ListaCoches().indexOf(CarNamed(QStringLiteral("Ana")))));
    FrmMain->Aadirvuelta1Click();
    Order(QStringLiteral("race:") + other);
    ASSERT_TRUE(client.WaitFor(4));
    EXPECT_EQ(client.Received().last(),
              QStringLiteral("Error:Hay datos sin guardar. No se puede iniciar una nueva ") + FrmMain->lDescripcion->text());

    FrmMain->BtnGrabarClick();
    ASSERT_TRUE(client.WaitFor(6));
    // mid(4) skips the four messages already accounted for and leaves the pair that this save
    // sent.
    EXPECT_EQ(client.Received().mid(4), (QStringList{"UpdateMain:3:57", "Update:3:57"}));
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM VUELTA WHERE carrera_id=57 AND vuelta>0")), 1);
    Order(QStringLiteral("race:") + other);
    EXPECT_EQ(FrmMain->Sesion().FicheroCarrera, Base(other)) << "accepted once the results are saved";
    // An accepted order sends no answer, so the total stays at 6.
    EXPECT_EQ(client.Received().size(), 6);
}

// Two kinds of message are tried. One without a colon, without a name before it or with an unknown
// name gets no answer, while a known order with an unusable file gets an error. Neither kind may
// leave a race file or a car in the window.
TEST_F(ManagerWindow, MessagesThatAreNoOrderOfARaceFileChangeNothing)
{
    ASSERT_TRUE(Start());
    const QString rcf = RaceFile(QStringLiteral("heat.rcf"), Heat);
    const QString text = RaceFile(QStringLiteral("heat.txt"), Heat);
    const QString missing = dir.file(QStringLiteral("meeting/none.rcf"));
    struct Case {
        QString message;
        QString reply;  // empty: none
    };
    // The errors end in a space because the window's description follows the file name, and it is
    // empty here. The last path is refused for being relative: heat.rcf does exist in the meeting
    // folder.
    const Case cases[] = {
        {QStringLiteral("race"), {}},
        {QStringLiteral(":race:") + rcf, {}},
        {QStringLiteral("start:") + rcf, {}},
        {QStringLiteral("race:") + text, QStringLiteral("Error:No es un fichero de carrera: ") + text + QLatin1Char(' ')},
        {QStringLiteral("race:") + missing,
         QStringLiteral("Error:No es un fichero de carrera: ") + missing + QLatin1Char(' ')},
        {QStringLiteral("race:meeting/heat.rcf"),
         QStringLiteral("Error:No es un fichero de carrera: meeting/heat.rcf ")},
    };
    // A running total, since Received() keeps the errors of the earlier cases; a message that
    // should stay unanswered must leave it unchanged.
    int replies = 0;
    for (const Case &c : cases) {
        Order(c.message);
        if (!c.reply.isEmpty()) {
            ASSERT_TRUE(client.WaitFor(++replies)) << c.message;
            EXPECT_EQ(client.Received().last(), c.reply);
        }
        EXPECT_EQ(client.Received().size(), replies) << c.message;
        EXPECT_TRUE(FrmMain->Sesion().FicheroCarrera.isEmpty()) << c.message;
        EXPECT_TRUE(FrmMain->ListaCoches().isEmpty()) << c.message;
    }
}

namespace {

// Adds a run whose laps, results and dates are already in the database. StoreRacedFinal writes
// through Db(), so the tests call it after Start.
class RacedRun : public ManagerWindow {
protected:
    // The final as a finished race stored it: laps and results of both drivers, and the run's dates.
    QString StoreRacedFinal()
    {
        RegisterDrivers({QStringLiteral("Ana"), QStringLiteral("Bob")});
        const QString f = RaceFile(QStringLiteral("final.rcf"), Final);
        DriverRecords pilotos(Db().connectionName());
        ServiciosCarrera servicios;
        servicios.conexion = Db().connectionName();
        // Handed over by address, so pilotos must outlive the configuration. It does, being
        // declared first and therefore destroyed last.
        servicios.pilotos = &pilotos;
        TConfiguracion stored(servicios);
        stored.LeerFicheroCarrera(f, false);
        // Car index, lap, lap time and total; then each car's standing as the race left it.
        struct Lap {
            int car, number;
            double time, total;
        };
        // The totals are running sums. Car 0, Ana, has 20.5 + 20.1 + 20.3 = 60.9 s; car 1, Bob,
        // has 21.0 + 20.9 = 41.9 s. The standings further down must agree with them: 3 and 2 laps,
        // with 20.1 and 20.9 as the best times.
        const Lap laps[] = {{0, 1, 20.5, 20.5}, {1, 1, 21.0, 21.0}, {0, 2, 20.1, 40.6}, {1, 2, 20.9, 41.9},
                            {0, 3, 20.3, 60.9}};
        TListaVueltas session;
        for (const Lap &l : laps) {
            auto *v = new TVueltaCorredor;
            // The save below is not given the lap list, so this pointer is what ties a lap to the
            // configuration being saved.
            v->Coche = stored.Coches[l.car];
            v->NumeroVuelta = l.number;
            v->TiempoVuelta = SegundosADias(l.time);
            v->TiempoTotal = SegundosADias(l.total);
            session.AgregarVuelta(v);
        }
        // No race runs here to work out the standings, so they are set by hand. The position
        // follows the index: car 0 is first and car 1 second.
        const int counts[] = {3, 2};
        const double totals[] = {60.9, 41.9}, bests[] = {20.1, 20.9};
        for (int i = 0; i < 2; ++i) {
            TCoche *c = stored.Coches[i];
            c->Posicion = i + 1;
            c->Vueltas = counts[i];
            c->TotalTiempo = SegundosADias(totals[i]);
            c->TiempoMejor = SegundosADias(bests[i]);
        }
        stored.GuardarVueltasYResultados(-1);
        // The id matches the run line of the file. The two dates, 65 seconds apart, are what the
        // window must later show as the start and end of the race.
        platform::SqlExec(Db(), QStringLiteral("INSERT INTO CARRERA (carrera_id, fecha, fecha_fin) VALUES (58, :a, :b)"),
                          {{QStringLiteral(":a"), platform::SqlDateValue(Inicio)},
                           {QStringLiteral(":b"), platform::SqlDateValue(Inicio.addSecs(65))}});
        // Emptied only after the save, and while the cars that the laps point to still exist.
        session.Clear();
        return f;
    }

    const QDateTime Inicio{QDate(2024, 5, 18), QTime(10, 30)};
};

}  // namespace

TEST_F(RacedRun, AFinalHandedOverComesBackWithItsStageTextsLapsAndResults)
{
    ASSERT_TRUE(Start());
    const QString final = StoreRacedFinal();
    // Has to be there before the order, because its texts take effect when the final is loaded.
    dir.write(QStringLiteral("kolvar.mains.ini"), "[TEXTOS]\r\nFinCarrera=Fin de la final\r\n");
    // An unexpected question would be answered with Yes and recorded, so it shows up in
    // prompt.shown.
    ScriptedPrompt prompt{platform::Button::Yes};
    Order(QStringLiteral("autorace:") + final);

    EXPECT_TRUE(prompt.shown.isEmpty()) << "the manager asked before it handed the raced run over again";
    const TSesionCarrera &s = FrmMain->Sesion();
    EXPECT_EQ(s.FicheroCarrera, Base(final));
    EXPECT_FALSE(s.SesionEnCurso) << "a run with laps starts nothing, also when automatic";
    EXPECT_EQ(s.Config.final, 1);
    EXPECT_EQ(s.TipoDuracion, 1);
    EXPECT_EQ(s.VueltasCarrera, 3);
    // Three laps of Ana and two of Bob.
    EXPECT_EQ(FrmMain->VueltasSesion().Count(), 5);
    ASSERT_EQ(s.Config.Coches.size(), 2);
    const TCoche *ana = s.Config.Coches.BuscarPorPiloto(1);
    ASSERT_NE(ana, nullptr);
    EXPECT_EQ(ana->NumVueltas(), 3);
    EXPECT_EQ(ana->Posicion, 1);
    // The best lap of 20.1 s went into the database as a fraction of a day and must come back as
    // the same whole number of milliseconds.
    EXPECT_EQ(TiempoAMs(ana->TiempoMejor), 20100);
    EXPECT_EQ(s.HoraInicioCarrera, Inicio);
    EXPECT_EQ(s.HoraFinCarrera, Inicio.addSecs(65));
    EXPECT_EQ(FrmMain->lVueltas->text(), QStringLiteral("3 / 3"));
    EXPECT_TRUE(FrmMain->PPrimero->text().contains(QStringLiteral("Ana"))) << FrmMain->PPrimero->text();
    EXPECT_TRUE(FrmMain->PVueltaRapida->text().contains(QStringLiteral("Ana"))) << FrmMain->PVueltaRapida->text();
    EXPECT_EQ(Ajustes.Voz.Textos.FinCarrera.valor, QStringLiteral("Fin de la final"));
    EXPECT_TRUE(client.Received().isEmpty());

    // The next run is a heat without a stage file of its own: the settings file's texts come back.
    const QString heat = RaceFile(QStringLiteral("heat.rcf"), Heat);
    Order(QStringLiteral("race:") + heat);
    EXPECT_EQ(FrmMain->Sesion().FicheroCarrera, Base(heat));
    // Only the difference is checked, so the test does not depend on the wording in the settings
    // file.
    EXPECT_NE(Ajustes.Voz.Textos.FinCarrera.valor, QStringLiteral("Fin de la final"));
}

// A registration session on a raced run (the manager does not ask about those) asks here.
TEST_F(RacedRun, DecliningToReopenARacedRunIsToldToTheManager)
{
    ASSERT_TRUE(Start());
    const QString final = StoreRacedFinal();
    ScriptedPrompt prompt{platform::Button::No};
    Order(QStringLiteral("inscripcion:") + final);
    ASSERT_TRUE(client.WaitFor(1));
    EXPECT_EQ(client.Received().last(), QStringLiteral("Error:Esta carrera ya se ha disputado y no se ha vuelto a abrir. ") +
                                            FrmMain->lDescripcion->text());
    // Declining must leave the window without the run: no race file and none of its five stored
    // laps.
    EXPECT_TRUE(FrmMain->Sesion().FicheroCarrera.isEmpty());
    EXPECT_EQ(FrmMain->VueltasSesion().Count(), 0);
}

TEST_F(ManagerWindow, ACarDetectedInARegistrationSessionEntersItsDriverIntoTheRaceAndTellsTheManager)
{
    ASSERT_TRUE(Start());
    RegisterDrivers({QStringLiteral("Ana")});
    // Eva is in the drivers table with her transponder, not yet entered in race 3.
    platform::SqlExec(Db(), QStringLiteral("INSERT INTO PILOTO (piloto_id, nombre, transponder) VALUES (5, 'Eva', '31')"));
    Order(QStringLiteral("inscripcion:") + RaceFile(QStringLiteral("registration.rcf"), Registration));
    ASSERT_TRUE(WaitUntil([] { return FrmMain->CarreraIniciada(); }));
    ASSERT_TRUE(client.WaitFor(1)) << "the file's own car";

    Pass(QStringLiteral("31"), 500);
    Pass(QStringLiteral("99"), 600);  // nobody's transponder: a car without driver, nothing entered
    ASSERT_TRUE(client.WaitFor(2));
    // The database hands out the registration number, so it is read back to build the message
    // expected below.
    const qint64 eva = Count(QStringLiteral("SELECT inscripcion_id FROM INSCRIPCION_PRUEBA WHERE prueba_id=3 AND piloto_id=5"));
    ASSERT_GT(eva, 0);
    Pass(QStringLiteral("31"), 900);  // her next passing is a lap, not a new entry
    livetest::Settle(200);
    EXPECT_EQ(client.Received(), (QStringList{QStringLiteral("InscriptionUpdate:3\t201\t26\t"),
                                              QStringLiteral("InscriptionUpdate:3\t%1\t31\t").arg(eva)}));
    // Ana's registration and Eva's. An entry for transponder 99, or another one for Eva's second
    // passing, would make it more than 2.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM INSCRIPCION_PRUEBA WHERE prueba_id=3")), 2);
}

// Nothing is sent after the close: the loss of the channel alone must end the session and take the
// configuration back to practice, with Kolvar as manager and race 0.
TEST_F(ManagerWindow, ARegistrationSessionEndsWhenTheManagerGoes)
{
    ASSERT_TRUE(Start());
    RegisterDrivers({QStringLiteral("Ana")});
    Order(QStringLiteral("inscripcion:") + RaceFile(QStringLiteral("registration.rcf"), Registration));
    ASSERT_TRUE(WaitUntil([] { return FrmMain->CarreraIniciada(); }));
    EXPECT_TRUE(FrmMain->Configuracion().registration);

    client.Close();
    ASSERT_TRUE(WaitUntil([] { return !FrmMain->CarreraIniciada(); }));
    const TConfiguracion &c = FrmMain->Configuracion();
    EXPECT_FALSE(c.registration);
    EXPECT_EQ(c.manager, TConfiguracion::Kolvar);
    EXPECT_EQ(c.race, 0);
    EXPECT_EQ(FrmMain->lDescripcion->text(), QStringLiteral("MODO ENTRENAMIENTO"));
    EXPECT_TRUE(Log().contains(QStringLiteral("Canal con el gestor desconectado")));
}

TEST_F(ManagerWindow, TheToolbarOpensARaceFileAndSavesItsResults)
{
    ASSERT_TRUE(Start());
    RegisterDrivers({QStringLiteral("Ana"), QStringLiteral("Bob")});
    const QString heat = RaceFile(QStringLiteral("heat.rcf"), Heat);
    QString folder;
    // Takes the place of the file dialog, which would wait for a user, and notes the folder
    // offered. It holds references to folder and heat, which both last until the end of the test.
    FrmMain->ServiciosGestor().DialogoAbrir = [&](const QString &f) {
        folder = f;
        return heat;
    };
    FrmMain->findChild<QAction *>(QStringLiteral("BtnAbrirCarrera"))->trigger();
    EXPECT_EQ(folder, CarpetaDatos) << "no race file yet";
    EXPECT_EQ(FrmMain->Sesion().FicheroCarrera, Base(heat));
    EXPECT_EQ(FrmMain->ListaCoches().size(), 2);

    FrmMain->findChild<QAction *>(QStringLiteral("BtnGuardar"))->trigger();
    ASSERT_TRUE(client.WaitFor(2));
    EXPECT_EQ(client.Received(), (QStringList{"UpdateMain:3:57", "Update:3:57"}));
    for (const char *f : {"meeting/heat.rcf", "meeting/heat.html", "meeting/57.json"})
        EXPECT_TRUE(QFileInfo::exists(dir.file(QString::fromLatin1(f)))) << f;
    // One row for each car of the file, although nobody has passed the line.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM RESULTADO_CARRERA WHERE carrera_id=57")), 2);
}

// The program is built here directly with the -practice argument. That the pipe is not served is
// checked from several sides: the server is inactive, neither the usual name nor the practice one
// accepts a client, and the log has no line about a pipe created.
TEST_F(ManagerWindow, InPracticeModeThePipeIsNotServed)
{
    dir.write(QStringLiteral("kolvar.ini"), livetest::Settings());
    timing::ProgramaKolvar::Opciones o;
    o.carpetaPrograma = dir.path();
    o.iniPorDefecto = folder_.shipped;
    o.esperaSplashMs = 0;
    o.esperaArranqueMs = 100;
    ProgramaKolvar programa({QStringLiteral("-practice")}, o);
    ASSERT_TRUE(programa.Arrancar());
    EXPECT_EQ(FrmMain->ServiciosGestor().NombreTuberia(), QStringLiteral("KOLVAR_PRACTICE"));
    EXPECT_FALSE(FrmMain->ServiciosGestor().Canal().Servidor().Active());
    EXPECT_FALSE(client.Connect(QStringLiteral("KOLVAR")));
    EXPECT_FALSE(client.Connect(QStringLiteral("KOLVAR_PRACTICE")));
    for (const auto &e : FrmLOG->Eventos())
        EXPECT_NE(e.Texto, QStringLiteral("Kolvar pipe created"));
    // programa is local to this test, so the window is deleted explicitly while it still exists.
    delete FrmMain;
}

// The order of the steps matters. The first start provides the database to store the race in, and
// StoreRacedFinal writes final.rcf. That file is then replaced by one with an automatic start, and
// only afterwards is the program stopped and started again with the file as its argument.
TEST_F(RacedRun, ARaceFileOnTheCommandLineComesBackWithItsLapsAndItsOwnAutomaticStart)
{
    ASSERT_TRUE(Start());
    const QString final = StoreRacedFinal();
    dir.write(QStringLiteral("meeting/final.rcf"), Final + "auto_start: 1\r\n");
    Stop();

    // In place before the start, because a question about the raced run would come while the
    // program is loading it.
    ScriptedPrompt prompt{platform::Button::Yes};
    ASSERT_TRUE(Start(livetest::Settings(), {final}));
    EXPECT_TRUE(prompt.shown.isEmpty()) << "the manager asked before it started the program with its raced run";
    EXPECT_EQ(FrmMain->Sesion().FicheroCarrera, Base(final));
    EXPECT_EQ(FrmMain->VueltasSesion().Count(), 5);
    EXPECT_EQ(FrmMain->lVueltas->text(), QStringLiteral("3 / 3"));
    EXPECT_TRUE(auto_start) << "started by the manager with the file, the file's automatic start holds";
}

TEST_F(ManagerWindow, EveryPassOfARunningFinalTellsTheManagerAtOnce)
{
    ASSERT_TRUE(Start());
    RegisterDrivers({QStringLiteral("Ana"), QStringLiteral("Bob")});
    // Both drivers are in final A (group 1) of the meeting, as the manager keeps it.
    platform::SqlExec(Db(), QStringLiteral("INSERT INTO INSCRIPCION_FINAL (inscripcion_id, prueba_id, final) VALUES "
                                           "(201, 3, 1), (202, 3, 1)"));
    Order(QStringLiteral("race:") + RaceFile(QStringLiteral("final.rcf"), Final));
    ScriptedPrompt prompt;  // the start questions of a race the operator starts
    FrmMain->PrepararCarrera(false, false, false);
    ASSERT_TRUE(WaitUntil([] { return FrmMain->CarreraIniciada(); }));
    ASSERT_TRUE(client.Received().isEmpty());

    Pass(QStringLiteral("26"), 200);
    Pass(QStringLiteral("26"), 700);
    ASSERT_TRUE(client.WaitFor(1));
    livetest::Settle(100);
    // Filtering changes nothing only if each message is about the final, run 58. The number of
    // messages is left open, and WaitFor has made sure there is at least one.
    EXPECT_EQ(client.Received().filter(QStringLiteral("UpdateMain:3:58")), client.Received());
    EXPECT_EQ(Count(QStringLiteral("SELECT numero_vueltas FROM RESULTADO_CARRERA WHERE carrera_id=58 AND "
                                   "inscripcion_id=201")),
              1)
        << "the manager finds the running final's standings when told";
}

TEST_F(ManagerWindow, EveryLapOfARunningRaceIsStoredAsItIsCounted)
{
    ASSERT_TRUE(Start());
    RegisterDrivers({QStringLiteral("Ana"), QStringLiteral("Bob")});
    Order(QStringLiteral("race:") + RaceFile(QStringLiteral("heat.rcf"), Heat));
    ScriptedPrompt prompt;  // the start questions of a race the operator starts
    FrmMain->PrepararCarrera(false, false, false);
    ASSERT_TRUE(WaitUntil([] { return FrmMain->CarreraIniciada(); }));
    const QString laps = QStringLiteral("SELECT count(*) FROM VUELTA WHERE carrera_id=57");
    EXPECT_EQ(Count(laps), 0);
    // Each car's first crossing starts it; the laps follow.
    Pass(QStringLiteral("26"), 200);
    Pass(QStringLiteral("27"), 500);
    Pass(QStringLiteral("26"), 9000);
    Pass(QStringLiteral("27"), 9500);
    Pass(QStringLiteral("26"), 18000);
    // Transponder 26 crosses three times, which is 2 laps, and 27 twice, which is 1: together 3.
    // There is no wait and no save before the count, so a lap must be in the table by the time its
    // Pass returns.
    EXPECT_EQ(Count(laps), 3) << "a crash now loses no counted lap";
}

TEST_F(ManagerWindow, AResultThatCannotBeStoredIsToldToTheOperatorNotToTheManager)
{
    ASSERT_TRUE(Start());
    RegisterDrivers({QStringLiteral("Ana"), QStringLiteral("Bob")});
    Order(QStringLiteral("race:") + RaceFile(QStringLiteral("heat.rcf"), Heat));
    // The trigger makes SQLite abort each insert into this one table with the given text. Storing
    // the results fails while the rest of the database goes on working.
    platform::SqlExec(Db(), QStringLiteral("CREATE TRIGGER lleno BEFORE INSERT ON RESULTADO_CARRERA BEGIN "
                                           "SELECT RAISE(ABORT, 'disco lleno'); END"));
    {
        ScriptedPrompt prompt;
        FrmMain->BtnGrabarClick();
        // Fatal, because the checks below read the first box.
        ASSERT_EQ(prompt.shown.size(), 1);
        EXPECT_EQ(prompt.shown[0].kind, platform::PromptKind::Error);
        for (const char *part : {"Coche 1 (piloto 1)", "disco lleno", "Puede volver a grabar la carrera."})
            EXPECT_TRUE(prompt.shown[0].text.contains(QString::fromUtf8(part))) << prompt.shown[0].text;
    }
    // Something that must not arrive needs time in which it could, so the list is looked at only
    // after a moment.
    livetest::Settle(100);
    EXPECT_TRUE(client.Received().isEmpty()) << "no notification for results that are not stored";
    EXPECT_TRUE(QFileInfo::exists(dir.file(QStringLiteral("meeting/heat.html")))) << "the files written stay";

    // With the cause gone, the same button must succeed: the failed attempt may not have cost the
    // session its cars or results.
    platform::SqlExec(Db(), QStringLiteral("DROP TRIGGER lleno"));
    FrmMain->BtnGrabarClick();
    ASSERT_TRUE(client.WaitFor(2));
    EXPECT_EQ(client.Received(), (QStringList{"UpdateMain:3:57", "Update:3:57"}));
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM RESULTADO_CARRERA WHERE carrera_id=57")), 2);
}

namespace {

// Answers each box as a modal box does: the event loop runs while it is open (the socket events, the deletions of
// sockets that went), and something may happen meanwhile.
class ModalPrompt {
public:
    ModalPrompt(platform::Button answer, std::function<void()> whileOpen)
        : answer_(answer), whileOpen_(std::move(whileOpen))
    {
        // The handler captures this object, so it may stay installed only as long as the object
        // lives; the destructor puts the previous one back.
        previous_ = platform::SetPromptHandler([this](const platform::PromptRequest &r) {
            shown << r.text;
            if (whileOpen_)
                whileOpen_();
            // whileOpen_ has already run, so whatever it set off, such as a closed connection or
            // orders sent, is delivered during these 300 ms, while the caller is still waiting for
            // its answer.
            QEventLoop loop;
            QTimer::singleShot(300, &loop, &QEventLoop::quit);
            loop.exec();
            // A box that does not offer the scripted answer gets its first button, and None if it
            // has no buttons, so a box is never answered with a choice it did not have.
            return r.buttons.contains(answer_) ? answer_ : r.buttons.value(0, platform::Button::None);
        });
    }
    ~ModalPrompt() { platform::SetPromptHandler(previous_); }
    QStringList shown;

private:
    platform::Button answer_;
    std::function<void()> whileOpen_;
    platform::PromptHandler previous_;
};

// An order whose handling asks the operator.
struct AskingOrder {
    const char *name;
    const char *order;
    QByteArray file;        // empty: the raced final
    platform::Button answer;
};

void PrintTo(const AskingOrder &c, std::ostream *os) { *os << c.name; }

class OrderThatAsks : public RacedRun, public ::testing::WithParamInterface<AskingOrder> {
protected:
    // StoreRacedFinal registers the drivers itself, so they are registered here only for the other
    // files.
    QString File(const AskingOrder &c)
    {
        if (c.file.isEmpty())
            return StoreRacedFinal();
        RegisterDrivers({QStringLiteral("Ana"), QStringLiteral("Bob")});
        return RaceFile(QStringLiteral("run.rcf"), c.file);
    }
};

}  // namespace

// The client closes as soon as the box opens, so the handling of the order resumes, after the
// operator's answer, for a manager that has gone. Both the box and the lost channel must be seen
// before the rest is checked; otherwise the case would prove nothing.
TEST_P(OrderThatAsks, AManagerThatGoesBeforeTheOperatorAnswersIsNotTouchedAgain)
{
    const AskingOrder &c = GetParam();
    ASSERT_TRUE(Start());
    const QString file = File(c);
    ModalPrompt prompt(c.answer, [this] { client.Close(); });
    Order(QLatin1String(c.order) + QLatin1Char(':') + file);
    ASSERT_TRUE(WaitUntil([&] { return !prompt.shown.isEmpty() && Log().contains(QStringLiteral("Canal con el gestor desconectado")); }));
    livetest::Settle(100);
    EXPECT_FALSE(FrmMain->ServiciosGestor().Canal().Conectado());

    // The window goes on serving: a new manager is heard and answered.
    ASSERT_TRUE(client.Connect(QStringLiteral("KOLVAR")));
    // A file that is no race file brings an error back whatever state the first order left behind,
    // which is enough to show that the new client is served.
    const QString text = RaceFile(QStringLiteral("notes.txt"), "x");
    client.Send(QStringLiteral("race:") + text);
    ASSERT_TRUE(client.WaitFor(1));
    EXPECT_TRUE(client.Received().last().startsWith(QStringLiteral("Error:"))) << client.Received().last();
}

// The raced final is tried with both answers, as reopening and declining go on differently. The
// last case has a run number that cannot be read, which brings up a box as well.
INSTANTIATE_TEST_SUITE_P(
    ManagerWindow, OrderThatAsks,
    ::testing::Values(AskingOrder{"reopen_declined", "inscripcion", {}, platform::Button::No},
                      AskingOrder{"reopen_accepted", "inscripcion", {}, platform::Button::Yes},
                      AskingOrder{"practice_reset", "entreno", Heat, platform::Button::Yes},
                      AskingOrder{"bad_number", "race", "manager: KOLGEST\r\nrun: x\r\n", platform::Button::Ok}));

// The refusal has nobody left to go to. The filter joins the log prefix and "Error:" into one
// text, so both must stand in the same line, and that line must appear exactly once.
TEST_F(RacedRun, ARefusalToAManagerThatWentIsDroppedAndLogged)
{
    ASSERT_TRUE(Start());
    const QString final = StoreRacedFinal();
    ModalPrompt prompt(platform::Button::No, [this] { client.Close(); });
    Order(QStringLiteral("inscripcion:") + final);
    ASSERT_TRUE(WaitUntil([&] {
        return Log().filter(platform::Translate("Answer to the manager dropped, the client that sent the order left: ") +
                           QStringLiteral("Error:")).size() == 1;
    }));
}

TEST_F(RacedRun, OrdersThatArriveWhileTheOperatorIsAskedAreAnsweredInOrderOnceTheBoxCloses)
{
    ASSERT_TRUE(Start());
    const QString final = StoreRacedFinal();
    const QString first = RaceFile(QStringLiteral("first.txt"), "x");
    const QString second = RaceFile(QStringLiteral("second.txt"), "x");
    // Both orders are sent from inside the open box, so they reach the window while it is still
    // busy with the first one.
    ModalPrompt prompt(platform::Button::No, [&] {
        client.Send(QStringLiteral("race:") + first);
        client.Send(QStringLiteral("race:") + second);
    });
    Order(QStringLiteral("inscripcion:") + final);
    // Nothing more is sent: the two orders that waited are answered all the same.
    ASSERT_TRUE(client.WaitFor(3));
    // One description serves for the three errors, because neither the declined run nor the two
    // text files change the label.
    const QString description = QLatin1Char(' ') + FrmMain->lDescripcion->text();
    EXPECT_EQ(client.Received(),
              (QStringList{QStringLiteral("Error:Esta carrera ya se ha disputado y no se ha vuelto a abrir.") + description,
                           QStringLiteral("Error:No es un fichero de carrera: ") + first + description,
                           QStringLiteral("Error:No es un fichero de carrera: ") + second + description}));
    // The waiting orders opened no box of their own, so the only question is the one about the
    // raced final.
    EXPECT_EQ(prompt.shown.size(), 1);
}

/*
 * Tests CanalGestor from both of its ends: a PipeClient plays the manager, and FakeWindow plays
 * the race window, noting what the channel asks of it. An order travels from the client through
 * the channel to the window, and a test then compares the window's calls, its log lines, the text
 * that came back and the automatic start flag. The channel has to be active before a client
 * connects, and the server notices connections and departures with a delay, so the tests wait for
 * its state before they go on. Client handles count up from 1, and 0 means that no client receives
 * the notifications.
 */
#include "CanalGestor.h"
#include "LiveTestSupport.h"
#include "ScriptedPrompt.h"
#include "TempDir.h"
#include "Translate.h"
#include "uConfig.h"

#include <QRegularExpression>

#include <memory>

using namespace timing;
using livetest::PipeClient;
using livetest::WaitUntil;

namespace {

// The race window as the pipe sees it: every call is recorded; the race file is really read.
class FakeWindow : public ManagerPipeHost {
public:
    // Holds the calls in order, arguments included, as the tests compare whole lists. The plain
    // queries, such as CarreraIniciada, leave no entry.
    QStringList calls;
    // Each entry is the level, a space and the text, as in "5 Pipe disconnected". Order also
    // watches this list grow to learn that a message has arrived.
    QStringList logs;
    bool running = false;
    bool unsaved = false;
    bool resetAnswer = true;
    // Counts only for orders that really ask: ConfirmarCarrera returns true without looking at it
    // when preguntar is false.
    bool confirmAnswer = true;
    // Whether each reopening question was to be asked.
    QList<bool> asked;
    bool laps = false;
    bool perDriver = false;
    bool failLoading = false;
    // Runs while the operator would be asked whether to reopen the run.
    std::function<void()> whileConfirming;
    // Tests fill this directly to set the race, the run or the cars without loading a file.
    // Assigning a new FakeWindow replaces it, so references from Configuracion end there.
    std::unique_ptr<TConfiguracion> config = std::make_unique<TConfiguracion>();

    void EscribirLog(const QString &texto, int nivel) override { logs << QStringLiteral("%1 %2").arg(nivel).arg(texto); }
    bool CarreraIniciada() const override { return running; }
    bool DatosSinGuardar() const override { return unsaved; }
    void LimpiarDatosSinGuardar() override
    {
        unsaved = false;
        calls << QStringLiteral("LimpiarDatosSinGuardar");
    }
    QString Descripcion() const override { return QStringLiteral("Final A"); }
    void RestaurarInstancia() override { calls << QStringLiteral("RestaurarInstancia"); }
    bool ReiniciarSesion() override
    {
        // Noted before the answer, so a declined reset still shows up in calls.
        calls << QStringLiteral("ReiniciarSesion");
        return resetAnswer;
    }
    void LimpiarSimulacion() override { calls << QStringLiteral("LimpiarSimulacion"); }
    bool ConfirmarCarrera(const QString &f, bool preguntar) override
    {
        calls << QStringLiteral("ConfirmarCarrera ") + f;
        asked << preguntar;
        if (!preguntar)
            return true;
        // Runs inside the handling of the order, before the answer is returned, so a test can
        // change the connections while the decision is pending.
        if (whileConfirming)
            whileConfirming();
        return confirmAnswer;
    }
    void CargarLog(const QString &f) override { calls << QStringLiteral("CargarLog ") + f; }
    QString CargarCarrera(const QString &f, bool inscripcion) override
    {
        calls << QStringLiteral("CargarCarrera %1 %2").arg(f).arg(int(inscripcion));
        // A text that is not empty means failure and becomes the reason in the answer to the
        // manager. The call is already noted by then, so a failed load appears in calls as well.
        if (failLoading)
            return QStringLiteral("laps unreadable");
        config->LeerFicheroCarrera(f, inscripcion);
        return {};
    }
    void MostrarCarreraCargada() override { calls << QStringLiteral("MostrarCarreraCargada"); }
    bool SesionTieneVueltas() const override { return laps; }
    void PrepararCarrera(bool e, bool p, bool pp) override
    {
        // The flags are written as 0 or 1: an automatic race gives "1 0 0" and a practice "1 0 1".
        calls << QStringLiteral("PrepararCarrera %1 %2 %3").arg(int(e)).arg(int(p)).arg(int(pp));
    }
    void LimpiarFicheroCarrera() override { calls << QStringLiteral("LimpiarFicheroCarrera"); }
    void FinalizarCarrera(bool forzada) override { calls << QStringLiteral("FinalizarCarrera %1").arg(int(forzada)); }
    TConfiguracion &Configuracion() override { return *config; }
    bool EntrenamientoPorPiloto() const override { return perDriver; }
    void InsertarInscripcion(TCoche &coche, int idPrueba) override
    {
        calls << QStringLiteral("InsertarInscripcion %1 %2").arg(coche.IdPiloto).arg(idPrueba);
        // The channel reads the new id back from the car. Deriving it from the driver makes it
        // predictable: driver 12 gets 512, which has to turn up in the InscriptionUpdate message.
        coche.IdInscripcion = 500 + coche.IdPiloto;
    }
    void CambiarIdioma(const QString &codigo) override { calls << QStringLiteral("CambiarIdioma ") + codigo; }

    // Puts a car straight into the configuration and returns it, so that a test can set more
    // fields. IdInscripcion is left alone, and the log tests count on it being 0, which means not
    // registered.
    TCoche *AddCar(int idPiloto, const QString &transponder, const QString &alias = {})
    {
        auto *c = new TCoche;
        c->IdPiloto = idPiloto;
        c->Transponder = transponder;
        c->TransponderAlias = alias;
        config->Coches.append(c);
        return c;
    }
};

// Gives each test an active channel with one connected client, which has handle 1, and a race file
// on disk.
class CanalGestorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(canal.Activar(false));
        ASSERT_TRUE(client.Connect(CanalGestor::Nombre));
        // Connect can return before the channel has noticed the client. Without this wait a
        // notification sent at once would be dropped.
        ASSERT_TRUE(WaitUntil([&] { return canal.Conectado(); }));
        race = files.write(QStringLiteral("meeting/run 57.rcf"), "race: 3\r\nrun: 57\r\ndescription: Final A\r\n");
        // Only calls is emptied; the log lines of the connection stay in logs, so tests compare
        // against its size or search it.
        window.calls.clear();
    }

    // Sends an order and waits until the window has handled it.
    void Order(const QString &text)
    {
        // Taken before sending, so that a quick reply cannot be missed. The method works only for
        // messages that make the channel log something.
        const auto handled = window.logs.size();
        client.Send(text);
        ASSERT_TRUE(WaitUntil([&] { return window.logs.size() > handled; }));
        // The first log line can come before the order is finished; the pause leaves time for the
        // rest. A failed ASSERT above leaves only this helper, and the test itself goes on.
        livetest::Settle(50);
    }

    // Cuts the four characters of ".rcf", so "run 57.rcf" becomes "run 57", the stem of the log
    // file's name. The path has to end in an extension of that length.
    QString Base(const QString &rcf) const { return rcf.chopped(4); }

    livetest::RuntimeFolder runtime;
    testsupport::TempDir files;
    FakeWindow window;
    // Keeps a reference to window, so window has to be declared first: members are built in this
    // order and destroyed in reverse.
    CanalGestor canal{window};
    PipeClient client;
    QString race;
};

}  // namespace

TEST_F(CanalGestorTest, EachOrderLoadsTheRunWithItsOwnSteps)
{
    const QString inscripcion = files.write(QStringLiteral("meeting/registration.rcf"),
                                            "manager: KOLGEST\r\nrace: 3\r\nregistration: 1\r\n");
    struct Case {
        QString order;
        QString file;
        bool laps;
        QStringList expected;
        bool automatic;
    };
    const QString f = race;
    // The part the race, autorace and entreno orders share. The unsaved mark is cleared last, once
    // the run is loaded and shown.
    const QStringList load{"ConfirmarCarrera " + f, "CargarLog " + Base(f) + ".log", "CargarCarrera " + f + " 0",
                           "MostrarCarreraCargada", "LimpiarDatosSinGuardar"};
    // The rows differ in the steps around the load. A race only loads, an automatic race is also
    // prepared unless the session already has laps, and a practice resets the session first and is
    // prepared even with laps. A registration neither resets nor clears a simulation, and passes 1
    // to CargarCarrera.
    const Case cases[] = {
        {"race", f, false, QStringList{"RestaurarInstancia", "LimpiarSimulacion"} + load, false},
        {"autorace", f, false,
         QStringList{"RestaurarInstancia", "LimpiarSimulacion"} + load + QStringList{"PrepararCarrera 1 0 0"}, true},
        {"autorace", f, true, QStringList{"RestaurarInstancia", "LimpiarSimulacion"} + load, true},
        {"entreno", f, true,
         QStringList{"RestaurarInstancia", "ReiniciarSesion"} + load +
             QStringList{"PrepararCarrera 1 0 1", "LimpiarFicheroCarrera"},
         false},
        {"inscripcion", inscripcion, false,
         {"RestaurarInstancia", "ConfirmarCarrera " + inscripcion, "CargarLog " + Base(inscripcion) + ".log",
          "CargarCarrera " + inscripcion + " 1", "MostrarCarreraCargada", "LimpiarDatosSinGuardar",
          "PrepararCarrera 1 0 0"},
         false},
    };
    for (const Case &c : cases) {
        window.calls.clear();
        window.asked.clear();
        window.laps = c.laps;
        Order(c.order + QLatin1Char(':') + c.file);
        EXPECT_EQ(window.calls, c.expected) << c.order.toStdString() << " laps " << c.laps;
        // The manager asked before it handed over a raced run again; its practice and registration sessions did not.
        const bool race = c.order == QLatin1String("race") || c.order == QLatin1String("autorace");
        // Here race is the bool declared just above, which hides the fixture's path. The list must
        // hold exactly one entry, so an order that skipped ConfirmarCarrera or called it twice
        // fails too.
        EXPECT_EQ(window.asked, QList<bool>{!race}) << c.order.toStdString();
        // The flag follows the order and not the preparation: autorace sets it even in the row
        // with laps, where PrepararCarrera is not called.
        EXPECT_EQ(canal.InicioAutomatico(), c.automatic) << c.order.toStdString();
        EXPECT_TRUE(window.logs.contains("5 Manager remote order: " + c.order + ":" + c.file));
    }
    EXPECT_TRUE(client.Received().isEmpty()) << "an accepted order has no answer";
}

TEST_F(CanalGestorTest, RefusedOrdersAreAnsweredWithTheReasonAndTheDescription)
{
    // The file exists and can be read, so only its extension can be the reason for the refusal.
    const QString text = files.write(QStringLiteral("meeting/notes.txt"), "run: 1\r\n");
    struct Case {
        const char *name;
        std::function<void(FakeWindow &)> setup;
        QString order;
        QString answer;
    };
    // The declined case uses inscripcion because race and autorace do not ask, and confirmAnswer
    // would have no effect on them. The answer is "Error:", the reason and the window's
    // description, here "Final A".
    const Case cases[] = {
        {"clock running", [](FakeWindow &w) { w.running = true; }, "race:" + race,
         "Error:Hay una carrera en marcha. No se puede iniciar una nueva. Final A"},
        {"unsaved results", [](FakeWindow &w) { w.unsaved = true; }, "autorace:" + race,
         "Error:Hay datos sin guardar. No se puede iniciar una nueva Final A"},
        {"reopening declined", [](FakeWindow &w) { w.confirmAnswer = false; }, "inscripcion:" + race,
         "Error:Esta carrera ya se ha disputado y no se ha vuelto a abrir. Final A"},
        {"missing file", nullptr, "race:" + files.file("meeting/none.rcf"),
         "Error:No es un fichero de carrera: " + files.file("meeting/none.rcf") + " Final A"},
        {"other extension", nullptr, "race:" + text, "Error:No es un fichero de carrera: " + text + " Final A"},
        {"relative path", nullptr, "race:meeting/run 57.rcf",
         "Error:No es un fichero de carrera: meeting/run 57.rcf Final A"},
    };
    // The client keeps the answers of the earlier cases, so case n has to wait for n messages in
    // total.
    int answers = 0;
    for (const Case &c : cases) {
        // Resets flags, logs and configuration in place. The object keeps its address, so the
        // channel's reference to it stays valid.
        window = {};
        window.calls.clear();
        if (c.setup)
            c.setup(window);
        Order(c.order);
        ASSERT_TRUE(client.WaitFor(++answers)) << c.name;
        EXPECT_EQ(client.Received().last(), c.answer) << c.name;
        // A refusal may come after ConfirmarCarrera, but it has to come before anything is loaded.
        EXPECT_FALSE(window.calls.filter(QStringLiteral("CargarCarrera")).size()) << c.name;
    }
}

TEST_F(CanalGestorTest, WhileARaceRunsTheRunningRaceIsUntouched)
{
    window.running = true;
    Order("autorace:" + race);
    Order("entreno:" + race);
    ASSERT_TRUE(client.WaitFor(2));
    // Not even RestaurarInstancia may appear: the check for a running race comes before the first
    // call that acts on the window.
    EXPECT_TRUE(window.calls.isEmpty()) << window.calls.join(QLatin1Char('|')).toStdString();
}

TEST_F(CanalGestorTest, MessagesThatAreNoOrdersGetNoAnswerAndChangeNothing)
{
    // In turn: no colon, nothing before the colon, wrong case, an unknown word and an empty
    // message. Order waits for a log line, so each of them, the empty one included, has to be
    // logged.
    for (const QString &m : QStringList{"race", ":race:/x.rcf", "Race:" + race, "stop:" + race, QString()})
        Order(m);
    EXPECT_TRUE(window.calls.isEmpty()) << window.calls.join(QLatin1Char('|')).toStdString();
    // An answer that must not come cannot be waited for, so the test gives a stray one time to
    // arrive.
    livetest::Settle();
    EXPECT_TRUE(client.Received().isEmpty());
}

TEST_F(CanalGestorTest, PracticeOrderDeclinedByTheOperatorIsDroppedSilently)
{
    window.resetAnswer = false;
    Order("entreno:" + race);
    // The false from ReiniciarSesion ends the order before ConfirmarCarrera. Unlike a declined
    // reopening, this sends the manager no answer.
    EXPECT_EQ(window.calls, (QStringList{"RestaurarInstancia", "ReiniciarSesion"}));
    livetest::Settle();
    EXPECT_TRUE(client.Received().isEmpty());
}

TEST_F(CanalGestorTest, OnlyTheFirstColonSplitsAndAZeroCharacterEndsTheText)
{
    // The folder "C:" puts a second colon into the path. A split at the last colon would leave
    // only "/runs/final.rcf" as the file.
    const QString colon = files.write(QStringLiteral("C:/runs/final.rcf"), "run: 9\r\n");
    Order("race:" + colon);
    EXPECT_TRUE(window.calls.contains("CargarCarrera " + colon + " 0"));
    window.calls.clear();
    // If the text after the zero were kept, the path would no longer end in ".rcf" and the order
    // would be refused.
    client.SendRaw(*EncodePipeMessage("race:" + race + QChar(0) + QStringLiteral("trailing")));
    ASSERT_TRUE(WaitUntil([&] { return window.calls.contains("CargarCarrera " + race + " 0"); }));
}

TEST_F(CanalGestorTest, AutomaticStartChangesOnlyWithAnAcceptedOrder)
{
    // Each step: what the window is doing, the order, and the flag the session then has. A refused order never
    // changes what the running session does at its end.
    struct Step {
        const char *name;
        bool running;
        bool unsaved;
        bool confirm;
        QString order;
        bool automatic;
    };
    // The rows build on each other: the first sets the flag, the next four must leave it set, the
    // accepted race clears it and the last two must leave it cleared. Changing their order changes
    // what they prove.
    const Step steps[] = {
        {"autorace accepted", false, false, true, "autorace:" + race, true},
        {"race refused while running", true, false, true, "race:" + race, true},
        {"race refused with unsaved results", false, true, true, "race:" + race, true},
        {"registration whose reopening is declined", false, false, false, "inscripcion:" + race, true},
        {"not an order", false, false, true, "nonsense", true},
        {"race accepted", false, false, true, "race:" + race, false},
        {"autorace refused while running", true, false, true, "autorace:" + race, false},
        {"practice whose reopening is declined", false, false, false, "entreno:" + race, false},
    };
    for (const Step &step : steps) {
        // All three are set for each step, so that only the flag inside the channel carries over.
        window.running = step.running;
        window.unsaved = step.unsaved;
        window.confirmAnswer = step.confirm;
        Order(step.order);
        EXPECT_EQ(canal.InicioAutomatico(), step.automatic) << step.name;
    }
}

TEST_F(CanalGestorTest, ARefusedRaceFileIsAnsweredThenShown)
{
    // Has to exist before the order is sent, as it takes the message that would otherwise be shown
    // to the operator and keeps it in shown.
    testsupport::ScriptedPrompt prompt;
    window.failLoading = true;
    Order("race:" + race);
    EXPECT_TRUE(window.logs.contains(QStringLiteral("4 Manager order refused: laps unreadable")));
    ASSERT_TRUE(client.WaitFor(1));
    // Only the start is compared, because the description follows the reason.
    EXPECT_TRUE(client.Received().first().startsWith(QStringLiteral("Error:laps unreadable"))) << client.Received().first();
    ASSERT_EQ(prompt.shown.size(), 1);
    EXPECT_EQ(prompt.shown.first().text, QStringLiteral("laps unreadable"));
    EXPECT_FALSE(window.calls.contains(QStringLiteral("MostrarCarreraCargada")));
}

TEST_F(CanalGestorTest, RegistrationOrderRegistersEveryCarWithADriver)
{
    const QString f = files.write(QStringLiteral("meeting/registration.rcf"),
                                  "manager: KOLGEST\r\nrace: 3\r\nregistration: 1\r\n");
    // The registration file lists no cars, and reading it leaves the ones added here in place, so
    // the order finds these three.
    window.AddCar(12, QStringLiteral("4455"), QStringLiteral("Blue"));
    window.AddCar(0, QStringLiteral("999"));  // no driver yet: not registered
    window.AddCar(14, QStringLiteral("7788"));
    Order("inscripcion:" + f);
    EXPECT_EQ(window.calls.filter(QStringLiteral("InsertarInscripcion")),
              (QStringList{"InsertarInscripcion 12 3", "InsertarInscripcion 14 3"}));
    ASSERT_TRUE(client.WaitFor(2));
    // The fields are race, registration id, transponder and alias, separated by tabs. The id is
    // 500 plus the driver, so 12 gives 512. A car without an alias keeps the last tab with nothing
    // behind it.
    EXPECT_EQ(client.Received(),
              (QStringList{"InscriptionUpdate:3\t512\t4455\tBlue", "InscriptionUpdate:3\t514\t7788\t"}));
}

TEST_F(CanalGestorTest, TheClientThatConnectedLastGetsTheNotifications)
{
    window.config->race = 3;
    window.config->run = 57;
    PipeClient second;
    ASSERT_TRUE(second.Connect(CanalGestor::Nombre));
    // The fixture's client has handle 1, so 2 shows that the channel has switched to the new one.
    ASSERT_TRUE(WaitUntil([&] { return canal.Cliente() == 2; }));
    canal.EnviarActualizacion();
    ASSERT_TRUE(second.WaitFor(1));
    EXPECT_EQ(second.Received(), QStringList{"Update:3:57"});

    // The older client leaving changes nothing.
    client.Close();
    // Cliente stays at 2 when the older client leaves, so the departure can only be seen in the
    // log.
    ASSERT_TRUE(WaitUntil([&] { return window.logs.contains(QStringLiteral("5 Pipe disconnected")); }));
    canal.EnviarActualizacionPrincipal();
    ASSERT_TRUE(second.WaitFor(2));
    EXPECT_EQ(second.Received().last(), QStringLiteral("UpdateMain:3:57"));

    // Without the last one, notifications are dropped until another connects.
    second.Close();
    ASSERT_TRUE(WaitUntil([&] { return canal.Cliente() == 0; }));
    const auto sent = window.logs.filter(QStringLiteral("SendMessage")).size();
    canal.EnviarActualizacion();
    // The same count means the update was dropped before the line that logs a message being sent.
    EXPECT_EQ(window.logs.filter(QStringLiteral("SendMessage")).size(), sent);
    PipeClient third;
    ASSERT_TRUE(third.Connect(CanalGestor::Nombre));
    ASSERT_TRUE(WaitUntil([&] { return canal.Conectado(); }));
    canal.EnviarActualizacion();
    ASSERT_TRUE(third.WaitFor(1));
    // Exactly one message: the update dropped while nobody was connected is not kept for the next
    // client.
    EXPECT_EQ(third.Received(), QStringList{"Update:3:57"});
}

// Two clients: the refusal of an order reaches the client that sent it and no other, whichever connected last;
// the notifications still go to the last one.
TEST_F(CanalGestorTest, AnAnswerGoesOnlyToTheClientThatSentTheOrder)
{
    PipeClient second;
    ASSERT_TRUE(second.Connect(CanalGestor::Nombre));
    ASSERT_TRUE(WaitUntil([&] { return canal.Cliente() == 2; }));
    struct Case {
        const char *name;
        bool running;
        bool confirm;
        PipeClient *sender;
        PipeClient *other;
        QString answer;
    };
    // The order is inscripcion in each row because it is the one that asks about reopening. The
    // rows send from the older and from the last client, so neither position can decide who gets
    // the answer.
    const Case cases[] = {
        {"older client, race running", true, true, &client, &second,
         "Error:Hay una carrera en marcha. No se puede iniciar una nueva. Final A"},
        {"older client, reopening declined", false, false, &client, &second,
         "Error:Esta carrera ya se ha disputado y no se ha vuelto a abrir. Final A"},
        {"last client, race running", true, true, &second, &client,
         "Error:Hay una carrera en marcha. No se puede iniciar una nueva. Final A"},
    };
    for (const Case &c : cases) {
        window.running = c.running;
        window.confirmAnswer = c.confirm;
        // Both clients keep messages from earlier rows, so the sizes before sending are the
        // reference.
        const auto mine = c.sender->Received().size();
        const auto others = c.other->Received().size();
        const auto handled = window.logs.size();
        c.sender->Send("inscripcion:" + race);
        ASSERT_TRUE(c.sender->WaitFor(mine + 1)) << c.name;
        EXPECT_EQ(c.sender->Received().last(), c.answer) << c.name;
        ASSERT_TRUE(WaitUntil([&] { return window.logs.size() > handled; }));
        // Gives a wrongly addressed copy time to reach the other client before its count is
        // compared.
        livetest::Settle(100);
        EXPECT_EQ(c.other->Received().size(), others) << c.name << ": " << c.other->Received().join('|').toStdString();
    }
    window.config->race = 3;
    window.config->run = 57;
    canal.EnviarActualizacion();
    // The second message for this client: the first was the refusal of its own order in the last
    // row.
    ASSERT_TRUE(second.WaitFor(2));
    EXPECT_EQ(second.Received().last(), QStringLiteral("Update:3:57"));
}

// The sender leaves while the operator decides on its order: the refusal is dropped, never handed to the client
// that is left.
TEST_F(CanalGestorTest, TheAnswerToAClientThatLeftIsDroppedNotGivenToAnother)
{
    PipeClient second;
    ASSERT_TRUE(second.Connect(CanalGestor::Nombre));
    ASSERT_TRUE(WaitUntil([&] { return canal.Cliente() == 2; }));
    // The older client sends and leaves; the one that connected last stays.
    PipeClient *leaving = &client;
    PipeClient *staying = &second;
    // Makes the order end in a refusal, so that there is an answer to deliver after the client has
    // gone.
    window.confirmAnswer = false;
    window.whileConfirming = [&] {
        leaving->Close();
        // The decision must not return before the server knows that handle 1 is gone; otherwise
        // the answer could still go out to it and the case would not arise.
        ASSERT_TRUE(WaitUntil([&] { return !canal.Servidor().IsConnected(1); }));
    };
    leaving->Send("inscripcion:" + race);
    const QString answer = "Error:Esta carrera ya se ha disputado y no se ha vuelto a abrir. Final A";
    // This line is logged even though nothing is delivered, so it marks the moment the answer was
    // produced; the drop has its own line, checked below.
    ASSERT_TRUE(WaitUntil([&] { return window.logs.contains("6 SendMessage to CM [" + answer + "]"); }));
    livetest::Settle(100);
    EXPECT_TRUE(staying->Received().isEmpty()) << staying->Received().join('|').toStdString();
    EXPECT_TRUE(window.logs.contains("5 Answer to the manager dropped, the client that sent the order left: " + answer));
}

TEST_F(CanalGestorTest, LosingTheManagerEndsARunningRegistrationSession)
{
    struct Case {
        bool registration;
        bool running;
        bool ends;
    };
    // Only a registration that is running is ended. The third row shows that an ordinary race
    // carries on without the manager.
    for (const Case c : {Case{true, true, true}, Case{true, false, false}, Case{false, true, false}}) {
        window.calls.clear();
        window.config->registration = c.registration;
        window.running = c.running;
        client.Close();
        ASSERT_TRUE(WaitUntil([&] { return canal.Cliente() == 0; }));
        // The 1 is the forzada flag: nobody is left to ask, and the session is ended by force.
        EXPECT_EQ(window.calls.contains(QStringLiteral("FinalizarCarrera 1")), c.ends);
        // The next row needs a client that it can lose.
        ASSERT_TRUE(client.Connect(CanalGestor::Nombre));
        ASSERT_TRUE(WaitUntil([&] { return canal.Conectado(); }));
    }
}

TEST_F(CanalGestorTest, RegistrationUpdateOfACarWithoutRegistrationIsOnlyLogged)
{
    window.config->race = 3;
    TCoche *car = window.AddCar(21, QStringLiteral("1234"));
    canal.EnviarActualizacionInscripcion(car);
    canal.EnviarActualizacionInscripcion(nullptr);
    // From here the car has a valid id, so practice per driver is the only thing that can hold the
    // update back.
    window.perDriver = true;
    car->IdInscripcion = 9;
    canal.EnviarActualizacionInscripcion(car);
    livetest::Settle();
    EXPECT_TRUE(client.Received().isEmpty());
    // The pattern keeps the level 4 lines. The first call writes three and the null pointer one,
    // so the third call must add none.
    EXPECT_EQ(window.logs.filter(QRegularExpression(QStringLiteral("^4 "))),
              (QStringList{"4 Dorvane register update not available. Detected car has registration id = 0",
                           "4     id: 21", "4     transponder: 1234",
                           "4 Dorvane register update not available. Data input is null"}));

    // With the id set and practice per driver off, the missing client is the only reason left.
    window.perDriver = false;
    client.Close();
    ASSERT_TRUE(WaitUntil([&] { return canal.Cliente() == 0; }));
    canal.EnviarActualizacionInscripcion(car);
    EXPECT_TRUE(window.logs.contains(QStringLiteral("4 Dorvane register update not available. Pipe disconnected")));
}

TEST_F(CanalGestorTest, ErrorsOfThePipeAreLogged)
{
    // The handler is called directly, as no real pipe failure is needed. Of its arguments only the
    // code and the text reach the log line, not the handle.
    canal.PipeServerPipeError(1, 5, QStringLiteral("Broken pipe"));
    EXPECT_TRUE(window.logs.contains(QStringLiteral("4 Pipe Error 5: Broken pipe")));
}

// The pipe's log lines read in the chosen language; what they quote (orders, files, errors) stays as it came.
TEST_F(CanalGestorTest, LogLinesFollowTheChosenLanguage)
{
    window.config->race = 3;
    struct Case {
        const char *name;
        std::function<void()> fire;
        QString english;
        QString spanish;
    };
    // Declared outside the cases because one case connects it and the next closes it.
    PipeClient other;
    // The order matters from "connected" on. That case makes the other client the current one,
    // "disconnected" then leaves Cliente at 0 although the first client is still there, and
    // "dropped" needs exactly that state. In "not served" a second channel fails because the
    // fixture's own already serves the pipe.
    const Case cases[] = {
        {"error", [&] { canal.PipeServerPipeError(1, 5, QStringLiteral("Broken pipe")); },
         "4 Pipe Error 5: Broken pipe", "4 Error 5 del canal con el gestor: Broken pipe"},
        {"order", [&] { Order(QStringLiteral("nonsense")); }, "5 Manager remote order: nonsense",
         "5 Orden remota del gestor: nonsense"},
        {"not a race file", [&] { Order(QStringLiteral("race:notes.txt")); },
         "4 Manager order refused, not a race file: notes.txt",
         "4 Orden del gestor rechazada, no es un fichero de carrera: notes.txt"},
        {"sent", [&] { canal.EnviarMensajeGestor(QStringLiteral("Update:3:57")); }, "6 SendMessage to CM [Update:3:57]",
         "6 Mensaje al gestor [Update:3:57]"},
        {"no registration", [&] { canal.EnviarActualizacionInscripcion(window.AddCar(21, QStringLiteral("1234"))); },
         "4 Dorvane register update not available. Detected car has registration id = 0",
         QStringLiteral("4 Actualización de inscripción no disponible. El coche detectado tiene id de inscripción = 0")},
        {"connected",
         [&] {
             const PipeHandle before = canal.Cliente();
             ASSERT_TRUE(other.Connect(CanalGestor::Nombre));
             ASSERT_TRUE(WaitUntil([&] { return canal.Cliente() != before; }));
         },
         "5 Pipe connected", "5 Canal con el gestor conectado"},
        {"disconnected",
         [&] {
             other.Close();
             ASSERT_TRUE(WaitUntil([&] { return canal.Cliente() == 0; }));
         },
         "5 Pipe disconnected", "5 Canal con el gestor desconectado"},
        {"dropped", [&] { canal.EnviarMensajeGestor(QStringLiteral("Update:3:57")); },
         "5 Message to the manager dropped, no manager connected: Update:3:57",
         "5 Mensaje al gestor descartado, no hay gestor conectado: Update:3:57"},
        {"not served", [&] { CanalGestor(window).Activar(false); }, "4 Kolvar pipe not created: ",
         "4 Canal con el gestor no creado: "},
    };
    for (const char *idioma : {"en_US", "es"}) {
        ASSERT_TRUE(platform::SetLanguage(QString::fromLatin1(idioma)));
        const bool ingles = QByteArray(idioma) == "en_US";
        // The round before ended without a current client, so the fixture's client reconnects and
        // the "sent" case has a receiver again.
        client.Close();
        ASSERT_TRUE(WaitUntil([&] { return canal.Cliente() == 0; }));
        ASSERT_TRUE(client.Connect(CanalGestor::Nombre));
        ASSERT_TRUE(WaitUntil([&] { return canal.Conectado(); }));
        for (const Case &c : cases) {
            // Emptied for each case, so that a line from an earlier one cannot satisfy the check.
            window.logs.clear();
            c.fire();
            const QString expected = ingles ? c.english : c.spanish;
            // One action can log several lines, and some go on with a reason after the expected
            // text, so a matching start in one line is enough.
            EXPECT_TRUE(std::any_of(window.logs.cbegin(), window.logs.cend(),
                                    [&](const QString &l) { return l.startsWith(expected); }))
                << idioma << " " << c.name << ": " << window.logs.join(QLatin1Char('|')).toStdString();
        }
    }
    platform::SetLanguage(QStringLiteral("es"));
}

TEST(CanalGestorActivation, PracticeModeServesNoPipe)
{
    livetest::RuntimeFolder runtime;
    FakeWindow window;
    CanalGestor practice(window);
    // In practice mode the channel returns false and creates no pipe, which is why the client
    // below cannot connect.
    EXPECT_FALSE(practice.Activar(true));
    EXPECT_FALSE(window.logs.contains(QStringLiteral("5 Kolvar pipe created")));
    PipeClient client;
    EXPECT_FALSE(client.Connect(CanalGestor::Nombre));

    CanalGestor served(window);
    EXPECT_TRUE(served.Activar(false));
    EXPECT_TRUE(window.logs.contains(QStringLiteral("5 Kolvar pipe created")));
    // A second race window (multi-instance) serves nothing while the first does.
    CanalGestor second(window);
    // served is still alive in this scope and holds the pipe's name, so a second activation has to
    // fail.
    EXPECT_FALSE(second.Activar(false));
}

// The manager's language switch reaches the race window at once, a running race or unsaved data included, and is
// never answered as a refused order.
TEST_F(CanalGestorTest, TheManagersLanguageIsTakenWhateverTheSessionHolds)
{
    // Either of these flags alone would have a race order refused.
    window.running = true;
    window.unsaved = true;
    Order(QStringLiteral("idioma:fr_FR"));
    // The spaces around the code are removed, as the expected call shows.
    Order(QStringLiteral("idioma: de_DE "));
    // The whole list is compared: a language order does not even bring the window to the front
    // with RestaurarInstancia.
    EXPECT_EQ(window.calls, (QStringList{QStringLiteral("CambiarIdioma fr_FR"), QStringLiteral("CambiarIdioma de_DE")}));
    EXPECT_TRUE(client.Received().isEmpty());
}

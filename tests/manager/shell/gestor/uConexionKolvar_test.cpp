/*
 * Drives the manager's end of the pipe to the timing program against a scripted server, and
 * records what reaches the host. A connection is made by CheckPipe or by a timer that retries
 * until it succeeds; an incoming message becomes a call on the host, and the end of the connection
 * a call to FinDeteccion. Since pipe events arrive through the event loop, the tests wait for a
 * condition and do not look straight after sending. Where nothing must happen, they either let a
 * fixed time pass or send a marker message and wait for its effect.
 */
#include "uConexionKolvar.h"

#include "PipeTestSupport.h"
#include "ScriptedPrompt.h"
#include "TempDir.h"
#include "uLogFile.h"

#include <QFile>
#include <QScopeGuard>

using manager::TConexionKolvar;
using pipetest::ScriptedKolvar;
using pipetest::Settle;
using pipetest::WaitUntil;

namespace {

// Writes each call as one line of text, so a test can compare calls, arguments and order in a
// single list. The bool of ActualizarCarrera shows as 1 or 0.
class HostRegistro : public manager::TConexionKolvarHost {
public:
    void MostrarAviso(const QString &texto) override { llamadas << QStringLiteral("Aviso ") + texto; }
    void FinDeteccion() override { llamadas << QStringLiteral("FinDeteccion"); }
    void ActualizarCarrera(int p, int c, bool u) override
    {
        llamadas << QStringLiteral("ActualizarCarrera %1 %2 %3").arg(p).arg(c).arg(u);
    }
    void ActualizarInscripcion(const QString &a) override { llamadas << QStringLiteral("ActualizarInscripcion ") + a; }
    void FinInscripcion(const QString &a) override { llamadas << QStringLiteral("FinInscripcion ") + a; }
    void SiguienteCarrera(int c) override { llamadas << QStringLiteral("SiguienteCarrera %1").arg(c); }
    QStringList llamadas;
};

class ConexionKolvar : public ::testing::Test {
protected:
    // The retry interval is cut to 50 ms, so a reconnection takes a fraction of a second. The
    // connection keeps using the host, a member of the fixture, which outlives the connections
    // made in a test body.
    std::unique_ptr<TConexionKolvar> Conexion(bool sinReintento = false)
    {
        auto c = std::make_unique<TConexionKolvar>(host, sinReintento);
        c->PipeReconnect().setInterval(50);
        return c;
    }

    testsupport::RuntimeFolder runtime;
    ScriptedKolvar kolvar{runtime};
    HostRegistro host;
};

TEST_F(ConexionKolvar, WithoutTheTimingProgramTheTimerTriesUntilItRuns)
{
    // Built directly, as Conexion() would hide the normal interval of two seconds.
    TConexionKolvar porDefecto(host, false);
    EXPECT_EQ(porDefecto.PipeReconnect().interval(), 2000);

    auto c = Conexion();
    EXPECT_FALSE(c->CheckPipe());
    // The failed check is what starts the timer; nothing else in this test asks for a connection.
    EXPECT_TRUE(c->PipeReconnect().isActive());
    Settle(200);
    EXPECT_FALSE(c->Conectado());
    kolvar.Start();
    ASSERT_TRUE(WaitUntil([&] { return c->Conectado() && kolvar.HasClient(); }));
    EXPECT_FALSE(c->PipeReconnect().isActive());
}

TEST_F(ConexionKolvar, ALockWithoutPipeIsNotConnectedAndNoLockIsNeverTried)
{
    // Start(false) leaves the lock held with no pipe behind it. The lock alone does not count as a
    // connection: the check answers false and the timer goes on trying.
    kolvar.Start(false);
    auto c = Conexion();
    EXPECT_FALSE(c->CheckPipe());
    EXPECT_TRUE(c->PipeReconnect().isActive());
}

TEST_F(ConexionKolvar, NoPipeRetryNeverConnectsByItself)
{
    auto c = Conexion(true);
    EXPECT_FALSE(c->CheckPipe());
    kolvar.Start();
    // Six times the interval used by Conexion: a running timer would have connected by now.
    Settle(300);
    EXPECT_FALSE(c->Conectado());
    EXPECT_EQ(kolvar.connections, 0);
    EXPECT_FALSE(c->PipeReconnect().isActive());
    // A launch still connects when it needs to.
    EXPECT_TRUE(c->CheckPipe());
}

TEST_F(ConexionKolvar, ADisconnectionEndsDetectionAndReconnects)
{
    kolvar.Start();
    auto c = Conexion();
    ASSERT_TRUE(c->CheckPipe());
    ASSERT_TRUE(WaitUntil([&] { return kolvar.HasClient(); }));
    kolvar.Stop();
    // FinDeteccion is the sign that the client has noticed the end. Starting the server again
    // before that could mix up the old connection and the new one.
    ASSERT_TRUE(WaitUntil([&] { return host.llamadas.contains(QStringLiteral("FinDeteccion")); }));
    EXPECT_FALSE(c->Conectado());
    kolvar.Start();
    // The client's side connects before the server has taken the connection from its queue.
    ASSERT_TRUE(WaitUntil([&] { return c->Conectado() && kolvar.HasClient(); }));
    EXPECT_EQ(kolvar.connections, 2);
}

TEST_F(ConexionKolvar, APipeErrorRestartsTheTimerUnlessNoPipeRetry)
{
    kolvar.Start();
    auto c = Conexion();
    ASSERT_TRUE(c->CheckPipe());
    // The handler is called directly, with the server still running, so the wait below succeeds as
    // soon as the timer has tried again.
    c->PipeKolvarPipeError(7);
    EXPECT_FALSE(c->Conectado());
    ASSERT_TRUE(WaitUntil([&] { return c->Conectado(); }));

    auto sin = Conexion(true);
    ASSERT_TRUE(sin->CheckPipe());
    sin->PipeKolvarPipeError(7);
    EXPECT_FALSE(sin->PipeReconnect().isActive());
    EXPECT_FALSE(sin->Conectado());
}

TEST_F(ConexionKolvar, ABrokenFrameIsAnErrorAndTheClientConnectsAgain)
{
    kolvar.Start();
    auto c = Conexion();
    ASSERT_TRUE(c->CheckPipe());
    ASSERT_TRUE(WaitUntil([&] { return kolvar.HasClient(); }));
    // Four bytes that do not form a message. The second connection shows that the client gave up
    // the first one, and the empty list that the host was told nothing, not even FinDeteccion.
    kolvar.SendRaw(QByteArray::fromHex("ffffffff"));
    ASSERT_TRUE(WaitUntil([&] { return kolvar.connections == 2; }));
    EXPECT_TRUE(host.llamadas.isEmpty());
}

// The timing program ends in the middle of a message: what came whole is handled, the cut message is logged as
// lost, and the end is handled as a disconnection.
TEST_F(ConexionKolvar, AMessageCutByTheTimingProgramsEndIsLoggedAsLost)
{
    testsupport::TempDir dir;
    manager::TLogFile log(dir.file(QStringLiteral("kolgest.log")));
    manager::LogGestorFichero = &log;
    // The log is reached through a global pointer to a local object. The guard clears it even when
    // an ASSERT leaves the test early.
    auto restore = qScopeGuard([] { manager::LogGestorFichero = nullptr; });
    kolvar.Start();
    // Without retries, so no new connection follows the drop and the list of calls ends with
    // FinDeteccion.
    auto c = Conexion(true);
    ASSERT_TRUE(c->CheckPipe());
    ASSERT_TRUE(WaitUntil([&] { return kolvar.HasClient(); }));
    // The text alone has 11 characters, so ten bytes of its frame can never be the whole message.
    // Ten is also the count expected in the log.
    const QByteArray cut = timing::EncodePipeMessage(QStringLiteral("NextRace:42"))->left(10);
    kolvar.SendRaw(*timing::EncodePipeMessage(QStringLiteral("Update:3:57")) + cut);
    kolvar.DropClient();
    ASSERT_TRUE(WaitUntil([&] { return host.llamadas.contains(QStringLiteral("FinDeteccion")); }));
    EXPECT_EQ(host.llamadas, (QStringList{"ActualizarCarrera 3 57 1", "FinDeteccion"}));
    QFile file(log.FileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString lines = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(lines.contains(QStringLiteral("[ERROR] Kolvar pipe closed in the middle of a message: 10 bytes lost")))
        << lines.toStdString();
}

struct MensajeCase {
    const char *mensaje;
    QStringList llamadas;
};

class MensajesPipe : public ConexionKolvar, public ::testing::WithParamInterface<MensajeCase> {};

TEST_P(MensajesPipe, EachMessageCallsItsHandler)
{
    kolvar.Start();
    auto c = Conexion();
    ASSERT_TRUE(c->CheckPipe());
    ASSERT_TRUE(WaitUntil([&] { return kolvar.HasClient(); }));
    kolvar.Send(QString::fromUtf8(GetParam().mensaje));
    kolvar.Send(QStringLiteral("NextRace:1"));  // a marker: everything before it was handled
    ASSERT_TRUE(WaitUntil([&] { return host.llamadas.contains(QStringLiteral("SiguienteCarrera 1")); }));
    host.llamadas.removeAll(QStringLiteral("SiguienteCarrera 1"));
    EXPECT_EQ(host.llamadas, GetParam().llamadas);
}

// A missing race id becomes 0 and blanks around a number are allowed, but "4x" spoils the whole
// message. Names must match in case, and "UpdateMain" differs from "Update" just in the last
// argument. The inscription messages pass their text on untouched, tabs included. No case may
// expect SiguienteCarrera 1, because the test removes that line as its marker.
INSTANTIATE_TEST_SUITE_P(
    Cases, MensajesPipe,
    ::testing::Values(
        MensajeCase{"Update:12:345", {QStringLiteral("ActualizarCarrera 12 345 1")}},
        MensajeCase{"Update:12", {QStringLiteral("ActualizarCarrera 12 0 1")}},
        MensajeCase{"Update: 12 :", {QStringLiteral("ActualizarCarrera 12 0 1")}},
        MensajeCase{"UpdateMain:12:345", {QStringLiteral("ActualizarCarrera 12 345 0")}},
        MensajeCase{"update:1:2", {}},
        MensajeCase{"Update", {}},
        MensajeCase{"Update:x:2", {}},
        MensajeCase{"Update:3:4x", {}},
        MensajeCase{"NextRace:abc", {}},
        MensajeCase{"Unknown:1", {}},
        MensajeCase{"InscriptionUpdate:7\t3\t1234\tA", {QStringLiteral("ActualizarInscripcion 7\t3\t1234\tA")}},
        MensajeCase{"InscriptionStop:7\tx", {QStringLiteral("FinInscripcion 7\tx")}}));

// A refusal is shown as the answer to an order sent on this connection, one answer an order, and handled as a
// disconnection; any other "Error:" (the answer to another client's order) is only logged.
TEST_F(ConexionKolvar, AnErrorIsShownOnlyAsTheAnswerToAnOrderOfThisConnection)
{
    kolvar.Start();
    auto c = Conexion();
    ASSERT_TRUE(c->CheckPipe());
    ASSERT_TRUE(WaitUntil([&] { return kolvar.HasClient(); }));
    const QString error = QStringLiteral("Error:Hay una carrera en marcha: X");
    const QStringList shown{QStringLiteral("Aviso ") + error, QStringLiteral("FinDeteccion")};
    struct Step {
        const char *name;
        int orders;
        bool reconnect;  // the timing program drops the connection and the manager connects again first
        QStringList expected;
    };
    // The steps share one connection object, so orders still waiting for an answer carry over. The
    // fourth sends two and gets one answer, which leaves one for the fifth, where nothing is sent.
    // In the last, the order belongs to the dropped connection, so the error on the new one finds
    // none waiting.
    const Step steps[] = {
        {"no order sent", 0, false, {}},
        {"an order", 1, false, shown},
        {"the order had its answer", 0, false, {}},
        {"two orders, first answer", 2, false, shown},
        {"two orders, second answer", 0, false, shown},
        {"order sent on the connection before", 1, true, {}},
    };
    for (const Step &step : steps) {
        for (int i = 0; i < step.orders; ++i)
            ASSERT_TRUE(c->EnviarOrden(QStringLiteral("race:/tmp/a.rcf")));
        // The orders must have arrived before the list is cleared; a late one would be counted in
        // the next step.
        ASSERT_TRUE(WaitUntil([&] { return kolvar.received.size() >= step.orders; }));
        kolvar.received.clear();
        if (step.reconnect) {
            const int connections = kolvar.connections;
            kolvar.DropClient();
            // Conectado() may still be true for the old connection just after the drop, so the
            // server's count has to grow as well.
            ASSERT_TRUE(WaitUntil([&] { return kolvar.connections > connections && c->Conectado(); })) << step.name;
            // The drop itself calls FinDeteccion, which is not what this step is about.
            host.llamadas.clear();
        }
        kolvar.Send(error);
        kolvar.Send(QStringLiteral("NextRace:1"));  // a marker: everything before it was handled
        ASSERT_TRUE(WaitUntil([&] { return host.llamadas.contains(QStringLiteral("SiguienteCarrera 1")); })) << step.name;
        host.llamadas.removeAll(QStringLiteral("SiguienteCarrera 1"));
        EXPECT_EQ(host.llamadas, step.expected) << step.name;
        host.llamadas.clear();
    }
}

TEST_F(ConexionKolvar, SendsFramedOrders)
{
    kolvar.Start();
    auto c = Conexion();
    ASSERT_TRUE(c->CheckPipe());
    EXPECT_TRUE(c->PipeKolvar().Send(QStringLiteral("race:/tmp/a é.rcf")));
    ASSERT_TRUE(WaitUntil([&] { return kolvar.received.size() == 1; }));
    // The accented letter must survive the way to bytes and back.
    EXPECT_EQ(kolvar.received.first(), QStringLiteral("race:/tmp/a é.rcf"));
    // A text this long is refused by Send and reported by its result.
    EXPECT_FALSE(c->PipeKolvar().Send(QString(40000, QLatin1Char('x'))));
}

}  // namespace

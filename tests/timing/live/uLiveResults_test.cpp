/*
 * Runs TLiveResults against a TCP server on loopback and checks the exact bytes it sends, how it
 * reads framed answers, and when it connects again or gives up. LiveHost records the calls the
 * client makes to its application, and LiveServer plays the far end of the connection. The
 * LiveStream fixture joins the two and replaces the web logon with a stub, so a session starts as
 * soon as the server answers the logon message. Traffic goes through the event loop: expected
 * events are awaited with WaitUntil, while Settle gives an unwanted event time to show itself
 * before a test checks that it did not happen.
 */
#include "uLiveResults.h"

#include "Exception.h"
#include "IniFile.h"
#include "LiveTestSupport.h"
#include "TempDir.h"
#include "UnidadSinRespuesta.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTcpServer>

#include <nlohmann/json.hpp>

using livetest::Settle;
using livetest::WaitUntil;
using timing::TLiveResults;

namespace {

struct LiveHost : timing::LiveResultsHost {
    // Lines are kept as "level text", so a search for "4 LIVE ..." checks the level together with
    // the message.
    void EscribirLog(const QString &texto, int nivel) override { log << QStringLiteral("%1 %2").arg(nivel).arg(texto); }
    void IndicadorLive(bool on) override { indicador << on; }
    void LiveDesconectado() override { ++desconexiones; }
    void MostrarClientesLive(int n) override { clientes << n; }
    // Zero means that no race is running; a positive time makes a successful logon send the
    // session again.
    std::int64_t TiempoCarreraMs() const override { return tiempo; }
    void EnviarInfoSesion() override { reenvios << QStringLiteral("info"); }
    void EnviarResultadosLive() override { reenvios << QStringLiteral("results"); }
    void ActualizarInfoLive() override { reenvios << QStringLiteral("start"); }
    bool EnArranque() const override { return arranque; }

    // Counts by substring, so a text without its level matches lines of any level.
    qsizetype Lines(const QString &text) const { return log.filter(text).size(); }

    QStringList log;
    QList<bool> indicador;
    QList<int> clientes;
    QStringList reenvios;
    int desconexiones = 0;
    std::int64_t tiempo = 0;
    bool arranque = false;
};

// The live-results server's end: records what arrives, answers with frames.
class LiveServer {
public:
    // Port 0 lets the system pick a free port, which the fixture reads back. A new connection
    // empties received, so Messages() starts at the logon of the latest session.
    LiveServer()
    {
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket *s = server.nextPendingConnection()) {
                socket = s;
                ++connections;
                received.clear();
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] { received += s->readAll(); });
            }
        });
    }
    // The length goes first, in two bytes with the high one leading: a text of 1500 bytes starts
    // with 05 DC. It holds at most 65535.
    static QByteArray Frame(const QByteArray &json)
    {
        return QByteArray(1, char(json.size() >> 8)) + QByteArray(1, char(json.size() & 0xFF)) + json;
    }
    void Send(const QByteArray &bytes)
    {
        socket->write(bytes);
        socket->flush();
    }
    // The JSON texts received, split by their length fields.
    QList<QByteArray> Messages() const
    {
        // Parses from the start on each call and consumes nothing, so indexes stay valid while a
        // session goes on. A lone length byte at the end waits for a later call.
        QList<QByteArray> out;
        qsizetype i = 0;
        while (i + 2 <= received.size()) {
            // Without the quint8 casts a byte from 0x80 up could be taken as negative and spoil
            // the length.
            const int n = (quint8(received[i]) << 8) | quint8(received[i + 1]);
            out << received.mid(i + 2, n);
            i += 2 + n;
        }
        return out;
    }

    QTcpServer server;
    QTcpSocket *socket = nullptr;
    QByteArray received;
    int connections = 0;
};

class LiveStream : public ::testing::Test {
protected:
    LiveStream()
    {
        live.AsignarServidor(QStringLiteral("127.0.0.1"));
        live.AsignarPuerto(server.server.serverPort());
        live.Usuario = QStringLiteral("u");
        // Stands in for the web logon and fills in what the client needs to go on. The counter is
        // atomic, so it holds whichever thread runs the stub.
        live.LogonWeb = [this](manager::TLiveApi &api) {
            ++logons;
            api.User = "u";
            api.Password = "p";
            api.PrivateKey = "k";
            api.UserId = 5;
            api.Token = "tok";
        };
    }

    // Returns once the client has logged the session, not merely when the answer was sent, so
    // pushes made next find it logged on. A failed ASSERT leaves this helper only; the calling
    // test still runs on.
    void ConnectAndLogOn()
    {
        live.Activar(true);
        ASSERT_TRUE(WaitUntil([&] { return server.Messages().size() == 1; }));
        server.Send(LiveServer::Frame(R"({"cmd": "logon", "result": "OK", "session_id": 77})"));
        ASSERT_TRUE(WaitUntil([&] { return host.Lines(QStringLiteral("LIVE Logon OK. Session=77")) == 1; }));
    }

    LiveHost host;
    LiveServer server;
    // Declared after host and server, so it is destroyed before them and its host reference stays
    // valid to the end.
    TLiveResults live{host};
    std::atomic<int> logons{0};
};

TEST_F(LiveStream, LogonThenEveryMessageInOrderAsValidJson)
{
    ConnectAndLogOn();
    EXPECT_EQ(server.Messages().value(0), QByteArray(R"({"cmd": "logon", "user": "u", "token": "tok"})"));
    EXPECT_EQ(host.indicador, QList<bool>({true}));
    EXPECT_TRUE(host.reenvios.isEmpty()) << "no race running";

    // A quote, a backslash, a tab and a non-ASCII letter: the first three must be escaped in JSON,
    // the last must go as UTF-8.
    const QString description = QStringLiteral("Copa \"Ñ\" \\ final\t2");
    live.EnviarInicio(description, 1, 1200000, 0, true);
    live.EnviarReloj(1500);
    live.EnviarResultados(2000, true, QStringLiteral(R"([{"num": 1}])"));
    live.EnviarPausa(2500, true);
    live.EnviarFin();
    ASSERT_TRUE(WaitUntil([&] { return server.Messages().size() == 6; }));
    const QList<QByteArray> m = server.Messages();
    const nlohmann::json start = nlohmann::json::parse(m[1].toStdString());
    EXPECT_EQ(QString::fromStdString(start["startInfo"]["description"].get<std::string>()), description);
    // Raw literals do not process escapes, so the two UTF-8 bytes of the letter sit in an ordinary
    // literal between them.
    const QByteArray esperado = QByteArray(R"({"cmd": "start", "user": "u", "startInfo": {"description": "Copa \")") +
                                "\xc3\x91" + R"(\" \\ final\t2", "start-type": 1, "duration": 1200000, "duration-units": 0, "practice": 1}})";
    EXPECT_EQ(m[1], esperado);
    EXPECT_EQ(m[2], QByteArray(R"({"cmd": "clock", "user": "u", "clock": 1500})"));
    EXPECT_EQ(m[3], QByteArray(R"({"cmd": "results", "user": "u", "clock": 2000, "finished": 1, "results": [{"num": 1}]})"));
    EXPECT_EQ(m[4], QByteArray(R"({"cmd": "pause", "user": "u", "clock": 2500, "paused": 1})"));
    // Messages() strips the length fields, so one is checked here on the raw bytes: the stop text
    // has 28 bytes, 0x1C. The size 2 is needed because the literal begins with a zero byte.
    EXPECT_TRUE(server.received.endsWith(QByteArray(QByteArray("\x00\x1C", 2) + R"({"cmd": "stop", "user": "u"})")));
}

TEST_F(LiveStream, LogonOkDuringARaceSendsTheSessionAgain)
{
    host.tiempo = 1000;
    ConnectAndLogOn();
    // The order counts too: session data, then results, then the start.
    EXPECT_EQ(host.reenvios, QStringList({"info", "results", "start"}));
}

TEST_F(LiveStream, ReaderHandlesJoinedSplitAndBadMessages)
{
    ConnectAndLogOn();
    const QByteArray a = LiveServer::Frame(R"({"cmd": "client_connected", "count": 1500})");
    const QByteArray b = LiveServer::Frame(R"({"cmd": "client_connected", "count": 0})");
    server.Send(a + b);
    ASSERT_TRUE(WaitUntil([&] { return host.clientes.size() == 2; }));
    EXPECT_EQ(host.clientes, QList<int>({1500, 0}));
    // The first piece holds half of the length field, the second its other half and four bytes of
    // text, the third the rest. The pauses make them arrive as separate reads.
    for (const QByteArray &piece : {a.left(1), a.mid(1, 5), a.mid(6)}) {
        server.Send(piece);
        Settle(50);
    }
    ASSERT_TRUE(WaitUntil([&] { return host.clientes.size() == 3; }));
    // Three messages that each log an error, then a good one. Messages are handled in order, so
    // once the fourth count arrives the errors are in the log, and the reader is shown to have
    // kept its place in the stream.
    server.Send(LiveServer::Frame("not json") + LiveServer::Frame("") + LiveServer::Frame(R"({"cmd": "logon", "result": "DENIED"})") + b);
    ASSERT_TRUE(WaitUntil([&] { return host.clientes.size() == 4; }));
    EXPECT_EQ(host.Lines(QStringLiteral("4 Logon Error: ")), 3);
    EXPECT_EQ(host.Lines(QStringLiteral("4 Logon Error: DENIED")), 1);
    EXPECT_EQ(live.Reintentos, 0);
    EXPECT_TRUE(live.Activo()) << "the connection stays";
}

TEST_F(LiveStream, RefusedConnectionRetriesThroughTheTimerUpToTheMaximum)
{
    LiveServer closed;
    // A port that was just open and is now closed refuses connections at once.
    const quint16 port = closed.server.serverPort();
    closed.server.close();
    live.AsignarPuerto(port);
    live.MaxReintentos = 3;
    EXPECT_EQ(live.TimerReintento().interval(), 1000);
    live.Activar(true);
    ASSERT_TRUE(WaitUntil([&] { return host.Lines(QStringLiteral("LIVE connection retry 3 / 3")) == 1; }, 10000));
    // Longer than the 1000 ms interval, so a fourth retry would show. The four logons are the
    // first attempt plus three retries.
    Settle(1500);
    EXPECT_EQ(host.Lines(QStringLiteral("4 LIVE connection retry ")), 3);
    for (int n = 1; n <= 3; ++n)
        EXPECT_EQ(host.Lines(QStringLiteral("4 LIVE connection retry %1 / 3").arg(n)), 1);
    EXPECT_EQ(logons, 4) << "each retry logs on again";
    EXPECT_FALSE(live.Activo());
}

TEST_F(LiveStream, AConnectionThatIsNeverAnsweredFailsAtItsTimeOutAndIsRetried)
{
    testsupport::UnidadSinRespuesta sordo;
    ASSERT_NE(sordo.Puerto(), 0);
    live.AsignarPuerto(sordo.Puerto());
    live.EsperaConexionMs = 500;
    live.MaxReintentos = 1;
    QElapsedTimer reloj;
    reloj.start();
    live.Activar(true);
    const QString error = QStringLiteral("4 LIVE Results network error: %1").arg(int(QAbstractSocket::SocketTimeoutError));
    ASSERT_TRUE(WaitUntil([&] { return host.Lines(error) == 1; }, 5000));
    // Far above the 500 ms set and far below a usual system connection time-out, so the client's
    // own limit must have ended the wait.
    EXPECT_LT(reloj.elapsed(), 2000);
    EXPECT_EQ(host.Lines(QStringLiteral("4 LIVE connection retry 1 / 1")), 1);
    ASSERT_TRUE(WaitUntil([&] { return host.Lines(error) == 2; }, 5000)) << "the retry meets the same end";
    EXPECT_FALSE(live.Activo());
}

TEST_F(LiveStream, NoRetryWithMaximumZeroAndNoneAfterStop)
{
    live.MaxReintentos = 0;
    ConnectAndLogOn();
    server.socket->disconnectFromHost();
    ASSERT_TRUE(WaitUntil([&] { return host.desconexiones == 1; }));
    // Outlasts the retry interval of 1000 ms, so a retry started by mistake would be counted.
    Settle(1300);
    EXPECT_EQ(host.Lines(QStringLiteral("LIVE connection retry")), 0);
    EXPECT_EQ(server.connections, 1);
    EXPECT_EQ(host.indicador, QList<bool>({true, false}));
}

TEST_F(LiveStream, MessageCutByADisconnectionDoesNotSpoilTheNextSession)
{
    live.MaxReintentos = 1;
    ConnectAndLogOn();
    // The length announces 48 bytes, but only 11 of them follow. If that remainder outlived the
    // connection, the next session's logon answer would be taken as the rest of this message.
    server.Send(QByteArray("\x00\x30{\"cmd\": \"cli", 13));
    Settle(50);
    server.socket->disconnectFromHost();
    ASSERT_TRUE(WaitUntil([&] { return server.connections == 2 && server.Messages().size() == 1; }, 5000));
    EXPECT_EQ(host.Lines(QStringLiteral("4 LIVE connection retry 1 / 1")), 1);
    server.Send(LiveServer::Frame(R"({"cmd": "logon", "result": "OK", "session_id": 78})"));
    ASSERT_TRUE(WaitUntil([&] { return host.Lines(QStringLiteral("LIVE Logon OK. Session=78")) == 1; }));
    // The only retry allowed was used, and after the new logon the count is back at zero.
    EXPECT_EQ(live.Reintentos, 0);
}

TEST_F(LiveStream, FailedWebLogonIsLoggedAndNothingOpens)
{
    // Retries are allowed here, so their absence shows that a failed web logon does not lead to
    // one.
    live.MaxReintentos = 3;
    live.LogonWeb = [](manager::TLiveApi &) { throw platform::Exception(QStringLiteral("Cannot logon. Private key missing")); };
    live.Activar(true);
    ASSERT_TRUE(WaitUntil([&] { return host.Lines(QStringLiteral("LIVE Logon error")) == 1; }));
    EXPECT_EQ(host.log.last(), QLatin1String("4 LIVE Logon error: Cannot logon. Private key missing"));
    // A logon that throws nothing but leaves the user id at 0 counts as failed too.
    live.LogonWeb = [](manager::TLiveApi &api) { api.UserId = 0; };
    live.Activar(true);
    ASSERT_TRUE(WaitUntil([&] { return host.Lines(QStringLiteral("LIVE Logon error")) == 2; }));
    EXPECT_EQ(host.log.last(), QLatin1String("4 LIVE Logon error: Login error"));
    Settle(200);
    EXPECT_FALSE(live.Activo());
    EXPECT_EQ(server.connections, 0);
    EXPECT_EQ(host.Lines(QStringLiteral("retry")), 0);
}

TEST_F(LiveStream, PushesWhileOffAreDroppedAndTooLongOnesSkipped)
{
    live.EnviarReloj(1);
    EXPECT_TRUE(host.log.isEmpty()) << "silent while not active";
    ConnectAndLogOn();
    // 70000 characters do not fit a two-byte length. The message is dropped with one log line and
    // the connection stays in step: the clock that follows is the second message received.
    live.EnviarResultados(1, true, QString(70000, QLatin1Char('x')));
    live.EnviarReloj(2);
    ASSERT_TRUE(WaitUntil([&] { return server.Messages().size() == 2; }));
    EXPECT_EQ(server.Messages()[1], QByteArray(R"({"cmd": "clock", "user": "u", "clock": 2})"));
    EXPECT_EQ(host.Lines(QStringLiteral("too long")), 1);
    // The limit itself: 65535 bytes of text plus two of length give 65537, and one byte more gives
    // an empty frame.
    EXPECT_EQ(TLiveResults::Trama(QString(65535, QLatin1Char('a'))).size(), 65537);
    EXPECT_TRUE(TLiveResults::Trama(QString(65536, QLatin1Char('a'))).isEmpty());
}

TEST_F(LiveStream, AServerThatStopsReadingIsDisconnectedOnceTooMuchWaits)
{
    live.MaxReintentos = 1;
    ConnectAndLogOn();
    // The server takes nothing more.
    QObject::disconnect(server.socket, &QTcpSocket::readyRead, nullptr, nullptr);
    // With nobody reading and a buffer of one byte, Qt stops taking data from the system, so the
    // client's output piles up on its own side.
    server.socket->setReadBufferSize(1);
    const QString resultados = QStringLiteral("[\"") + QString(60000, QLatin1Char('x')) + QStringLiteral("\"]");
    int enviados = 0;
    // At most 200 messages of some 60 kB, about 12 MB. The short pause lets the event loop write
    // and notice the disconnection.
    for (; enviados < 200 && host.desconexiones == 0; ++enviados) {
        live.EnviarResultados(enviados, true, resultados);
        Settle(2);
    }
    EXPECT_LT(enviados, 200) << "closed before 12 MB waited";
    EXPECT_EQ(host.Lines(QStringLiteral("LIVE server does not read")), 1);
    EXPECT_EQ(host.desconexiones, 1);
    // The disconnection runs its retry, as any other.
    EXPECT_EQ(host.Lines(QStringLiteral("LIVE connection retry 1 / 1")), 1);
}

TEST_F(LiveStream, SettingsOfTheAccountSection)
{
    testsupport::TempDir dir;
    const QString ini = dir.write(QStringLiteral("kolvar.ini"), "[LIVE_RESULT_a]\r\nliveserver=live.example\r\nliveport=x\r\n");
    live.CargarConfiguracion(ini, QStringLiteral("LIVE_RESULT_a"));
    EXPECT_EQ(live.Servidor(), QLatin1String("live.example"));
    // A port that is not a number falls back to 7081.
    EXPECT_EQ(live.Puerto(), 7081);
    live.AsignarPuerto(9000);
    // While the host says it is starting up, saving writes nothing and the file keeps its "x"; the
    // same call afterwards stores 9000.
    host.arranque = true;
    live.GuardarConfiguracion(ini, QStringLiteral("LIVE_RESULT_a"));
    EXPECT_EQ(platform::IniFile(ini).readString(QStringLiteral("LIVE_RESULT_a"), QStringLiteral("liveport")), QLatin1String("x"));
    host.arranque = false;
    live.GuardarConfiguracion(ini, QStringLiteral("LIVE_RESULT_a"));
    EXPECT_EQ(platform::IniFile(ini).readInteger(QStringLiteral("LIVE_RESULT_a"), QStringLiteral("liveport"), 0), 9000);
}

}  // namespace

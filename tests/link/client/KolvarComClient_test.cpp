/*
 * Runs the client against a scripted server on loopback and compares the events it raises, in
 * order, with exact expected lists. Both ends live in the test's process and rely on its event
 * loop, so a test acts, waits for a condition, and often settles a little longer to catch an event
 * too many. A record hooked to the client's callbacks turns them into strings; tests that need
 * special handling replace a callback or override the data method instead. The cases cover
 * framing, queued sending, the ways a link ends, handlers that block, throw or delete the client,
 * and fairness under a flood.
 */
#include "KolvarComClient.h"

#include "KolvarTest.h"
#include "KolvarTestServer.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

using namespace kolvartest;
using manager::TConexion;
using manager::TKolvarComClient;

namespace {

// The client's events in the order they came: "connect", "data:<payload>", "disconnect", "error", "exception".
struct Registro {
    // The handlers keep this object's address, so it must neither move nor go away while the
    // client can still raise events. A test that assigns its own handler afterwards replaces the
    // one set here, and the record no longer sees those events.
    explicit Registro(TKolvarComClient &c)
    {
        c.OnConnect = [this](TConexion &) { eventos << QStringLiteral("connect"); };
        c.OnData = [this](TConexion &, const QByteArray &d) { eventos << QStringLiteral("data:") + QString::fromLatin1(d); };
        c.OnDisconnect = [this] { eventos << QStringLiteral("disconnect"); };
        c.OnSocketError = [this](TConexion *con, int codigo, const QString &) {
            eventos << QStringLiteral("error");
            errores << codigo;
            // A null connection marks an attempt that never became a link. The flag holds the
            // answer for the latest error.
            errorSinConexion = con == nullptr;
        };
        c.OnSocketException = [this](const QString &m) {
            eventos << QStringLiteral("exception");
            excepciones << m;
        };
    }
    int Cuenta(const QString &e) const { return int(eventos.count(e)); }
    // Cuts the five characters of "data:" off each data event. A zero-length frame is recorded as
    // "data:" and gives an empty string, so it still counts as a delivered frame.
    QStringList Datos() const
    {
        QStringList d;
        for (const QString &e : eventos)
            if (e.startsWith(QLatin1String("data:")))
                d << e.mid(5);
        return d;
    }
    QStringList eventos;
    QList<int> errores;
    QStringList excepciones;
    bool errorSinConexion = false;
};

// The members' order matters: the record is built from the client, so the client must be declared
// before it.
class Enlace : public ::testing::Test {
protected:
    void Conectar()
    {
        cliente.Connect(QStringLiteral("127.0.0.1"), servidor.Port());
        ASSERT_TRUE(cliente.Conectado()) << "from Connect on";
        // Waits for both ends, because the client may report its connection before the server has
        // taken its socket, and the tests write to that socket next.
        ASSERT_TRUE(WaitUntil([&] { return registro.Cuenta(QStringLiteral("connect")) == 1 && servidor.Accepted(); }));
    }

    ScriptedServer servidor;
    TKolvarComClient cliente;
    Registro registro{cliente};
};

struct CasoEntrada {
    const char *nombre;
    QByteArray bytes;
    bool byteAByte;
    QStringList esperados;
};

// Every whole frame is handed out once, in order, without waiting for more data.
TEST_F(Enlace, DeliversEveryWholeFrameOnceInOrder)
{
    // The cases share one connection, so bytes left over or lost in one would upset the next.
    // Frame writes lower-case digits, which is why the upper-case header is spelled out: 0000000A
    // announces the 10 bytes that follow.
    const CasoEntrada casos[] = {
        {"split byte by byte", Frame("hola mundo"), true, {"hola mundo"}},
        {"three frames in one segment", Frame("a") + Frame("bc") + Frame("def"), false, {"a", "bc", "def"}},
        {"zero-length frame last", Frame("x") + Frame({}), false, {"x", ""}},
        {"zero-length frame alone, byte by byte", Frame({}), true, {""}},
        {"upper-case header", QByteArray("0000000A") + "0123456789", false, {"0123456789"}},
    };
    Conectar();
    for (const CasoEntrada &c : casos) {
        registro.eventos.clear();
        if (c.byteAByte)
            servidor.SendByteByByte(c.bytes);
        else
            servidor.Send(c.bytes);
        // Waits for at least the expected number; the pause after it lets a frame delivered twice
        // show up in the exact comparison.
        EXPECT_TRUE(WaitUntil([&] { return registro.Datos().size() >= c.esperados.size(); })) << c.nombre;
        Settle(50);
        EXPECT_EQ(registro.Datos(), c.esperados) << c.nombre;
    }
    EXPECT_EQ(registro.Cuenta(QStringLiteral("disconnect")), 0);
}

// Frames sent while the peer does not read wait in the client and then leave in order, each exactly once.
TEST_F(Enlace, QueuedFramesLeaveInOrder)
{
    Conectar();
    servidor.PauseReading();
    Settle(20);
    // 48 frames of 256 KiB make 12 MiB, which must exceed what the system's socket buffers take
    // while the server is not reading; otherwise nothing queues and the check on maxPendiente
    // fails.
    const int frames = 48;
    const int tamano = 256 * 1024;
    qint64 maxPendiente = 0;
    for (int i = 0; i < frames; ++i) {
        QByteArray payload(tamano, char('a' + i % 26));
        // Each frame carries its number in front and its letter up to the end: frame 7 starts with
        // "0007" and ends in 'h'. A swapped, repeated or torn frame therefore shows at one end or
        // the other.
        payload.replace(0, 4, QByteArray::number(i).rightJustified(4, '0'));
        // The result counts the payload without its 8 header bytes, and is the full size even when
        // the frame has to wait.
        EXPECT_EQ(cliente.TCPSend(payload), tamano);
        maxPendiente = std::max(maxPendiente, cliente.Conexion()->PendienteEnvio());
    }
    EXPECT_GT(maxPendiente, 0) << "the peer's buffers took everything: nothing was queued";
    servidor.ResumeReading();
    const qsizetype total = qsizetype(frames) * (tamano + 8);
    ASSERT_TRUE(WaitUntil([&] { return servidor.received.size() >= total; }, 20000)) << servidor.received.size();
    EXPECT_EQ(servidor.received.size(), total);
    for (int i = 0; i < frames; ++i) {
        const QByteArray trama = servidor.received.mid(qsizetype(i) * (tamano + 8), tamano + 8);
        // 256 * 1024 is 262144, or 40000 in hex, padded to 8 digits.
        ASSERT_EQ(trama.left(8), QByteArray("00040000"));
        EXPECT_EQ(trama.mid(8, 4), QByteArray::number(i).rightJustified(4, '0'));
        EXPECT_EQ(trama.back(), char('a' + i % 26));
    }
    EXPECT_EQ(cliente.Conexion()->PendienteEnvio(), 0);
}

// The peer's end of the connection, orderly or by reset: one OnDisconnect, no error, and what came before it is
// handed out first.
TEST(EnlaceCerrado, ThePeersEndIsADisconnectOnly)
{
    for (const bool reset : {false, true}) {
        ScriptedServer servidor;
        TKolvarComClient cliente;
        Registro registro(cliente);
        cliente.Connect(QStringLiteral("127.0.0.1"), servidor.Port());
        ASSERT_TRUE(WaitUntil([&] { return servidor.Accepted() && !registro.eventos.isEmpty(); }));
        servidor.Send(Frame("last words"));
        // The bytes must have left the server's socket first, since a reset throws away what is
        // still in its write buffer.
        servidor.socket->waitForBytesWritten(1000);
        if (reset)
            servidor.Reset();
        else
            servidor.Close();
        ASSERT_TRUE(WaitUntil([&] { return registro.Cuenta(QStringLiteral("disconnect")) > 0; })) << reset;
        Settle(100);
        EXPECT_EQ(registro.eventos, (QStringList{"connect", "data:last words", "disconnect"})) << reset;
        EXPECT_FALSE(cliente.Conectado());
        EXPECT_EQ(cliente.Conexion(), nullptr);
        EXPECT_EQ(cliente.TCPSend("x"), 0);
    }
}

// Headers that cannot be a frame of the server close the link on the disconnect path, before anything of the
// announced size is held.
TEST(EnlaceCerrado, ABadHeaderClosesTheLink)
{
    // The process's resident memory: the second field of statm counts pages, taken here as 4096
    // bytes each.
    auto residente = [] {
        QFile f(QStringLiteral("/proc/self/statm"));
        f.open(QIODevice::ReadOnly);
        return f.readAll().split(' ').value(1).toLongLong() * 4096;
    };
    // In turn: the largest signed 32-bit value, one that turns negative if read as signed, one
    // byte more than 64 MiB, and a text that is not hex.
    for (const QByteArray &cabecera : {QByteArray("7FFFFFFF"), QByteArray("FFFFFFFF"), QByteArray("04000001"),
                                       QByteArray("0000zz10")}) {
        ScriptedServer servidor;
        TKolvarComClient cliente;
        Registro registro(cliente);
        cliente.Connect(QStringLiteral("127.0.0.1"), servidor.Port());
        ASSERT_TRUE(WaitUntil([&] { return servidor.Accepted() && !registro.eventos.isEmpty(); }));
        const qint64 antes = residente();
        // The good frame in front must still be handed out. The 4 MiB behind the header give the
        // client something to pile up if it went on reading.
        servidor.Send(Frame("ok") + cabecera + QByteArray(4 << 20, 'x'));
        ASSERT_TRUE(WaitUntil([&] { return registro.Cuenta(QStringLiteral("disconnect")) == 1; })) << cabecera.constData();
        Settle(50);
        EXPECT_EQ(registro.eventos, (QStringList{"connect", "data:ok", "exception", "disconnect"})) << cabecera.constData();
        EXPECT_TRUE(registro.excepciones.value(0).contains(QLatin1String("Invalid data"))) << registro.excepciones.value(0);
        // 48 MiB lies below the smallest size announced in hex here, so filling a buffer of that
        // size would show, while the test's own 4 MiB block has room.
        EXPECT_LT(residente() - antes, qint64(48) << 20) << cabecera.constData();
    }
}

TEST_F(Enlace, ARefusedAttemptIsAnErrorWithoutConnection)
{
    // The system picks a free port for a short-lived listener; once that is closed, nothing
    // listens there and the attempt is refused.
    quint16 libre = 0;
    {
        QTcpServer s;
        s.listen(QHostAddress::LocalHost, 0);
        libre = s.serverPort();
    }
    cliente.Connect(QStringLiteral("127.0.0.1"), libre);
    // Already true while the attempt is pending; the refusal arrives later, through the event
    // loop.
    EXPECT_TRUE(cliente.Conectado());
    ASSERT_TRUE(WaitUntil([&] { return !registro.eventos.isEmpty(); }));
    Settle(50);
    // No disconnect follows the error, since there was never a connection to end.
    EXPECT_EQ(registro.eventos, QStringList{"error"});
    EXPECT_EQ(registro.errores, QList<int>{int(QAbstractSocket::ConnectionRefusedError)});
    EXPECT_TRUE(registro.errorSinConexion);
    EXPECT_FALSE(cliente.Conectado());
    // The caller may try again.
    cliente.Connect(QStringLiteral("127.0.0.1"), servidor.Port());
    EXPECT_TRUE(WaitUntil([&] { return registro.Cuenta(QStringLiteral("connect")) == 1; }));
}

TEST_F(Enlace, DisconnectEndsAtOnceAndDropsWhatWaits)
{
    // Without a connection nothing happens, and nothing is sent.
    cliente.Disconnect();
    EXPECT_EQ(cliente.SendText(QStringLiteral("x")), 0);
    EXPECT_TRUE(registro.eventos.isEmpty());

    Conectar();
    EXPECT_EQ(cliente.SendText(QStringLiteral("hé")), 4);
    ASSERT_TRUE(WaitUntil([&] { return servidor.received.size() == 12; }));
    // Two UTF-16 units, low byte first, make 4 payload bytes after the header. The length is given
    // explicitly because the literal contains zero bytes.
    EXPECT_EQ(servidor.received, QByteArray("00000004h\0\xE9\0", 12));

    // This frame is on its way when Disconnect is called, and must not surface before or after it.
    servidor.Send(Frame("never seen"));
    servidor.socket->waitForBytesWritten(1000);
    WaitUntil([&] { return cliente.Conexion()->PendienteEnvio() == 0; }, 100);
    cliente.Disconnect();
    EXPECT_EQ(registro.eventos.last(), QStringLiteral("disconnect")) << "before Disconnect returns";
    EXPECT_FALSE(cliente.Conectado());
    Settle(100);
    // The event was raised inside Disconnect, so the socket's own closing must not raise a second
    // one.
    EXPECT_EQ(registro.Cuenta(QStringLiteral("disconnect")), 1);
    EXPECT_FALSE(registro.eventos.contains(QStringLiteral("data:never seen")));
    EXPECT_TRUE(WaitUntil([&] { return !servidor.Accepted(); }));
}

// A handler that opens a modal box: later events wait for it and keep their order; a handler may destroy the
// client.
TEST_F(Enlace, HandlersMayWaitOrDestroyTheClient)
{
    Conectar();
    QStringList orden;
    // "after" arrives together with "box" and could be delivered by the nested loop, while
    // "during" is sent from inside it. Both must wait until the handler returns, hence "closed"
    // before either.
    cliente.OnData = [&](TConexion &, const QByteArray &d) {
        orden << QString::fromLatin1(d);
        if (d == "box") {
            QEventLoop modal;
            QTimer::singleShot(0, [&] { servidor.Send(Frame("during")); });
            QTimer::singleShot(200, &modal, &QEventLoop::quit);
            modal.exec();
            orden << QStringLiteral("closed");
        }
    };
    servidor.Send(Frame("box") + Frame("after"));
    ASSERT_TRUE(WaitUntil([&] { return orden.size() == 4; }));
    EXPECT_EQ(orden, (QStringList{"box", "closed", "after", "during"}));

    auto *efimero = new TKolvarComClient;
    ScriptedServer otro;
    bool destruido = false;
    efimero->OnData = [&](TConexion &, const QByteArray &) {
        destruido = true;
        delete efimero;  // the handler's own closure goes with it: nothing of it is touched after
    };
    efimero->OnDisconnect = [&] { ADD_FAILURE() << "no event after the client is gone"; };
    efimero->Connect(QStringLiteral("127.0.0.1"), otro.Port());
    ASSERT_TRUE(WaitUntil([&] { return otro.Accepted(); }));
    // When the first frame's handler deletes the client, a second frame and the server's close are
    // still to come. Delivering either would use a dead object.
    otro.Send(Frame("1") + Frame("2"));
    otro.socket->waitForBytesWritten(1000);
    otro.Close();
    EXPECT_TRUE(WaitUntil([&] { return destruido; }));
    Settle(100);
}

// A message its handler cannot take is reported; the next frame is read normally.
TEST_F(Enlace, AFailingMessageLeavesTheLinkInStep)
{
    // Overrides DoData itself, so that the exception leaves the client's own method and not a
    // callback.
    class Exigente : public TKolvarComClient {
    public:
        QStringList vistos;

    protected:
        void DoData(TConexion &, const QByteArray &d) override
        {
            if (d == "bad")
                throw std::runtime_error("cannot read it");
            vistos << QString::fromLatin1(d);
        }
    };
    Exigente exigente;
    QStringList excepciones;
    exigente.OnSocketException = [&](const QString &m) { excepciones << m; };
    exigente.Connect(QStringLiteral("127.0.0.1"), servidor.Port());
    ASSERT_TRUE(WaitUntil([&] { return servidor.Accepted(); }));
    // The failing frame sits between two good ones in a single write: "two" is read correctly only
    // if the bytes of "bad" were consumed despite the exception. Unlike a bad header, this keeps
    // the link open.
    servidor.Send(Frame("one") + Frame("bad") + Frame("two"));
    ASSERT_TRUE(WaitUntil([&] { return exigente.vistos.size() == 2; }));
    EXPECT_EQ(exigente.vistos, (QStringList{"one", "two"}));
    EXPECT_EQ(excepciones, QStringList{"cannot read it"});
    EXPECT_TRUE(exigente.Conectado());
}

}  // namespace

// A server that sends faster than the owner handles: the frames are handed out over several turns of the event loop,
// so that a click or a menu posted meanwhile runs before the last of them, and none is lost or reordered.
TEST_F(Enlace, AFloodOfFramesLeavesTheEventLoopItsTurn)
{
    constexpr int Tramas = 300;
    Conectar();
    QStringList recibidas;
    int antesDelClic = -1;
    cliente.OnData = [&](TConexion &, const QByteArray &d) {
        // Posted from the first frame, this stands for the user's click: it notes how many frames
        // had been handled when the loop got round to it.
        if (recibidas.isEmpty())
            QTimer::singleShot(0, [&] { antesDelClic = int(recibidas.size()); });
        recibidas << QString::fromLatin1(d);
        // An owner that takes a millisecond a frame.
        QElapsedTimer trabajo;
        // Spins instead of waiting in an event loop, which would let the click run early and prove
        // nothing.
        trabajo.start();
        while (trabajo.elapsed() < 1) {
        }
    };
    QByteArray rafaga;
    QStringList enviadas;
    for (int i = 0; i < Tramas; ++i) {
        enviadas << QString::number(i);
        rafaga += Frame(QByteArray::number(i));
    }
    // One write of 3190 bytes, 2400 of headers and 790 of digits, so that many frames can be
    // waiting at once.
    servidor.Send(rafaga);
    ASSERT_TRUE(WaitUntil([&] { return recibidas.size() == Tramas; }, 10000));
    EXPECT_EQ(recibidas, enviadas);
    // -1 would mean the click never ran, and 300 that it had to wait for the whole burst.
    EXPECT_GT(antesDelClic, 0);
    EXPECT_LT(antesDelClic, Tramas);
}

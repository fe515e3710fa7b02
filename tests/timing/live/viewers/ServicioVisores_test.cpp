// The viewer service over loopback: logon rules, the client limit, bad input, the pushes of a race driven through
// race control, and the discovery answer.

#include "ServicioVisores.h"
#include "ViewerTestSupport.h"

#include "../../race/RaceTestSupport.h"

#include "Translate.h"
#include "uAjustesGeneral.h"

#include <QRegularExpression>
#include <QScopeGuard>
#include <QTcpServer>
#include <QUdpSocket>

#include <sys/resource.h>

using namespace timing;
using viewertest::Frame;
using viewertest::Settle;
using viewertest::Viewer;
using viewertest::WaitUntil;

namespace {

// Puts the viewer service on top of the race fixture, so passings and race control drive real
// pushes. Lock-outs and discovery limits read the clock in ahoraMs, which moves only when a test
// moves it; waits such as EsperaLogonMs run in real time.
class Visores : public racetest::Carrera {
protected:
    Visores()
    {
        // Port 0 takes any free port for discovery, so it need not find a fixed one unused. It is
        // set before the service is switched on.
        servicio.PuertoDescubrimiento = 0;
        servicio.Log = [this](const QString &t, int nivel) { log << QString::number(nivel) + QLatin1Char('|') + t; };
        servicio.RelojMs = [this] { return ahoraMs; };
        servicio.Instalar();
    }
    // Port 0 again, read back with Puerto(). Tests that change the password or the logon wait do
    // so before this call.
    void Activar() { ASSERT_TRUE(servicio.Activar(true, 0)); }
    quint16 Puerto() const { return servicio.Servidor.Puerto(); }
    // Compares the whole line, level included, as in "5|text"; Lineas matches any part of one.
    bool Registrado(const QString &linea) const { return log.contains(linea); }
    QStringList Lineas(const QString &parte) const { return log.filter(parte); }

    TServicioVisores servicio{c->S};
    QStringList log;
    qint64 ahoraMs = 0;
};

// ---------------------------------------------------------------------------------------------------------------
// Logon

TEST_F(Visores, BinaryLogonNeedsUserAndPassword)
{
    servicio.Usuario = QStringLiteral("ab");
    servicio.Password = QStringLiteral("xyz");
    Activar();
    Viewer bueno;
    ASSERT_TRUE(bueno.Connect(Puerto()));
    // A binary message is a length header and then the payload: a four-digit hexadecimal code, and
    // each text preceded by its own length in four hexadecimal digits.
    bueno.Send(Frame(QStringLiteral("0005") + QStringLiteral("0002ab") + QStringLiteral("0003xyz")));
    ASSERT_TRUE(bueno.WaitForMessages(1));
    // The header is 8 plain characters, and the payload is 14 characters in UTF-16, 28 bytes or
    // 0x1C: 36 bytes together.
    EXPECT_EQ(bueno.Raw().left(36), QByteArray("0000001C") + viewertest::Utf16(QStringLiteral("000500010002OK")));
    // Then the state of the session: first-lap flag and MSG_ESTADO (no clock: no race runs).
    ASSERT_TRUE(bueno.WaitForMessages(3));
    EXPECT_EQ(bueno.Codes(), (QStringList{"0005", "0011", "0004"}));

    struct Caso {
        const char *usuario;
        const char *clave;
    };
    // A password cut short, a wrong user, both empty, and a password with one character too many:
    // neither a prefix nor an extension may pass.
    for (const Caso &caso : {Caso{"ab", "xy"}, Caso{"ba", "xyz"}, Caso{"", ""}, Caso{"ab", "xyzz"}}) {
        Viewer malo;
        ASSERT_TRUE(malo.Connect(Puerto()));
        malo.BinaryLogon(QLatin1String(caso.usuario), QLatin1String(caso.clave));
        ASSERT_TRUE(malo.WaitForClose()) << caso.usuario << "/" << caso.clave;
        // The answer is the same whether the password was checked or the address was already
        // locked out, so the client cannot tell the two apart.
        EXPECT_EQ(malo.Messages(), QStringList{QStringLiteral("000500000005ERROR")}) << caso.usuario;
    }
    // The first wrong passwords are checked; then the address is locked out for a while and its logons are
    // refused unchecked, logged once.
    EXPECT_EQ(Lineas(QStringLiteral("logon refused")).size(), TServicioVisores::FallosAntesDeBloqueo);
    EXPECT_EQ(Lineas(QStringLiteral("Remote logons from 127.0.0.1 refused for a while")).size(), 1);
    // The lock-out concerns new logons only: a viewer already in from the same address stays.
    EXPECT_TRUE(bueno.Connected());
}

// The service's lines in the race log are in the language shown: a viewer that logs on and leaves, in Czech.
TEST_F(Visores, ItsLogLinesAreInTheLanguageShown)
{
    // The language is shared by the whole process. The guard puts it back even when an ASSERT
    // leaves the test early, so later tests find the texts they expect.
    const auto fuente = qScopeGuard([] { platform::SetLanguage(QStringLiteral("es")); });
    ASSERT_TRUE(platform::SetLanguage(QStringLiteral("cs_CZ")));
    Activar();
    {
        // The block ends the viewer's life and with it the connection, which produces the
        // disconnection line awaited below.
        Viewer visor;
        ASSERT_TRUE(visor.Connect(Puerto()));
        visor.BinaryLogon(QStringLiteral("Dravu"), QStringLiteral("tamvilo"));
        ASSERT_TRUE(visor.WaitForMessages(1));
    }
    ASSERT_TRUE(WaitUntil([&] { return !Lineas(QStringLiteral("Vzdálený klient odpojen")).isEmpty(); }));
    EXPECT_EQ(Lineas(QStringLiteral("5|Vzdálený klient připojen: 127.0.0.1:")).size(), 1) << log.join('\n').toStdString();
    EXPECT_TRUE(Lineas(QStringLiteral("Remote")).isEmpty()) << log.join('\n').toStdString();
}

TEST_F(Visores, LineLogonNeedsThePasswordOnly)
{
    Activar();
    struct Caso {
        const char *linea;
        bool admitido;
    };
    // The middle field may hold anything and the code may lack its zeros. The password must match
    // exactly: a trailing comma, a missing field or other capitals refuse it.
    for (const Caso &caso : {Caso{"0005,Dravu,tamvilo", true}, Caso{"5,1234,tamvilo", true},
                             Caso{"0005,Dravu,tamvilo,", false}, Caso{"0005,Dravu", false},
                             Caso{"0005,Dravu,TAMVILO", false}}) {
        Viewer v(true);
        ASSERT_TRUE(v.Connect(Puerto()));
        v.SendLine(QLatin1String(caso.linea));
        ASSERT_TRUE(v.WaitForMessages(1)) << caso.linea;
        if (caso.admitido) {
            // Line answers end in two zero bytes, so the expected size is given: 9 characters plus
            // 2.
            EXPECT_EQ(v.Raw().left(11), QByteArray("0005,1,OK\0\0", 11)) << caso.linea;
            // Gives a mistaken close time to arrive before the connection is checked.
            Settle(50);
            EXPECT_TRUE(v.Connected()) << caso.linea;
        } else {
            EXPECT_EQ(v.Messages().value(0), QStringLiteral("0005,0,ERROR")) << caso.linea;
            EXPECT_TRUE(v.WaitForClose()) << caso.linea;
        }
    }
}

TEST_F(Visores, AnEmptyPasswordKeepsTheServiceOpen)
{
    servicio.Password.clear();
    Activar();
    Viewer binario, linea(true);
    ASSERT_TRUE(binario.Connect(Puerto()));
    ASSERT_TRUE(linea.Connect(Puerto()));
    binario.BinaryLogon(QStringLiteral("anyone"), QStringLiteral("anything"));
    // Nothing after the last comma: an empty password field is accepted as well.
    linea.SendLine(QStringLiteral("0005,42,"));
    ASSERT_TRUE(binario.WaitForMessages(1));
    ASSERT_TRUE(linea.WaitForMessages(1));
    EXPECT_EQ(binario.Messages().first(), QStringLiteral("000500010002OK"));
    EXPECT_EQ(linea.Messages().first(), QStringLiteral("0005,1,OK"));
}

TEST_F(Visores, ClientsWithoutLogonGetNothingAndAreClosedInTime)
{
    // Real milliseconds, set before the service starts so that both connections fall under it.
    servicio.EsperaLogonMs = 300;
    Activar();
    Viewer callado(true), identificado(true);
    ASSERT_TRUE(callado.Connect(Puerto()));
    ASSERT_TRUE(identificado.Connect(Puerto()));
    // A registration counts whenever it comes; the driver list only after the logon.
    callado.SendLine(QStringLiteral("13,7"));
    callado.SendLine(QStringLiteral("0014"));
    identificado.SendLine(QStringLiteral("0005,x,tamvilo"));
    ASSERT_TRUE(identificado.WaitForMessages(1));
    // Only the logon takes a client slot.
    ASSERT_TRUE(WaitUntil([&] { return servicio.Clientes().size() == 1 && servicio.SinLogon() == 1; }));
    // Set after the silent client asked for the list, so only the request made after the logon can
    // be answered with it.
    servicio.ListaPilotos = [] { return QStringList{QStringLiteral("Ana"), QStringLiteral("7")}; };
    servicio.EnviarPausa(true);
    servicio.EnviarLectura(0, QStringLiteral("uno"));
    identificado.SendLine(QStringLiteral("0014"));
    ASSERT_TRUE(identificado.WaitForMessages(5));
    // The logon answer and first-lap flag, then the two pushes, then the list. Its length field
    // says 8: "Ana" and "7" with two line-end characters each.
    EXPECT_EQ(identificado.Messages(),
              (QStringList{"0005,1,OK", "0011,0", "0008,1", "0007,0,uno", QStringLiteral("001400000008") + "Ana\r\n7\r\n"}));
    EXPECT_TRUE(callado.Messages().isEmpty());
    // Connections stand in order of arrival, so the first is the silent one. Its registration was
    // taken although it never logged on. It is read before the wait for its closing.
    const auto *conexion = servicio.Servidor.Conexiones().front().get();
    EXPECT_EQ(conexion->IdPiloto, 7);
    ASSERT_TRUE(callado.WaitForClose(3000));
    EXPECT_TRUE(callado.Raw().isEmpty());
    EXPECT_EQ(Lineas(QStringLiteral("no logon within")).size(), 1);
    // Longer than the 300 ms allowed for a logon, so the wait is shown not to apply to a viewer
    // that has logged on.
    Settle(400);
    EXPECT_TRUE(identificado.Connected());
}

// ---------------------------------------------------------------------------------------------------------------
// Client limit and bad input

TEST_F(Visores, TheClientBeyondTheMaximumIsRefused)
{
    Activar();
    std::vector<std::unique_ptr<Viewer>> visores;
    for (int i = 0; i < 10; ++i) {
        visores.push_back(std::make_unique<Viewer>());
        ASSERT_TRUE(visores.back()->Connect(Puerto()));
        visores.back()->BinaryLogon(QStringLiteral("Dravu"), QStringLiteral("tamvilo"));
    }
    ASSERT_TRUE(WaitUntil([&] { return servicio.Clientes().size() == 10; }));
    // Refused on connecting, before it sends any logon. Code 0009 is four UTF-16 characters, hence
    // a length of 8.
    Viewer undecimo;
    ASSERT_TRUE(undecimo.Connect(Puerto()));
    ASSERT_TRUE(undecimo.WaitForClose());
    EXPECT_EQ(undecimo.Raw(), QByteArray("00000008") + viewertest::Utf16(QStringLiteral("0009")));
    EXPECT_EQ(Lineas(QStringLiteral("rejected. There are too many active connections")).size(), 1);
    // One leaves: the next is admitted.
    visores.front()->Close();
    ASSERT_TRUE(WaitUntil([&] { return servicio.Clientes().size() == 9; }));
    Viewer siguiente;
    ASSERT_TRUE(siguiente.Connect(Puerto()));
    siguiente.BinaryLogon(QStringLiteral("Dravu"), QStringLiteral("tamvilo"));
    ASSERT_TRUE(WaitUntil([&] { return servicio.Clientes().size() == 10; }));
    EXPECT_TRUE(siguiente.Connected());
    // Lowering the maximum keeps who is in and refuses the rest; an empty field allows 10.
    servicio.MaxRemotos = QStringLiteral("2");
    Viewer otro;
    ASSERT_TRUE(otro.Connect(Puerto()));
    EXPECT_TRUE(otro.WaitForClose());
    EXPECT_EQ(servicio.Clientes().size(), 10);
    servicio.MaxRemotos.clear();
    EXPECT_EQ(servicio.MaximoClientes(), 10);
}

// Gives the highest resident memory the process has had, in kB on Linux. It does not fall when
// memory is freed, so the difference between two calls shows how far the peak rose between them.
// The test's own sockets and buffers count too, as they live in the same process.
long PicoMemoriaKb()
{
    rusage uso{};
    getrusage(RUSAGE_SELF, &uso);
    return uso.ru_maxrss;
}

TEST_F(Visores, MalformedInputClosesOnlyThatConnection)
{
    Activar();
    // A viewer logged on throughout: it must still get pushes after the bad connections are
    // closed.
    Viewer testigo;
    ASSERT_TRUE(testigo.Connect(Puerto()));
    testigo.BinaryLogon(QStringLiteral("Dravu"), QStringLiteral("tamvilo"));
    ASSERT_TRUE(testigo.WaitForMessages(1));

    const long antes = PicoMemoriaKb();
    struct Caso {
        const char *nombre;
        QByteArray bytes;
    };
    // The first two are refused by the header alone, with no body sent: 00100001 is one byte above
    // 1 MiB. The logon lengths claim 9 characters where 2 follow, or are not hexadecimal. FFFFFFFF
    // in place of a length starts line mode, where the last case exceeds MaxLinea without ever
    // ending its line.
    const Caso casos[] = {
        {"huge header", "7FFFFFFF"},
        {"above 1 MiB", "00100001"},
        {"not hexadecimal", "0000001Zxx"},
        {"code not hexadecimal", Frame(QStringLiteral("00G5"))},
        {"too short for a code", Frame(QStringLiteral("05"))},
        {"logon length beyond the payload", Frame(QStringLiteral("00050009ab"))},
        {"logon length not hexadecimal", Frame(QStringLiteral("0005000xab"))},
        {"line without a hex code", "FFFFFFFFhello\r\n"},
        {"registration not decimal", "FFFFFFFF0013,seven\r\n"},
        {"endless line", "FFFFFFFF" + QByteArray(MaxLinea + 10, 'a')},
    };
    for (const Caso &caso : casos) {
        Viewer v;
        ASSERT_TRUE(v.Connect(Puerto())) << caso.nombre;
        v.Send(caso.bytes);
        EXPECT_TRUE(v.WaitForClose()) << caso.nombre;
    }
    EXPECT_LT(PicoMemoriaKb() - antes, 64 * 1024) << "kB";
    EXPECT_FALSE(Lineas(QStringLiteral("Exception on remote service: ")).isEmpty());
    // Messages the server does not read leave the client connected.
    for (const QString &payload : {QStringLiteral("0013"), QStringLiteral("0014"), QStringLiteral("0099")}) {
        Viewer v;
        ASSERT_TRUE(v.Connect(Puerto()));
        v.Send(Frame(payload));
        Settle(100);
        EXPECT_TRUE(v.Connected()) << payload;
        EXPECT_TRUE(v.Raw().isEmpty()) << payload;
    }
    servicio.EnviarPausa(false);
    // Three messages came with the logon, so the pause is the fourth.
    ASSERT_TRUE(testigo.WaitForMessages(4));
    EXPECT_EQ(testigo.Codes().last(), QStringLiteral("0008"));
}

// ---------------------------------------------------------------------------------------------------------------
// Clients that misbehave

TEST_F(Visores, ARepeatedLogonIsIgnoredAndAClientThatDoesNotReadIsClosed)
{
    Activar();
    // A race of 250 laps: its full state is what a logon sends.
    for (int n = 1; n <= 5; ++n)
        Coche(n, QString::number(1000 + n), QStringLiteral("Driver %1").arg(n));
    Empezar(false, 60.0 / 1440);
    // 51 passings for each of 5 cars. The first of each car only starts it, which leaves 250 laps,
    // the last at 770.5 s of a 60-minute race.
    for (int vuelta = 0; vuelta <= 50; ++vuelta)
        for (int n = 1; n <= 5; ++n)
            Paso(QString::number(1000 + n), 20000 + vuelta * 15000 + n * 100);
    const int vueltas = c->S.Vueltas.Count();
    ASSERT_GE(vueltas, 250);
    // Taken after the race is built, so its own memory is not charged to the flood.
    const long antes = PicoMemoriaKb();

    // Logged on, it repeats its logon 50,000 times in one write and reads nothing.
    QTcpSocket inundador;
    // With this and the small system buffer set below, the connection fills up soon and the
    // service is left holding what it cannot send.
    inundador.setReadBufferSize(1);
    inundador.connectToHost(QStringLiteral("127.0.0.1"), Puerto());
    ASSERT_TRUE(inundador.waitForConnected(2000));
    inundador.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 4096);
    const QByteArray logon = Frame(QStringLiteral("00050005Dravu0007tamvilo"));
    // If each repeat were answered with the full state of 250 laps, the waiting output would grow
    // without measure.
    inundador.write(logon.repeated(50000));
    inundador.flush();

    // Meanwhile a correct viewer gets in, laps go on being counted and the race reaches the viewers.
    Viewer correcto;
    ASSERT_TRUE(correcto.Connect(Puerto()));
    correcto.BinaryLogon(QStringLiteral("Dravu"), QStringLiteral("tamvilo"));
    // The two-second limit is the point: the repeated logons must not hold up another viewer.
    EXPECT_TRUE(correcto.WaitForMessages(3, 2000));
    for (int i = 0; i < 200; ++i) {
        // These passings start after the last one above and end at 2790 s, still inside the 3600 s
        // race, so each adds a lap.
        Paso(QStringLiteral("1001"), 800000 + i * 10000);
        // 200 of these make 12 MB for each viewer, enough to run past what may wait for a client
        // that does not read.
        servicio.EnviarLectura(0, QString(30000, QLatin1Char('x')));  // 60 kB a message
        Settle(5);
    }
    EXPECT_EQ(c->S.Vueltas.Count(), vueltas + 200);
    ASSERT_TRUE(WaitUntil([&] { return !Lineas(QStringLiteral("closed: it does not read")).isEmpty(); }, 5000));
    EXPECT_TRUE(correcto.Connected());
    // The reading viewer is sent the same volume and must lose nothing, so the closing depends on
    // reading and not on how much was sent.
    ASSERT_TRUE(WaitUntil([&] { return correcto.Codes().count(QStringLiteral("0007")) == 200; }, 10000))
        << "every reading reaches the viewer that reads";
    EXPECT_EQ(correcto.Codes().count(QStringLiteral("0005")), 1);
    // One line for the flooding client and one for the correct viewer.
    EXPECT_EQ(Lineas(QStringLiteral("Remote client connected")).size(), 2) << "the repeated logons were ignored";
    EXPECT_LT(PicoMemoriaKb() - antes, 50 * 1024) << "kB";
}

TEST_F(Visores, IdleConnectionsNeverKeepACorrectViewerOut)
{
    Activar();
    const long antes = PicoMemoriaKb();
    // A thousand connections that never log on, opened at once, and never closed by their side.
    std::vector<std::unique_ptr<QTcpSocket>> ociosos;
    for (int i = 0; i < 1000; ++i) {
        ociosos.push_back(std::make_unique<QTcpSocket>());
        ociosos.back()->connectToHost(QStringLiteral("127.0.0.1"), Puerto());
    }
    // Waits until each socket has either connected or been closed, so the service has met the
    // whole crowd before its limits are checked.
    ASSERT_TRUE(WaitUntil(
        [&] {
            return std::all_of(ociosos.begin(), ociosos.end(), [](const auto &s) {
                return s->state() != QAbstractSocket::ConnectingState && s->state() != QAbstractSocket::HostLookupState;
            });
        },
        10000));
    Settle(200);
    // Only a bounded number of connections without logon is kept for one address, whatever the
    // number that came.
    EXPECT_LE(servicio.SinLogon(), TServicioVisores::MaxSinLogonPorDireccion);
    EXPECT_TRUE(servicio.Clientes().isEmpty());

    for (int intento = 0; intento < 3; ++intento) {
        // It shares its address with the idle connections, so it must get in even when that
        // address has its full number of them.
        Viewer correcto;
        ASSERT_TRUE(correcto.Connect(Puerto()));
        correcto.BinaryLogon(QStringLiteral("Dravu"), QStringLiteral("tamvilo"));
        ASSERT_TRUE(correcto.WaitForMessages(1, 2000)) << intento;
        EXPECT_EQ(correcto.Messages().first(), QStringLiteral("000500010002OK"));
        EXPECT_EQ(servicio.Clientes().size(), 1);
        correcto.Close();
        ASSERT_TRUE(WaitUntil([&] { return servicio.Clientes().isEmpty(); }));
        // More idle ones come in between.
        for (int i = 0; i < 20; ++i) {
            // Refills the places between attempts, so the next one does not profit from
            // connections already closed.
            ociosos.push_back(std::make_unique<QTcpSocket>());
            ociosos.back()->connectToHost(QStringLiteral("127.0.0.1"), Puerto());
        }
        Settle(100);
    }
    EXPECT_LE(servicio.SinLogon(), TServicioVisores::MaxSinLogonPorDireccion);
    EXPECT_LT(PicoMemoriaKb() - antes, 50 * 1024) << "kB";
}

TEST_F(Visores, WrongPasswordsFromOneAddressAreSlowedDown)
{
    Activar();
    // Opens a new connection for each attempt and returns true only for the OK answer. It uses
    // EXPECT because ASSERT needs a function that returns nothing.
    auto intento = [this](const QString &clave) {
        Viewer v;
        EXPECT_TRUE(v.Connect(Puerto()));
        v.BinaryLogon(QStringLiteral("Dravu"), clave);
        EXPECT_TRUE(v.WaitForMessages(1));
        return v.Messages().value(0) == QStringLiteral("000500010002OK");
    };
    // The clock stands still during the loop, so the lock-out cannot run out in the middle of it.
    for (int i = 0; i < 200; ++i)
        ASSERT_FALSE(intento(QStringLiteral("guess%1").arg(i)));
    // Only the first few were checked; the right password waits for the lock-out too.
    EXPECT_EQ(Lineas(QStringLiteral("logon refused")).size(), TServicioVisores::FallosAntesDeBloqueo);
    EXPECT_EQ(Lineas(QStringLiteral("refused for a while")).size(), 1);
    EXPECT_FALSE(intento(QStringLiteral("tamvilo")));
    // Each wrong password after a lock-out doubles the next one.
    ahoraMs += TServicioVisores::BloqueoInicialMs;
    EXPECT_FALSE(intento(QStringLiteral("guess")));
    ahoraMs += TServicioVisores::BloqueoInicialMs;
    EXPECT_FALSE(intento(QStringLiteral("tamvilo")));
    ahoraMs += TServicioVisores::BloqueoInicialMs;
    EXPECT_TRUE(intento(QStringLiteral("tamvilo")));
    EXPECT_EQ(Lineas(QStringLiteral("refused for a while")).size(), 1) << "logged once";
}

// ---------------------------------------------------------------------------------------------------------------
// A race

TEST_F(Visores, ARaceReachesBinaryAndFollowingLineClients)
{
    Activar();
    // The last argument is the driver's id, which a line client registers with message 13; it is
    // not the car number.
    TCoche *ana = Coche(7, QStringLiteral("1234"), QStringLiteral("Ana"), 11);
    TCoche *bob = Coche(8, QStringLiteral("5555"), QStringLiteral("Bob"), 12);
    Viewer binario, piloto(true), transponder(true);
    ASSERT_TRUE(binario.Connect(Puerto()));
    ASSERT_TRUE(piloto.Connect(Puerto()));
    ASSERT_TRUE(transponder.Connect(Puerto()));
    binario.BinaryLogon(QStringLiteral("Dravu"), QStringLiteral("tamvilo"));
    // Registers driver 12, which is Bob, before logging on; the empty middle field then names no
    // transponder.
    piloto.SendLine(QStringLiteral("13,12"));
    piloto.SendLine(QStringLiteral("0005,,tamvilo"));
    // Here the middle field of the logon is the transponder to follow, which makes this one follow
    // Ana.
    transponder.SendLine(QStringLiteral("0005,1234,tamvilo"));
    // The binary viewer gets the state as a third message after its logon; the line clients stop
    // at two.
    ASSERT_TRUE(binario.WaitForMessages(3));
    ASSERT_TRUE(piloto.WaitForMessages(2));
    ASSERT_TRUE(transponder.WaitForMessages(2));

    // The duration is given as a fraction of a day: 20 minutes of 1440.
    Empezar(false, 20.0 / 1440);
    // Each car's first passing starts it and its second closes one lap: 21 s for Ana, 22.5 s for
    // Bob.
    Paso(QStringLiteral("1234"), 20000);
    Paso(QStringLiteral("5555"), 21000);
    Paso(QStringLiteral("1234"), 41000);
    Paso(QStringLiteral("5555"), 43500);
    // The same button pauses and then resumes, which accounts for the two 0008 messages counted
    // below.
    c->Control.BtnPausaClick();
    c->Control.BtnPausaClick();
    c->Fin.FinalizarCarrera(true);
    // The end (message 2) is the last that each viewer gets.
    ASSERT_TRUE(WaitUntil([&] {
        return binario.Codes().contains(QStringLiteral("0002")) && piloto.Codes().contains(QStringLiteral("0002")) &&
               transponder.Codes().contains(QStringLiteral("0002"));
    }, 10000));

    const QStringList codigos = binario.Codes();
    // Logon; the session prepared; the clock started: first-lap flag, start, duration, clock; a car's first
    // detection: its lap record; each lap: its lap line; pause and resume with the clock; the end.
    const QStringList inicio{"0005", "0011", "0004"};
    EXPECT_EQ(codigos.mid(0, 3), inicio) << codigos.join(QLatin1Char(' ')).toStdString();
    // Found by search and not by a fixed index, since preparing the session sends messages of its
    // own before the start.
    const qsizetype arranque = codigos.indexOf(QStringLiteral("0001"));
    ASSERT_GT(arranque, 0);
    EXPECT_EQ(codigos.mid(arranque - 1, 4), (QStringList{"0011", "0001", "000A", "0006"}));
    EXPECT_EQ(codigos.count(QStringLiteral("0012")), 2);
    EXPECT_EQ(codigos.count(QStringLiteral("0003")), 2);
    EXPECT_EQ(codigos.count(QStringLiteral("0008")), 2);
    EXPECT_EQ(codigos.last(), QStringLiteral("0002"));
    const QStringList mensajes = binario.Messages();
    // After the code, 0000 marks a race by time. The duration follows as the eight bytes of a
    // double, lowest first, here 20/1440 of a day.
    EXPECT_TRUE(mensajes.contains(QStringLiteral("000A00001CC7711CC7718C3F")));
    // Ana's lap record: number 7, transponder 1234, no time yet, a 20 min race.
    EXPECT_TRUE(mensajes.contains(QStringLiteral("001200070004123400:00.00000:20:00.0000003Ana")))
        << mensajes.join(QLatin1Char('\n')).toStdString();

    // The line clients: no MSG_ESTADO; car messages only for the car each follows.
    for (Viewer *v : {&piloto, &transponder}) {
        const QStringList m = v->Messages();
        EXPECT_FALSE(v->Codes().contains(QStringLiteral("0004")));
        EXPECT_TRUE(m.contains(QStringLiteral("000A,0,00:20:00.000")));
        EXPECT_EQ(v->Codes().last(), QStringLiteral("0002"));
    }
    // Both kinds of car message in one list: exactly two show that the other car's detection and
    // lap were not sent to this client.
    const QStringList dePiloto = piloto.Messages().filter(QRegularExpression(QStringLiteral("^00(12|03),")));
    ASSERT_EQ(dePiloto.size(), 2);
    EXPECT_EQ(dePiloto[0], QStringLiteral("0012,8,5555,00:00.000,00:20:00.000,Bob"));
    EXPECT_TRUE(dePiloto[1].startsWith(QStringLiteral("0003,8\tBob"))) << dePiloto[1];
    const QStringList deTransponder =
        transponder.Messages().filter(QRegularExpression(QStringLiteral("^00(12|03),")));
    ASSERT_EQ(deTransponder.size(), 2);
    EXPECT_EQ(deTransponder[0], QStringLiteral("0012,7,1234,00:00.000,00:20:00.000,Ana"));
    EXPECT_TRUE(deTransponder[1].startsWith(QStringLiteral("0003,7\tAna"))) << deTransponder[1];
    (void)ana;
    (void)bob;
}

// A viewer that logs on during a Le Mans race whose first detection counted as lap 1 learns it from the state's lap
// list, as the lap file says it: each car's lap 1 was its start pass, not one of its laps.
TEST_F(Visores, TheStateOfARaceThatCountedItsFirstDetectionSaysSo)
{
    Activar();
    Coche(7, QStringLiteral("1234"), QStringLiteral("Ana"), 11);
    struct Caso {
        bool lemans, contarPrimera, dice;
    };
    // The state mentions it only when the race is Le Mans and the first detection counts; lacking
    // either, the line is absent.
    for (const Caso caso : {Caso{true, true, true}, Caso{true, false, false}, Caso{false, false, false}}) {
        c->CBSalidaChange(caso.lemans ? 1 : 0);
        c->S.Param.PrimeraVuelta = caso.contarPrimera;
        // A new viewer for each case, because the state is sent at logon.
        Viewer visor;
        ASSERT_TRUE(visor.Connect(Puerto()));
        visor.BinaryLogon(QStringLiteral("Dravu"), QStringLiteral("tamvilo"));
        ASSERT_TRUE(visor.WaitForMessages(3));
        const QStringList estado = visor.Messages().filter(QRegularExpression(QStringLiteral("^0004")));
        ASSERT_EQ(estado.size(), 1);
        EXPECT_EQ(estado[0].contains(QStringLiteral("RACE PARAMETERS:DISCARD FIRST TIME = 1")), caso.dice)
            << caso.lemans << caso.contarPrimera;
    }
}

// A car's lap record (message 18) goes when the car is first detected, and again when a finished car starts a new
// run of a practice per driver: it tells a follower that a run begins, with the time the car has and the time it
// is given. Its laps go as lap lines (message 3), never as more lap records.
TEST_F(Visores, LapRecordGoesAtACarsFirstDetectionAndAtANewRun)
{
    Activar();
    TCoche *ana = Coche(7, QStringLiteral("1234"), QStringLiteral("Ana"));
    // Her own practice time: the 60 s that the lap record gives as the time of the run.
    ana->TiempoEntreno = racetest::S(60);
    Viewer binario, seguidor(true);
    ASSERT_TRUE(binario.Connect(Puerto()));
    ASSERT_TRUE(seguidor.Connect(Puerto()));
    binario.BinaryLogon(QStringLiteral("Dravu"), QStringLiteral("tamvilo"));
    seguidor.SendLine(QStringLiteral("0005,1234,tamvilo"));
    ASSERT_TRUE(binario.WaitForMessages(3));
    ASSERT_TRUE(seguidor.WaitForMessages(2));
    // A practice per driver: Ana's runs last 60 s.
    c->ETiempoTerminarChange(0);
    c->Preparacion.PrepararCarrera(true, false, true);
    Segundo();
    ASSERT_TRUE(c->S.CarreraIniciada());
    // Lap records (message 18) and lap lines (message 3) received so far, once at least so many have arrived. A
    // message too many shows in the counts after the next passing.
    auto recibidos = [&binario](qsizetype registros, qsizetype vueltas) {
        const auto cuenta = [&binario](const char *codigo) { return binario.Codes().count(QLatin1String(codigo)); };
        // The result of the wait is not checked: on a time-out the counts so far are returned, and
        // the comparison shows what was missing.
        WaitUntil([&] { return cuenta("0012") >= registros && cuenta("0003") >= vueltas; }, 10000);
        return std::pair{cuenta("0012"), cuenta("0003")};
    };
    // The run ends on the passing at 82 s (62 s into it); the next one starts a new run.
    const struct {
        std::int64_t ms;
        qsizetype registros, vueltas;
    } pasos[] = {{20000, 1, 0}, {41000, 1, 1}, {62000, 1, 2}, {82000, 1, 3}, {95000, 2, 3}, {116000, 2, 4}};
    // 20 s starts the run with a record; 41, 62 and 82 s give laps, the last of them past the 60
    // s; 95 s opens the second run with a new record and no lap; 116 s closes its first lap.
    for (const auto &paso : pasos) {
        Paso(QStringLiteral("1234"), paso.ms);
        EXPECT_EQ(recibidos(paso.registros, paso.vueltas), std::pair(paso.registros, paso.vueltas)) << paso.ms;
    }
    // She finished at 82 s, so the mark must have been cleared by the new run.
    EXPECT_FALSE(ana->Finalizado);
    // The follower of her transponder: a lap record at each start, lap lines between, the finish of the first run.
    const QRegularExpression deCoche(QStringLiteral("^00(12|03|10)$"));
    // Seven in all: two lap records, four lap lines and one finish, code 0010.
    ASSERT_TRUE(WaitUntil([&] { return seguidor.Codes().filter(deCoche).size() >= 7; }, 10000));
    EXPECT_EQ(seguidor.Codes().filter(deCoche), (QStringList{"0012", "0003", "0003", "0003", "0010", "0012", "0003"}));
    // Both records read the same: no time yet and one minute to run, so nothing of the first run
    // carries over.
    const QString registro = QStringLiteral("0012,7,1234,00:00.000,00:01:00.000,Ana");
    EXPECT_EQ(seguidor.Messages().filter(QRegularExpression(QStringLiteral("^0012,"))),
              (QStringList{registro, registro}));
}

TEST_F(Visores, ARaceByLapsSendsTheLapCount)
{
    Activar();
    Coche(7, QStringLiteral("1234"), QStringLiteral("Ana"));
    Viewer binario, linea(true);
    ASSERT_TRUE(binario.Connect(Puerto()));
    ASSERT_TRUE(linea.Connect(Puerto()));
    binario.BinaryLogon(QStringLiteral("Dravu"), QStringLiteral("tamvilo"));
    linea.SendLine(QStringLiteral("0005,1234,tamvilo"));
    ASSERT_TRUE(binario.WaitForMessages(3));
    Empezar(true, 25);
    // 0001 after the code marks a race by laps, where a race by time has 0000.
    const QRegularExpression duracion(QStringLiteral("^000A0001"));
    ASSERT_TRUE(WaitUntil([&] {
        return !binario.Messages().filter(duracion).isEmpty() && linea.Messages().contains(QStringLiteral("000A,1,25"));
    }, 10000));
    const QStringList duraciones = binario.Messages().filter(duracion);
    // The lap count travels as a double as well, lowest byte first: 25 ends in the bytes 39 40.
    EXPECT_TRUE(duraciones.last().endsWith(QStringLiteral("0000000000003940")));
    EXPECT_TRUE(linea.Messages().contains(QStringLiteral("000A,1,25")));
}

// ---------------------------------------------------------------------------------------------------------------
// Settings and the switch

TEST_F(Visores, ATakenPortLeavesTheServiceOff)
{
    // Listens first and keeps the port, so the service cannot open it.
    QTcpServer ocupado;
    ASSERT_TRUE(ocupado.listen(QHostAddress::AnyIPv4, 0));
    TAjustesRemoto remoto;
    remoto.Activar = true;
    remoto.Puerto = QString::number(ocupado.serverPort());
    servicio.AplicarAjustes(remoto);
    // The settings are passed by reference, and a failed start sets the switch back to off, so
    // they show what is really running.
    EXPECT_FALSE(remoto.Activar.valor);
    EXPECT_FALSE(servicio.Activo());
    EXPECT_EQ(Lineas(QStringLiteral("Kolvar no puede inciar el socket de monitorización. ")).size(), 1);

    ocupado.close();
    // The failed start cleared the switch, so it must be set again; the port number is still the
    // same, now free.
    remoto.Activar = true;
    remoto.Usuario = QStringLiteral("u");
    remoto.Password = QStringLiteral("p");
    servicio.AplicarAjustes(remoto);
    EXPECT_TRUE(remoto.Activar.valor);
    EXPECT_TRUE(servicio.Activo());
    EXPECT_EQ(servicio.Usuario, QStringLiteral("u"));
    EXPECT_TRUE(Registrado(QStringLiteral("5|Monitor remoto escuchando peticiones en puerto ") + remoto.Puerto.valor));
    Viewer v;
    ASSERT_TRUE(v.Connect(Puerto()));
    v.BinaryLogon(QStringLiteral("u"), QStringLiteral("p"));
    ASSERT_TRUE(WaitUntil([&] { return servicio.Clientes().size() == 1; }));
    // Switching off also closes the viewers that are logged on.
    remoto.Activar = false;
    servicio.AplicarAjustes(remoto);
    EXPECT_TRUE(v.WaitForClose());
    EXPECT_FALSE(servicio.Activo());
    EXPECT_TRUE(Registrado(QStringLiteral("4|Kolvar ha desactivado la monitorización remota")));
}

// ---------------------------------------------------------------------------------------------------------------
// Discovery

class Descubrimiento : public Visores {
protected:
    // With 5050 the answer can be compared with a fixed text; any other port still serves the
    // remaining checks. If an ASSERT fails here, the test body is not run.
    void SetUp() override
    {
        // The service on 5050 when that port is free here.
        if (!servicio.Activar(true, 5050)) {
            ASSERT_TRUE(servicio.Activar(true, 0));
        }
        // Bound once, so the questions of a test come from one address and port and count as a
        // single source for the limits.
        ASSERT_TRUE(cliente.bind(QHostAddress::LocalHost, 0));
    }
    // What the discovery socket answers to one datagram.
    QByteArray Preguntar(const QByteArray &datagrama)
    {
        // Discovery was given port 0, so the actual one is asked of the socket.
        cliente.writeDatagram(datagrama, QHostAddress::LocalHost, servicio.DiscoveryServer.LocalPort());
        QByteArray respuesta;
        WaitUntil(
            [&] {
                if (!cliente.hasPendingDatagrams())
                    return false;
                respuesta.resize(int(cliente.pendingDatagramSize()));
                cliente.readDatagram(respuesta.data(), respuesta.size());
                return true;
            },
            300);
        return respuesta;
    }
    QUdpSocket cliente;
};

TEST_F(Descubrimiento, AnswersTheProductNameWithTheViewerPort)
{
    // The port is padded with zeros to ten digits, so 5050 goes as 0000005050.
    const QByteArray esperada = QStringLiteral("KOLVAR:OK:%1").arg(Puerto(), 10, 10, QLatin1Char('0')).toLatin1();
    if (Puerto() == 5050) {
        EXPECT_EQ(esperada, QByteArray("KOLVAR:OK:0000005050"));
    }
    struct Caso {
        const char *nombre;
        QByteArray datagrama;
        bool respondido;
    };
    // The name must be the first six bytes, in capitals, and what follows it does not matter. The
    // size does: 6 + 1018 = 1024 bytes is answered and 6 + 1994 = 2000 is not. Datagrams with a
    // zero byte are built with an explicit size, or they would end at the zero.
    const Caso casos[] = {
        {"the name", "KOLVAR", true},
        {"the name, a zero and more", QByteArray("KOLVAR\0xyz", 10), true},
        {"the name and more text", "KOLVAR please", true},
        {"lower case", "kolvar", false},
        {"five bytes", "KOLVA", false},
        {"2000 bytes", "KOLVAR" + QByteArray(1994, 'x'), false},
        {"1024 bytes", "KOLVAR" + QByteArray(1018, 'x'), true},
        {"zero before the name", QByteArray("\0KOLVAR", 7), false},
    };
    for (const Caso &caso : casos) {
        ahoraMs += 60001;  // a new minute: every limit has passed
        EXPECT_EQ(Preguntar(caso.datagrama), caso.respondido ? esperada : QByteArray()) << caso.nombre;
    }
    EXPECT_EQ(Lineas(QStringLiteral("Device sent invalid discovery message")).size(), 2);
}

TEST_F(Descubrimiento, OneAnswerASecondAndOneInvalidLineAMinutePerSource)
{
    EXPECT_FALSE(Preguntar("KOLVAR").isEmpty());
    // The second question comes 500 ms after the answer and gets none; the third comes at 1100 ms
    // and is answered. Only the two answered ones are logged.
    ahoraMs += 500;
    EXPECT_TRUE(Preguntar("KOLVAR").isEmpty());
    ahoraMs += 600;
    EXPECT_FALSE(Preguntar("KOLVAR").isEmpty());
    EXPECT_EQ(Lineas(QStringLiteral("Device asking for service from 127.0.0.1:")).size(), 2);

    // The first of the five is logged, and the others fall within 40 s of it.
    for (int i = 0; i < 5; ++i) {
        ahoraMs += 10000;
        EXPECT_TRUE(Preguntar("KOL").isEmpty());
    }
    EXPECT_EQ(Lineas(QStringLiteral("Device sent invalid discovery message")).size(), 1);
    // This makes exactly 60 s since the logged line. The datagrams in between did not extend the
    // minute, so this one is logged.
    ahoraMs += 20000;
    Preguntar("KOL");
    EXPECT_EQ(Lineas(QStringLiteral("Device sent invalid discovery message")).size(), 2);
}

}  // namespace

/*
 * Runs the network lap counters against fake devices on loopback sockets and checks what reaches
 * the view, the race and the list of laps. A fixture wires one TInterfacesContador to recording
 * objects; a test fills in settings, opens a counter, lets the fake device answer and compares the
 * recorded text. Both ends of a connection live in the same thread, so nothing moves until
 * EsperarHasta or Procesar runs the event loop, which is why checks on received data come after a
 * wait. Settings and timer intervals have to be set before the open call that uses them. One table
 * test skips the sockets and asks the sender rules directly.
 */
#include "CronoNetSenders.h"
#include "InterfacesContador.h"

#include "LapCounterTestSupport.h"
#include "NetworkTestSupport.h"
#include "P3Frames.h"
#include "P3Link.h"
#include "P3Protocol.h"
#include "Translate.h"
#include "UnidadSinRespuesta.h"

#include <QUdpSocket>


using namespace timing;
using namespace lapcountertest;
using F = TFamiliaContador;

namespace {

// Stands for the binary P3 decoder with a line protocol: "NET mode static active", "PASS tx ms level hits resend"
// and "READY"; the requests are "START", "VERSION?" and "NETWORK?".
class P3DePrueba : public TP3Protocol {
public:
    // TCP keeps no message borders, so bytes are collected and only complete lines are handed on.
    // With "PASS 2002 " received, nothing happens; once "6000 90 20 0\n" follows, one whole PASS
    // line goes to Linea. Several lines in one read are handled in order.
    void ProcessText(const QByteArray &bytes) override
    {
        tcp += bytes;
        while (tcp.contains('\n')) {
            const qsizetype n = tcp.indexOf('\n');
            Linea(tcp.left(n));
            tcp.remove(0, n + 1);
        }
    }
    // A datagram is a whole message by itself, so it needs no newline and bypasses the buffer;
    // mixing it into the buffer could join it to half a TCP line.
    void ProcessBytes(const QByteArray &datagram) override { Linea(datagram.trimmed()); }
    QByteArray StartRace() override { return "START\n"; }
    QByteArray GetVersionInfo() override { return "VERSION?\n"; }
    QByteArray GetNetworkInfo() override { return "NETWORK?\n"; }

private:
    // Splits on single spaces and raises the matching callback, if one is set. value() gives an
    // empty array for a missing field, which toInt() turns into 0, so short lines do not fail.
    // "PASS 2001 5000 90 20 0" reports transponder "2001", 5000 ms, level 90, 20 hits and no
    // resend. The 7 is the decoder's number that the tests expect in the "ready to start" line.
    void Linea(const QByteArray &linea)
    {
        const QList<QByteArray> p = linea.split(' ');
        if (p[0] == "NET" && OnDecoderFound)
            OnDecoderFound(7, true, p.value(1).toInt(), QString::fromLatin1(p.value(2)), QString::fromLatin1(p.value(3)));
        else if (p[0] == "PASS" && OnPassing)
            OnPassing(7, p.value(5) == "1", QString::fromLatin1(p.value(1)), p.value(2).toInt(), p.value(3).toInt(),
                      p.value(4).toInt(), false, 12.5);
        else if (p[0] == "READY" && OnReadyToStart)
            OnReadyToStart(7);
    }
    // Holds the unfinished last line between two calls of ProcessText.
    QByteArray tcp;
};

// The AMB decoder on loopback: TCP on `puerto`, discovery answers on UDP of the same number.
class DecoderP3Falso : public UnidadTcp {
public:
    // Binds UDP to the port number that TCP already listens on, so the fixture needs a single port
    // for both discovery and the connection.
    DecoderP3Falso()
    {
        udp.bind(QHostAddress::LocalHost, Puerto());
        QObject::connect(&udp, &QUdpSocket::readyRead, this, [this] {
            // One readyRead can stand for several datagrams, so the queue is drained before
            // returning.
            while (udp.hasPendingDatagrams()) {
                QHostAddress desde;
                quint16 puerto = 0;
                QByteArray d(int(udp.pendingDatagramSize()), '\0');
                udp.readDatagram(d.data(), d.size(), &desde, &puerto);
                peticionesUdp << QString::fromLatin1(d.trimmed());
                remitente = puerto;
                // An empty answer keeps the decoder silent while the request is still recorded;
                // the search time-out test relies on that.
                if (!respuesta.isEmpty())
                    udp.writeDatagram(respuesta, desde, puerto);
            }
        });
    }
    // Sends a datagram nobody asked for to the port of the last request. The port is 0 until a
    // discovery request has arrived, so a search has to come first.
    void Anunciar(const QByteArray &datagrama) { udp.writeDatagram(datagrama, QHostAddress::LocalHost, remitente); }

    QUdpSocket udp;
    QByteArray respuesta;
    QStringList peticionesUdp;
    quint16 remitente = 0;
};

// Base fixture: the recording objects are a base class, so they exist before the counter
// interfaces that are given references to them and outlive those interfaces. The counter starts
// out on the line-protocol decoder with discovery pointed at loopback.
class ContadoresRed : public ::testing::Test, protected RaceWindowStandIns {
protected:
    void SetUp() override
    {
        // The callbacks sit on the protocol object, so ConectarEventos has to follow each
        // replacement of DecoderP3; a new object without it would parse lines and report nothing.
        c.DecoderP3 = std::make_unique<P3DePrueba>();
        c.ConectarEventos();
        c.Red.PuertoP3 = decoder.Puerto();
        c.Red.PuertoDescubrimientoP3 = PuertoLibre();
        c.Red.DireccionDifusion = QStringLiteral("127.0.0.1");
        // Short enough for several reconnection attempts to fit into the 300 and 400 ms waits of
        // the retry tests.
        c.Red.TimerReconexionP3.setInterval(100);
        ajustes.AMBP3.Activar = true;
        estado.TipoContadorActivo = DatosFamilia(F::AMBLan).tipo;
    }
    // Gives the laps as "origin transponder ms", for example "A 2001 5000", so that a single
    // comparison covers their order, number and content.
    QStringList Vueltas() const
    {
        QStringList out;
        for (const TVueltaRecibida &v : vueltas.Vueltas)
            out << QStringLiteral("%1 %2 %3").arg(v.origen, v.transponder).arg(v.ms);
        return out;
    }
    // Built at run time because the decoder's port differs from run to run.
    QString Conectando() const
    {
        return QStringLiteral("3 AMB Lan connecting to 127.0.0.1:%1").arg(decoder.Puerto());
    }

    // The path does not exist, so no library can be loaded from it. Declared before the interfaces
    // because they are given its address, and so destroyed after them.
    TQuinxLibrary sinLibreria{QStringLiteral("/nonexistent/libqxeventu.so")};
    TInterfacesContador c{vista, carrera, vueltas, nullptr, ajustes, estado, reloj, {&sinLibreria, nullptr}};
    DecoderP3Falso decoder;
};

// Follows the whole path: UDP query, answer, host stored in view and settings, TCP connection,
// version request, start request, ready reply, laps.
TEST_F(ContadoresRed, TheP3DecoderIsFoundConnectedStartedAndDeliversPassings)
{
    decoder.respuesta = "NET 1 0.0.0.0 127.0.0.1";  // static mode without a static address: the active one
    EXPECT_TRUE(c.Abrir(F::AMBLan));
    EXPECT_TRUE(vista.Tiene("3 Searching for AMB LAN decoder"));
    ASSERT_TRUE(EsperarHasta([&] { return c.Red.ConectadoP3(); }));
    EXPECT_EQ(decoder.peticionesUdp, QStringList{"NETWORK?"});
    EXPECT_TRUE(vista.Tiene("5 AMB P3 Decoder detected. Auto=1; Obtained=Static; StaticIP=0.0.0.0; ActiveIp=127.0.0.1"));
    EXPECT_EQ(vista.hostAMB, "127.0.0.1");
    EXPECT_EQ(ajustes.AMBP3.Host.valor, "127.0.0.1");
    EXPECT_TRUE(vista.Tiene(Conectando()));
    // The counter's side is connected before the decoder's side has read anything, so the request
    // needs a wait of its own.
    ASSERT_TRUE(EsperarHasta([&] { return decoder.recibido == "VERSION?\n"; }));
    EXPECT_EQ(vista.estados.last(), "on AMB");
    EXPECT_TRUE(c.Abierto(F::AMBLan));

    // This only sends the request. The race clock is started by the decoder's READY reply, which
    // is why relojArrancado is checked after that line and not here.
    c.ArrancarAMBLan();
    ASSERT_TRUE(EsperarHasta([&] { return decoder.recibido.endsWith("START\n"); }));
    EXPECT_TRUE(vista.Tiene("3 AMB Lan Start race"));
    decoder.Enviar("READY\n");
    ASSERT_TRUE(EsperarHasta([&] { return carrera.relojArrancado == 1; }));
    EXPECT_TRUE(vista.Tiene("3 AMB Lan decoder ready to start: 7"));
    carrera.iniciada = true;
    // The second passing is written in two pieces. Whether they arrive together or apart, the laps
    // must come out as two whole records.
    decoder.Enviar("PASS 2001 5000 90 20 0\nPASS 2002 ");
    decoder.Enviar("6000 90 20 0\n");
    ASSERT_TRUE(EsperarHasta([&] { return vueltas.Vueltas.size() == 2; }));
    EXPECT_EQ(Vueltas(), (QStringList{"A 2001 5000", "A 2002 6000"}));
}

// One language and the log lines expected in it, level number included.
struct CasoIdioma {
    const char *idioma;
    QStringList lineas;  // %1 is the decoder's port
};
class LineasDeConexion : public ContadoresRed, public ::testing::WithParamInterface<CasoIdioma> {
protected:
    // TearDown runs even when an ASSERT ends the test body early, so the language of the case is
    // replaced before the next test starts.
    void TearDown() override
    {
        platform::SetLanguage(QStringLiteral("es"));
        ContadoresRed::TearDown();
    }
};

// The connection's log lines follow the chosen language; the words sent to the decoder never change.
TEST_P(LineasDeConexion, FollowTheLanguageWhileTheRequestsStay)
{
    // Set before opening, since Abrir itself already logs the first expected line.
    ASSERT_TRUE(platform::SetLanguage(QString::fromLatin1(GetParam().idioma)));
    decoder.respuesta = "NET 1 0.0.0.0 127.0.0.1";
    EXPECT_TRUE(c.Abrir(F::AMBLan));
    ASSERT_TRUE(EsperarHasta([&] { return c.Red.ConectadoP3(); }));
    ASSERT_TRUE(EsperarHasta([&] { return decoder.recibido == "VERSION?\n"; }));
    c.ArrancarAMBLan();
    ASSERT_TRUE(EsperarHasta([&] { return decoder.recibido.endsWith("START\n"); }));
    decoder.Enviar("READY\n");
    ASSERT_TRUE(EsperarHasta([&] { return carrera.relojArrancado == 1; }));
    EXPECT_EQ(decoder.peticionesUdp, QStringList{"NETWORK?"});
    for (const QString &linea : GetParam().lineas) {
        // Only the connection line carries a placeholder. Calling arg() on a string without one
        // makes Qt print a warning, hence the test for "%1".
        const QString esperada = linea.contains(QLatin1String("%1")) ? linea.arg(decoder.Puerto()) : linea;
        EXPECT_TRUE(vista.Tiene(esperada)) << esperada.toStdString() << "\n"
                                           << vista.log.join(QLatin1Char('\n')).toStdString();
    }
}

// Both rows describe the same five events in the same order; a new log line on this path needs an
// entry in both.
INSTANTIATE_TEST_SUITE_P(
    Idiomas, LineasDeConexion,
    ::testing::Values(
        CasoIdioma{"en_US",
                   {"3 Searching for AMB LAN decoder",
                    "5 AMB P3 Decoder detected. Auto=1; Obtained=Static; StaticIP=0.0.0.0; ActiveIp=127.0.0.1",
                    "3 AMB Lan connecting to 127.0.0.1:%1", "3 AMB Lan Start race",
                    "3 AMB Lan decoder ready to start: 7"}},
        CasoIdioma{"es",
                   {"3 Buscando el decodificador AMB LAN",
                    "5 Decodificador AMB P3 detectado. Auto=1; Obtenida=Static; IPFija=0.0.0.0; IPActiva=127.0.0.1",
                    "3 AMB Lan conectando con 127.0.0.1:%1", "3 AMB Lan: inicio de carrera",
                    "3 Decodificador AMB Lan preparado para empezar: 7"}}));

// Swaps in the binary protocol and checks that lap times count from the decoder's own start time.
// The start reply says 100 s, so a passing at 105 s gives 5000 ms and one at 106.25 s gives 6250
// ms.
TEST_F(ContadoresRed, TheBinaryP3DecoderTimesPassingsFromItsStartReply)
{
    c.DecoderP3 = std::make_unique<TP3Link>();
    c.ConectarEventos();
    EXPECT_TRUE(c.AbrirAMBLan(QStringLiteral("127.0.0.1"), false));
    ASSERT_TRUE(EsperarHasta([&] { return c.Red.ConectadoP3(); }));
    // Opening may already have sent requests, so only the bytes after this mark are examined for
    // the start request.
    const qsizetype antes = decoder.recibido.size();
    c.ArrancarAMBLan();
    ASSERT_TRUE(EsperarHasta([&] { return decoder.recibido.size() > antes; }));
    EXPECT_TRUE(decoder.recibido.mid(antes).startsWith('\x8E')) << "a binary start request";

    // The decoder's times are in microseconds: 6,250,000 of them after the start become 6250 ms.
    constexpr quint64 segundo = 1000000;
    decoder.Enviar(p3test::StartReply(100 * segundo));
    ASSERT_TRUE(EsperarHasta([&] { return carrera.relojArrancado == 1; }));
    carrera.iniciada = true;
    const QByteArray paso = p3test::Passing(2001, 105 * segundo);
    decoder.Enviar(paso.left(7));  // a record split across reads
    decoder.Enviar(paso.mid(7) + p3test::Passing(2002, 106 * segundo + 250000));
    ASSERT_TRUE(EsperarHasta([&] { return vueltas.Vueltas.size() == 2; }));
    EXPECT_EQ(Vueltas(), (QStringList{"A 2001 5000", "A 2002 6250"}));
}

TEST_F(ContadoresRed, ASecondAnswerChangesTheHostButKeepsTheConnection)
{
    decoder.respuesta = "NET 2 0.0.0.0 127.0.0.1";
    c.AbrirAMBLan(QString(), true);
    ASSERT_TRUE(EsperarHasta([&] { return c.Red.ConectadoP3(); }));
    decoder.Anunciar("NET 1 127.0.0.9 127.0.0.1");
    ASSERT_TRUE(EsperarHasta([&] { return vista.hostAMB == "127.0.0.9"; }));
    EXPECT_EQ(vista.Con("AMB Lan connecting").size(), 1);
    EXPECT_TRUE(c.Red.ConectadoP3());
}

// The decoder has no answer set, so only the search timer can end the search. Afterwards the
// connect button is enabled again and discovery is no longer active.
TEST_F(ContadoresRed, NoAnswerWithinTheSearchTime)
{
    c.Red.TimerSearch.setInterval(200);
    c.AbrirAMBLan(QString(), true);
    ASSERT_TRUE(EsperarHasta([&] { return vista.Tiene("4 AMB Decoder not found on network"); }));
    EXPECT_EQ(vista.botones.last(), "AMB P3 (lan) 1");
    EXPECT_FALSE(c.Red.DiscoverP3.Active());
}

// A host of blanks counts as no host. With detection off as well there is nothing to try, so the
// call fails at once and must not leave the counter marked as busy.
TEST_F(ContadoresRed, WithoutHostOrDiscoveryTheCounterCannotBeUsed)
{
    ajustes.AMBP3.DecoderDetection = false;
    EXPECT_FALSE(c.AbrirAMBLan(QStringLiteral("  "), true));
    EXPECT_TRUE(vista.Tiene("4 AMB Lan cannot be used. Se debe configurar la dirección o activar la búsqueda "
                            "automática del decodificador"));
    EXPECT_FALSE(c.Red.AMBLanOcupado);
}

// Drops the connection from the decoder's side during a race and expects the timer to bring it
// back. Detection is off, so the counter goes straight to the given host.
TEST_F(ContadoresRed, ALostDecoderIsTriedAgainDuringTheRace)
{
    ajustes.AMBP3.DecoderDetection = false;
    carrera.iniciada = true;
    c.AbrirAMBLan(QStringLiteral("127.0.0.1"), true);
    // Both ends are awaited: the counter can be connected before the decoder has accepted the
    // client, and Ultimo() is needed next.
    ASSERT_TRUE(EsperarHasta([&] { return c.Red.ConectadoP3() && decoder.clientes.size() == 1; }));
    decoder.Ultimo()->disconnectFromHost();
    ASSERT_TRUE(EsperarHasta([&] { return decoder.clientes.size() == 2; })) << "a new attempt";
    EXPECT_TRUE(vista.Tiene(QStringLiteral("6 AMBLanDecoder disconnected from 127.0.0.1:%1").arg(decoder.Puerto())));
    ASSERT_TRUE(EsperarHasta([&] { return c.Red.ConectadoP3(); }));
    EXPECT_EQ(vista.estados.last(), "on AMB");
}

// With the listening socket closed, further attempts are refused and the retries go on until the
// race is over.
TEST_F(ContadoresRed, RetriesStopWhenTheRaceEnds)
{
    ajustes.AMBP3.DecoderDetection = false;
    carrera.iniciada = true;
    c.AbrirAMBLan(QStringLiteral("127.0.0.1"), true);
    ASSERT_TRUE(EsperarHasta([&] { return c.Red.ConectadoP3(); }));
    decoder.servidor.close();
    decoder.Ultimo()->disconnectFromHost();
    // The first line belongs to the connection that worked, so three lines mean at least two
    // retries.
    ASSERT_TRUE(EsperarHasta([&] { return vista.Con("AMB Lan connecting").size() >= 3; }));
    carrera.iniciada = false;
    // Lets an attempt already under way finish before counting. The next 400 ms cover four retry
    // intervals, in which the count must not grow.
    Procesar(300);
    const qsizetype intentos = vista.Con("AMB Lan connecting").size();
    Procesar(400);
    EXPECT_EQ(vista.Con("AMB Lan connecting").size(), intentos);
}

// Here the race flag is false from the beginning and the retries still go on, so a stopped race is
// not in itself what ends them: it takes a race that ends, as in the test above, or closing the
// counter.
TEST_F(ContadoresRed, OutsideARaceTheDecoderIsTriedUntilSwitchedOff)
{
    ajustes.AMBP3.DecoderDetection = false;
    c.AbrirAMBLan(QStringLiteral("127.0.0.1"), true);
    ASSERT_TRUE(EsperarHasta([&] { return c.Red.ConectadoP3(); }));
    decoder.servidor.close();
    decoder.Ultimo()->disconnectFromHost();
    ASSERT_TRUE(EsperarHasta([&] { return vista.Con("AMB Lan connecting").size() >= 3; }));
    // 0 is the value of Qt's ConnectionRefusedError.
    EXPECT_FALSE(vista.Con("4 AMB Lan socket error 0").isEmpty()) << "refused attempts are logged";
    c.CerrarAMBLan();
    // Counted right after closing with no settling time, so even one late attempt fails the test.
    const qsizetype intentos = vista.Con("AMB Lan connecting").size();
    Procesar(400);
    EXPECT_EQ(vista.Con("AMB Lan connecting").size(), intentos);
    EXPECT_FALSE(c.Red.AMBLanOcupado);
}

// Walks through a full session of the counter: "%C&" on connecting, "%I&" on starting, then a lap.
// `recibido` keeps growing, so the later comparison contains both requests.
TEST_F(ContadoresRed, TheOwnNetworkCounterConnectsChecksStartsAndCounts)
{
    UnidadTcp unidad;
    ajustes.KolvarLCLan.Servidor = QStringLiteral("127.0.0.1");
    ajustes.KolvarLCLan.Puerto = QString::number(unidad.Puerto());
    EXPECT_TRUE(c.Abrir(F::KolvarLCLan));
    ASSERT_TRUE(EsperarHasta([&] { return c.Abierto(F::KolvarLCLan); }));
    EXPECT_TRUE(vista.Tiene(QStringLiteral("3 Kolvar lan decoder connected from 127.0.0.1:%1").arg(unidad.Puerto())));
    EXPECT_EQ(vista.estados.last(), "on Kolvar");
    ASSERT_TRUE(EsperarHasta([&] { return unidad.recibido == "%C&"; }));
    c.ArrancarKolvarLan();
    ASSERT_TRUE(EsperarHasta([&] { return unidad.recibido == "%C&%I&"; }));
    EXPECT_TRUE(vista.Tiene("3 Kolvar Lan decoder Start race"));
    // Fields are hexadecimal: 1A is transponder 26 and 000005DC is 1500 ms.
    unidad.Enviar("%A&%L1A,000005DC&");
    ASSERT_TRUE(EsperarHasta([&] { return vueltas.Vueltas.size() == 1; }));
    EXPECT_EQ(Vueltas(), QStringList{"A 26 1500"});

    // Set only now, because losing the connection ends the race only if one is running; the status
    // test below drops it without a race and expects no such call.
    carrera.iniciada = true;
    unidad.Ultimo()->disconnectFromHost();
    ASSERT_TRUE(EsperarHasta([&] { return carrera.finalizada == 1; })) << "losing the counter ends the race";
    EXPECT_TRUE(vista.Tiene(QStringLiteral("3 Kolvar Lan decoder disconnected from 127.0.0.1:%1").arg(unidad.Puerto())));
}

using testsupport::UnidadSinRespuesta;

struct CasoSinUnidad {
    const char *nombre;
    bool respondeRechazo;  // the address refuses at once, else it never answers
    int codigo;            // the socket error logged
    const char *motivo;    // and what it means, in words
};

// The open call returns true with the socket still trying, and the outcome arrives later through
// the event loop. The same interfaces serve both cases, so a failed attempt must also leave them
// ready for the next one.
TEST_F(ContadoresRed, OpeningTheOwnNetworkCounterNeverWaitsForIt)
{
    const CasoSinUnidad casos[] = {
        {"address that never answers", false, int(QAbstractSocket::SocketTimeoutError),
         "el decodificador no respondió a tiempo"},
        {"port that refuses", true, int(QAbstractSocket::ConnectionRefusedError),
         "conexión rechazada: nada escucha en esa dirección y puerto"},
    };
    for (const CasoSinUnidad &caso : casos) {
        // Emptied for each case; otherwise the previous case's error would break the count of one
        // at the end.
        vista.log.clear();
        vista.botones.clear();
        UnidadSinRespuesta muda;
        // A free port has no listener, so the system refuses the connection; the silent unit
        // leaves it hanging until the timer gives up.
        const quint16 puerto = caso.respondeRechazo ? PuertoLibre() : muda.Puerto();
        ASSERT_NE(puerto, 0) << caso.nombre;
        ajustes.KolvarLCLan.Servidor = QStringLiteral("127.0.0.1");
        ajustes.KolvarLCLan.Puerto = QString::number(puerto);
        // The limit for an attempt that gets no answer. It has to be shorter than the 5000 ms
        // EsperarHasta allows.
        c.Red.TimerConexionKolvar.setInterval(300);
        EXPECT_TRUE(c.AbrirKolvarLan()) << caso.nombre << ": the attempt is started, not waited for";
        // Checked only for the silent address, as a refusal on loopback may be known almost
        // immediately.
        if (!caso.respondeRechazo) {
            EXPECT_EQ(c.Red.KolvarTCP.state(), QAbstractSocket::ConnectingState) << caso.nombre;
        }
        EXPECT_EQ(vista.estados.last(), "off Kolvar") << caso.nombre;
        EXPECT_EQ(vista.botones.last(), "Kolvar LAN 0") << caso.nombre << ": no second attempt meanwhile";
        const QString error =
            QStringLiteral("4 Kolvar Lan decoder error from 127.0.0.1:%1. ErrorCode: %2 - %3")
                .arg(puerto)
                .arg(caso.codigo)
                .arg(QString::fromUtf8(caso.motivo));
        ASSERT_TRUE(EsperarHasta([&] { return vista.Tiene(error); })) << caso.nombre << "\n"
                                                                      << vista.log.join(u'\n').toStdString();
        EXPECT_EQ(c.Red.KolvarTCP.state(), QAbstractSocket::UnconnectedState) << caso.nombre;
        EXPECT_EQ(vista.botones.last(), "Kolvar LAN 1") << caso.nombre << ": the operator may try again";
        EXPECT_FALSE(c.Abierto(F::KolvarLCLan)) << caso.nombre;
        EXPECT_EQ(vista.Con("Kolvar Lan decoder error").size(), 1) << caso.nombre;
    }
}

// The status turns "on" when the connection is made, not when it is asked for, and "off" when it
// drops. Two rounds show that a drop leaves the counter ready to be opened again. Unlike the P3
// decoder it does not reconnect by itself: two openings give exactly two clients.
TEST_F(ContadoresRed, TheOwnNetworkCounterStatusFollowsTheConnection)
{
    UnidadTcp unidad;
    ajustes.KolvarLCLan.Servidor = QStringLiteral("127.0.0.1");
    ajustes.KolvarLCLan.Puerto = QString::number(unidad.Puerto());
    for (int vez = 1; vez <= 2; ++vez) {
        EXPECT_TRUE(c.AbrirKolvarLan());
        EXPECT_EQ(vista.estados.last(), "off Kolvar") << vez;
        ASSERT_TRUE(EsperarHasta([&] { return vista.estados.last() == "on Kolvar"; })) << vez;
        EXPECT_EQ(vista.conexiones.last(), "Kolvar LAN 1") << vez;
        EXPECT_EQ(vista.botones.last(), "Kolvar LAN 1") << vez;
        unidad.Ultimo()->disconnectFromHost();
        ASSERT_TRUE(EsperarHasta([&] { return vista.estados.last() == "off Kolvar"; })) << vez;
        EXPECT_EQ(vista.conexiones.last(), "Kolvar LAN 0") << vez;
        EXPECT_EQ(carrera.finalizada, 0) << "no race ran";
    }
    EXPECT_EQ(unidad.clientes.size(), 2) << "opened again after the drop, by hand as before";
}

// Closing sends "%F&" before the connection goes, so the unit still has to receive it. No "%I&"
// appears because no race was started.
TEST_F(ContadoresRed, ClosingTheOwnNetworkCounterStopsIt)
{
    UnidadTcp unidad;
    ajustes.KolvarLCLan.Servidor = QStringLiteral("127.0.0.1");
    ajustes.KolvarLCLan.Puerto = QString::number(unidad.Puerto());
    ASSERT_TRUE(c.AbrirKolvarLan());
    ASSERT_TRUE(EsperarHasta([&] { return c.Abierto(F::KolvarLCLan); }));
    c.CerrarKolvarLan();
    ASSERT_TRUE(EsperarHasta([&] { return unidad.recibido == "%C&%F&"; }));
    EXPECT_FALSE(c.Abierto(F::KolvarLCLan));
}

// Closing must also stop the connection timer. The wait is three times its interval, so a timer
// left running would fire and log an error here.
TEST_F(ContadoresRed, ClosingWhileConnectingLeavesNoAttemptBehind)
{
    UnidadSinRespuesta muda;
    ajustes.KolvarLCLan.Servidor = QStringLiteral("127.0.0.1");
    ajustes.KolvarLCLan.Puerto = QString::number(muda.Puerto());
    c.Red.TimerConexionKolvar.setInterval(100);
    ASSERT_TRUE(c.AbrirKolvarLan());
    c.CerrarKolvarLan();
    Procesar(300);
    EXPECT_EQ(c.Red.KolvarTCP.state(), QAbstractSocket::UnconnectedState);
    EXPECT_TRUE(vista.Con("Kolvar Lan decoder error").isEmpty()) << vista.log.join(u'\n').toStdString();
    EXPECT_EQ(vista.botones.last(), "Kolvar LAN 1");
}

// Adds a CronoNet server on a free port. The base SetUp comes first, as it prepares the interfaces
// that these tests open.
class ServidorCronoNet : public ContadoresRed {
protected:
    void SetUp() override
    {
        ContadoresRed::SetUp();
        carrera.pausa = 0;
        ajustes.CronoNet.Puerto = QString::number(PuertoLibre());
    }
    // Connects as reader software would; the server must be open already. The blocking wait works
    // although the server shares this thread, because the system completes the connection while it
    // is queued. The server notices the client only once events are processed.
    std::unique_ptr<QTcpSocket> Lector()
    {
        auto s = std::make_unique<QTcpSocket>();
        s->connectToHost(QHostAddress::LocalHost, quint16(ajustes.CronoNet.Puerto.valor.toInt()));
        EXPECT_TRUE(s->waitForConnected(3000));
        return s;
    }
};

// The tag AB066666 sets time zero and is not a lap itself. The reading before it comes out as 0;
// the one at 10:00:31.250 is 30.250 s after the marker at 10:00:01.000, so 30250.
TEST_F(ServidorCronoNet, ReaderLinesBecomePassingsAgainstTheMarker)
{
    ASSERT_TRUE(c.Abrir(F::CronoNet));
    EXPECT_EQ(vista.estados.last(), "on CronoNet");
    EXPECT_TRUE(vista.conexiones.endsWith(QStringLiteral("CronoNet 1"))) << "the options page shows it listening";
    auto lector = Lector();
    ASSERT_TRUE(EsperarHasta([&] { return c.DecoderCronoNet.Client.has_value(); }));
    EXPECT_TRUE(vista.clienteCronoNet.startsWith("127.0.0.1:"));
    carrera.iniciada = true;
    lector->write("x,AB0012345,2024-05-01 10:00:00.000\nx,AB066666,2024-05-01 10:00:01.000\n"
                  "x,AB0012345,2024-05-01 10:00:31.250\n");
    ASSERT_TRUE(EsperarHasta([&] { return vueltas.Vueltas.size() == 2; }));
    EXPECT_EQ(Vueltas(), (QStringList{"A 12345 0", "A 12345 30250"}));
}

// The newest connection becomes the current client. When the older one leaves, the view shows
// "N/A:N/A", but the current client must stay the second, or its readings would lose their owner.
TEST_F(ServidorCronoNet, TheLastClientIsCurrentAndSurvivesTheFirstLeaving)
{
    ASSERT_TRUE(c.AbrirCronoNet());
    auto primero = Lector();
    ASSERT_TRUE(EsperarHasta([&] { return c.DecoderCronoNet.Client.has_value(); }));
    const quintptr uno = *c.DecoderCronoNet.Client;
    auto segundo = Lector();
    ASSERT_TRUE(EsperarHasta([&] { return *c.DecoderCronoNet.Client != uno; }));
    const quintptr dos = *c.DecoderCronoNet.Client;
    primero->disconnectFromHost();
    ASSERT_TRUE(EsperarHasta([&] { return vista.clienteCronoNet == "N/A:N/A"; }));
    EXPECT_EQ(c.DecoderCronoNet.Client, dos);
}

struct CasoRemitentes {
    const char *lector;      // the reader's host
    const char *permitidos;  // the allowed senders as typed
    bool admitido;           // a reader software on this machine (loopback) may deliver
    const char *aviso;       // a log line that names a problem of the setting, or empty
};

TEST_F(ServidorCronoNet, OnlyAllowedSendersDeliverReadings)
{
    const CasoRemitentes casos[] = {
        {"192.0.2.7", "", true, ""},  // the default: the reader and this machine
        {"", "", true, ""},           // nothing set: this machine
        {"192.0.2.7", "192.0.2.7", false, ""},
        {"", "192.0.2.7; 198.51.100.0/24", false, ""},
        {"192.0.2.7", "127.0.0.1", true, ""},
        {"192.0.2.7", "localhost", true, ""},
        {"192.0.2.7", "192.0.2.8, 127.0.0.0/8", true, ""},
        {"192.0.2.7", "10.0.0.0/8 *", true, ""},
        {"", "no-such-host.invalid", false, "4 CronoNet allowed sender not found: no-such-host.invalid"},
        {"", "192.168.1.300 192.0.2.7", false, "4 CronoNet allowed sender not valid: 192.168.1.300"},
    };
    carrera.iniciada = true;
    for (const CasoRemitentes &caso : casos) {
        const std::string nombre = std::string(caso.lector) + " / " + caso.permitidos;
        vista.log.clear();
        vista.etiqueta.clear();
        // The admitted cases wait for exactly one lap, so laps of the case before must be gone.
        vueltas.Vueltas.clear();
        ajustes.CronoNet.ImpinjServer = QString::fromLatin1(caso.lector);
        ajustes.CronoNet.ClientesPermitidos = QString::fromLatin1(caso.permitidos);
        ASSERT_TRUE(c.AbrirCronoNet()) << nombre;
        auto lector = Lector();
        // Written at once: a reading sent while a host name is still being looked up is not lost.
        lector->write("x,AB0012345,2024-05-01 10:00:00.000\n");
        // Hands the bytes to the system now instead of at the next turn of the event loop.
        lector->flush();
        if (caso.admitido) {
            ASSERT_TRUE(EsperarHasta([&] { return vueltas.Vueltas.size() == 1; })) << nombre;
            EXPECT_TRUE(c.DecoderCronoNet.Client.has_value()) << nombre;
            EXPECT_TRUE(vista.etiqueta.startsWith(u"CronoNet 127.0.0.1:")) << nombre;
        } else {
            ASSERT_TRUE(EsperarHasta([&] { return !vista.Con("4 CronoNet client refused from 127.0.0.1:").isEmpty(); }))
                << nombre;
            EXPECT_TRUE(vista.Con("4 CronoNet client refused from 127.0.0.1:").first().endsWith(
                u" (not an allowed sender)"))
                << nombre;
            EXPECT_EQ(vista.etiqueta, "CronoNet. Remitente rechazado: 127.0.0.1") << nombre;
            // A refusal also closes the connection, which the client sees from its own side.
            ASSERT_TRUE(EsperarHasta([&] { return lector->state() == QAbstractSocket::UnconnectedState; })) << nombre;
            EXPECT_TRUE(vueltas.Vueltas.isEmpty()) << nombre;
            EXPECT_FALSE(c.DecoderCronoNet.Client.has_value()) << nombre;
        }
        if (*caso.aviso) {
            EXPECT_TRUE(vista.Tiene(QString::fromLatin1(caso.aviso))) << nombre << "\n"
                                                                       << vista.log.join(u'\n').toStdString();
        }
        // The next case opens the server on the same port with other settings. The short run of
        // events lets the closing finish, so that its log lines do not fall into the next case.
        c.CerrarCronoNet();
        lector.reset();
        Procesar(20);
    }
}

// Another machine's readings need the reader's host or an entry of the setting: with neither, a sender on the
// network is refused and this machine is not.
TEST(RemitentesCronoNet, ASenderOfTheNetworkNeedsTheReaderOrAnEntry)
{
    // Asks the rules directly, since a loopback connection cannot come from another address. The
    // last two rows use IPv4 addresses written in IPv6 form, as a socket listening on both may
    // report them; they must be judged like the plain IPv4 address.
    const struct {
        const char *lector;
        const char *permitidos;
        const char *remitente;
        bool admitido;
    } casos[] = {
        {"", "", "192.0.2.9", false},
        {"", "", "127.0.0.1", true},
        {"192.0.2.9", "", "192.0.2.9", true},
        {"192.0.2.7", "", "192.0.2.9", false},
        {"", "192.0.2.0/24", "192.0.2.9", true},
        {"", "*", "198.51.100.1", true},
        {"", "", "::ffff:192.0.2.9", false},
        {"192.0.2.9", "", "::ffff:192.0.2.9", true},
    };
    for (const auto &caso : casos) {
        CronoNetSenders remitentes;
        remitentes.Configure(QString::fromLatin1(caso.lector), QString::fromLatin1(caso.permitidos));
        EXPECT_EQ(remitentes.Allows(QHostAddress(QString::fromLatin1(caso.remitente))), caso.admitido)
            << caso.lector << " / " << caso.permitidos << " / " << caso.remitente;
    }
}

// The allowed senders are looked up when a client connects, not once on opening. The first client
// is refused, the setting changes, and the second is admitted by the same open server; the count
// of one refusal shows that the second was not refused first.
TEST_F(ServidorCronoNet, ChangedAllowedSendersCountForTheNextConnection)
{
    ajustes.CronoNet.ClientesPermitidos = QStringLiteral("192.0.2.7");
    ASSERT_TRUE(c.AbrirCronoNet());
    auto rechazado = Lector();
    ASSERT_TRUE(EsperarHasta([&] { return vista.etiqueta == "CronoNet. Remitente rechazado: 127.0.0.1"; }));

    // As the options window's "Aceptar" leaves it, with the server still open.
    ajustes.CronoNet.ClientesPermitidos = QStringLiteral("192.0.2.7, 127.0.0.1");
    auto admitido = Lector();
    ASSERT_TRUE(EsperarHasta([&] { return c.DecoderCronoNet.Client.has_value(); }));
    EXPECT_TRUE(c.Red.ClientePermitido(QHostAddress::LocalHost));
    EXPECT_EQ(vista.Con("CronoNet client refused").size(), 1);
}

TEST_F(ServidorCronoNet, StartingAsksTheReaderWithoutHoldingTheWindow)
{
    ServidorHttp http;
    ajustes.CronoNet.ImpinjServer = QStringLiteral("127.0.0.1");
    ajustes.CronoNet.ImpinjPort = QString::number(http.Puerto());
    ajustes.CronoNet.ImpinjUsr = QStringLiteral("lector");
    ajustes.CronoNet.ImpinjPwd = QStringLiteral("s3creto");
    ASSERT_TRUE(c.AbrirCronoNet());
    c.ArrancarCronoNet();
    // No events have run since the call, so the clock cannot have waited for an answer from the
    // reader.
    EXPECT_EQ(carrera.relojArrancado, 1) << "the clock starts at once";
    EXPECT_TRUE(vista.Tiene("3 CronoNet decoder ready to start: 0"));
    ASSERT_TRUE(EsperarHasta([&] { return http.peticiones.size() == 2; }));
    // Order matters here: the reader is cleared first and then asked for the step with id 66666,
    // the digits of the marker tag in the readings above.
    EXPECT_EQ(http.peticiones, (QStringList{"GET /clear HTTP/1.1", "GET /step?id=66666 HTTP/1.1"}));
    const QString credencial = QString::fromLatin1(QByteArray("lector:s3creto").toBase64());
    EXPECT_EQ(http.autorizaciones, (QStringList{"Basic " + credencial, "Basic " + credencial}));
    ASSERT_TRUE(EsperarHasta([&] { return vista.Con("CronoNet reader request done").size() == 2; }));
    // The password must not reach the log, neither as typed nor inside the Base64 text of the
    // authorization header, which anyone can decode.
    EXPECT_TRUE(vista.Con("s3creto").isEmpty());
    EXPECT_TRUE(vista.Con(credencial).isEmpty());
}

// Nothing listens on the port, so both requests fail and each is logged. The failure of the first
// does not hold back the second, and the logged address leaves out the password.
TEST_F(ServidorCronoNet, AnAbsentReaderIsLogged)
{
    const quint16 puerto = PuertoLibre();
    ajustes.CronoNet.ImpinjServer = QStringLiteral("127.0.0.1");
    ajustes.CronoNet.ImpinjPort = QString::number(puerto);
    ajustes.CronoNet.ImpinjPwd = QStringLiteral("s3creto");
    ASSERT_TRUE(c.AbrirCronoNet());
    c.ArrancarCronoNet();
    ASSERT_TRUE(EsperarHasta([&] { return vista.Con("4 CronoNet reader request failed").size() == 2; }));
    EXPECT_TRUE(vista.Con("4 CronoNet reader request failed").first().startsWith(
        QStringLiteral("4 CronoNet reader request failed: http://127.0.0.1:%1/clear. ").arg(puerto)));
    EXPECT_TRUE(vista.Con("s3creto").isEmpty());
}

// Another server already holds the port, so listening fails: the open call returns false and the
// reason is logged exactly once.
TEST_F(ServidorCronoNet, AServerPortInUseCannotOpen)
{
    UnidadTcp ocupado;
    ajustes.CronoNet.Puerto = QString::number(ocupado.Puerto());
    EXPECT_FALSE(c.Abrir(F::CronoNet));
    EXPECT_EQ(vista.Con("4 Sistema CronoNet desactivado (CronoNet port ").size(), 1);
}

}  // namespace

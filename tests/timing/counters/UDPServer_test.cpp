/*
 * Checks TUDPServer over real loopback sockets: receiving and replying, cutting long datagrams,
 * and raising TUDPSocketException when sending or binding is not possible. Port and BufferSize are
 * set before the socket is opened, and received data comes back through OnRead while the test
 * waits.
 */
#include "UDPServer.h"

#include "LapCounterTestSupport.h"
#include "NetworkTestSupport.h"

#include <QUdpSocket>

using namespace timing;
using lapcountertest::EsperarHasta;

namespace {

TEST(UDPServer, ReceivesDatagramsWithTheirSenderAndSendsBack)
{
    TUDPServer servidor;
    servidor.Port = lapcountertest::PuertoLibre();
    QStringList recibidos;
    servidor.OnRead = [&](TUDPServer &s, const QByteArray &data, const QHostAddress &address, quint16 port) {
        recibidos << QString::fromLatin1(data) + u'@' + TUDPServer::DecodeAddress(address);
        s.SendTo(TUDPServer::DecodeAddress(address), port, "KOLVAR:OK");
    };
    servidor.SetActive(true);
    ASSERT_TRUE(servidor.Active());

    QUdpSocket cliente;
    ASSERT_TRUE(cliente.bind(QHostAddress::LocalHost, 0));
    cliente.writeDatagram("KOLVAR", QHostAddress::LocalHost, servidor.Port);
    // The handler notes the datagram before it replies, so once the reply is here `recibidos` is
    // complete as well.
    ASSERT_TRUE(EsperarHasta([&] { return cliente.hasPendingDatagrams(); }));
    QByteArray respuesta(int(cliente.pendingDatagramSize()), '\0');
    cliente.readDatagram(respuesta.data(), respuesta.size());
    EXPECT_EQ(respuesta, "KOLVAR:OK");
    EXPECT_EQ(recibidos, QStringList{"KOLVAR@127.0.0.1"});
}

TEST(UDPServer, LongDatagramsAreCutToTheBufferSize)
{
    TUDPServer servidor;
    servidor.Port = lapcountertest::PuertoLibre();
    servidor.BufferSize = 16;
    // Starts at -1 so that even an empty datagram would end the wait.
    qsizetype tamano = -1;
    servidor.OnRead = [&](TUDPServer &, const QByteArray &data, const QHostAddress &, quint16) { tamano = data.size(); };
    servidor.OpenSocket();
    QUdpSocket cliente;
    cliente.writeDatagram(QByteArray(2000, 'x'), QHostAddress::LocalHost, servidor.Port);
    ASSERT_TRUE(EsperarHasta([&] { return tamano >= 0; }));
    EXPECT_EQ(tamano, 16);
}

TEST(UDPServer, SendingNeedsAnOpenSocketAndBroadcastNeedsItsSwitch)
{
    TUDPServer servidor;
    // The socket is not open yet, so even a valid loopback address raises.
    EXPECT_THROW(servidor.SendTo(QStringLiteral("127.0.0.1"), 9, "x"), TUDPSocketException);
    servidor.Port = lapcountertest::PuertoLibre();
    servidor.OpenSocket();
    // From here the socket is open, so these failures come from the destination: broadcast has not
    // been switched on, and names under .invalid are reserved never to resolve.
    EXPECT_THROW(servidor.SendTo(QStringLiteral("255.255.255.255"), 9, "x"), TUDPSocketException);
    EXPECT_THROW(servidor.SendTo(QStringLiteral("no-such-host.invalid"), 9, "x"), TUDPSocketException);
    servidor.SetActive(false);
    EXPECT_FALSE(servidor.Active());
}

TEST(UDPServer, APortInUseCannotBeBound)
{
    QUdpSocket ocupado;
    // Port 0 picks a free port, and binding it on every IPv4 interface makes the server's own bind
    // collide.
    ASSERT_TRUE(ocupado.bind(QHostAddress::AnyIPv4, 0));
    TUDPServer servidor;
    servidor.Port = ocupado.localPort();
    try {
        servidor.OpenSocket();
        // FAIL returns from the test, so the checks after the try block run only when the
        // exception was thrown.
        FAIL() << "bound";
    } catch (const TUDPSocketException &e) {
        EXPECT_TRUE(e.message().startsWith("Error in bind")) << e.message();
        EXPECT_EQ(e.Code(), int(QAbstractSocket::AddressInUseError));
    }
    EXPECT_FALSE(servidor.Active());
}

}  // namespace

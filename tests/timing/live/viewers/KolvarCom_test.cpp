#include "KolvarCom.h"
#include "ViewerTestSupport.h"

using namespace timing;
using viewertest::Settle;
using viewertest::WaitUntil;

namespace {

// A server that takes no messages: what it sends is the point.
class ServidorMudo : public TKolvarComServer {
protected:
    void DoBinaryMessage(TConexion &, const QByteArray &) override {}
    void DoUtf8Message(TConexion &, const QByteArray &) override {}
};

TEST(KolvarCom, OutgoingEncodings)
{
    EXPECT_EQ(TKolvarComServer::TramaBinaria(QByteArray(0x1C, 'x')).left(8), QByteArray("0000001C"));
    EXPECT_EQ(TKolvarComServer::TramaBinaria({}), QByteArray("00000000"));
    // Real UTF-8: two, three and four bytes; then the two zero bytes.
    EXPECT_EQ(TKolvarComServer::MensajeLinea(QString::fromUtf8("\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8F\x81")).toHex(' '),
              QByteArray("c3 a9 e2 82 ac f0 9f 8f 81 00 00"));
    EXPECT_EQ(TKolvarComServer::MensajeLinea(QStringLiteral("0005,1,OK")), QByteArray("0005,1,OK\0\0", 11));
}

// A long race's full state is larger than the cap on what may wait for a client: it goes whole even behind the
// logon answer, and a client that never reads is still closed once it falls the cap behind that message.
TEST(KolvarCom, AMessageLargerThanTheCapGoesWholeAndAClientThatDoesNotReadIsStillClosed)
{
    ServidorMudo servidor;
    QStringList avisos;
    servidor.OnAviso = [&](const QString &t) { avisos << t; };
    ASSERT_TRUE(servidor.Listen(0, QHostAddress::LocalHost).isEmpty());
    auto conectar = [&](QTcpSocket &s) -> TConexion * {
        const size_t antes = servidor.Conexiones().size();
        s.connectToHost(QHostAddress::LocalHost, servidor.Puerto());
        if (!WaitUntil([&] { return servidor.Conexiones().size() == antes + 1; }, 5000))
            return nullptr;
        return servidor.Conexiones().back().get();
    };
    const QByteArray respuesta(60, 'r'), estado(MaxPendienteCliente + (1 << 20), 's'), vuelta(100, 'v');

    QTcpSocket lector;
    TConexion *c = conectar(lector);
    ASSERT_TRUE(c);
    EXPECT_EQ(servidor.EscribirBytes(c, respuesta), respuesta.size());
    EXPECT_EQ(servidor.EscribirBytes(c, estado), estado.size());
    EXPECT_EQ(servidor.EscribirBytes(c, vuelta), vuelta.size());
    QByteArray leido;
    EXPECT_TRUE(WaitUntil(
        [&] {
            leido += lector.readAll();
            return leido.size() >= respuesta.size() + estado.size() + vuelta.size();
        },
        20000));
    EXPECT_TRUE(leido == respuesta + estado + vuelta) << leido.size();
    EXPECT_TRUE(avisos.isEmpty()) << avisos.join(QLatin1Char('|')).toStdString();

    QTcpSocket mudo;
    mudo.setReadBufferSize(1);
    TConexion *m = conectar(mudo);
    ASSERT_TRUE(m);
    servidor.EscribirBytes(m, respuesta);
    EXPECT_EQ(servidor.EscribirBytes(m, estado), estado.size());
    const QByteArray lectura(64 << 10, 'x');
    int mensajes = 0;
    while (avisos.isEmpty() && mensajes < 2000) {
        servidor.EscribirBytes(m, lectura);
        ++mensajes;
        Settle(1);
    }
    ASSERT_EQ(avisos.size(), 1);
    EXPECT_TRUE(avisos.first().contains(QStringLiteral("it does not read"))) << avisos.first().toStdString();
    EXPECT_TRUE(lector.state() == QAbstractSocket::ConnectedState) << "the reading client stays";
}

}  // namespace

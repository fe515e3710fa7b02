/*
 * Exercises TReaderHttp against loopback servers that live in the test itself: request order,
 * timeout, error status and refused addresses. Results arrive through the OnRespuesta and OnFallo
 * callbacks, which fill local variables that EsperarHasta polls.
 */
#include "ReaderHttp.h"

#include "LapCounterTestSupport.h"
#include "NetworkTestSupport.h"

#include <QElapsedTimer>

using namespace timing;
using namespace lapcountertest;

namespace {

TEST(ReaderHttp, RequestsRunInOrderWithTheirAuthorization)
{
    ServidorHttp http;
    TReaderHttp cliente(2000);
    QStringList hechas;
    cliente.OnRespuesta = [&](const QString &url) { hechas << url; };
    const QString base = QStringLiteral("http://127.0.0.1:%1/").arg(http.Puerto());
    QElapsedTimer t;
    t.start();
    cliente.Get(base + QStringLiteral("clear"), "Basic dTpw");
    cliente.Get(base + QStringLiteral("step?id=66666"), "Basic dTpw");
    // Both requests are queued by now; 200 ms is far below the 2000 ms given to the client, so a
    // Get that waited for a slow answer would show here.
    EXPECT_LT(t.elapsed(), 200) << "Get returns at once";
    ASSERT_TRUE(EsperarHasta([&] { return hechas.size() == 2; }));
    EXPECT_EQ(http.peticiones, (QStringList{"GET /clear HTTP/1.1", "GET /step?id=66666 HTTP/1.1"}));
    EXPECT_EQ(http.autorizaciones, (QStringList{"Basic dTpw", "Basic dTpw"}));
}

TEST(ReaderHttp, AReaderThatDoesNotAnswerTimesOut)
{
    ServidorHttp http;
    http.mudo = true;
    TReaderHttp cliente(300);
    QString fallo;
    // The address and the error text are joined so that the final check can require the address
    // while leaving the wording of the error open.
    cliente.OnFallo = [&](const QString &url, const QString &error) { fallo = url + u' ' + error; };
    cliente.Get(QStringLiteral("http://127.0.0.1:%1/clear").arg(http.Puerto()), "Basic x");
    ASSERT_TRUE(EsperarHasta([&] { return !fallo.isEmpty(); }, 5000));
    EXPECT_TRUE(fallo.startsWith(QStringLiteral("http://127.0.0.1:%1/clear ").arg(http.Puerto()))) << fallo;
}

TEST(ReaderHttp, ErrorStatusesAreFailures)
{
    // ServidorHttp can only answer 200, so the plain TCP peer sends the 401 by hand.
    UnidadTcp servidor;
    servidor.alRecibir = [](QTcpSocket *s) {
        s->write("HTTP/1.1 401 Unauthorized\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        s->disconnectFromHost();
    };
    QString error;
    TReaderHttp cliente(2000);
    cliente.OnFallo = [&](const QString &, const QString &e) { error = e; };
    cliente.Get(QStringLiteral("http://127.0.0.1:%1/clear").arg(servidor.Puerto()), "Basic x");
    ASSERT_TRUE(EsperarHasta([&] { return !error.isEmpty(); }));
    EXPECT_EQ(error, "HTTP 401");
}

TEST(ReaderHttp, OnlyWebAddressesAreFetched)
{
    // Ejecutar is called directly and needs no server; a non-empty result is the error text.
    EXPECT_FALSE(TReaderHttp::Ejecutar(QStringLiteral("file:///etc/passwd"), "Basic x", 1000).isEmpty());
}

}  // namespace

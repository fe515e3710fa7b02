/*
 * Runs the downloader against a stub web server on the loopback address and checks the request
 * sent, the content received and the wording of failures. The fixture tests set up a reply and
 * then download inside RunWhilePumping. Failures arrive as platform::Exception, which Error turns
 * into text to compare. The TLS test builds its own stub with a certificate, and the UrlBase test
 * needs no server.
 */
#include "uHttpDownload.h"

#include "Exception.h"
#include "HttpStub.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QSslKey>

using manager::THttpDownload;
using testsupport::HttpStub;
using testsupport::RunWhilePumping;

namespace {

class Download : public ::testing::Test {
protected:
    // Gives the exception's message, or "no error" when the download succeeds, so an unexpected
    // success shows up as a failed comparison.
    QString Error(const QString &url)
    {
        try {
            RunWhilePumping([&] { return download.Download(url); });
        } catch (const platform::Exception &e) {
            return e.message();
        }
        return QStringLiteral("no error");
    }

    HttpStub stub;
    THttpDownload download{QStringLiteral("Miradex")};
};

TEST_F(Download, EmptyBodyGivesAnEmptyStreamAtPositionZero)
{
    stub.Serve("/empty", {200, {}, false});
    QBuffer stream;
    stream.open(QIODevice::ReadWrite);
    RunWhilePumping([&] { download.Download(stub.Url("/empty"), stream); });
    EXPECT_EQ(stream.size(), 0);
    EXPECT_EQ(stream.pos(), 0);
}

TEST_F(Download, BodyArrivesWholeWithTheUserAgentAndNoCache)
{
    const QByteArray body(100000, 'k');
    stub.Serve("/track/oval.kts", {200, body, false});
    QBuffer stream;
    stream.open(QIODevice::ReadWrite);
    RunWhilePumping([&] { download.Download(stub.Url("/track/oval.kts"), stream); });
    // The stream is rewound after the 100000 bytes are written, so a caller can read it from the
    // start without seeking.
    EXPECT_EQ(stream.pos(), 0);
    EXPECT_EQ(stream.data(), body);
    ASSERT_EQ(stub.Requests().size(), 1);
    EXPECT_TRUE(stub.Requests()[0].startsWith("GET /track/oval.kts HTTP/1.1\r\n"));
    EXPECT_TRUE(stub.Requests()[0].contains("User-Agent: Miradex\r\n"));
    EXPECT_TRUE(stub.Requests()[0].contains("Cache-Control: no-cache\r\n"));
}

TEST_F(Download, ErrorStatusIsAnError)
{
    // Nothing is served under this path, and the stub answers such requests with 404.
    const QString url = stub.Url("/missing.bmp");
    EXPECT_EQ(Error(url), QStringLiteral("Cannot open URL %1: HTTP status 404").arg(url));
    stub.Serve("/broken", {500, "oops", false});
    EXPECT_TRUE(Error(stub.Url("/broken")).endsWith(QLatin1String("HTTP status 500")));
}

TEST_F(Download, ContentAboveTheCapIsRefused)
{
    stub.Serve("/big", {200, QByteArray(5000, 'x'), false});
    // The body of 5000 bytes is over this cap. The message names the cap, not the size of the
    // content.
    download.SetMaxBytes(4096);
    EXPECT_EQ(Error(stub.Url("/big")),
              QStringLiteral("Cannot open URL %1: the content exceeds 4096 bytes").arg(stub.Url("/big")));
}

TEST_F(Download, SilentServerTimesOut)
{
    // The last field, false in the other replies, makes the stub take the request and stay silent.
    stub.Serve("/silent", {200, {}, true});
    download.SetTimeouts(1000, 300);
    EXPECT_TRUE(Error(stub.Url("/silent")).startsWith(QStringLiteral("Cannot open URL %1: ").arg(stub.Url("/silent"))));
}

TEST_F(Download, OnlyWebAddressesAreFetched)
{
    for (const char *url : {"file:///etc/hostname", "ftp://127.0.0.1/x", "gopher://127.0.0.1/"})
        EXPECT_TRUE(Error(QLatin1String(url)).startsWith(QLatin1String("Cannot open URL "))) << url;
}

TEST(DownloadTls, ServerWithoutATrustedCertificateIsRefused)
{
    auto read = [](const char *name) {
        QFile file(QStringLiteral(KOLVAR_SOURCE_DIR "/tests/platform/download/tls/") + QLatin1String(name));
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    };
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    // The certificate is signed by its own key and not by an authority the client knows, so
    // verification has to fail.
    tls.setLocalCertificate(QSslCertificate(read("loopback-selfsigned.crt")));
    tls.setPrivateKey(QSslKey(read("loopback-selfsigned.key"), QSsl::Rsa));
    HttpStub stub(&tls);
    stub.Serve("/oval.kts", {200, "Kolvar Track Simulator#1.0", false});
    THttpDownload download(QStringLiteral("Miradex"));
    try {
        RunWhilePumping([&] { return download.Download(stub.Url("/oval.kts")); });
        // FAIL returns from the test and throws nothing, so the handler below cannot swallow it.
        FAIL() << "a self-signed certificate was accepted";
    } catch (const platform::Exception &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Cannot open URL https://127.0.0.1:"))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QLatin1String("certificate"), Qt::CaseInsensitive)) << e.message().toStdString();
    }
    // The refusal comes during the handshake, before the path or any header has been sent to the
    // server.
    EXPECT_TRUE(stub.Requests().isEmpty());
}

TEST(UrlBase, UpToAndIncludingTheLastSlash)
{
    EXPECT_EQ(manager::UrlBase("http://host/tracks/oval.kts"), QLatin1String("http://host/tracks/"));
    EXPECT_EQ(manager::UrlBase("http://host/tracks/"), QLatin1String("http://host/tracks/"));
    // Without a slash there is no base, and the result is empty.
    EXPECT_EQ(manager::UrlBase("oval.kts"), QString());
}

}  // namespace

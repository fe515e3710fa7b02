/*
 * Tests the results-service client TLiveApi against a local HTTPS stub: the bytes it sends, how it
 * reads replies, and how each kind of failure is told. The fixture points a client at the stub,
 * and most tests log on first, because the id and token kept from that reply are needed by the
 * later calls. The stub answers from the test's own event loop, so blocking client calls go
 * through RunWhilePumping, which keeps that loop turning. Later tests cover silence, slow lines,
 * cancelling and the end of a client with work under way. The address and message functions are
 * tested without a server.
 */
#include "uLiveApi.h"

#include "Exception.h"
#include "LiveApiStub.h"
#include "EventLoopWait.h"
#include "TempDir.h"
#include "Translate.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QTimer>

using manager::TLiveApi;
using testsupport::LiveApiStub;
using testsupport::RunWhilePumping;
using testsupport::TempDir;

namespace {

// Expected signature: the MD5 of user, item and private key joined without separators, in
// upper-case hex. For user "u", item "abc" and key "k" the input is "uabck"; a logon has no item,
// so it is "uk".
QByteArray Md5Upper(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex().toUpper();
}

// Each test gets a fresh stub and client. Building the stub installs the test CA for all clients
// and destroying it removes it, so a test that clears the CA does not affect the next one.
class LiveApi : public ::testing::Test {
protected:
    void SetUp() override
    {
        api.BaseUrl = server.Api();
        api.ConnectTimeout = 3000;
    }

    // Runs a call that should fail and returns its message. A call that succeeds gives "no error",
    // so the comparison in the test fails with a readable text. Exceptions of other types pass
    // through.
    template <class F>
    QString Error(F f)
    {
        try {
            RunWhilePumping(f);
        } catch (const platform::Exception &e) {
            return e.message();
        }
        return QStringLiteral("no error");
    }

    // Logs on as "u" with password "p" and key "k", the values the expected signatures are built
    // from. It adds one request to the stub's list, which the counts in the tests include.
    void LogOn(const QByteArray &reply = R"({"id": 42, "token": "T0k", "features": ["practice-upload", "other"]})")
    {
        server.Serve(QStringLiteral("userLogon"), 200, reply);
        RunWhilePumping([&] { api.Logon(QStringLiteral("u"), QStringLiteral("p"), QStringLiteral("k")); });
    }

    // A request must have arrived before this is called, since last() is not allowed on an empty
    // list.
    const QByteArray &LastRequest() const { return server.stub.Requests().last(); }

    LiveApiStub server;
    TLiveApi api;
};

TEST_F(LiveApi, LogonPostsTheSignedFormAndKeepsIdTokenAndFeatures)
{
    LogOn();
    ASSERT_EQ(server.stub.Requests().size(), 1);
    const QByteArray &r = LastRequest();
    EXPECT_TRUE(r.startsWith("POST /api/api.php?rquest=userLogon HTTP/1.1\r\n"));
    EXPECT_TRUE(r.contains("Accept-Encoding: identity\r\n"));
    EXPECT_TRUE(r.contains("Content-Type: application/x-www-form-urlencoded\r\n"));
    EXPECT_TRUE(r.contains(QByteArray(QByteArray("User-Agent: ") + TLiveApi::UserAgent + "\r\n")));
    EXPECT_TRUE(r.contains("Accept-Charset: ISO-8859-1,utf-8;q=0.7,*;q=0.7\r\n"));
    // The first logon has no token yet, so the header must be missing.
    EXPECT_FALSE(r.contains("Kolvar-Token"));
    // Matching the end of the request fixes the order of the fields and shows that nothing follows
    // the password.
    EXPECT_TRUE(r.endsWith(QByteArray("\r\n\r\nuser=u&signature=" + Md5Upper("uk") + "&pwd=p")));
    EXPECT_EQ(api.UserId, 42);
    EXPECT_EQ(api.Token, "T0k");
    EXPECT_EQ(api.Features, QStringList({"practice-upload", "other"}));
    EXPECT_TRUE(api.PracticeUpload);
    EXPECT_TRUE(api.IsLoggedOn());
    // The reply spells the feature in lower case; the lookup ignores case.
    EXPECT_TRUE(api.HasFeature(QStringLiteral("PRACTICE-UPLOAD")));
}

// The signature covers the raw text "a&bk", while the form carries a%26b. A space must travel as
// %20 and a plus as %2B. An id that comes as the text "7.4" is cut to 7, and a reply without
// features is still a valid logon.
TEST_F(LiveApi, LogonValuesArePercentEncodedAndSignedRaw)
{
    server.Serve(QStringLiteral("userLogon"), 200, R"({"id": "7.4", "token": "t"})");
    RunWhilePumping([&] { api.Logon(QStringLiteral("a&b"), QStringLiteral("p=1 %+"), QStringLiteral("k")); });
    EXPECT_TRUE(LastRequest().endsWith(QByteArray("user=a%26b&signature=" + Md5Upper("a&bk") + "&pwd=p%3D1%20%25%2B")));
    EXPECT_EQ(api.UserId, 7);
    EXPECT_TRUE(api.Features.isEmpty());
    EXPECT_FALSE(api.PracticeUpload);
}

TEST_F(LiveApi, MissingCredentialsFailInOrderWithoutARequest)
{
    using manager::LiveApiFallo;
    struct Case {
        const char *user, *pwd, *key, *error;
        LiveApiFallo tipo;
    };
    // The first case lacks all three values and must name the key, which fixes the order of the
    // checks: key, user, password. These messages have no "LiveApi.logon(). Error:" in front,
    // unlike failures of the request itself.
    for (const Case &c : {Case{"", "", "", "Cannot logon. Private key missing", LiveApiFallo::FaltaClave},
                          Case{"", "p", "k", "Cannot logon. Username missing", LiveApiFallo::FaltaUsuario},
                          Case{"u", "", "k", "Cannot logon. Password missing", LiveApiFallo::FaltaPassword}}) {
        TLiveApi fresh;
        fresh.BaseUrl = server.Api();
        EXPECT_EQ(Error([&] { fresh.Logon(c.user, c.pwd, c.key); }), QLatin1String(c.error));
        try {
            // Called a second time, now for the kind of the failure; no pumping is needed because
            // nothing reaches the stub.
            fresh.Logon(c.user, c.pwd, c.key);
        } catch (const manager::LiveApiError &e) {
            EXPECT_EQ(e.Tipo, c.tipo) << c.error;
        }
    }
    EXPECT_TRUE(server.stub.Requests().isEmpty());
}

// Logon without arguments reuses the stored user, password and key, and sends the token still held
// from the first logon. The new reply then replaces the id, and 0 counts as not logged on even
// though a token came with it.
TEST_F(LiveApi, SecondLogonKeepsStoredValuesAndSendsTheHeldToken)
{
    LogOn();
    server.Serve(QStringLiteral("userLogon"), 200, R"({"id": 0, "token": "new"})");
    RunWhilePumping([&] { api.Logon(); });
    EXPECT_TRUE(LastRequest().contains("Kolvar-Token: T0k\r\n"));
    EXPECT_TRUE(LastRequest().endsWith(QByteArray("user=u&signature=" + Md5Upper("uk") + "&pwd=p")));
    EXPECT_EQ(api.UserId, 0);
    EXPECT_FALSE(api.IsLoggedOn()) << "id 0 is no logon";
}

TEST_F(LiveApi, BadLogonRepliesAreWrappedErrors)
{
    struct Case {
        int status;
        QByteArray body;
        const char *start;
    };
    // 80,000 levels in 160 KB: written back as text, it would exhaust the stack.
    const QByteArray nested = QByteArray(80000, '[') + QByteArray(80000, ']');
    // The cases are a bad status, text that is not JSON, a missing token, an id that is no number,
    // deep nesting in each of the three fields, and a reply one byte over the size limit. Where
    // only the prefix is given, the rest of the message is left open.
    for (const Case &c : {Case{500, "down", "LiveApi.logon(). Error: Logon failed. Code=500; Msg=HTTP/1.1 500 Stub; "
                                            "Response: down"},
                          Case{200, "not json", "LiveApi.logon(). Error: "},
                          Case{200, R"({"id": 3})", "LiveApi.logon(). Error: "},
                          Case{200, R"({"id": "x", "token": "t"})", "LiveApi.logon(). Error: "},
                          Case{200, R"({"id": )" + nested + R"(, "token": "t"})",
                               "LiveApi.logon(). Error: The user id of the reply is not a plain value"},
                          Case{200, R"({"id": 3, "token": )" + nested + "}",
                               "LiveApi.logon(). Error: The token of the reply is not a plain value"},
                          Case{200, R"({"id": 3, "token": "t", "features": ["a", )" + nested + "]}",
                               "LiveApi.logon(). Error: The feature of the reply is not a plain value"},
                          Case{200, QByteArray(TLiveApi::MaxReplyBytes + 1, ' '),
                               "LiveApi.logon(). Error: The reply exceeds"}}) {
        server.Serve(QStringLiteral("userLogon"), c.status, c.body);
        const QString e = Error([&] { api.Logon(QStringLiteral("u"), QStringLiteral("p"), QStringLiteral("k")); });
        // The message is cut to 200 characters so that a failure cannot flood the log with a huge
        // reply.
        EXPECT_TRUE(e.startsWith(QLatin1String(c.start))) << e.left(200).toStdString();
        EXPECT_FALSE(e.contains(QLatin1String("pwd="))) << "the body never reaches a message";
        EXPECT_FALSE(api.IsLoggedOn());
    }
}

TEST_F(LiveApi, RequestsBeforeLogonFailWithoutTraffic)
{
    TempDir files;
    // The file really exists, so the missing logon is the only reason for SendEvent to fail.
    const QString json = files.write(QStringLiteral("e.json"), "{}");
    for (const auto &call : std::vector<std::function<void()>>{
             [&] { api.EventExists(QStringLiteral("g")); },
             [&] { api.SendEvent(json, QStringLiteral("n"), QStringLiteral("g"), QDate(2026, 1, 2)); },
             [&] { api.PostMultipart(QStringLiteral("practice"), {}); },
             [&] { api.UpdateUserSettings(QStringLiteral("n"), {}, {}, {}); }})
        EXPECT_EQ(Error(call), QLatin1String("User not logged on"));
    EXPECT_TRUE(server.stub.Requests().isEmpty());
}

// Status 200 means that the item exists and 404 that it does not. Other answers are errors, not a
// "no": 500 throws the bare status line, and even 204, a success in HTTP, throws with its code.
TEST_F(LiveApi, ExistenceQueries)
{
    LogOn();
    const QString guid = QStringLiteral("0123456789abcdef0123456789abcdef");
    // The signature is part of the page's address here, so the stub answers only if the client
    // computes it over "u", the guid and "k".
    const QString path = QStringLiteral("eventKolvar&user=u&id=%1&signature=%2").arg(guid, Md5Upper("u" + guid.toLatin1() + "k"));
    server.Serve(path, 200, "{}");
    EXPECT_TRUE(RunWhilePumping([&] { return api.EventExists(guid); }));
    EXPECT_TRUE(LastRequest().startsWith(QByteArray("GET /api/api.php?rquest=" + path.toLatin1() + " HTTP/1.1\r\n")));
    EXPECT_TRUE(LastRequest().contains("Kolvar-Token: T0k\r\n"));
    EXPECT_TRUE(LastRequest().contains("Accept-Encoding: gzip, deflate\r\n"));
    server.Serve(path, 404, "no");
    EXPECT_FALSE(RunWhilePumping([&] { return api.EventExists(guid); }));
    server.Serve(path, 500, "boom");
    EXPECT_EQ(Error([&] { api.EventExists(guid); }), QLatin1String("HTTP/1.1 500 Stub"));
    server.Serve(QStringLiteral("championshipKolvar&user=u&id=c&signature=") + Md5Upper("uck"), 204, "");
    EXPECT_EQ(Error([&] { api.ChampionshipExists(QStringLiteral("c")); }),
              QLatin1String("championshipKolvar failed. Code=204; Msg=HTTP/1.1 204 Stub; Response: "));
}

TEST_F(LiveApi, RaceUploadPartsInOrderAndNullKeysLeftOut)
{
    LogOn();
    TempDir files;
    // The file lies in a subfolder, yet the part must carry the bare name race.json.
    const QString json = files.write(QStringLiteral("sub/race.json"), "{\"r\":1}");
    server.Serve(QStringLiteral("race"), 200, R"({"rc_id": 9})");
    const QString reply = RunWhilePumping([&] {
        return api.SendRace(json, QStringLiteral("Carrera ñ"), QStringLiteral("1/10"), QString(32, QLatin1Char('0')),
                            QStringLiteral("EEEE"), QStringLiteral("rrrr"), QDate(2026, 3, 4));
    });
    EXPECT_EQ(reply, QLatin1String(R"({"rc_id": 9})"));
    const QByteArray &r = LastRequest();
    EXPECT_TRUE(r.contains("Content-Type: multipart/form-data; boundary="));
    // The ñ goes out as the UTF-8 bytes C3 B1 and is signed in that form. The date 4 March 2026
    // becomes 20260304.
    const QList<QByteArray> inOrder{
        "name=\"data\"; filename=\"race.json\"\r\nContent-Type: application/octet-stream\r\n"
        "Content-Transfer-Encoding: binary\r\n\r\n{\"r\":1}",
        "name=\"name\"\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: 8bit\r\n\r\nCarrera "
        "\xc3\xb1",
        "name=\"signature\"\r\n\r\n" + Md5Upper("uCarrera \xc3\xb1k"),
        "name=\"user\"\r\n\r\nu",
        "name=\"class\"\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: 8bit\r\n\r\n1/10",
        "name=\"ev_guid\"\r\n\r\nEEEE",
        "name=\"race_id\"\r\n\r\nrrrr",
        "name=\"date\"\r\n\r\n20260304"};
    // Each search starts where the previous part was found. A part that is missing or comes too
    // early gives -1 and fails the check; std::max then keeps the position, so the remaining parts
    // are still searched from a valid place.
    qsizetype at = 0;
    for (const QByteArray &part : inOrder) {
        const qsizetype next = r.indexOf(part, at);
        EXPECT_GT(next, at) << part.toStdString();
        at = std::max(at, next);
    }
    // The argument of 32 zeros must leave no part behind, not even an empty one.
    EXPECT_FALSE(r.contains("ch_guid"));
}

TEST_F(LiveApi, PracticeUploadNeedsTheFeatureAndReportsAFailedStatus)
{
    LogOn(R"({"id": 5, "token": "t"})");
    // Without the feature the call returns an empty text and does not throw, so the single request
    // counted next is the logon.
    EXPECT_EQ(RunWhilePumping([&] { return api.SendPractice(3, "abc", "{}"); }), QString());
    EXPECT_EQ(server.stub.Requests().size(), 1) << "nothing sent without the feature";
    LogOn();
    // No practice page has been set up, so the stub's own 404 is the failed status, and its text
    // must appear in the message.
    EXPECT_EQ(Error([&] { api.SendPractice(3, "abc", "{}"); }),
              QLatin1String("practice failed. Code=404; Msg=HTTP/1.1 404 Stub; Response: no such page"));
    const QByteArray &r = LastRequest();
    EXPECT_TRUE(r.contains("name=\"data\"\r\nContent-Type: application/octet-stream; charset=utf-8\r\n\r\n{}"));
    EXPECT_TRUE(r.contains(QByteArray("name=\"signature\"\r\n\r\n" + Md5Upper("uabck"))));
    EXPECT_TRUE(r.contains("name=\"id\"\r\n\r\nabc"));
}

TEST_F(LiveApi, ProfileWithoutALogoStillGoes)
{
    LogOn();
    server.Serve(QStringLiteral("userSettings"), 200, "{}");
    RunWhilePumping([&] { api.UpdateUserSettings(QStringLiteral("Club é"), {}, QStringLiteral("w"), QStringLiteral("s")); });
    EXPECT_FALSE(LastRequest().contains("name=\"logo\""));
    // The profile is sent in Latin-1, where é is the single byte E9, and the signature is taken
    // over the same bytes. The race upload uses UTF-8 for both, so the two encodings must not be
    // merged.
    EXPECT_TRUE(LastRequest().contains("name=\"displayName\"\r\n\r\nClub \xe9"));
    EXPECT_TRUE(LastRequest().contains(QByteArray("name=\"signature\"\r\n\r\n" + Md5Upper("uClub \xe9k"))));
    // An empty logo path leaves the part out, but a path that cannot be read is an error.
    EXPECT_TRUE(Error([&] { api.UpdateUserSettings(QStringLiteral("x"), QStringLiteral("/no/such/logo.png"), {}, {}); })
                    .startsWith(QLatin1String("Cannot")));
}

TEST_F(LiveApi, RedirectsOnlyToHttpsAndTheTokenStaysWithItsHost)
{
    LogOn();
    // The same stub under another host name: the redirect reaches it, but for the client localhost
    // is not 127.0.0.1.
    const QByteArray other = server.stub.Url(QStringLiteral("/api/api.php?rquest=race")).replace("127.0.0.1", "localhost").toLatin1();
    server.Serve(QStringLiteral("practice"), 307, "", "Location: " + other + "\r\n");
    server.Serve(QStringLiteral("race"), 200, "moved");
    EXPECT_EQ(RunWhilePumping([&] { return api.SendPractice(1, "i", "{}"); }), QLatin1String("moved"));
    // The logon, the practice post and the followed redirect. The third is still a POST, as status
    // 307 requires.
    ASSERT_EQ(server.stub.Requests().size(), 3);
    EXPECT_TRUE(server.stub.Requests()[1].contains("Kolvar-Token: T0k"));
    EXPECT_TRUE(server.stub.Requests()[2].startsWith("POST /api/api.php?rquest=race "));
    EXPECT_FALSE(server.stub.Requests()[2].contains("Kolvar-Token")) << "no token to another host";

    QByteArray plain = other;
    plain.replace("https://", "http://");
    // The feature and token are still in place, so this post does go out, as request four; only
    // the step to plain HTTP is refused, and no fifth request follows.
    server.Serve(QStringLiteral("practice"), 302, "", "Location: " + plain + "\r\n");
    EXPECT_EQ(Error([&] { api.SendPractice(1, "i", "{}"); }),
              QLatin1String("Redirect refused: the new address is not HTTPS"));
    EXPECT_EQ(server.stub.Requests().size(), 4);
}

// Without the test CA the stub's certificate has no known issuer. The handshake fails before the
// form is sent, so the stub records no request and the password has not left the client.
TEST_F(LiveApi, UnknownCertificateAuthorityIsRefused)
{
    TLiveApi::SetCaBundle({});
    const QString e = Error([&] { api.Logon(QStringLiteral("u"), QStringLiteral("p"), QStringLiteral("k")); });
    EXPECT_TRUE(e.contains(QLatin1String("certificate"), Qt::CaseInsensitive)) << e.toStdString();
    EXPECT_TRUE(server.stub.Requests().isEmpty());
}

// The kind of a failed logon tells the user what to mend: the address, the server, its certificate or the account.
TEST_F(LiveApi, AFailedLogonSaysWhy)
{
    // Returns the kind of the failure for one address. A logon that succeeds or throws another
    // type gives Otro, which none of the checks expects. Passing false for ca clears the CA and
    // nothing here puts it back, so that case has to come last.
    const auto tipo = [this](const QByteArray &base, bool ca) {
        api.BaseUrl = base;
        if (!ca)
            TLiveApi::SetCaBundle({});
        try {
            RunWhilePumping([&] { api.Logon(QStringLiteral("u"), QStringLiteral("p"), QStringLiteral("k")); });
        } catch (const manager::LiveApiError &e) {
            return e.Tipo;
        } catch (...) {
        }
        return manager::LiveApiFallo::Otro;
    };
    // The stub would refuse the logon, so Rechazo proves that the request got through, while the
    // kinds expected before it prove that it did not.
    server.Serve(QStringLiteral("userLogon"), 401, "no");
    EXPECT_EQ(tipo("", true), manager::LiveApiFallo::SinServidor);
    EXPECT_EQ(tipo("  ", true), manager::LiveApiFallo::SinServidor);
    EXPECT_EQ(tipo(server.Api().replace("https:", "http:"), true), manager::LiveApiFallo::ServidorNoValido);
    EXPECT_EQ(tipo("127.0.0.1/api", true), manager::LiveApiFallo::ServidorNoValido);
    // Checked at this point because the next case is the first to reach the stub.
    EXPECT_TRUE(server.stub.Requests().isEmpty()) << "nothing goes to an address that is not the service's";
    EXPECT_EQ(tipo(server.Api(), true), manager::LiveApiFallo::Rechazo);
    // Relies on nothing listening on port 1 of the local machine.
    EXPECT_EQ(tipo("https://127.0.0.1:1/api", true), manager::LiveApiFallo::Conexion);
    // Names under .invalid are reserved and never resolve, so this fails at the name lookup,
    // before any connection.
    EXPECT_EQ(tipo("https://kolvar-test.invalid/api", true), manager::LiveApiFallo::NombreServidor);
    EXPECT_EQ(tipo(server.Api(), false), manager::LiveApiFallo::Certificado);
}

// A line on which nothing moves either way after the handshake (the stub drops the connection only much later):
// the request ends once the silence bound has passed, told as the line going quiet, not as a service that does not
// answer.
TEST_F(LiveApi, ASilentLineEndsTheRequestAsTheLineGoingQuiet)
{
    api.SilenceTimeout = 500;
    // The stub holds the connection for 15 s. An end before 4 s can therefore come only from the
    // client's own bound of 500 ms.
    server.Serve(QStringLiteral("userLogon"), {200, {}, true, {}, 0, 15000});
    QElapsedTimer reloj;
    reloj.start();
    manager::LiveApiFallo tipo = manager::LiveApiFallo::Otro;
    QString mensaje;
    try {
        RunWhilePumping([&] { api.Logon(QStringLiteral("u"), QStringLiteral("p"), QStringLiteral("k")); });
    } catch (const manager::LiveApiError &e) {
        tipo = e.Tipo;
        mensaje = manager::MensajeFalloLiveApi(e);
    }
    const qint64 ms = reloj.elapsed();
    // The lower limit is a little under the 500 ms bound to allow for coarse timers.
    EXPECT_GE(ms, 450);
    EXPECT_LT(ms, 4000);
    EXPECT_EQ(tipo, manager::LiveApiFallo::Silencio);
    EXPECT_EQ(mensaje, manager::TextoFalloLiveApi(manager::LiveApiFallo::Silencio));
    EXPECT_NE(mensaje, manager::TextoFalloLiveApi(manager::LiveApiFallo::Conexion));
    // Looks for a Spanish word, so the program's language must be Spanish when this runs.
    EXPECT_TRUE(mensaje.contains(QStringLiteral("silencio"))) << mensaje.toStdString();
    EXPECT_EQ(api.UserId, 0);
}

// A slow line that keeps moving is never cut, however long the transfer takes: a reply or an upload that takes
// several times the silence bound arrives whole. So does a server that trickles one byte at a time.
TEST_F(LiveApi, ASlowLineThatKeepsMovingIsNeverCut)
{
    LogOn();
    // Shortened after the logon; each transfer below takes about three times this bound.
    api.SilenceTimeout = 1000;
    TempDir dir;
    // 240 KiB in steps of 8 KiB every 100 ms makes 30 steps, about 3 s. The tests ask for at least
    // 2.5 s.
    QByteArray datos(240 * 1024, '\0');
    for (int i = 0; i < datos.size(); ++i)
        datos[i] = char('a' + i % 26);
    const QString fichero = dir.write(QStringLiteral("run.json"), datos);
    const QByteArray respuesta = "{\"run_id\": 7, \"echo\": \"" + datos + "\"}";
    struct Caso {
        const char *nombre;
        testsupport::HttpStub::Response respuesta;
        // Only the upload case slows the reading; the long reply is slowed by the last two values
        // of its response, the bytes per step and the interval in milliseconds.
        int leerBytes;  // the server reads the request this many bytes every 100 ms (0: at once)
        int minimoMs;
    };
    const Caso casos[] = {
        {"a long reply at 80 kB/s", {200, respuesta, false, {}, 0, 0, 8 * 1024, 100}, 0, 2500},
        {"a long upload at 80 kB/s", {200, "{\"run_id\": 7}", false, {}, 0, 0}, 8 * 1024, 2500},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        server.Serve(QStringLiteral("run"), c.respuesta);
        server.stub.ReadSlowly(c.leerBytes, 100);
        QElapsedTimer reloj;
        reloj.start();
        QString leida;
        try {
            leida = RunWhilePumping([&] {
                return api.SendRun(fichero, QStringLiteral("Final"), 7, QStringLiteral("r"), QDate(2024, 5, 18));
            });
        } catch (const std::exception &e) {
            // An exception is recorded as a failure with its text, and the next case still runs.
            ADD_FAILURE() << platform::ExceptionText(e).toStdString();
        }
        // Guards the test itself: a transfer that finished quickly would not show that the bound
        // leaves a moving line alone.
        EXPECT_GE(reloj.elapsed(), c.minimoMs) << "the line was as slow as meant";
        EXPECT_EQ(leida.toUtf8(), c.respuesta.body);
        EXPECT_TRUE(LastRequest().contains(datos)) << "the file went whole";
    }
    // Reading at full speed again, so that only the reply is slow in the last part.
    server.stub.ReadSlowly(0, 0);

    // One byte every 200 ms, for longer than the bound: still moving, until the server ends it.
    server.Serve(QStringLiteral("userLogon"), {200, {}, false, {}, 200, 2000});
    QElapsedTimer reloj;
    reloj.start();
    // The trickle never becomes a valid logon reply, so the call has to throw. What matters is
    // when: after about 2 s, when the server ends it, and not after the 1 s bound, because a byte
    // every 200 ms keeps restarting the wait.
    EXPECT_THROW(RunWhilePumping([&] { api.Logon(); }), std::exception);
    EXPECT_GE(reloj.elapsed(), 1900) << "the trickle was not cut by the bound";
}

// The recipe of a slow line in the field: a reply of 2 MB at a steady 50 kB/s takes about 40 s, more than any total
// time-out the client used to set, and arrives whole under the client's own bounds.
TEST_F(LiveApi, TwoMegabytesAtFiftyKilobytesASecondArrive)
{
    LogOn();
    // The test is about the bound the client has by default, so it stops here if the fixture ever
    // sets another one.
    ASSERT_EQ(api.SilenceTimeout, TLiveApi::DefaultSilenceTimeout);
    QByteArray grande(2 * 1024 * 1024, 'x');
    const QByteArray respuesta = "{\"run_id\": 7, \"pad\": \"" + grande + "\"}";
    // 5 KiB every 100 ms is 51,200 bytes a second, so 2,097,152 bytes need about 41 s. This test
    // takes that long to run.
    server.Serve(QStringLiteral("run"), {200, respuesta, false, {}, 0, 0, 5 * 1024, 100});
    TempDir dir;
    const QString fichero = dir.write(QStringLiteral("run.json"), "{}");
    QString leida;
    EXPECT_NO_THROW(leida = RunWhilePumping([&] {
                        return api.SendRun(fichero, QStringLiteral("Final"), 7, QStringLiteral("r"), QDate(2024, 5, 18));
                    }));
    // Only the sizes are compared, so a failure prints two numbers and not two megabytes.
    EXPECT_EQ(leida.size(), respuesta.size());
}

// A practice upload under way on the worker of a client that goes (the program ends) ends at once instead of
// holding the end for as long as a slow server keeps trickling.
TEST_F(LiveApi, APracticeUploadUnderWayEndsWhenItsClientGoes)
{
    // Held by pointer so that the test can choose when the client is destroyed and time it.
    auto cliente = std::make_unique<TLiveApi>();
    cliente->BaseUrl = server.Api();
    cliente->PracticeUpload = true;
    cliente->UserId = 1;
    // Trickles for up to 60 s, far beyond the 5 s allowed below. Only the logon page is slow, so
    // the worker must log on with the account before it can upload.
    server.Serve(QStringLiteral("userLogon"), {200, {}, false, {}, 300, 60000});
    manager::TLiveAccount cuenta;
    cuenta.user = QStringLiteral("u");
    cuenta.password = QStringLiteral("p");
    cuenta.privateKey = QStringLiteral("k");
    cuenta.server = server.Api();
    cuenta.sendPractice = std::make_shared<std::atomic<bool>>(true);
    // Atomic because the report may come from the worker's thread.
    std::atomic<int> fallos{0};
    cliente->QueuePractice(cuenta, 5, "5", "{}", [&fallos](int, bool fallo, const QString &) { fallos += fallo ? 1 : 0; });
    // The client may go only once the stub has the request; the short settling time after it lets
    // the trickle begin. Destroying it sooner could miss the case of a transfer under way.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return server.stub.Requests().size() == 1; }, 10000));
    testsupport::Settle(300);
    QElapsedTimer reloj;
    reloj.start();
    // The destructor runs while this thread keeps pumping, since the stub still needs its event
    // loop.
    RunWhilePumping([&] { cliente.reset(); });
    EXPECT_LT(reloj.elapsed(), 5000);
    // The upload that was cut short is reported as failed exactly once, and that report has come
    // by the time the client is gone.
    EXPECT_EQ(fallos, 1);
}

TEST_F(LiveApi, CancelEndsTheRequestUnderWayAndTheLaterOnes)
{
    // The stub trickles every 500 ms for up to 15 s, so an end before 2.5 s is due to the cancel
    // at 300 ms and not to the server.
    server.Serve(QStringLiteral("userLogon"), {200, {}, false, {}, 500, 15000});
    QElapsedTimer reloj;
    reloj.start();
    // Cancelled from the UI thread while the request runs on another.
    QTimer::singleShot(300, [this] { api.Cancel(); });
    manager::LiveApiFallo tipo = manager::LiveApiFallo::Otro;
    try {
        RunWhilePumping([&] { api.Logon(QStringLiteral("u"), QStringLiteral("p"), QStringLiteral("k")); });
    } catch (const manager::LiveApiError &e) {
        tipo = e.Tipo;
    }
    EXPECT_EQ(tipo, manager::LiveApiFallo::Cancelado);
    EXPECT_LT(reloj.elapsed(), 2500);
    EXPECT_EQ(manager::TextoFalloLiveApi(tipo), QStringLiteral("Operación cancelada"));

    // Nothing more goes until the flag is cleared.
    const int antes = server.stub.Requests().size();
    // Cancelling outlasts the request it ended: the next logon throws too, and the unchanged count
    // shows that it stopped before sending.
    EXPECT_THROW(RunWhilePumping([&] { api.Logon(); }), manager::LiveApiError);
    EXPECT_EQ(server.stub.Requests().size(), antes);
    api.ResetCancel();
    LogOn();
    EXPECT_EQ(api.UserId, 42);
}

// An empty error means that the address is accepted. Blanks around it and an upper-case scheme are
// allowed, and so is a port. A missing host, a blank inside the host and a query are refused; the
// client adds its own "/api.php?rquest=" to the address, which leaves no place for another query.
TEST(LiveApiAddress, OnlyACompleteHttpsUrlIsTheServicesAddress)
{
    const QString sinDireccion = manager::TextoFalloLiveApi(manager::LiveApiFallo::SinServidor);
    const QString noHttps = manager::TextoFalloLiveApi(manager::LiveApiFallo::ServidorNoValido);
    struct Case {
        const char *direccion;
        QString error;
    };
    for (const Case &c : {Case{"https://results.example/api", {}}, Case{" HTTPS://r.example:8443/api ", {}},
                          Case{"https://127.0.0.1/api", {}}, Case{"", sinDireccion}, Case{"   ", sinDireccion},
                          Case{"http://results.example/api", noHttps}, Case{"results.example/api", noHttps},
                          Case{"https://", noHttps}, Case{"https:///api", noHttps}, Case{"ftp://r.example/api", noHttps},
                          Case{"https://r.example/api?x=1", noHttps}, Case{"https://r example/api", noHttps}})
        EXPECT_EQ(manager::ErrorDireccionLiveApi(QString::fromUtf8(c.direccion)), c.error) << c.direccion;
}

// The text shown is chosen by the kind of the failure and the current language; the English text
// inside the exception is used only for a kind without a text of its own. The exceptions are built
// by hand, so no server is needed.
TEST(LiveApiAddress, AFailureIsToldInTheProgramsLanguage)
{
    const manager::LiveApiError sinDireccion(manager::LiveApiFallo::SinServidor, QStringLiteral("No results service address"));
    const manager::LiveApiError conexion(manager::LiveApiFallo::Conexion, QStringLiteral("Couldn't connect to server"));
    const manager::LiveApiError otro(manager::LiveApiFallo::Otro, QStringLiteral("Logon failed. Code=500"));
    struct Case {
        const char *idioma, *sinDireccion, *conexion;
    };
    for (const Case &c : {Case{"es", "No se ha indicado la dirección del servicio de resultados. Escríbala en la cuenta",
                               "El servicio de resultados no responde. Revise la conexión a internet"},
                          Case{"en_US", "No address of the results service has been given. Enter it in the account",
                               "The results service does not answer. Check the internet connection"}}) {
        SCOPED_TRACE(c.idioma);
        platform::SetLanguage(QString::fromLatin1(c.idioma));
        EXPECT_EQ(manager::MensajeFalloLiveApi(sinDireccion), QString::fromUtf8(c.sinDireccion));
        EXPECT_EQ(manager::MensajeFalloLiveApi(conexion), QString::fromUtf8(c.conexion));
        // A failure without a plain text of its own keeps its text.
        EXPECT_EQ(manager::MensajeFalloLiveApi(otro), QStringLiteral("Logon failed. Code=500"));
    }
    // Back to Spanish, which other tests here expect when they compare messages.
    platform::SetLanguage(QStringLiteral("es"));
}

// This stub speaks plain HTTP and would grant the logon. The failure and the empty request list
// show that the client refuses the address itself and does not even try it.
TEST_F(LiveApi, PlainHttpIsNotUsed)
{
    testsupport::HttpStub plain;
    plain.Serve(QStringLiteral("/api/api.php?rquest=userLogon"), {200, R"({"id": 1, "token": "t"})", false});
    api.BaseUrl = plain.Url(QStringLiteral("/api")).toLatin1();
    EXPECT_TRUE(Error([&] { api.Logon(QStringLiteral("u"), QStringLiteral("p"), QStringLiteral("k")); })
                    .startsWith(QLatin1String("LiveApi.logon(). Error: ")));
    EXPECT_TRUE(plain.Requests().isEmpty());
}

}  // namespace

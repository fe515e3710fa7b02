// Fetching a replay's track from a web address while the window goes on: the file, then its picture beside it.
#include "DescargaPista.h"
#include "EventLoopWait.h"
#include "HttpStub.h"
#include "ScriptedPrompt.h"
#include "TrackSimulatorFiles.h"
#include "uTrackPath.h"
#include "uTrackSimulator.h"
#include "uVistaVueltas.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <QImage>
#include <QListWidget>

#include <gtest/gtest.h>

namespace viewer {
namespace {

using testsupport::WaitUntil;

// A 600 x 200 cm track whose picture is `imagen`, with a path of two points.
QByteArray FicheroPista(const QString &imagen)
{
    return testsupport::CrLfLines(testsupport::SimulatorLines(imagen));
}

// Builds the picture afresh on each call, with identical bytes, so a test can serve one copy and
// compare what arrived with another. Its 600 x 200 pixels are the size the window tests look for.
QByteArray Imagen()
{
    QImage imagen(QSize(600, 200), QImage::Format_RGB32);
    imagen.fill(Qt::gray);
    QBuffer buffer;
    // QImage::save needs a device already open for writing; on a closed buffer it would fail and
    // leave the bytes empty.
    buffer.open(QIODevice::WriteOnly);
    imagen.save(&buffer, "BMP");
    return buffer.data();
}

// What one download came to. Either callback sets `terminado`, so a wait on it ends on failure
// too; `error` then tells the two apart.
struct Resultado {
    bool terminado = false;
    QStringList lineas;
    QByteArray imagen;
    QString error;
};

// Both callbacks hold `r` by reference, so it has to be alive whenever one of them runs.
void Escuchar(DescargaPista &d, Resultado &r)
{
    d.Lista = [&r](const QStringList &l, const QByteArray &i) {
        r.terminado = true;
        r.lineas = l;
        r.imagen = i;
    };
    d.Fallo = [&r](const QString &e) {
        r.terminado = true;
        r.error = e;
    };
}

TEST(DescargaPista, FetchesTheFileAndThenItsPictureBesideIt)
{
    testsupport::HttpStub web;
    web.Serve(QStringLiteral("/pistas/oval.kts"), {200, FicheroPista(QStringLiteral("mi oval.bmp")), false});
    // Served under its percent-encoded path: the track names "mi oval.bmp", and the space has to
    // travel as %20 for the request to match.
    web.Serve(QStringLiteral("/pistas/mi%20oval.bmp"), {200, Imagen(), false});
    DescargaPista d;
    Resultado r;
    Escuchar(d, r);
    d.Iniciar(web.Url(QStringLiteral("/pistas/oval.kts")));
    EXPECT_FALSE(r.terminado) << "never from inside Iniciar";
    ASSERT_TRUE(WaitUntil([&] { return r.terminado; }, 5000));
    EXPECT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    EXPECT_EQ(r.lineas.value(1), QStringLiteral("mi oval.bmp"));
    EXPECT_EQ(r.imagen, Imagen());
    // Stops the test here if a request is lacking, as the next lines index both. Their differing
    // User-Agent headers also prove the order: track first, picture second.
    ASSERT_EQ(web.Requests().size(), 2);
    EXPECT_TRUE(web.Requests()[0].contains("User-Agent: Miradex\r\n"));
    EXPECT_TRUE(web.Requests()[1].contains("User-Agent: MiradexBMP\r\n"));
}

TEST(DescargaPista, EveryFailureIsToldWithItsReason)
{
    struct Caso {
        const char *nombre;
        QString ruta;
        QString espera;  // in the error
    };
    testsupport::HttpStub web;
    web.Serve(QStringLiteral("/callada.kts"), {200, {}, true});
    // Ten bytes a second for ten seconds: never silent long enough for the transfer time-out.
    web.Serve(QStringLiteral("/goteo.kts"), {200, {}, false, {}, 100, 10000});
    // The track itself arrives whole, but its picture is not served, so the failure comes from the
    // second request and must name the picture's address, not the track's.
    web.Serve(QStringLiteral("/sin-imagen.kts"), {200, FicheroPista(QStringLiteral("falta.bmp")), false});
    web.Serve(QStringLiteral("/otra-cosa.kts"), {200, "<html>no</html>", false});
    web.Serve(QStringLiteral("/fuera.kts"), {200, FicheroPista(QStringLiteral("../fuera.bmp")), false});
    // "/nada.kts" is not registered with the stub, which gives the 404. The local file is refused
    // here although the window's CargarPistaURL accepts one.
    const Caso casos[] = {
        {"no answer", web.Url(QStringLiteral("/callada.kts")), QStringLiteral("no answer within 0.4 s")},
        {"trickle", web.Url(QStringLiteral("/goteo.kts")), QStringLiteral("no answer within 0.4 s")},
        {"not found", web.Url(QStringLiteral("/nada.kts")), QStringLiteral("HTTP status 404")},
        {"picture missing", web.Url(QStringLiteral("/sin-imagen.kts")), web.Url(QStringLiteral("/falta.bmp"))},
        {"not a track file", web.Url(QStringLiteral("/otra-cosa.kts")), QStringLiteral("Kolvar Track Simulator")},
        {"picture outside", web.Url(QStringLiteral("/fuera.kts")), QStringLiteral("bare file name")},
        {"a local file", QStringLiteral("file:///etc/passwd"), QStringLiteral("not an http or https address")},
    };
    for (const Caso &c : casos) {
        DescargaPista d;
        // Set before Iniciar so that it governs this download; the 400 ms come back in the message
        // as "0.4 s".
        d.EsperaMs = 400;
        Resultado r;
        Escuchar(d, r);
        QElapsedTimer reloj;
        reloj.start();
        d.Iniciar(c.ruta);
        // Holds even for the "file:" address, which needs no network: its refusal too is told
        // later, from the event loop.
        EXPECT_FALSE(r.terminado) << c.nombre;
        ASSERT_TRUE(WaitUntil([&] { return r.terminado; }, 10000)) << c.nombre;
        // The trickle would need 10 s to finish, so ending under 3 s shows that the limit covers
        // the whole transfer and not just silence. The wait above allows more time than this, so a
        // late failure is reported as late.
        EXPECT_LT(reloj.elapsed(), 3000) << c.nombre;
        EXPECT_TRUE(r.error.contains(c.espera)) << c.nombre << ": " << r.error.toStdString();
        EXPECT_TRUE(r.lineas.isEmpty()) << c.nombre;
        EXPECT_FALSE(d.EnCurso()) << c.nombre;
    }
}

// In the lap window: the replay's panel shows once the track has come.
TEST(DescargaPista, TheWindowShowsTheTrackOnceItHasCome)
{
    testsupport::HttpStub web;
    web.Serve(QStringLiteral("/oval.kts"), {200, FicheroPista(QStringLiteral("oval.bmp")), false});
    web.Serve(QStringLiteral("/oval.bmp"), {200, Imagen(), false});
    TFrmListaVueltas w{OpcionesVistaVueltas{}};
    w.CargarPistaURL(web.Url(QStringLiteral("/oval.kts")));
    // The call returns before the track is there; it arrives while WaitUntil runs the event loop.
    EXPECT_FALSE(w.PistaCargada());
    ASSERT_TRUE(WaitUntil([&] { return w.PistaCargada(); }, 5000));
    EXPECT_FALSE(w.PanelTrack->isHidden());
    EXPECT_EQ(w.Simulador().Source(), web.Url(QStringLiteral("/oval.kts")));
    EXPECT_EQ(w.Simulador().Picture().size(), QSize(600, 200));
}

// A track simulator file on this computer, by its path or a "file:" address, is read at once; one that cannot be
// read is told in a box and leaves no track.
TEST(DescargaPista, ALocalTrackFileIsReadAtOnceAndABadOneIsToldInABox)
{
    QTemporaryDir dir;
    const QString kts = dir.filePath(QStringLiteral("oval.kts"));
    {
        // Both files live in this inner block so that their destructors flush and close them
        // before a window reads them.
        QFile f(kts);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(FicheroPista(QStringLiteral("oval.bmp")));
        QFile imagen(dir.filePath(QStringLiteral("oval.bmp")));
        ASSERT_TRUE(imagen.open(QIODevice::WriteOnly));
        imagen.write(Imagen());
    }
    // The same file as a plain path and as a "file:" address. Each gets its own window, so a track
    // left from the first round cannot satisfy the second.
    for (const QString &direccion : {kts, QUrl::fromLocalFile(kts).toString()}) {
        TFrmListaVueltas w{OpcionesVistaVueltas{}};
        w.CargarPistaURL(direccion);
        // Checked with no wait in between: a local track has to be loaded by the time the call
        // returns.
        EXPECT_TRUE(w.PistaCargada()) << direccion.toStdString();
        EXPECT_FALSE(w.PanelTrack->isHidden()) << direccion.toStdString();
        EXPECT_EQ(w.Simulador().Picture().size(), QSize(600, 200));
    }

    // Has to exist before the failing load, since the warning is looked for in its `shown` list.
    testsupport::ScriptedPrompt avisos;
    TFrmListaVueltas w{OpcionesVistaVueltas{}};
    w.CargarPistaURL(dir.filePath(QStringLiteral("falta.kts")));
    // The box may come after the call has returned, hence the wait; the assertion also guards the
    // `shown[0]` reads below.
    ASSERT_TRUE(WaitUntil([&] { return !avisos.shown.isEmpty(); }));
    EXPECT_EQ(avisos.shown[0].kind, platform::PromptKind::Warning);
    EXPECT_TRUE(avisos.shown[0].text.startsWith(QStringLiteral("No se puede cargar la pista: ")));
    EXPECT_TRUE(avisos.shown[0].text.contains(QStringLiteral("falta.kts"))) << avisos.shown[0].text.toStdString();
    EXPECT_FALSE(w.PistaCargada());
    EXPECT_TRUE(w.PanelTrack->isHidden());
}

}  // namespace
}  // namespace viewer

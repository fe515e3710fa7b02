// The lap window following a scripted DS Router on loopback, speaking through the speech settings' recording engine.
#include "EventLoopWait.h"
#include "LapTexts.h"
#include "SoundFakes.h"
#include "TempDir.h"
#include "UnidadSinRespuesta.h"
#include "uSAPI5.h"
#include "uDSRouter.h"
#include "uVistaVueltas.h"

#include "Translate.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFontMetrics>
#include <QHeaderView>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace viewer {
namespace {

using testsupport::WaitUntil;

TEST(DSRouterLoopback, LanesBecomeCarsTheLeaderIsAnnouncedOncePerChangeAndTickedLanesAreRead)
{
    testsupport::TempDir dir;
    soundtest::RegistroAudio audio;
    manager::TOpcionesSAPI5 o;
    o.carpetaAjustes = dir.folder();
    auto sintetizador = std::make_unique<soundtest::SintetizadorFalso>();
    soundtest::SintetizadorFalso &dicho = *sintetizador;
    o.sintetizador = std::move(sintetizador);
    o.dispositivo = std::make_unique<soundtest::DispositivoFalso>(audio);
    manager::TFrmSAPI5 voz(nullptr, std::move(o));
    voz.ChkSAPI5->setChecked(true);
    voz.ChkPista[1]->setChecked(true);  // lane 2: every lap read

    QTcpServer router;
    ASSERT_TRUE(router.listen(QHostAddress::LocalHost, 0));
    OpcionesVistaVueltas ov;
    ov.ficheroAjustes = dir.file(QStringLiteral("miradex.ini"));
    ov.carpetaGrabaciones = dir.file(QStringLiteral("Datos"));
    ov.carpetaLogRouter = dir.folder();
    ov.carpetaSonidos = QStringLiteral(KOLVAR_SOURCE_DIR "/resources");
    ov.voz = &voz;
    soundtest::DispositivoFalso altavoz(audio);
    ov.audio = &altavoz;
    TFrmListaVueltas w(ov);
    w.ConectarDSRouter(QStringLiteral("127.0.0.1"), router.serverPort());
    ASSERT_TRUE(WaitUntil([&] { return router.hasPendingConnections(); }, 5000));
    QTcpSocket *s = router.nextPendingConnection();
    ASSERT_TRUE(WaitUntil([&] { return w.windowTitle() == QStringLiteral("Conectado a DSRouter"); }, 5000));

    // Lane, lap, time h:m:s:ten-thousandths, first position, fast lap.
    const char *guion[] = {
        "ST2#1\r\n",
        "LAP#1#1#1#0:0:5:0#1#0\r\nLAP#2#2#1#0:0:5:2000#0#0\r\n",  // first laps: never announced
        "LAP#3#1#2#0:0:4:5000#1#0\r\n",                            // lane 1's best; the leader
        "LAP#4#2#2#0:0:5:0#0#0\r\n",                              // lane 2's best
        "LAP#5#1#3#0:0:4:9000#1#0\r\n",                            // nothing new, same leader: silence
        "LAP#6#2#3#0:0:5:5000#0#0\r\n",                            // lane 2 is ticked: read
        "LAP#7#2#4#0:0:4:0#1#1\r\n",                              // fast lap, a new leader
        "LAP#8#0#4#0:0:4:0#0#0\r\nLAP#9#1#0#0:0:4:0#0#0\r\n",    // lane 0, lap 0: ignored
        "END#1\r\n",
    };
    for (const char *trozo : guion) {
        s->write(trozo);
        s->flush();
        testsupport::Settle(60);
    }
    ASSERT_TRUE(WaitUntil([&] { return !w.Sesion().RelojEnMarcha() && w.Sesion().Vueltas().Count() == 7; }, 5000));

    QStringList nombres;
    for (const TCoche *c : w.CochesLista())
        nombres << c->Nombre;
    EXPECT_EQ(nombres, (QStringList{QStringLiteral("Pista 2"), QStringLiteral("Pista 1")}));
    EXPECT_EQ(w.Sesion().Coches().BuscarCoche(2)->Vueltas, 4);
    const QStringList esperado{QStringLiteral("Pista 1 4,500"), QStringLiteral("Primera posición: Pista 1"),
                               QStringLiteral("Pista 2 5,000"), QStringLiteral("5,500"),
                               QStringLiteral("Vuelta rápida: Pista 2 4,000"), QStringLiteral("Primera posición: Pista 2")};
    ASSERT_TRUE(WaitUntil([&] { return dicho.textos.size() >= esperado.size(); }, 5000)) << dicho.textos.join('|').toStdString();
    EXPECT_EQ(dicho.textos, esperado);
    EXPECT_FALSE(audio.eventos.filter(QStringLiteral("play")).isEmpty()) << "the router's sounds play";
}

// A lap window as the "Conectar a DS Router" command makes it, connected to a router on loopback.
class VentanaRouter : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(router.listen(QHostAddress::LocalHost, 0));
        OpcionesVistaVueltas ov;
        ov.ficheroAjustes = dir.file(QStringLiteral("miradex.ini"));
        ov.carpetaLogRouter = dir.folder();
        ov.audio = &altavoz;
        w = std::make_unique<TFrmListaVueltas>(ov);
        w->AjustarColumnasGrandes();
        w->ConectarDSRouter(QStringLiteral("127.0.0.1"), router.serverPort());
        ASSERT_TRUE(WaitUntil([&] { return router.hasPendingConnections(); }, 5000));
        s = router.nextPendingConnection();
        ASSERT_TRUE(WaitUntil([&] { return w->windowTitle() == QStringLiteral("Conectado a DSRouter"); }, 5000));
    }
    testsupport::TempDir dir;
    soundtest::RegistroAudio audio;
    soundtest::DispositivoFalso altavoz{audio};
    QTcpServer router;
    QTcpSocket *s = nullptr;
    std::unique_ptr<TFrmListaVueltas> w;
};

// The large layout hides the columns it gives no width (number, laps, best) and shows the mean whole at its size.
TEST_F(VentanaRouter, TheLargeLayoutHidesItsEmptyColumnsAndShowsTheMeanWhole)
{
    s->write("ST2#1\r\nLAP#2#1#1#0:0:9:1480#1#0\r\nLAP#3#1#2#0:0:9:1590#1#0\r\nLAP#4#1#3#0:0:9:2690#1#0\r\n");
    s->flush();
    ASSERT_TRUE(WaitUntil([&] { return w->Sesion().Vueltas().Count() == 3; }, 5000));
    w->PantallaAlDia();
    for (int c = 0; c < NumColumnasLista; ++c)
        EXPECT_EQ(w->LVCoches->isColumnHidden(c), c == ColN || c == ColV || c == ColMejor) << "column " << c;
    ASSERT_EQ(w->LVCoches->topLevelItemCount(), 1);
    const QTreeWidgetItem *fila = w->LVCoches->topLevelItem(0);
    const QFontMetrics fm(w->LVCoches->font());
    for (int c : {int(ColTotal), int(ColUltima), int(ColMedia)}) {
        ASSERT_FALSE(fila->text(c).isEmpty()) << "column " << c;
        EXPECT_LE(fm.horizontalAdvance(fila->text(c)), w->LVCoches->columnWidth(c) - 8) << fila->text(c).toStdString();
    }
}

// The caption says the connection's state in the language chosen, also after a change of language.
TEST_F(VentanaRouter, TheCaptionFollowsAChangeOfLanguage)
{
    QEvent cambio(QEvent::LanguageChange);
    ASSERT_TRUE(platform::SetLanguage(QStringLiteral("en_US")));
    QCoreApplication::sendEvent(w.get(), &cambio);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Connected to DSRouter"));
    s->abort();
    ASSERT_TRUE(WaitUntil([&] { return w->windowTitle() == QStringLiteral("Disconnected"); }, 5000)) << w->windowTitle().toStdString();
    platform::SetLanguage(QStringLiteral("es"));
    QCoreApplication::sendEvent(w.get(), &cambio);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Desconectado"));
}

// A router that sends without pause: the router log takes a few lines a second and sums up the rest, so its folder
// grows by kilobytes, not by what was sent.
TEST_F(VentanaRouter, AFloodingRouterLeavesABoundedLog)
{
    s->write("ST2#1\r\n");
    ASSERT_TRUE(WaitUntil([&] { return w->Sesion().RelojEnMarcha(); }, 5000));
    // Lines of 1 KB, each sent on its own from a thread of its own: the window reads them as many small chunks.
    const QByteArray linea = "ST3#1#" + QByteArray(1016, 'p') + "\r\n";
    constexpr int Lineas = 8192;
    const int fd = ::dup(int(s->socketDescriptor()));
    std::thread emisor([&] {
        for (int i = 0; i < Lineas; ++i) {
            if (::send(fd, linea.constData(), size_t(linea.size()), MSG_NOSIGNAL) != linea.size())
                return;
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
        ::send(fd, "END#1\r\n", 7, MSG_NOSIGNAL);
    });
    const bool terminado = WaitUntil([&] { return !w->Sesion().RelojEnMarcha(); }, 60000);
    emisor.join();
    ::close(fd);
    ASSERT_TRUE(terminado);
    s->abort();
    ASSERT_TRUE(WaitUntil([&] { return w->windowTitle() == QStringLiteral("Desconectado"); }, 5000));

    const QFileInfoList logs = QDir(dir.folder()).entryInfoList({QStringLiteral("Miradex.dsrouter.*.log")}, QDir::Files);
    ASSERT_FALSE(logs.isEmpty());
    EXPECT_LE(logs.size(), manager::TDSRouter::CopiasLog + 1);
    qint64 total = 0;
    QString texto;
    for (const QFileInfo &f : logs) {
        total += f.size();
        QFile h(f.absoluteFilePath());
        h.open(QIODevice::ReadOnly);
        texto += QString::fromUtf8(h.readAll());
    }
    EXPECT_LT(total, 256 * 1024) << Lineas * linea.size() << " bytes sent";
    EXPECT_TRUE(texto.contains(QStringLiteral("not logged one by one"))) << texto.left(4000).toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("**** DSROUTER DESCONECTADO ****")));
}

// A router that never takes the connection is left at the time-out, said so, and tried again, instead of waiting for
// the system's own minutes.
TEST(DSRouterSinRespuesta, IsLeftAtTheTimeOutAndTriedAgain)
{
    testsupport::TempDir dir;
    testsupport::UnidadSinRespuesta router;
    ASSERT_NE(router.Puerto(), 0);
    OpcionesVistaVueltas ov;
    ov.ficheroAjustes = dir.file(QStringLiteral("miradex.ini"));
    ov.carpetaLogRouter = dir.folder();
    TFrmListaVueltas w(ov);
    w.AutoReconexion = true;
    w.TimerConexionDS->setInterval(300);
    w.TimerConexion->setInterval(200);
    w.ConectarDSRouter(QStringLiteral("127.0.0.1"), router.Puerto());
    ASSERT_TRUE(WaitUntil([&] { return w.windowTitle() == QStringLiteral("Desconectado"); }, 10000))
        << w.windowTitle().toStdString();
    EXPECT_TRUE(WaitUntil([&] { return w.Intentos().size() >= 2; }, 10000));
}

}  // namespace
}  // namespace viewer

// The lap window fed by a scripted timing server on loopback: floods of laps, servers that never answer.
#include "DescargaPista.h"
#include "LapTexts.h"
#include "HttpStub.h"
#include "KolvarTestServer.h"
#include "LineasVuelta.h"
#include "ScriptedPrompt.h"
#include "uServidor.h"
#include "LapChart.h"
#include "uVistaVueltas.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QTimer>
#include <QListWidget>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <iostream>
#include <thread>

namespace viewer {
namespace {

using kolvartest::ScriptedServer;
using testsupport::WaitUntil;

// Lap n of a race of `coches` cars taking turns, every lap 20 s and a few ms per car.
QByteArray Vuelta(int n, int coches)
{
    const int coche = n % coches + 1, vuelta = n / coches + 1;
    const qint64 total = qint64(vuelta) * 20000 + coche * 7;
    return timing::ProtocoloRemoto::Vuelta(
               LineaVuelta(coche, QStringLiteral("Piloto %1").arg(coche), vuelta, Hora(total), QStringLiteral("00:20.000")))
        .binario;
}

class LapWindowFeed : public ::testing::Test {
protected:
    // A window connected to the server, which has sent the race's cars and its start.
    void Conectar(TFrmListaVueltas &w, int coches)
    {
        w.ConectarServidor(QStringLiteral("127.0.0.1"), server.Port(), QStringLiteral("u"), QStringLiteral("p"));
        ASSERT_TRUE(WaitUntil([&] { return server.Accepted(); }, 5000));
        QStringList lineas;
        for (int c = 1; c <= coches; ++c)
            lineas << QStringLiteral("%1\t%1\tPiloto %1").arg(c);
        server.Send(timing::ProtocoloRemoto::Estado(QStringLiteral("Final A"), {}, lineas).binario +
                    timing::ProtocoloRemoto::Inicio(QStringLiteral("Final A"), 0).binario);
        ASSERT_TRUE(WaitUntil([&] { return w.Sesion().Coches().Count() == coches && w.Sesion().RelojEnMarcha(); }, 5000));
    }
    ScriptedServer server;
};

TEST_F(LapWindowFeed, AFloodOfLapsIsShownAtTheScreensPaceNotOnceALap)
{
    constexpr int Coches = 20, Vueltas = 1000;
    TFrmListaVueltas w{OpcionesVistaVueltas{}};
    w.resize(1024, 700);
    Conectar(w, Coches);
    int dibujos = 0;
    const auto previo = w.Panel().Cambiado;
    w.Panel().Cambiado = [&] {
        ++dibujos;
        if (previo)
            previo();
    };

    QByteArray rafaga;
    for (int n = 0; n < Vueltas; ++n)
        rafaga += Vuelta(n, Coches);
    server.Send(rafaga);
    const QString maxVueltas = QString::number(Vueltas / Coches);
    // The status bar may show the top lap count before the last cars' laps of the burst are read.
    ASSERT_TRUE(WaitUntil([&] { return w.Sesion().Vueltas().Count() == Vueltas; }, 60000)) << w.Sesion().Vueltas().Count();
    ASSERT_TRUE(WaitUntil([&] { return w.PanelesEstado[1]->text() == maxVueltas; }, 5000));

    // Every lap counts; the panel was drawn for groups of laps.
    EXPECT_LT(dibujos, Vueltas / 10);
    // The rows show the end of the burst: car 1 leads with 50 laps, only the last car to pass shows the icon.
    ASSERT_TRUE(WaitUntil([&] { return w.LVCoches->topLevelItem(0)->text(ColV) == maxVueltas; }, 5000));
    // The rows are compared with the standings once the screen has caught up with the last laps.
    ASSERT_TRUE(WaitUntil([&] { return !w.PantallaPendiente(); }, 5000));
    const QList<TCoche *> filas = w.CochesLista();
    ASSERT_EQ(filas.size(), Coches);
    EXPECT_EQ(filas.front()->Numero, 1);
    EXPECT_EQ(w.LVCoches->topLevelItem(0)->text(ColPos), QStringLiteral("1"));
    int iconos = 0;
    for (int i = 0; i < w.LVCoches->topLevelItemCount(); ++i)
        if (!w.LVCoches->topLevelItem(i)->icon(0).isNull()) {
            ++iconos;
            EXPECT_EQ(filas[i]->Numero, Coches) << "the last lap was car " << Coches << "'s";
        }
    EXPECT_EQ(iconos, 1);
}

bool EnLog(const TFrmListaVueltas &w, const QString &texto)
{
    return !w.LBLog->findItems(texto, Qt::MatchContains).isEmpty();
}

// A server that announces ever-new cars from a thread that sends without pause: the cars stop at the cap, each car
// left out is not kept, the window's timer keeps its turn (the longest gap is reported) and the chart's menu holds
// one item a car taken.
TEST_F(LapWindowFeed, EverNewCarsStopAtTheCapWhileTheWindowKeepsItsPace)
{
    constexpr int Tope = LapSession::MaxCochesEnVivo, Enviados = 3 * Tope;
    TFrmListaVueltas w{OpcionesVistaVueltas{}};
    w.resize(1024, 700);
    w.show();
    Conectar(w, 0);

    QElapsedTimer desde;
    desde.start();
    qint64 huecoMax = 0;
    QTimer tic;
    tic.setInterval(50);
    QObject::connect(&tic, &QTimer::timeout, [&] { huecoMax = std::max(huecoMax, desde.restart()); });
    tic.start();
    const int fd = ::dup(int(server.socket->socketDescriptor()));
    std::thread emisor([fd] {
        for (int n = 1; n <= Enviados; ++n) {
            const QByteArray t = timing::ProtocoloRemoto::Vuelta(LineaVuelta(n, QStringLiteral("Piloto %1").arg(n), 1,
                                                                             Hora(20000), QStringLiteral("00:20.000")))
                                     .binario;
            if (::send(fd, t.constData(), size_t(t.size()), MSG_NOSIGNAL) != t.size())
                return;
        }
        const QByteArray fin = timing::ProtocoloRemoto::Fin().binario;
        ::send(fd, fin.constData(), size_t(fin.size()), MSG_NOSIGNAL);
    });
    const bool terminado = WaitUntil([&] { return !w.Sesion().RelojEnMarcha(); }, 120000);
    emisor.join();
    ::close(fd);
    tic.stop();
    ASSERT_TRUE(terminado);
    ::testing::Test::RecordProperty("max_ui_gap_ms", int(huecoMax));
    std::cout << "longest gap of a 50 ms timer while " << Enviados << " new cars came: " << huecoMax << " ms" << std::endl;

    EXPECT_EQ(w.Sesion().Coches().Count(), Tope);
    EXPECT_EQ(w.Sesion().Vueltas().Count(), Tope);
    ASSERT_TRUE(WaitUntil([&] { return !w.PantallaPendiente(); }, 5000));
    EXPECT_EQ(w.LVCoches->topLevelItemCount(), Tope);
    EXPECT_EQ(w.XYPlot->Popup->actions().size() - 4, Tope) << "three commands and a separator, then the cars";
    EXPECT_TRUE(EnLog(w, QStringLiteral("que se siguen: no se anotan más")));
}

// A server that takes the logon and never answers is left with the reason on screen; one that answers stays.
TEST_F(LapWindowFeed, AServerThatNeverAnswersTheLogonIsLeftWithTheReason)
{
    TFrmListaVueltas w{OpcionesVistaVueltas{}};
    w.TimerLogon->setInterval(300);
    w.ConectarServidor(QStringLiteral("127.0.0.1"), server.Port(), QStringLiteral("u"), QStringLiteral("p"));
    ASSERT_TRUE(WaitUntil([&] { return server.Accepted() && !server.received.isEmpty(); }, 5000));
    const QString motivo = QStringLiteral("Kolvar no respondió al inicio de sesión en 0.3 s");
    ASSERT_TRUE(WaitUntil([&] { return w.windowTitle().contains(motivo); }, 5000)) << w.windowTitle().toStdString();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Desconectado - ") + motivo);
    EXPECT_FALSE(w.Conectado());
    EXPECT_TRUE(EnLog(w, motivo));
    EXPECT_TRUE(WaitUntil([&] { return server.socket->state() == QAbstractSocket::UnconnectedState; }, 5000));

    ScriptedServer atento;
    TFrmListaVueltas v{OpcionesVistaVueltas{}};
    v.TimerLogon->setInterval(300);
    v.ConectarServidor(QStringLiteral("127.0.0.1"), atento.Port(), QStringLiteral("u"), QStringLiteral("p"));
    ASSERT_TRUE(WaitUntil([&] { return atento.Accepted() && !atento.received.isEmpty(); }, 5000));
    atento.Send(timing::ProtocoloRemoto::RespuestaLogon(1, QStringLiteral("OK")).binario);
    testsupport::Settle(900);
    EXPECT_EQ(v.windowTitle(), QStringLiteral("Conectado a Kolvar"));
    EXPECT_TRUE(v.Conectado());
}

// A track address that never answers: the window is back at once, follows the race meanwhile, and once the
// download gives up it says so in a box and goes on without a replay, still connected.
TEST_F(LapWindowFeed, ATrackAddressThatHangsLeavesTheRaceFollowedWithoutAReplay)
{
    testsupport::ScriptedPrompt avisos;
    testsupport::HttpStub web;
    web.Serve(QStringLiteral("/pista.kts"), {200, {}, true});
    TFrmListaVueltas w{OpcionesVistaVueltas{}};
    Conectar(w, 2);
    w.Descarga().EsperaMs = 1500;
    w.CargarPistaURL(web.Url(QStringLiteral("/pista.kts")));
    server.Send(Vuelta(0, 2));
    ASSERT_TRUE(WaitUntil([&] { return w.Sesion().Vueltas().Count() == 1; }, 5000));
    EXPECT_TRUE(w.Descarga().EnCurso()) << "the lap came while the track was on its way";

    ASSERT_TRUE(WaitUntil([&] { return EnLog(w, QStringLiteral("No se puede cargar la pista")); }, 10000));
    ASSERT_TRUE(WaitUntil([&] { return !avisos.shown.isEmpty(); }));
    EXPECT_EQ(avisos.shown[0].text,
              QStringLiteral("No se puede cargar la pista: Cannot open URL %1: no answer within 1.5 s")
                  .arg(web.Url(QStringLiteral("/pista.kts"))));
    EXPECT_FALSE(w.PistaCargada());
    EXPECT_TRUE(w.PanelTrack->isHidden());
    EXPECT_TRUE(w.Conectado());
    server.Send(Vuelta(1, 2));
    EXPECT_TRUE(WaitUntil([&] { return w.Sesion().Vueltas().Count() == 2; }, 5000));
}

}  // namespace
}  // namespace viewer

// The viewer's lap window fed by a server that announces ever-new cars, one lap of a new car number after another,
// through a real loopback socket, until well past the car cap: the longest gap of a 50 ms timer on the UI thread
// (how long a click or a menu waits), the time until the cap is reached, the memory the window took above the empty
// window, and how long the chart's and the car list's menus take to open at the cap.
#include "BenchApplication.h"
#include "LapChart.h"
#include "uVistaVueltas.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include <benchmark/benchmark.h>

// A namespace of its own: the benchmarks are built together, and their helpers share names.
namespace cochesnuevos {
namespace {

QByteArray Trama(const QString &payload)
{
    const QByteArray datos(reinterpret_cast<const char *>(payload.utf16()), payload.size() * 2);
    return QByteArray::number(datos.size(), 16).rightJustified(8, '0') + datos;
}

// The first lap of car n.
QByteArray TramaCocheNuevo(int n)
{
    const QString linea = QStringLiteral("%1\tPiloto %1\t1\t00:00:20.010\t00:20.010\tA\tRnk 1").arg(n);
    return Trama(QStringLiteral("0003%1").arg(linea.size(), 4, 16, QLatin1Char('0')) + linea);
}

QByteArray TramaInicio()
{
    const QString desc = QStringLiteral("Entrenamiento");
    return Trama(QStringLiteral("0004%1").arg(desc.size(), 4, 16, QLatin1Char('0')) + desc +
                 QStringLiteral("00000000") + QStringLiteral("00000000")) +
           Trama(QStringLiteral("00010000") + QStringLiteral("%1").arg(desc.size(), 4, 16, QLatin1Char('0')) + desc);
}

// Resident memory, from the second field of /proc/self/statm (in pages).
double MemoriaMB()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    const QList<QByteArray> campos = f.open(QIODevice::ReadOnly) ? f.readAll().split(' ') : QList<QByteArray>{};
    return campos.size() < 2 ? 0 : campos[1].toDouble() * double(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// How long a menu takes from the call that opens it to its first paint.
double AbrirMenu(QMenu &menu)
{
    QElapsedTimer t;
    t.start();
    menu.popup(QPoint(10, 10));
    QCoreApplication::processEvents();
    const double ms = double(t.nsecsElapsed()) / 1e6;
    menu.hide();
    return ms;
}

void BM_VisorCochesNuevos(benchmark::State &state)
{
    bench::EnsureApplication();
    const int total = viewer::LapSession::MaxCochesEnVivo + 2000;
    for (auto _ : state) {
        QTcpServer servidor;
        viewer::TFrmListaVueltas w{viewer::OpcionesVistaVueltas{}};
        w.resize(1280, 800);
        w.show();
        if (!servidor.listen(QHostAddress::LocalHost, 0)) {
            state.SkipWithError("no server");
            return;
        }
        bench::Esperar([] { return false; }, 300);
        const double vacia = MemoriaMB();
        w.ConectarServidor(QStringLiteral("127.0.0.1"), servidor.serverPort(), QStringLiteral("u"), QStringLiteral("p"));
        if (!bench::Esperar([&] { return servidor.hasPendingConnections(); }, 5000)) {
            state.SkipWithError("no connection");
            return;
        }
        QTcpSocket *socket = servidor.nextPendingConnection();
        socket->write(TramaInicio());
        socket->flush();
        bench::Esperar([&] { return w.Sesion().RelojEnMarcha(); }, 5000);

        // A timer of the UI thread: the longest gap between its ticks.
        QElapsedTimer desde;
        desde.start();
        double huecoMax = 0;
        QTimer tic;
        tic.setInterval(50);
        QObject::connect(&tic, &QTimer::timeout, [&] {
            huecoMax = std::max(huecoMax, double(desde.nsecsElapsed()) / 1e6);
            desde.restart();
        });
        tic.start();

        const int fd = ::dup(int(socket->socketDescriptor()));
        std::atomic<bool> parar{false};
        std::thread emisor([&] {
            for (int n = 1; n <= total && !parar; ++n) {
                const QByteArray t = TramaCocheNuevo(n);
                if (::send(fd, t.constData(), size_t(t.size()), MSG_NOSIGNAL) != t.size())
                    break;
            }
        });
        QElapsedTimer reloj;
        reloj.start();
        const bool lleno = bench::Esperar(
            [&] { return w.Sesion().Coches().Count() >= viewer::LapSession::MaxCochesEnVivo; }, 300000);
        const double msTope = double(reloj.nsecsElapsed()) / 1e6;
        // What was sent beyond the cap is read and dropped.
        bench::Esperar([] { return false; }, 2000);
        parar = true;
        emisor.join();
        ::close(fd);
        tic.stop();
        state.counters["cars"] = w.Sesion().Coches().Count();
        state.counters["ms_to_cap"] = lleno ? msTope : -1;
        state.counters["max_ui_gap_ms"] = huecoMax;
        state.counters["mb_above_empty"] = MemoriaMB() - vacia;
        state.counters["chart_menu_ms"] = AbrirMenu(*w.XYPlot->Popup);
        state.counters["list_menu_ms"] = AbrirMenu(*w.PopupMenu1);
    }
}
BENCHMARK(BM_VisorCochesNuevos)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace cochesnuevos

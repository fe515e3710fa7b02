// The viewer's lap window fed faster than a race ever goes, through a real loopback socket: a burst of 1,000 lap
// messages sent at once (time until every lap is applied and the screen shows them), and a server sending one lap
// every millisecond for three seconds (laps applied per second, and the longest wait of a posted event, which is how
// long a menu or a click waits meanwhile).
#include "BenchApplication.h"
#include "uVistaVueltas.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include <benchmark/benchmark.h>

// A namespace of its own: the benchmarks are built together, and their helpers share names.
namespace inundacion {
namespace {

constexpr int Coches = 60;

QByteArray Utf16(const QString &texto)
{
    return QByteArray(reinterpret_cast<const char *>(texto.utf16()), texto.size() * 2);
}

QByteArray Trama(const QString &payload)
{
    const QByteArray datos = Utf16(payload);
    return QByteArray::number(datos.size(), 16).rightJustified(8, '0') + datos;
}

// Lap n of the run: the cars in turn, each lap 20.010 s plus a few ms per car.
QByteArray TramaVuelta(int n)
{
    const int coche = n % Coches + 1;
    const int vuelta = n / Coches + 1;
    const qint64 ms = qint64(vuelta) * 20010 + coche * 7;
    const QString linea = QStringLiteral("%1\tPiloto %2            \t%3\t%4:%5:%6.%7\t00:20.010\tA\tRnk %1")
                              .arg(coche)
                              .arg(coche)
                              .arg(vuelta)
                              .arg(ms / 3600000, 2, 10, QLatin1Char('0'))
                              .arg(ms / 60000 % 60, 2, 10, QLatin1Char('0'))
                              .arg(ms / 1000 % 60, 2, 10, QLatin1Char('0'))
                              .arg(ms % 1000, 3, 10, QLatin1Char('0'));
    return Trama(QStringLiteral("0003%1").arg(linea.size(), 4, 16, QLatin1Char('0')) + linea);
}

QByteArray TramaEstado()
{
    QString coches;
    for (int c = 1; c <= Coches; ++c)
        coches += QStringLiteral("%1\t%1\tPiloto %1\r\n").arg(c);
    const QString desc = QStringLiteral("Final A");
    return Trama(QStringLiteral("0004%1").arg(desc.size(), 4, 16, QLatin1Char('0')) + desc +
                 QStringLiteral("%1").arg(coches.size(), 8, 16, QLatin1Char('0')) + coches +
                 QStringLiteral("00000000")) +
           Trama(QStringLiteral("00010000") + QStringLiteral("%1").arg(desc.size(), 4, 16, QLatin1Char('0')) + desc);
}

using bench::Esperar;

// A lap window connected to a loopback server that has sent the race's state and start.
struct Conexion {
    QTcpServer servidor;
    QTcpSocket *socket = nullptr;
    viewer::TFrmListaVueltas w{viewer::OpcionesVistaVueltas{}};

    bool Abrir()
    {
        w.resize(1280, 800);
        w.show();
        if (!servidor.listen(QHostAddress::LocalHost, 0))
            return false;
        w.ConectarServidor(QStringLiteral("127.0.0.1"), servidor.serverPort(), QStringLiteral("u"), QStringLiteral("p"));
        if (!Esperar([&] { return servidor.hasPendingConnections(); }, 5000))
            return false;
        socket = servidor.nextPendingConnection();
        socket->write(TramaEstado());
        socket->flush();
        return Esperar([&] { return w.Sesion().Coches().Count() == Coches && w.Sesion().RelojEnMarcha(); }, 5000);
    }
};

void BM_VisorRafaga1000Vueltas(benchmark::State &state)
{
    bench::EnsureApplication();
    Conexion c;
    if (!c.Abrir()) {
        state.SkipWithError("no connection");
        return;
    }
    int enviadas = 0;
    for (auto _ : state) {
        QByteArray rafaga;
        for (int i = 0; i < 1000; ++i)
            rafaga += TramaVuelta(enviadas++);
        QElapsedTimer reloj;
        reloj.start();
        c.socket->write(rafaga);
        c.socket->flush();
        // Applied, and then the screen's next refresh has run.
        if (!Esperar([&] { return c.w.Sesion().Vueltas().Count() == enviadas; }, 120000)) {
            state.SkipWithError("laps were lost");
            return;
        }
        bool pintado = false;
        QTimer::singleShot(0, [&] { pintado = true; });
        Esperar([&] { return pintado; }, 1000);
        state.SetIterationTime(double(reloj.nsecsElapsed()) / 1e9);
        state.counters["laps_per_s"] = 1000.0 / (double(reloj.nsecsElapsed()) / 1e9);
    }
}
BENCHMARK(BM_VisorRafaga1000Vueltas)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// Laps sent from a thread of their own, one every millisecond: the sender keeps its pace whatever the viewer does.
void BM_VisorVueltaCadaMs(benchmark::State &state)
{
    bench::EnsureApplication();
    for (auto _ : state) {
        state.PauseTiming();
        Conexion c;
        if (!c.Abrir()) {
            state.SkipWithError("no connection");
            return;
        }
        const int fd = ::dup(int(c.socket->socketDescriptor()));
        const int antes = c.w.Sesion().Vueltas().Count();
        std::atomic<int> enviadas{0};
        std::atomic<bool> parar{false};
        state.ResumeTiming();
        std::thread emisor([&] {
            const auto inicio = std::chrono::steady_clock::now();
            for (int n = 0; !parar && std::chrono::steady_clock::now() - inicio < std::chrono::seconds(3); ++n) {
                const QByteArray t = TramaVuelta(n);
                if (::send(fd, t.constData(), size_t(t.size()), MSG_NOSIGNAL) != t.size())
                    break;
                ++enviadas;
                std::this_thread::sleep_until(inicio + std::chrono::milliseconds(n + 1));
            }
        });
        // A posted event every 50 ms, as a click or a menu would come: how long it waits to run.
        double esperaMax = 0;
        QElapsedTimer total;
        total.start();
        while (total.elapsed() < 3000) {
            QElapsedTimer espera;
            espera.start();
            bool corrido = false;
            QTimer::singleShot(0, [&] { corrido = true; });
            Esperar([&] { return corrido; }, 60000);
            esperaMax = std::max(esperaMax, double(espera.nsecsElapsed()) / 1e6);
            Esperar([] { return false; }, 50);
        }
        const int aplicadas = c.w.Sesion().Vueltas().Count() - antes;
        const double segundos = double(total.nsecsElapsed()) / 1e9;
        parar = true;
        emisor.join();
        ::close(fd);
        state.counters["sent_per_s"] = enviadas / 3.0;
        state.counters["applied_per_s"] = aplicadas / segundos;
        state.counters["max_event_wait_ms"] = esperaMax;
    }
}
BENCHMARK(BM_VisorVueltaCadaMs)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace inundacion

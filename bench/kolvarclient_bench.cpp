// The viewer's client of the timing program: the full state of a 60-car race of 1000 laps each decoded into its
// event (target under 100 ms), and lap frames through the link on loopback, in frames per second.
#include "BenchApplication.h"
#include "uClienteKolvar.h"
#include "uServidor.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTcpServer>
#include <QTcpSocket>

#include <benchmark/benchmark.h>

namespace {

QString LineaVuelta(int coche, int vuelta)
{
    return QStringLiteral("%1\tPiloto %2            \t%3\t00:%4:%5.010\t00:20.010\tA\tRnk %1\tN\t0")
        .arg(coche)
        .arg(coche)
        .arg(vuelta)
        .arg(vuelta * 20 / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(vuelta * 20 % 60, 2, 10, QLatin1Char('0'));
}

void BM_DecodificarEstado(benchmark::State &state)
{
    bench::EnsureApplication();
    const int coches = int(state.range(0));
    const int vueltas = int(state.range(1));
    QStringList lineasCoches, lineasVueltas;
    for (int c = 1; c <= coches; ++c)
        lineasCoches << QStringLiteral("%1\t%1\tPiloto %1").arg(c);
    for (int v = 1; v <= vueltas; ++v)
        for (int c = 1; c <= coches; ++c)
            lineasVueltas << LineaVuelta(c, v);
    const QByteArray payload =
        timing::ProtocoloRemoto::Estado(QStringLiteral("Final A"), lineasVueltas, lineasCoches).binario.mid(8);
    manager::TClienteKolvar cliente;
    qsizetype recibidas = 0;
    cliente.OnEstado = [&](const QString &, const QStringList &, const QStringList &l) { recibidas = l.size(); };
    for (auto _ : state)
        cliente.Decodificar(payload);
    if (recibidas != lineasVueltas.size())
        state.SkipWithError("the state lost lap lines");
    state.counters["bytes"] = double(payload.size());
}
BENCHMARK(BM_DecodificarEstado)->Args({60, 1000})->Unit(benchmark::kMillisecond);

// A server on loopback writes a burst of lap frames; the time runs until the client has handed every one out as a
// lap event.
void BM_TramasPorSegundo(benchmark::State &state)
{
    bench::EnsureApplication();
    const int rafaga = int(state.range(0));
    QTcpServer servidor;
    servidor.listen(QHostAddress::LocalHost, 0);
    manager::TClienteKolvar cliente;
    qint64 vueltas = 0;
    cliente.OnVuelta = [&](const QString &) { ++vueltas; };
    cliente.Connect(QStringLiteral("127.0.0.1"), servidor.serverPort());
    if (!servidor.waitForNewConnection(2000)) {
        state.SkipWithError("no connection");
        return;
    }
    QTcpSocket *lado = servidor.nextPendingConnection();
    QByteArray bloque;
    for (int i = 0; i < rafaga; ++i)
        bloque += timing::ProtocoloRemoto::Vuelta(LineaVuelta(i % 60 + 1, i / 60 + 1)).binario;
    qint64 esperadas = 0;
    for (auto _ : state) {
        esperadas += rafaga;
        lado->write(bloque);
        QDeadlineTimer limite(10000);
        while (vueltas < esperadas && !limite.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    if (vueltas != esperadas)
        state.SkipWithError("frames were lost");
    state.SetItemsProcessed(vueltas);
}
BENCHMARK(BM_TramasPorSegundo)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

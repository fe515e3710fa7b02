// The viewer service: one passing's frames (lap record and lap line) queued for 100 logged-on viewers (p99), and
// the full state of a 60-car race of 1000 laps each composed and queued for one viewer.
#include "RaceBench.h"
#include "BenchApplication.h"
#include "RaceControl.h"
#include "ServicioVisores.h"

#include <QDeadlineTimer>
#include <QTcpSocket>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace {

using namespace timing;

// Measures how long the viewer service's send calls take, with server and viewers sharing one
// process and one event loop. ServicioBanco fills a race with laps, starts the service and logs
// its viewers on, so a benchmark begins only after the constructor has drained the logon traffic.
// The benchmarks then call the service directly and use Vaciar, outside the benchmark's timer, to
// let the sockets empty. Nothing moves on either side unless events are processed, so each wait
// here runs the loop itself.
struct RegistroMudo : RaceLog {
    void Escribir(std::optional<int>, const QString &, int) override {}
};

// A race with `coches` cars, `vueltas` laps each, served to `visores` binary viewers on loopback.
class ServicioBanco {
public:
    ServicioBanco(int coches, int vueltas, int visores)
    {
        bench::EnsureApplication();
        carrera.S.Registro = &registro;
        carrera.S.Config.description = QStringLiteral("Final A");
        for (int i = 1; i <= coches; ++i) {
            carrera.S.Config.Coches.append(bench::NuevoCoche(i));
        }
        // Laps go in by lap number, then by car, so neighbouring entries of the list belong to
        // different cars, as in a race.
        for (int n = 1; n <= vueltas; ++n)
            for (TCoche *c : carrera.S.Config.Coches) {
                auto *v = new TVueltaCorredor;
                v->Coche = c;
                v->NumeroVuelta = n;
                // Times are fractions of a day: Dorsal 5 laps in 20.05 s, stored as 20.05 / 86400.
                v->TiempoVuelta = (20.0 + c->Dorsal * 0.01) / 86400;
                v->TiempoTotal = v->TiempoVuelta * n;
                v->Origen = QStringLiteral("A");
                carrera.S.Vueltas.AgregarVuelta(v);
                c->TotalTiempo = v->TiempoTotal;
            }
        servicio.PuertoDescubrimiento = 0;
        servicio.Log = [](const QString &, int) {};
        servicio.MaxRemotos = QString::number(visores);
        servicio.Activar(true, 0);
        const QByteArray logon = Logon();
        // A few at a time: the service keeps only a few connections of one address waiting for their logon.
        QDeadlineTimer plazo(20000);
        for (int i = 0; i < visores && !plazo.hasExpired(); ++i) {
            // Connected through the event loop: the server accepts meanwhile.
            auto s = std::make_unique<QTcpSocket>();
            QTcpSocket *p = s.get();
            // Connected before connectToHost so that the signal cannot be missed; the handler
            // holds its own copy of the logon.
            QObject::connect(p, &QTcpSocket::connected, p, [p, logon] { p->write(logon); });
            p->connectToHost(QStringLiteral("127.0.0.1"), servicio.Servidor.Puerto());
            clientes.push_back(std::move(s));
            // With 100 viewers this waits after 8, 16 and so on up to 96, then after the last one;
            // the 20 s deadline is shared by all groups.
            if ((i + 1) % 8 == 0 || i + 1 == visores)
                while (!plazo.hasExpired() && !TodosIdentificados())
                    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        Vaciar();
    }

    bool TodosIdentificados() const
    {
        int n = 0;
        for (const auto &c : servicio.Servidor.Conexiones())
            n += c->Identificado ? 1 : 0;
        // Compared with the clients created so far, not the final number, so the constructor can
        // use it after each group.
        return n == int(clientes.size());
    }

    // Lets the queued frames go and the viewers read them.
    void Vaciar()
    {
        for (int ronda = 0; ronda < 2000; ++ronda) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            bool pendiente = false;
            for (const auto &c : servicio.Servidor.Conexiones())
                pendiente |= c->Socket()->bytesToWrite() > 0;
            for (auto &s : clientes)
                s->readAll();
            // Ends at the first round in which no server socket has bytes left to write; the round
            // limit keeps a stalled viewer from hanging the benchmark.
            if (!pendiente)
                break;
        }
    }

    static QByteArray Logon()
    {
        const QString texto = QStringLiteral("00050005Dravu0007tamvilo");
        const QByteArray carga(reinterpret_cast<const char *>(texto.utf16()), texto.size() * 2);
        // The prefix counts bytes, not characters: 24 UTF-16 characters are 48 bytes, giving
        // 00000030.
        return QByteArray::number(carga.size(), 16).toUpper().rightJustified(8, '0') + carga;
    }

    platform::ManualPerformanceClock reloj;
    std::int64_t contador = 0;
    TCarrera carrera{reloj, contador};
    RegistroMudo registro;
    // Built from carrera.S, so it must stay declared after carrera; destruction runs in reverse,
    // clients first.
    TServicioVisores servicio{carrera.S};
    std::vector<std::unique_ptr<QTcpSocket>> clientes;
};

void BM_VisoresPasada(benchmark::State &state)
{
    ServicioBanco banco(20, 30, int(state.range(0)));
    if (!banco.TodosIdentificados()) {
        state.SkipWithError("viewers did not log on");
        return;
    }
    std::vector<double> duraciones;
    duraciones.reserve(1 << 16);
    const TListaVueltas &vueltas = banco.carrera.S.Vueltas;
    qsizetype i = 0;
    for (auto _ : state) {
        // 20 cars of 30 laps give 600 entries, and the index wraps round to reuse them.
        const TVueltaCorredor *v = vueltas[i++ % vueltas.Count()];
        const auto t0 = std::chrono::steady_clock::now();
        banco.servicio.EnviarVuelta(*v->Coche);
        banco.servicio.EnviarLineaVuelta(*v);
        const auto t1 = std::chrono::steady_clock::now();
        duraciones.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        // Draining every 16 passings bounds the queues without adding to the measured time.
        if (i % 16 == 0) {
            state.PauseTiming();
            banco.Vaciar();
            state.ResumeTiming();
        }
    }
    std::sort(duraciones.begin(), duraciones.end());
    if (!duraciones.empty()) {
        // With 1000 sorted samples this reads index 990.
        state.counters["p99_us"] = duraciones[std::min(duraciones.size() - 1, duraciones.size() * 99 / 100)];
        state.counters["p50_us"] = duraciones[duraciones.size() / 2];
    }
}

BENCHMARK(BM_VisoresPasada)->Arg(100)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

void BM_VisoresEstadoCompleto(benchmark::State &state)
{
    ServicioBanco banco(60, 1000, 1);
    if (!banco.TodosIdentificados()) {
        state.SkipWithError("viewer did not log on");
        return;
    }
    TConexion *visor = banco.servicio.Servidor.Conexiones().front().get();
    for (auto _ : state) {
        banco.servicio.EnviarEstadoCompleto(visor);
        state.PauseTiming();
        banco.Vaciar();
        state.ResumeTiming();
    }
    state.counters["laps"] = double(banco.carrera.S.Vueltas.Count());
}

BENCHMARK(BM_VisoresEstadoCompleto)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

// The scoreboard after a lap: the standings refresh rebuilds every car's row, and each placed car within
// MaxPosiciones (10) sends its position line through the serial port. Measured: the time the UI thread spends
// handing one refresh of a 60-car field to the port (writes are queued, never waited for), and the bytes it
// queues. The backlog counters give what those bytes cost a 9600-baud 8N1 line (10 bits a byte).
#include "BenchApplication.h"
#include "ComPort.h"
#include "uCoche.h"
#include "uScoreboard.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <memory>
#include <stdlib.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace timing;

// The device side of a pseudo-terminal, drained so the line never fills.
class PtyScoreboard {
public:
    PtyScoreboard()
    {
        master_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
        grantpt(master_);
        unlockpt(master_);
        nombre_ = QString::fromLocal8Bit(ptsname(master_));
    }
    ~PtyScoreboard() { ::close(master_); }
    QString Nombre() const { return nombre_; }
    qint64 Drenar()
    {
        char buf[4096];
        qint64 total = 0;
        for (ssize_t n; (n = ::read(master_, buf, sizeof buf)) > 0;)
            total += n;
        return total;
    }

private:
    int master_ = -1;
    QString nombre_;
};

void BM_ScoreboardPorVuelta(benchmark::State &state)
{
    bench::EnsureApplication();
    constexpr int coches = 60;
    PtyScoreboard pty;
    TComPort puerto;
    TScoreboard marcador;
    marcador.AsignarPuerto(&puerto);
    marcador.Ajustes.Setup = pty.Nombre() + QStringLiteral(",9600,8,N,1");
    marcador.Activar(true);
    std::vector<std::unique_ptr<TCoche>> lista;
    for (int i = 1; i <= coches; ++i) {
        auto c = std::make_unique<TCoche>();
        c->Posicion = i;
        c->Numero = c->Dorsal = i;
        c->Vueltas = 12;
        lista.push_back(std::move(c));
    }
    const double t = (7 * 60 + 31) / 86400.0;
    qint64 bytes = 0;
    for (const auto &c : lista)
        if (c->Posicion <= marcador.Ajustes.MaxPosiciones.valor)
            bytes += marcador.LineaPaso(*c, t).toLatin1().size();
    qint64 leidos = 0;
    for (auto _ : state) {
        for (auto &c : lista)
            marcador.EnviarPaso(*c, t);
        state.PauseTiming();
        QCoreApplication::processEvents();
        leidos += pty.Drenar();
        state.ResumeTiming();
    }
    QCoreApplication::processEvents();
    leidos += pty.Drenar();
    const double msLinea = bytes * 10.0 / 9600.0 * 1000.0;
    state.counters["bytes_per_lap"] = double(bytes);
    state.counters["wire_ms_per_lap_9600"] = msLinea;
    // Refreshes a second the line carries before a backlog builds (the race-time line takes 15 bytes a second).
    state.counters["max_laps_per_s_9600"] = (960.0 - 15.0) / double(bytes);
    state.counters["bytes_read_per_lap"] = double(leidos) / double(state.iterations());
}
BENCHMARK(BM_ScoreboardPorVuelta)->Unit(benchmark::kMicrosecond);

}  // namespace

// Start-up of the timing program as a user meets it: the kolvar program beside this benchmark is started
// off-screen on a folder of its own, and timed until its race window is created and its message loop answers;
// its peak memory is read once the window is shown. Also the memory that a race of 60 cars x 1000 laps adds.
#include "RaceBench.h"
#include "uConfig.h"
#include "uListaVueltas.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>

#include "BenchApplication.h"
#include "ProcesoBench.h"

#include <memory>

#include <malloc.h>

namespace {

// A program folder of its own, as an installation has it: the program, its resources, the settings and the default
// data folder; and a runtime folder.
struct Carpeta {
    Carpeta()
    {
        bench::InstalarPrograma(QStringLiteral("kolvar"), dir.path());
        QDir(dir.path()).mkpath(QStringLiteral("run"));
        QFile::setPermissions(dir.filePath(QStringLiteral("run")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile ini(dir.filePath(QStringLiteral("kolvar.ini")));
        ini.open(QIODevice::WriteOnly);
        ini.write("[CONFIGURACION]\r\nCarpetaDatos=Datos\r\nIdioma=es\r\nMultiInstancia=0\r\nDebugMode=0\r\n[CARRERA]\r\nDuracion=300\r\n[ALARMAS]\r\n"
                  "volumen=10000\r\n[MONITOR]\r\nMostrar=0\r\n");
    }
    QTemporaryDir dir;
};

struct Arranque {
    double segundos = -1;  // until the race window answers from its message loop
    double picoMB = 0;     // peak memory once the window is shown
};

Arranque ArrancarKolvar(const Carpeta &c)
{
    Arranque r;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), c.dir.filePath(QStringLiteral("run")));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer t;
    t.start();
    p.start(c.dir.filePath(QStringLiteral("kolvar")), {});
    if (!p.waitForStarted(5000))
        return r;
    // The single-instance socket answers an activation only from the running message loop.
    const QString socket = c.dir.filePath(QStringLiteral("run/kolvar-instance"));
    while (t.elapsed() < 20000 && p.state() == QProcess::Running) {
        QLocalSocket s;
        s.connectToServer(socket);
        if (s.waitForConnected(5)) {
            s.write("activate\n");
            s.waitForBytesWritten(1000);
            if (s.state() == QLocalSocket::ConnectedState)
                s.waitForDisconnected(20000);
            r.segundos = t.elapsed() / 1000.0;
            break;
        }
        QThread::msleep(2);
    }
    QThread::msleep(400);  // the start-up timer shows the window
    r.picoMB = bench::MegasProceso(p.processId(), "VmHWM:");
    p.kill();
    p.waitForFinished(5000);
    return r;
}

// Adds n drivers to the data folder's database; false when a row could not be stored.
bool Pilotos(const QString &carpetaDatos, int n)
{
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("pilotos_bench"));
        db.setDatabaseName(carpetaDatos + QStringLiteral("/kolvar.db"));
        db.open();
        db.transaction();
        QSqlQuery q(db);
        q.prepare(QStringLiteral("INSERT INTO PILOTO (nombre, Nick, transponder, activo) VALUES (?, ?, ?, 'S')"));
        for (int i = 1; i <= n; ++i) {
            q.bindValue(0, QStringLiteral("Piloto %1").arg(i));
            q.bindValue(1, QStringLiteral("P%1").arg(i));
            q.bindValue(2, QString::number(100000 + i));
            if (!q.exec()) {
                if (ok)
                    qWarning("%s", qPrintable(q.lastError().text()));
                ok = false;
            }
        }
        ok = db.commit() && ok;
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("pilotos_bench"));
    return ok;
}

void Informar(benchmark::State &state, const Arranque &a)
{
    if (a.segundos < 0) {
        state.SkipWithError("kolvar did not start (build the kolvar target first)");
        return;
    }
    state.SetIterationTime(a.segundos);
    state.counters["peak_MB"] = a.picoMB;
}

void BM_ArranqueCarpetaVacia(benchmark::State &state)
{
    bench::EnsureApplication();
    for (auto _ : state) {
        Carpeta c;
        Informar(state, ArrancarKolvar(c));
    }
}
BENCHMARK(BM_ArranqueCarpetaVacia)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Arranque2000Pilotos(benchmark::State &state)
{
    bench::EnsureApplication();
    Carpeta c;
    ArrancarKolvar(c);  // creates the database
    if (!Pilotos(c.dir.filePath(QStringLiteral("Datos")), 2000)) {
        state.SkipWithError("the drivers could not be stored");
        return;
    }
    for (auto _ : state)
        Informar(state, ArrancarKolvar(c));
}
BENCHMARK(BM_Arranque2000Pilotos)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The memory a race of 60 cars x 1000 laps holds in the race data: cars, their lap lists and the session laps.
void BM_MemoriaCarrera_60x1000(benchmark::State &state)
{
    for (auto _ : state) {
        // Heap bytes in use, not the resident size: memory freed by an earlier benchmark is reused without showing.
        const double antes = double(mallinfo2().uordblks) / (1024.0 * 1024.0);
        auto config = std::make_unique<timing::TConfiguracion>();
        auto vueltas = std::make_unique<timing::TListaVueltas>();
        for (int i = 1; i <= 60; ++i) {
            auto *c = new timing::TCoche;
            c->IdPiloto = c->Dorsal = i;
            c->SetNombre(QStringLiteral("Piloto %1").arg(i));
            config->Coches << c;
        }
        bench::AgregarVueltas(config->Coches, 1000, *vueltas);
        state.counters["race_MB"] = double(mallinfo2().uordblks) / (1024.0 * 1024.0) - antes;
        vueltas.reset();
        config.reset();
    }
}
BENCHMARK(BM_MemoriaCarrera_60x1000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

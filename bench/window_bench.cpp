// The race window under load from outside: 3,000 unknown transponders in a practice, a race file of 10,000 cars,
// 2,000 pipe orders of 64 KB (memory kept afterwards) and the settings check of a 100 MB kolvar.ini.
#include "HistoricalBests.h"
#include "IniFile.h"
#include "ManagerServices.h"
#include "PipeFrame.h"
#include "PipeServer.h"
#include "ProgramaKolvar.h"
#include "ReceptorVueltas.h"
#include "uAjustes.h"
#include "uFrmMain.h"
#include "uGlobal.h"
#include "uKolvar.h"
#include "uLVLog.h"

#include <QAction>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "BenchApplication.h"

#include <chrono>
#include <functional>
#include <memory>

#include <malloc.h>

namespace {

using namespace timing;

bool Esperar(const std::function<bool()> &condicion, int ms = 20000)
{
    QDeadlineTimer plazo(ms);
    while (!condicion()) {
        if (plazo.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Bytes the program holds in the heap (what RSS also counts freed but not yet returned pages of).
double MegasEnUso() { return double(mallinfo2().uordblks + mallinfo2().hblkhd) / (1024 * 1024); }

double MegasResidentes()
{
    malloc_trim(0);
    QFile f(QStringLiteral("/proc/self/status"));
    f.open(QIODevice::ReadOnly);
    for (const QByteArray &linea : f.readAll().split('\n'))
        if (linea.startsWith("VmRSS:"))
            return linea.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

void Escribir(const QString &ruta, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(ruta).path());
    QFile f(ruta);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
}

// The timing program started once, in a folder of its own, with every box answered by its first button.
class Programa {
public:
    static Programa &Instancia()
    {
        static Programa p;
        return p;
    }
    QString Ruta(const QString &nombre) const { return dir_.filePath(nombre); }
    bool Listo() const { return FrmMain && !EnArranque; }

    // A new session of the window: the cars and laps of the previous one go.
    void SesionNueva()
    {
        if (FrmMain->CarreraIniciada())
            FrmMain->FinalizarCarrera(true);
        FrmMain->ReiniciarSesion();
        QCoreApplication::processEvents();
    }

    ~Programa()
    {
        // A background load still running at exit would query a torn-down SQL driver.
        if (FrmMain && FrmMain->CargadorMejores)
            FrmMain->CargadorMejores->Detener();
    }

private:
    Programa()
    {
        bench::EnsureApplication();
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(Ruta(QStringLiteral("run"))));
        QDir().mkpath(Ruta(QStringLiteral("run")));
        QFile::setPermissions(Ruta(QStringLiteral("run")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QByteArray ini = "[CONFIGURACION]\r\nCarpetaDatos=Datos\r\n[CARRERA]\r\n[ALARMAS]\r\n[MONITOR]\r\n";
        Escribir(Ruta(QStringLiteral("resources/kolvar.ini")), ini);
        Escribir(Ruta(QStringLiteral("kolvar.ini")), ini);
        const QDir semillas(QStringLiteral(KOLVAR_BENCH_RESOURCES "/sql"));
        QDir().mkpath(Ruta(QStringLiteral("resources/sql")));
        for (const QString &f : semillas.entryList(QDir::Files))
            QFile::copy(semillas.filePath(f), Ruta(QStringLiteral("resources/sql/") + f));
        ProgramaKolvar::Opciones o;
        o.carpetaPrograma = dir_.path();
        o.iniPorDefecto = Ruta(QStringLiteral("resources/kolvar.ini"));
        o.esperaSplashMs = 0;
        o.esperaReinicioMs = 0;
        programa_ = std::make_unique<ProgramaKolvar>(QStringList{}, o);
        if (programa_->Arrancar())
            Esperar([] { return !EnArranque; });
    }

    QTemporaryDir dir_;
    std::unique_ptr<ProgramaKolvar> programa_;
};

// Times `medir` on a new session prepared by `preparar`; the window must then list `coches` cars.
void MedirSesion(benchmark::State &state, const std::function<bool()> &preparar, const std::function<void()> &medir,
                 int coches)
{
    Programa &p = Programa::Instancia();
    if (!p.Listo())
        return state.SkipWithError("the race window did not start");
    for (auto _ : state) {
        state.PauseTiming();
        p.SesionNueva();
        if (!preparar())
            return state.SkipWithError("the session could not be prepared");
        state.ResumeTiming();
        medir();
        QCoreApplication::processEvents();
        state.PauseTiming();
        if (FrmMain->ListaCoches().size() != coches)
            return state.SkipWithError("the window does not list every car");
        state.ResumeTiming();
    }
}

// Practice per driver: each unknown transponder becomes a car of the running session.
void BM_TranspondersDesconocidos(benchmark::State &state)
{
    const int n = int(state.range(0));
    MedirSesion(
        state,
        [] {
            FrmMain->PrepararCarrera(true, false, false);
            return Esperar([] { return FrmMain->CarreraIniciada(); });
        },
        [n] {
            for (int i = 0; i < n; ++i)
                FrmMain->ReceptorVueltas().Vuelta(QStringLiteral("A"), nullptr, QStringLiteral("T%1").arg(i), 1000 + i,
                                                  nullptr, 0, 0);
        },
        n);
}
BENCHMARK(BM_TranspondersDesconocidos)->Arg(3000)->Unit(benchmark::kMillisecond)->Iterations(1);

// A manager's race file opened from the toolbar.
void BM_FicheroCarreraCoches(benchmark::State &state)
{
    const int n = int(state.range(0));
    QByteArray texto = "manager: KOLGEST\r\ndescription: Bench\r\nrace: 3\r\nrun: 90\r\nduration: 300\r\ncars: " +
                       QByteArray::number(n) + "\r\n";
    for (int i = 1; i <= n; ++i)
        texto += "car: " + QByteArray::number(i) + " " + QByteArray::number(100000 + i) + " " +
                 QByteArray::number(500000 + i) + " 0 Piloto" + QByteArray::number(i) + "\r\n";
    const QString fichero = Programa::Instancia().Ruta(QStringLiteral("meeting/bench.rcf"));
    Escribir(fichero, texto);
    MedirSesion(
        state,
        [fichero] {
            FrmMain->ServiciosGestor().DialogoAbrir = [fichero](const QString &) { return fichero; };
            return true;
        },
        [] { FrmMain->findChild<QAction *>(QStringLiteral("BtnAbrirCarrera"))->trigger(); }, n);
}
BENCHMARK(BM_FicheroCarreraCoches)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

// 2,000 orders of 64 KB through the pipe, each refused (not a race file) with a reply of about the same size: the
// memory the program keeps afterwards.
void BM_OrdenesTuberia64KB(benchmark::State &state)
{
    Programa &p = Programa::Instancia();
    if (!p.Listo())
        return state.SkipWithError("the race window did not start");
    const int n = int(state.range(0));
    const QString orden = QStringLiteral("race:/") + QString(32000, QLatin1Char('x'));
    const QByteArray marco = *EncodePipeMessage(orden);
    double antes = 0, despues = 0, usoAntes = 0, usoDespues = 0;
    qint64 respuestas = 0;
    for (auto _ : state) {
        antes = MegasResidentes();
        usoAntes = MegasEnUso();
        auto socket = std::make_unique<QLocalSocket>();
        QLocalSocket &cliente = *socket;
        cliente.connectToServer(PipeServer::SocketPath(QStringLiteral("KOLVAR")));
        if (!cliente.waitForConnected(2000))
            return state.SkipWithError("no pipe");
        // Every refusal comes back to this client: counted, not kept, so that it is not taken for the program's
        // memory.
        respuestas = 0;
        QObject::connect(&cliente, &QLocalSocket::readyRead, [&] { respuestas += cliente.readAll().size(); });
        // The client lives in this process too: it writes as the pipe takes the bytes, so that its own buffer
        // does not count as the program's memory.
        for (int i = 0; i < n; ++i) {
            cliente.write(marco);
            Esperar([&] { return cliente.bytesToWrite() < 4 * marco.size(); });
        }
        const qsizetype antesLog = FrmLOG->Modelo().Eventos().size();
        Esperar([&] { return cliente.bytesToWrite() == 0 && FrmMain->ServiciosGestor().Canal().Servidor().Waiting() == 0; },
                120000);
        Esperar([] { return false; }, 500);
        cliente.disconnectFromServer();
        socket.reset();
        Esperar([] { return false; }, 200);
        despues = MegasResidentes();
        usoDespues = MegasEnUso();
        benchmark::DoNotOptimize(antesLog);
    }
    qsizetype textoLog = 0;
    for (const TLogItem &e : FrmLOG->Modelo().Eventos())
        textoLog += e.Texto.capacity() * 2;
    state.counters["log_MB"] = double(textoLog) / (1024 * 1024);
    state.counters["respuestas_MB"] = double(respuestas) / (1024 * 1024);
    state.counters["RSS_antes_MB"] = antes;
    state.counters["RSS_despues_MB"] = despues;
    state.counters["crecimiento_MB"] = despues - antes;
    state.counters["heap_crecimiento_MB"] = usoDespues - usoAntes;
}
BENCHMARK(BM_OrdenesTuberia64KB)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(1);

// What start-up does with kolvar.ini before its question: a file of 100 MB.
void BM_AjustesDe100MB(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString ruta = dir.filePath(QStringLiteral("kolvar.ini"));
    {
        QFile f(ruta);
        f.open(QIODevice::WriteOnly);
        f.write("[CONFIGURACION]\r\nCarpetaDatos=Datos\r\n[CARRERA]\r\n[ALARMAS]\r\n[MONITOR]\r\n");
        const QByteArray linea = "Clave=" + QByteArray(94, 'v') + "\r\n";
        for (int i = 0; i < 1000000; ++i)
            f.write(linea);
    }
    const double antes = MegasResidentes();
    double pico = antes;
    for (auto _ : state) {
        const QString problema = platform::IniFile::sizeProblem(ruta);
        const bool legible = problema.isEmpty() && ComprobarFicheroConfiguracion(ruta);
        benchmark::DoNotOptimize(legible);
        pico = std::max(pico, MegasResidentes());
    }
    state.counters["crecimiento_MB"] = pico - antes;
}
BENCHMARK(BM_AjustesDe100MB)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

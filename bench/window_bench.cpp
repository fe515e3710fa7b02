// The race window under load from outside: 3,000 unknown transponders in a practice, a race file of 10,000 cars,
// 2,000 pipe orders of 64 KB (memory kept afterwards) and the settings check of a 100 MB kolvar.ini.
#include "HistoricalBests.h"
#include "IniFile.h"
#include "ManagerServices.h"
#include "PipeFrame.h"
#include "PipeServer.h"
#include "Prompt.h"
#include "ProgramaKolvar.h"
#include "RaceControl.h"
#include "ReceptorVueltas.h"
#include "uAjustes.h"
#include "uCoche.h"
#include "uFrmMain.h"
#include "uGlobal.h"
#include "uKolvar.h"
#include "uLVLog.h"
#include "uDBPiloto.h"
#include "uFrmMonitor.h"
#include "uListaVueltas.h"
#include "uIdiomas.h"

#include <QAction>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <QEventLoop>
#include <benchmark/benchmark.h>

#include "BenchApplication.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include <malloc.h>
#include <time.h>

namespace {

using namespace timing;

using bench::Esperar;

// Bytes the program holds in the heap (what RSS also counts freed but not yet returned pages of).
double MegasEnUso() { return double(mallinfo2().uordblks + mallinfo2().hblkhd) / (1024 * 1024); }

// A field of /proc/self/status given in kB ("VmRSS:"), in MB.
double MegasDeEstado(const QByteArray &campo)
{
    QFile f(QStringLiteral("/proc/self/status"));
    f.open(QIODevice::ReadOnly);
    for (const QByteArray &linea : f.readAll().split('\n'))
        if (linea.startsWith(campo))
            return linea.mid(campo.size()).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

double MegasResidentes()
{
    malloc_trim(0);
    return MegasDeEstado("VmRSS:");
}

// The resident memory's high-water mark since the process started or since "5" was written to clear_refs.
double MegasPicoResidentes() { return MegasDeEstado("VmHWM:"); }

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
    // Whether the window has started; its own dialogs are modal, so a benchmark never waits for a person: the
    // relaunch question (met when a benchmark starts a run after another left laps) and the others take the
    // answers that need nobody: a new session, nothing chosen, nothing printed.
    bool Listo()
    {
        if (!FrmMain || EnArranque)
            return false;
        FrmMain->Carrera->S.Dialogos = &dialogos_;
        return true;
    }

    // A new session of the window: the cars and laps of the previous one go.
    void SesionNueva()
    {
        if (FrmMain->CarreraIniciada())
            FrmMain->FinalizarCarrera(true);
        FrmMain->ReiniciarSesion();
        QCoreApplication::processEvents();
    }

    ~Programa() { DetenerCargas(); }

    // Stops the background load of the drivers' best results. Each benchmark stops it when done: at exit, Qt's
    // globals that were first used during the run go before this object does, and a query still running then
    // reads torn-down state (the crash at exit seen after a race file of 10,000 cars).
    static void DetenerCargas()
    {
        if (FrmMain && FrmMain->CargadorMejores)
            FrmMain->CargadorMejores->Detener();
    }
    struct Parada {
        Parada() = default;
        Parada(const Parada &) = delete;
        Parada &operator=(const Parada &) = delete;
        ~Parada() { DetenerCargas(); }
    };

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
            Esperar([] { return !EnArranque; }, 120000);
    }

    RaceDialogs dialogos_;

    QTemporaryDir dir_;
    std::unique_ptr<ProgramaKolvar> programa_;
};

// Times `medir` on a new session prepared by `preparar`; the window must then list `coches` cars.
void MedirSesion(benchmark::State &state, const std::function<bool()> &preparar, const std::function<void()> &medir,
                 int coches)
{
    Programa &p = Programa::Instancia();
    const Programa::Parada parada;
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
BENCHMARK(BM_TranspondersDesconocidos)->Arg(750)->Arg(3000)->Arg(12000)->Unit(benchmark::kMillisecond)->Iterations(1);

// The operator stops a practice that thousands of unknown transponders joined: every car is finished at once.
void BM_FinEntrenamiento(benchmark::State &state)
{
    const int n = int(state.range(0));
    const platform::PromptHandler anterior =
        platform::SetPromptHandler([](const platform::PromptRequest &) { return platform::Button::Yes; });
    MedirSesion(
        state,
        [n] {
            FrmMain->PrepararCarrera(true, false, false);
            if (!Esperar([] { return FrmMain->CarreraIniciada(); }))
                return false;
            for (int i = 0; i < n; ++i)
                FrmMain->ReceptorVueltas().Vuelta(QStringLiteral("A"), nullptr, QStringLiteral("T%1").arg(i), 1000 + i,
                                                  nullptr, 0, 0);
            QCoreApplication::processEvents();
            return true;
        },
        [] { FrmMain->IniciarDetenerCarrera(true); }, n);
    platform::SetPromptHandler(anterior);
}
BENCHMARK(BM_FinEntrenamiento)->Arg(3000)->Unit(benchmark::kMillisecond)->Iterations(1);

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

// The timing program's own race file of 10 cars whose first driver's name (and the description) has 2 MB (16
// characters: the same file with ordinary texts): opening
// it from the toolbar (read, drivers stored, lists filled), then drawing the whole race window, car list and lap
// list with their headings, as every repaint does.
void BM_FicheroCarreraTextoLargo(benchmark::State &state)
{
    const int largo = int(state.range(0));
    constexpr int coches = 10;
    const QByteArray enorme(largo, 'N');
    QByteArray texto = "description: " + enorme + "\r\nduration: 300\r\ncars: 10\r\n";
    for (int i = 1; i <= coches; ++i)
        texto += "car: " + QByteArray::number(i) + " 0 " + QByteArray::number(600000 + i) + " 0 " +
                 (i == 1 ? enorme : "Piloto" + QByteArray::number(i)) + "\r\n";
    const QString fichero = Programa::Instancia().Ruta(QStringLiteral("meeting/largo.rcf"));
    Escribir(fichero, texto);
    double abrir = 0, pintar = 0;
    MedirSesion(
        state,
        [fichero] {
            FrmMain->ServiciosGestor().DialogoAbrir = [fichero](const QString &) { return fichero; };
            FrmMain->show();
            return true;
        },
        [&] {
            QElapsedTimer t;
            t.start();
            FrmMain->findChild<QAction *>(QStringLiteral("BtnAbrirCarrera"))->trigger();
            QCoreApplication::processEvents();
            abrir = t.nsecsElapsed() / 1e6;
            t.restart();
            constexpr int veces = 3;
            for (int i = 0; i < veces; ++i)
                benchmark::DoNotOptimize(FrmMain->grab());
            pintar = t.nsecsElapsed() / 1e6 / veces;
        },
        coches);
    state.counters["abrir_ms"] = abrir;
    state.counters["pintar_ms"] = pintar;
}
BENCHMARK(BM_FicheroCarreraTextoLargo)->Arg(16)->Arg(2 * 1024 * 1024)->Unit(benchmark::kMillisecond)->Iterations(1);

// 2,000 orders of 64 KB through the pipe, each refused (not a race file) with a reply of about the same size: the
// memory the program keeps afterwards.
void BM_OrdenesTuberia64KB(benchmark::State &state)
{
    Programa &p = Programa::Instancia();
    const Programa::Parada parada;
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

// The manager's run of 60 registered cars (transponders 700001..700060) as a race file; its path. The run lasts
// longer than a million laps of 30 s spread over 60 cars (500,000 s), so that every passing counts.
QString CarreraDe60Coches(Programa &p)
{
    constexpr int coches = 60;
    const QSqlDatabase db = FrmPilotos->DB();
    for (int i = 1; i <= coches; ++i) {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("INSERT OR REPLACE INTO PILOTO (piloto_id, nombre) VALUES (?, ?)"));
        q.addBindValue(9000 + i);
        q.addBindValue(QStringLiteral("Piloto largo %1").arg(i));
        q.exec();
        q.prepare(QStringLiteral("INSERT OR REPLACE INTO INSCRIPCION_PRUEBA (inscripcion_id, prueba_id, piloto_id, "
                                 "transponder) VALUES (?, 7, ?, ?)"));
        q.addBindValue(9000 + i);
        q.addBindValue(9000 + i);
        q.addBindValue(QString::number(700000 + i));
        q.exec();
    }
    QByteArray texto = "manager: KOLGEST\r\ndescription: Resistencia\r\nrace: 7\r\nrun: 91\r\nduration: 600000\r\n"
                       "min_lap_time: 0.1\r\ncars: 60\r\n";
    for (int i = 1; i <= coches; ++i)
        texto += "car: " + QByteArray::number(i) + " " + QByteArray::number(9000 + i) + " " +
                 QByteArray::number(700000 + i) + " 0 Piloto" + QByteArray::number(i) + "\r\n";
    const QString fichero = p.Ruta(QStringLiteral("meeting/larga.rcf"));
    Escribir(fichero, texto);
    return fichero;
}

// A new session with the race file's cars, started; false when it did not start with all of them.
bool IniciarCarrera(Programa &p, const QString &fichero, int coches)
{
    p.SesionNueva();
    FrmMain->ServiciosGestor().DialogoAbrir = [fichero](const QString &) { return fichero; };
    FrmMain->findChild<QAction *>(QStringLiteral("BtnAbrirCarrera"))->trigger();
    FrmMain->PrepararCarrera(false, false, false);
    return Esperar([] { return FrmMain->CarreraIniciada(); }) && FrmMain->ListaCoches().size() == coches;
}

// A passing of the car with transponder 700000 + coche, found as the counters' events find it.
void Pasar(int coche, std::int64_t ms)
{
    const QString tx = QString::number(700000 + coche);
    TCoche *c = nullptr, *piloto = nullptr;
    FrmMain->Carrera->S.Config.Coches.BuscarPorTransponder(tx, c, piloto);
    FrmMain->ReceptorVueltas().Vuelta(QStringLiteral("A"), c, tx, ms, piloto, 0, 0);
}

// A long race as a race director runs it: a manager's run of 60 registered cars opened from the toolbar, started,
// and up to 100,000 laps fed as passings of the lap counter (the shorter races show how the cost grows per lap).
// What the window keeps per lap beyond the race data, the cost of a passing at the start and at the end, and the
// answer to a refused pipe order at the end.
void BM_CarreraLarga(benchmark::State &state)
{
    Programa &p = Programa::Instancia();
    const Programa::Parada parada;
    if (!p.Listo())
        return state.SkipWithError("the race window did not start");
    constexpr int coches = 60;
    const int vueltas = int(state.range(0));
    const QString fichero = CarreraDe60Coches(p);

    // A refused order's answer: the window takes the pipe's messages on its own thread, between passings.
    const QByteArray orden = *EncodePipeMessage(QStringLiteral("race:") + fichero);
    auto rechazo = [&orden]() -> double {
        QLocalSocket cliente;
        cliente.connectToServer(PipeServer::SocketPath(QStringLiteral("KOLVAR")));
        if (!cliente.waitForConnected(2000))
            return -1;
        Esperar([] { return FrmMain->ServiciosGestor().Canal().Conectado(); }, 2000);
        QElapsedTimer t;
        t.start();
        cliente.write(orden);
        cliente.flush();
        if (!Esperar([&] { return cliente.bytesAvailable() > 4; }, 10000))
            return -1;
        const double ms = t.nsecsElapsed() / 1e6;
        cliente.disconnectFromServer();
        Esperar([] { return !FrmMain->ServiciosGestor().Canal().Conectado(); }, 2000);
        return ms;
    };

    for (auto _ : state) {
        if (!IniciarCarrera(p, fichero, coches))
            return state.SkipWithError("the race did not start with its 60 cars");
        TListaCoches &enCarrera = FrmMain->Carrera->S.Config.Coches;
        for (int i = 1; i <= coches; ++i) {
            TCoche *c = nullptr, *piloto = nullptr;
            enCarrera.BuscarPorTransponder(QString::number(700000 + i), c, piloto);
            if (!c)
                return state.SkipWithError("a registered car has no transponder of its own");
        }
        const double rechazoInicio = rechazo();
        QCoreApplication::processEvents();
        malloc_trim(0);
        const double antes = MegasEnUso();
        // Each car passes every 30 s, 0.4 s after the one before it; the window's events run as they would between
        // passings of a real lap counter.
        constexpr int tramo = 1000;
        double inicio = 0, fin = 0, mitad = 0;
        QElapsedTimer t;
        const int pasadas = vueltas + coches;  // a car's first passing starts its first lap
        for (int n = 0; n < pasadas; ++n) {
            if (n == pasadas / 2)
                mitad = MegasEnUso();
            if (n % tramo == 0)
                t.start();
            const int coche = n % coches + 1;
            const std::int64_t ms = std::int64_t(n / coches) * 30000 + coche * 400;
            Pasar(coche, ms);
            if (n % coches == coches - 1)
                QCoreApplication::processEvents();
            if (n % tramo == tramo - 1) {
                const double us = double(t.nsecsElapsed()) / 1000.0 / tramo;
                if (n < 2 * tramo)
                    inicio = n < tramo ? us : std::min(inicio, us);
                fin = us;
            }
        }
        QCoreApplication::processEvents();
        const double despues = MegasEnUso();
        const double rechazoFin = rechazo();
        const int contadas = FrmMain->VueltasSesion().Count();
        state.PauseTiming();
        if (FrmMain->ListaCoches().size() != coches)
            return state.SkipWithError("passings of the race's cars made cars of their own");
        // The race data itself: the same laps as the lap list holds them, built apart.
        double datos = 0;
        {
            malloc_trim(0);
            const double a = MegasEnUso();
            auto lista = std::make_unique<TListaVueltas>();
            for (int n = 0; n < contadas; ++n) {
                auto *v = new TVueltaCorredor;
                v->NumeroVuelta = n / coches + 1;
                v->Origen = QStringLiteral("A");
                lista->AgregarVuelta(v);
            }
            datos = MegasEnUso() - a;
        }
        state.counters["vueltas"] = contadas;
        state.counters["KB_por_vuelta"] = (despues - antes) * 1024.0 / std::max(1, contadas);
        // Once the race runs: what the second half of the laps added.
        state.counters["KB_por_vuelta_2a_mitad"] = (despues - mitad) * 1024.0 / std::max(1, contadas - contadas / 2);
        state.counters["datos_KB_por_vuelta"] = datos * 1024.0 / std::max(1, contadas);
        state.counters["pasada_inicio_us"] = inicio;
        state.counters["pasada_fin_us"] = fin;
        state.counters["orden_rechazada_inicio_ms"] = rechazoInicio;
        state.counters["orden_rechazada_fin_ms"] = rechazoFin;
        // The end of the race (its laps and results stored, its files written): the resident memory's peak
        // (the kernel's high-water mark, reset here) against what the race held while it ran. Sampling the heap
        // from a thread would stall the allocations it measures.
        const double megasCarrera = MegasResidentes();
        QFile picoReiniciado(QStringLiteral("/proc/self/clear_refs"));
        const bool reiniciado =
            picoReiniciado.open(QIODevice::WriteOnly | QIODevice::Unbuffered) && picoReiniciado.write("5") == 1;
        picoReiniciado.close();
        FrmMain->FinalizarCarrera(true);
        const double pico = MegasPicoResidentes();
        if (reiniciado) {
            state.counters["carrera_MB"] = megasCarrera;
            state.counters["fin_pico_MB"] = pico;
            state.counters["fin_pico_x"] = pico / std::max(1.0, megasCarrera);
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CarreraLarga)->Arg(20000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

// A million laps (a day of 60 cars is about 4.3 million) takes many minutes: it is there only when the command
// line asks for it by name, e.g. --benchmark_filter=BM_CarreraLarga/1000000.
[[maybe_unused]] const bool CarreraDeUnDia = [] {
    QFile f(QStringLiteral("/proc/self/cmdline"));
    if (!f.open(QIODevice::ReadOnly) || !f.readAll().contains("BM_CarreraLarga/1000000"))
        return false;
    benchmark::RegisterBenchmark("BM_CarreraLarga", BM_CarreraLarga)
        ->Arg(1000000)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    return true;
}();

// The window's CPU for each passing of a race as the lap counter delivers it to the program as a club runs it: the
// race window as its first start shows it (the car list alone, at its first size, with the real database file), 60
// cars each passing every 1.2 s give or take 10% (so cars pass each other and their rows move, about 50 passings a
// second in real time). The race first runs its first 150 s as fast as the window takes the passings (the field
// spreads over laps as it does in a real race), then the measured passings come in real time from a timer, so the
// window paints as it would between a counter's passings; the figure is the process's CPU time (every thread) over
// the measured passings. With the second argument 0 the same race runs with no window on the screen: counting and
// storing the laps alone, so that the difference is what showing them costs. The figure is split in the same run:
// the CPU of the passings themselves (race control, the lap stored, the models told) and the rest (the frames:
// painting, the event loop).
void BM_VentanaPasadasCpu(benchmark::State &state)
{
    Programa &p = Programa::Instancia();
    const Programa::Parada parada;
    if (!p.Listo())
        return state.SkipWithError("the race window did not start");
    constexpr int coches = 60;
    constexpr double vuelta = 1.2;    // s
    constexpr double previo = 150.0;  // s of race before the measure
    const int medidas = int(state.range(0));
    const bool enPantalla = state.range(1) != 0;
    const QString fichero = CarreraDe60Coches(p);
    const auto cpu = [] {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
    };
    const auto cpuHilo = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
    };
    double msPorPasada = 0, msEnLaPasada = 0;
    for (auto _ : state) {
        if (!IniciarCarrera(p, fichero, coches))
            return state.SkipWithError("the race did not start with its 60 cars");
        if (enPantalla)
            FrmMain->show();
        else
            FrmMain->hide();
        // Each car's next passing in race time (s); the same race at every run.
        std::mt19937 azar(78);
        std::uniform_real_distribution<double> variacion(0.9, 1.1);
        std::vector<double> siguiente(coches);
        for (int i = 0; i < coches; ++i)
            siguiente[std::size_t(i)] = 0.5 + i * vuelta / coches;
        const auto proxima = [&] { return int(std::min_element(siguiente.begin(), siguiente.end()) - siguiente.begin()); };
        const auto pasar = [&](int i) {
            Pasar(i + 1, std::int64_t(siguiente[std::size_t(i)] * 1000));
            siguiente[std::size_t(i)] += vuelta * variacion(azar);
        };
        for (int n = 0; siguiente[std::size_t(proxima())] < previo; ++n) {
            pasar(proxima());
            if (n % coches == coches - 1)
                QCoreApplication::processEvents();
        }
        QCoreApplication::processEvents();
        // From here the race time runs with the clock.
        QElapsedTimer reloj;
        reloj.start();
        const double origen = siguiente[std::size_t(proxima())];
        int n = 0;
        double cpuInicio = cpu(), enLasPasadas = 0;
        QEventLoop bucle;
        QTimer pasadas;
        pasadas.setTimerType(Qt::PreciseTimer);
        pasadas.setSingleShot(true);
        const auto programar = [&] {
            const double espera = (siguiente[std::size_t(proxima())] - origen) * 1000 - double(reloj.elapsed());
            pasadas.start(std::max(0, int(espera)));
        };
        QObject::connect(&pasadas, &QTimer::timeout, [&] {
            const double antes = cpuHilo();
            pasar(proxima());
            enLasPasadas += cpuHilo() - antes;
            if (++n == medidas)
                bucle.quit();
            else
                programar();
        });
        programar();
        bucle.exec();
        const double cpuFin = cpu();
        QCoreApplication::processEvents();
        msPorPasada = (cpuFin - cpuInicio) / medidas;
        msEnLaPasada = enLasPasadas / medidas;
        state.PauseTiming();
        if (!enPantalla)
            FrmMain->show();
        if (FrmMain->ListaCoches().size() != coches || FrmMain->VueltasSesion().Count() < medidas)
            return state.SkipWithError("the passings were not counted as laps");
        FrmMain->FinalizarCarrera(true);
        state.ResumeTiming();
    }
    state.counters["cpu_ms_por_pasada"] = msPorPasada;
    state.counters["en_la_pasada"] = msEnLaPasada;
    state.counters["frames"] = msPorPasada - msEnLaPasada;
}
BENCHMARK(BM_VentanaPasadasCpu)->Args({2000, 1})->Args({2000, 0})->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// The largest field a race file may bring, opened from the toolbar: how long the window is held.
void BM_CarreraDe10000Coches(benchmark::State &state)
{
    Programa &p = Programa::Instancia();
    const Programa::Parada parada;
    if (!p.Listo())
        return state.SkipWithError("the race window did not start");
    const int coches = int(state.range(0));
    QByteArray texto = "description: Campo enorme\r\nduration: 5\r\ncars: " + QByteArray::number(coches) + "\r\n";
    for (int i = 1; i <= coches; ++i)
        texto += "car: " + QByteArray::number(i) + " 0 " + QByteArray::number(100000 + i) + " 0 Piloto" +
                 QByteArray::number(i) + "\r\n";
    const QString fichero = p.Ruta(QStringLiteral("meeting/enorme.rcf"));
    Escribir(fichero, texto);
    for (auto _ : state) {
        p.SesionNueva();
        FrmMain->ServiciosGestor().DialogoAbrir = [fichero](const QString &) { return fichero; };
        FrmMain->findChild<QAction *>(QStringLiteral("BtnAbrirCarrera"))->trigger();
        QCoreApplication::processEvents();
        if (FrmMain->ListaCoches().size() != coches)
            return state.SkipWithError("the race file was not loaded");
    }
}
BENCHMARK(BM_CarreraDe10000Coches)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

// A speech vocabulary of 200,000 sections (about 3 MB), read as start-up reads it.
void BM_VocabularioVoz(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString ruta = dir.filePath(QStringLiteral("ttslanguages.ini"));
    {
        QFile f(ruta);
        f.open(QIODevice::WriteOnly);
        for (int i = 0; i < state.range(0); ++i)
            f.write("[L" + QByteArray::number(i) + "]\r\nvuelta=v\r\n");
    }
    for (auto _ : state) {
        TTTSLanguageList lista;
        lista.Cargar(ruta);
        if (lista.Idiomas().size() != std::size_t(state.range(0)))
            return state.SkipWithError("not every section was read");
    }
    state.counters["MB"] = double(QFileInfo(ruta).size()) / (1024 * 1024);
}
BENCHMARK(BM_VocabularioVoz)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(1);

// The options window's OK over that vocabulary: the edited copy's words go back to the list by name.
void BM_VocabularioVozPalabras(benchmark::State &state)
{
    TTTSLanguageList lista;
    for (int i = 0; i < state.range(0); ++i) {
        TTTSlanguage idioma;
        idioma.Nombre = QStringLiteral("L%1").arg(i);
        lista.Agregar(idioma);
    }
    std::vector<TTTSlanguage> editados = lista.Copia();
    for (auto _ : state) {
        editados.back().PonerPalabra(PalabraVoz::vuelta, QStringLiteral("v"));
        lista.TomarPalabras(editados);
        benchmark::DoNotOptimize(lista.Idiomas().back().vuelta());
    }
}
BENCHMARK(BM_VocabularioVozPalabras)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(1);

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

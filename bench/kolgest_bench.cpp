// Start-up of the manager on a database of 2000 drivers (and 5000, a national club's) and 300 races, with a full
// recent list: in this process, from the program block's first step to the main window with its data module; and as
// a user meets it, the kolgest program from its start until its message loop runs, off screen unless QT_QPA_PLATFORM
// names a platform (xcb on an X server).
#include "ProgramaGestor.h"
#include "uDataModel.h"
#include "uDatos.h"

#include "BenchApplication.h"
#include "IniFile.h"
#include "Paths.h"
#include "ProcesoBench.h"
#include "SingleInstance.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace {

struct CarpetaArranqueGestor {
    explicit CarpetaArranqueGestor(int pilotos = 2000)
    {
        const QString recursos = QStringLiteral(KOLVAR_BENCH_RESOURCES);
        QDir(dir.path()).mkpath(QStringLiteral("Datos"));
        const QString bd = dir.filePath(QStringLiteral("Datos/kolvar.db"));
        manager::TDataModel::CrearBaseDatos(bd, recursos);
        {
            auto db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("kolgest_bench"));
            db.setDatabaseName(bd);
            db.open();
            db.transaction();
            QSqlQuery q(db);
            q.prepare(QStringLiteral("INSERT INTO PILOTO (nombre, Nick, Club, Licencia) VALUES (?, '', ?, ?)"));
            for (int i = 0; i < pilotos; ++i) {
                q.addBindValue(QStringLiteral("Piloto %1").arg(i));
                q.addBindValue(QStringLiteral("Club %1").arg(i % 40));
                q.addBindValue(QStringLiteral("L%1").arg(i));
                q.exec();
            }
            q.prepare(QStringLiteral("INSERT INTO PRUEBA (nombre, campeonato_id) VALUES (?, 0)"));
            for (int i = 0; i < 300; ++i) {
                q.addBindValue(QStringLiteral("Prueba %1").arg(i));
                q.exec();
            }
            db.commit();
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("kolgest_bench"));
        platform::IniFile ini(dir.filePath(QStringLiteral("kolvar.ini")));
        platform::IniFile::Batch lote(ini);
        ini.writeString(QStringLiteral("CONFIGURACION"), QStringLiteral("CarpetaDatos"), QStringLiteral("Datos"));
        ini.writeInteger(QStringLiteral("PRUEBAS_RECIENTES"), QStringLiteral("Contador"), 6);
        for (int k = 1; k <= 6; ++k)
            ini.writeString(QStringLiteral("PRUEBAS_RECIENTES"), QStringLiteral("Prueba%1").arg(k),
                            QStringLiteral("%1, [F1] Liga: Prueba %1").arg(k));
    }
    QTemporaryDir dir;
};

void BM_KolgestArranque(benchmark::State &state)
{
    bench::EnsureApplication();
    CarpetaArranqueGestor carpeta(int(state.range(0)));
    qputenv("XDG_RUNTIME_DIR", carpeta.dir.filePath(QStringLiteral("run")).toUtf8());
    QDir(carpeta.dir.path()).mkpath(QStringLiteral("run"));
    for (auto _ : state) {
        manager::ProgramaGestor::Opciones o;
        o.ventana.carpetaEjecutable = carpeta.dir.path();
        o.ventana.mostrar = true;
        o.carpetaRecursos = QStringLiteral(KOLVAR_BENCH_RESOURCES);
        auto programa =
            std::make_unique<manager::ProgramaGestor>(QStringList{QStringLiteral("-noPipeRetry")}, std::move(o));
        programa->Arrancar();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(programa->Principal());
        state.PauseTiming();
        programa->Principal()->close();
        programa.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_KolgestArranque)->Arg(2000)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(10);

struct ArranqueProceso {
    double ventana = -1;  // seconds until the main window was made and shown, before the database opens
    double reposo = -1;   // seconds until the message loop runs, everything of the start done
    double picoMB = 0;
};

// The manager is timed through its pipe client. This process stands for the timing program: it holds its lock and
// serves the pipe. The manager connects when its main window has been shown; the stand-in then hangs up, and the
// manager connects again when its message loop hears of that.
ArranqueProceso ArrancarKolgest(const QString &carpeta)
{
    ArranqueProceso r;
    platform::SingleInstance kolvar(QStringLiteral("kolvar"));
    QLocalServer pipe;
    const QString ruta = platform::RuntimeFolder() + QStringLiteral("KOLVAR");
    QLocalServer::removeServer(ruta);
    if (!kolvar.acquire() || !pipe.listen(ruta))
        return r;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), qEnvironmentVariable("QT_QPA_PLATFORM", QStringLiteral("offscreen")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), qEnvironmentVariable("XDG_RUNTIME_DIR"));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer t;
    t.start();
    p.start(carpeta + QStringLiteral("/kolgest"), {QStringLiteral("-noPipeRetry")});
    if (p.waitForStarted(5000) && pipe.waitForNewConnection(20000)) {
        r.ventana = t.nsecsElapsed() / 1e9;
        QLocalSocket *primera = pipe.nextPendingConnection();
        primera->abort();
        delete primera;
        if (pipe.waitForNewConnection(20000)) {
            r.reposo = t.nsecsElapsed() / 1e9;
            r.picoMB = bench::MegasProceso(p.processId(), "VmHWM:");
        }
    }
    p.kill();
    p.waitForFinished(5000);
    return r;
}

void BM_KolgestProceso(benchmark::State &state)
{
    bench::EnsureApplication();
    static std::map<int, std::unique_ptr<CarpetaArranqueGestor>> carpetas;
    auto &carpeta = carpetas[int(state.range(0))];
    if (!carpeta) {
        auto c = std::make_unique<CarpetaArranqueGestor>(int(state.range(0)));
        bench::InstalarPrograma(QStringLiteral("kolgest"), c->dir.path());
        const QString run = c->dir.filePath(QStringLiteral("run"));
        QDir().mkpath(run);
        QFile::setPermissions(run, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", run.toUtf8());
        ArrancarKolgest(c->dir.path());  // the first start's one-off steps
        carpeta = std::move(c);
    }
    qputenv("XDG_RUNTIME_DIR", carpeta->dir.filePath(QStringLiteral("run")).toUtf8());
    for (auto _ : state) {
        const ArranqueProceso a = ArrancarKolgest(carpeta->dir.path());
        if (a.reposo < 0) {
            state.SkipWithError("kolgest did not start");
            return;
        }
        state.SetIterationTime(a.reposo);
        state.counters["window_ms"] = a.ventana * 1000;
        state.counters["peak_MB"] = a.picoMB;
    }
}
// One start per repetition: the median of the starts is the figure to read.
BENCHMARK(BM_KolgestProceso)->Arg(2000)->Arg(5000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(10);

}  // namespace

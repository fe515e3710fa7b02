// The lap list window: adding one lap and repainting the grid with 60 cars x 1000 laps (target p99 under 5 ms);
// the best lists on a database of 2000 drivers and 200 000 laps (target under 500 ms); the historical bests of
// 60 cars off the UI thread (target under 2 s). The lap log through a long race: what it keeps a pass beside the
// session's laps (target: nothing but the passes shown in colour) and what a pass costs it shown.
#include "BenchApplication.h"
#include "BestLists.h"
#include "HistoricalBests.h"
#include "LapLog.h"
#include "SqlDatabase.h"
#include "SqlDate.h"
#include "SqlQuery.h"
#include "SqlTransaction.h"
#include "uDataModel.h"
#include "uFrmListaVueltas.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeView>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Runs four benchmarks of two kinds: two feed a window with laps made in memory, and two read a
// filled database. The window benchmarks put each new lap in the session's list before they tell
// the window, then force a repaint so that drawing counts in the figure. The database benchmarks
// share the database that Base() builds on first use, and ask for it before their timed loops, so
// that filling it is not counted. Each benchmark starts with EnsureApplication, since widgets and
// SQL drivers need a Qt application. Laps in memory are timed in fractions of a day: 12 * Second
// is 12 seconds, about 0.000139.
constexpr double Second = 1.0 / 86400.0;

// The grid gets its 60,000 laps before the timed loop, so each sample is one more lap on a full
// grid. The function collects its own samples because the library reports a mean, while the target
// is a 99th percentile.
void BM_LapGridAddAndRepaint60x1000(benchmark::State &state)
{
    bench::EnsureApplication();
    timing::TListaVueltas vueltas;
    timing::TListaCoches coches;
    for (int i = 1; i <= 60; ++i) {
        auto *c = new timing::TCoche;
        c->Numero = i;
        c->SetNombre(QStringLiteral("Car %1").arg(i));
        coches << c;
    }
    timing::LapViewHost host;
    timing::TFrmListaVueltas ventana(host, vueltas);
    ventana.resize(1400, 900);
    ventana.show();
    ventana.Rejilla().CargarCoches(coches);
    // Each car keeps one pace, set by its number: 12.01 s a lap for car 1, 12.60 s for car 60. The
    // car's count and total are raised before they are copied, so the lap carries figures that
    // include itself.
    auto agregar = [&](timing::TCoche *c) {
        auto *v = new timing::TVueltaCorredor;
        c->Vueltas += 1;
        c->TotalTiempo += (12 + c->Numero * 0.01) * Second;
        v->Coche = c;
        v->NumeroVuelta = c->Vueltas;
        v->TiempoVuelta = (12 + c->Numero * 0.01) * Second;
        v->TiempoTotal = c->TotalTiempo;
        vueltas.AgregarVuelta(v);
        ventana.AgregarVuelta(v);
    };
    // Laps go in round by round, the 60 cars taking turns, so neighbouring laps in the session's
    // list belong to different cars, as in a race.
    for (int n = 0; n < 1000; ++n)
        for (timing::TCoche *c : coches)
            agregar(c);
    int i = 0;
    std::vector<double> tiempos;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        agregar(coches[i++ % 60]);
        // repaint() draws at once. update() would only queue a paint event, which this loop never
        // processes, and the drawing would escape the timer.
        ventana.GridVueltas->viewport()->repaint();
        tiempos.push_back(t.nsecsElapsed() / 1e6);
    }
    std::sort(tiempos.begin(), tiempos.end());
    // The 500 iterations give 500 samples, so the index is 495 of 0 to 499 and four samples are
    // slower or equal. The empty check keeps the index inside the vector.
    state.counters["p99_ms"] = tiempos.empty() ? 0 : tiempos[std::size_t(tiempos.size() * 0.99)];
    // Laps point at their cars through Coche, so the laps are cleared while the cars still exist.
    vueltas.Clear();
    coches.Vaciar();
}
BENCHMARK(BM_LapGridAddAndRepaint60x1000)->Unit(benchmark::kMillisecond)->Iterations(500);

// Heap bytes in use as glibc counts them: blocks handed out from its arenas plus those mapped
// straight from the system, as large allocations are. Without the second term a big array would be
// missing from the figures. The result is a double so that a difference of two readings may fall
// below zero.
double BytesEnUso() { return double(mallinfo2().uordblks + mallinfo2().hblkhd); }

// 60 cars drive 200 000 laps (a 24-hour race at 2.3 passings a second) with the lap log shown: the session's laps
// first alone, then with the log hearing of every pass and taking it at the next frame, as on screen. One pass in 20
// is a personal best (in colour). The list view lays every row out again at each change: its bytes a row and that
// time, growing with the rows, are in the figures.
void BM_LapLogLongRace(benchmark::State &state)
{
    bench::EnsureApplication();
    // 200,000 passes over 60 cars make 3,333 laps for each car, and one more for the first 20.
    constexpr int Pasadas = 200000, Coches = 60;
    timing::TListaCoches coches;
    for (int i = 1; i <= Coches; ++i) {
        auto *c = new timing::TCoche;
        c->Numero = i;
        c->SetNombre(QStringLiteral("Car %1").arg(i));
        coches << c;
    }
    timing::TListaVueltas vueltas;
    // Car n % 60 passes, so the cars keep a fixed rotation, with lap times from 12.0 to 12.6 s by
    // n % 7. The car is returned so that the caller can hand it to the log once its lap is in the
    // session's list.
    auto agregar = [&](int n) {
        timing::TCoche *c = coches[n % Coches];
        auto *v = new timing::TVueltaCorredor;
        c->Vueltas += 1;
        c->UltimaVuelta = (12 + (n % 7) * 0.1) * Second;
        c->TotalTiempo += c->UltimaVuelta;
        v->Coche = c;
        v->NumeroVuelta = c->Vueltas;
        v->TiempoVuelta = c->UltimaVuelta;
        v->TiempoTotal = c->TotalTiempo;
        vueltas.AgregarVuelta(v);
        return c;
    };
    for (auto _ : state) {
        // The session alone is measured first. Its bytes and its time per lap are the baseline
        // taken off the figures with the log below.
        const double antes = BytesEnUso();
        QElapsedTimer sola;
        sola.start();
        for (int n = 0; n < Pasadas; ++n)
            agregar(n);
        const double usVuelta = sola.nsecsElapsed() / 1e3 / Pasadas;
        const double porVuelta = (BytesEnUso() - antes) / Pasadas;
        // The list is emptied and the lap counts go back to zero, so that the second run adds the
        // same laps by number and the two runs can be compared.
        vueltas.Clear();
        for (timing::TCoche *c : coches)
            c->Vueltas = 0;

        timing::TFrmLapLog log(nullptr);
        log.VerVueltas(&vueltas);
        log.resize(320, 600);
        log.show();
        // The window's first events are handled before the baseline is read, so the memory they
        // take is not charged to the passes.
        QCoreApplication::processEvents();
        const double conLog = BytesEnUso();
        QElapsedTimer t;
        t.start();
        for (int n = 0; n < Pasadas; ++n) {
            // The argument is evaluated first, so the lap is already in the session's list when
            // the log hears of it. Passes 0, 20, 40 and so on are sent with 2, the others with 1.
            log.AgregarVuelta(*agregar(n), n % 20 == 0 ? 2 : 1);
            // A frame for every 20 passes (50 passings a second at 25 frames), each drawn.
            if (n % 20 == 19) {
                log.Modelo();
                log.Lista()->viewport()->repaint();
            }
        }
        // This time covers the session's work, the log's and the repaints. With usVuelta taken
        // off, the log's figure still holds a twentieth of a frame per pass.
        const double us = t.nsecsElapsed() / 1e3 / Pasadas;
        // Growth per pass includes the lap itself, so the lap's own bytes are taken off: a growth
        // of 260 with laps of 200 would leave 60 for the log.
        state.counters["log_bytes_per_pass"] = (BytesEnUso() - conLog) / Pasadas - porVuelta;
        state.counters["lap_bytes"] = porVuelta;
        state.counters["log_us_per_pass"] = us - usVuelta;
        state.counters["rows"] = log.Modelo().rowCount();
        // The log lets go of the session's list before that list is emptied.
        log.VerVueltas(nullptr);
        vueltas.Clear();
        for (timing::TCoche *c : coches)
            c->Vueltas = 0;
    }
    coches.Vaciar();
}
BENCHMARK(BM_LapLogLongRace)->Unit(benchmark::kMillisecond)->Iterations(1);

// A shared database with 2000 drivers, 400 races of 500 results each (200 000 result rows stand for the laps the
// lists summarise) and 2000 practices.
struct BaseListas {
    // Declared before conexion: members are destroyed in reverse order, so the connection would go
    // before the folder that holds its file.
    QTemporaryDir dir;
    std::unique_ptr<platform::SqlConnection> conexion;

    // One transaction holds about 406,000 inserts; without it each would be committed by itself
    // and the filling would take far longer. The statements are prepared once and bound again for
    // each row.
    BaseListas()
    {
        const QString ruta = dir.filePath(QStringLiteral("kolvar.db"));
        manager::TDataModel::CrearBaseDatos(ruta, QStringLiteral(KOLVAR_BENCH_RESOURCES));
        platform::SqlConnectionSettings a;
        a.databaseName = ruta;
        conexion = std::make_unique<platform::SqlConnection>(a, QStringLiteral("lapview-bench"));
        conexion->Open();
        QSqlDatabase db = conexion->Database();
        platform::SqlTransaction t(db);
        const double fecha = platform::ToDayCount(QDateTime(QDate(2024, 3, 5), QTime(10, 0)));
        platform::SqlQuery piloto(db, QStringLiteral("INSERT INTO PILOTO (piloto_id, nombre) VALUES (:id, :n)"));
        for (int p = 1; p <= 2000; ++p)
            piloto.Bind(QStringLiteral(":id"), p).Bind(QStringLiteral(":n"), QStringLiteral("Driver %1").arg(p)).Exec();
        platform::SqlQuery carrera(db, QStringLiteral("INSERT INTO CARRERA (carrera_id, circuito_id, fecha, duracion, "
                                                      "tipo_duracion, clase, piloto_id) VALUES (:id, 7, :f, :d, 0, "
                                                      ":c, :p)"));
        platform::SqlQuery ins(db, QStringLiteral("INSERT INTO INSCRIPCION_PRUEBA (inscripcion_id, piloto_id, clase) "
                                                  "VALUES (:id, :p, :c)"));
        platform::SqlQuery res(db, QStringLiteral("INSERT INTO RESULTADO_CARRERA (inscripcion_id, carrera_id, "
                                                  "numero_vueltas, tiempo_total, tiempo_mejor) VALUES (:id, :c, :v, "
                                                  ":t, :m)"));
        int inscripcion = 0;
        // Races are 0.01 day apart, so the 400 of them span four days from 5 March 2024, inside
        // the dates that the benchmarks ask for.
        for (int r = 1; r <= 400; ++r) {
            carrera.Bind({{QStringLiteral(":id"), r}, {QStringLiteral(":f"), fecha + r * 0.01},
                          {QStringLiteral(":d"), 300}, {QStringLiteral(":c"), 1 + r % 4}, {QStringLiteral(":p"), 0}})
                .Exec();
            for (int k = 0; k < 500; ++k) {
                ++inscripcion;
                // Each race takes 500 consecutive drivers, starting seven further on than the race
                // before and wrapping after 2000: race 1 starts at driver 8, race 400 at driver
                // 801. With 500 below 2000, no driver enters the same race twice.
                const int p = 1 + (r * 7 + k) % 2000;
                ins.Bind({{QStringLiteral(":id"), inscripcion}, {QStringLiteral(":p"), p}, {QStringLiteral(":c"), 0}})
                    .Exec();
                res.Bind({{QStringLiteral(":id"), inscripcion}, {QStringLiteral(":c"), r},
                          {QStringLiteral(":v"), 20 + (k + r) % 7}, {QStringLiteral(":t"), 299000 + (k * 13) % 900},
                          {QStringLiteral(":m"), 11000 + (k * 31 + r) % 3000}})
                    .Exec();
            }
        }
        platform::SqlQuery ent(db, QStringLiteral("INSERT INTO RESULTADO_ENTRENAMIENTO (carrera_id, piloto_id, "
                                                  "duracion, vueltas, tiempo_total, tiempo_mejor, fecha) VALUES "
                                                  "(:c, :p, :d, :v, :t, :m, :f)"));
        for (int e = 1; e <= 2000; ++e) {
            // Practices take ids 1001 to 3000 in CARRERA, clear of the races' 1 to 400, and carry
            // a driver's id where the races carry 0.
            carrera.Bind({{QStringLiteral(":id"), 1000 + e}, {QStringLiteral(":f"), fecha + e * 0.001},
                          {QStringLiteral(":d"), 300}, {QStringLiteral(":c"), 1 + e % 4}, {QStringLiteral(":p"), e}})
                .Exec();
            ent.Bind({{QStringLiteral(":c"), 1000 + e}, {QStringLiteral(":p"), e}, {QStringLiteral(":d"), 300 * Second},
                      {QStringLiteral(":v"), 22 + e % 5}, {QStringLiteral(":t"), 298000 + e % 1000},
                      {QStringLiteral(":m"), 11500 + e % 2000}, {QStringLiteral(":f"), fecha + e * 0.001}})
                .Exec();
        }
        t.Commit();
    }
};

BaseListas &Base()
{
    // Built at the first call and kept until the process ends. No destructor runs at exit, so the
    // connection is not closed after Qt's own statics have gone.
    static BaseListas *b = new BaseListas;
    return *b;
}

void BM_BestLists2000Drivers(benchmark::State &state)
{
    bench::EnsureApplication();
    QSqlDatabase db = Base().conexion->Database();
    const QDateTime desde(QDate(2024, 1, 1), QTime(0, 0)), hasta(QDate(2024, 12, 31), QTime(0, 0));
    for (auto _ : state) {
        // The lists are made inside the loop, so that each iteration starts with empty ones.
        QList<timing::RecordVueltaRapida> rapidas;
        QSqlQuery q1 = timing::ConsultarMejoresResultados(db, 7, desde, hasta);
        timing::LeerVueltasRapidas(q1, true, rapidas);
        QSqlQuery q2 = timing::ConsultarMejoresVueltas(db, 0, 7, desde, hasta);
        timing::LeerVueltasRapidas(q2, false, rapidas);
        // Sorting waits until both queries have been read into the one list, since results and
        // laps are ranked together.
        timing::OrdenarVueltasRapidas(rapidas);
        QList<timing::TMejorResultado> mejores;
        QSqlQuery q3 = timing::CargaEntrenamientos(db, 7, desde, hasta);
        timing::LeerMejoresResultados(q3, true, mejores);
        QSqlQuery q4 = timing::ConsultarMaximoVueltas(db, 0, 7, desde, hasta);
        timing::LeerMejoresResultados(q4, false, mejores);
        benchmark::DoNotOptimize(mejores.size() + rapidas.size());
    }
}
BENCHMARK(BM_BestLists2000Drivers)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_HistoricalBests60Cars(benchmark::State &state)
{
    bench::EnsureApplication();
    QSqlDatabase db = Base().conexion->Database();
    timing::PeticionHistorico p;
    p.duracion = 300 * Second;
    p.circuito = 7;
    p.desde = QDateTime(QDate(2024, 1, 1), QTime(0, 0));
    // The second value runs from 11 to 660, within the 2000 drivers of the database, and the third
    // goes round 1 to 4, the classes given to its races.
    for (int i = 1; i <= 60; ++i)
        p.coches << timing::CocheHistorico{quintptr(i), i * 11, 1 + i % 4, 0};
    // Kept outside the loop, so it is the worst step of the three iterations together.
    double peorPausaMs = 0;
    for (auto _ : state) {
        timing::HistoricalBestsLoader cargador;
        bool fin = false;
        // Connected before Iniciar, so the signal cannot be missed. The wait below ends only when
        // it arrives.
        QObject::connect(&cargador, &timing::HistoricalBestsLoader::Terminado, [&] { fin = true; });
        QElapsedTimer reloj;
        reloj.start();
        cargador.Iniciar(db, p);
        // The UI thread keeps serving its events meanwhile: the longest step is what a user would feel.
        while (!fin) {
            QElapsedTimer paso;
            paso.start();
            // Returns as soon as no events are pending, or after about 5 ms if they keep coming. A
            // longer step therefore means that a single event held the thread.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            peorPausaMs = std::max(peorPausaMs, paso.nsecsElapsed() / 1e6);
        }
        // With UseManualTime the library takes the time given here, which runs from the request to
        // the end of the wait.
        state.SetIterationTime(reloj.nsecsElapsed() / 1e9);
    }
    state.counters["ui_step_max_ms"] = peorPausaMs;
}
BENCHMARK(BM_HistoricalBests60Cars)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace

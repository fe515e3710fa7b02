// racesim RACEFILE|- PASSINGS [-ini FILE] [-cost]
// racesim -field CARS LAPS [-cost] | -unknown COUNT [-cost]: runs a session of the race file headless on a hand-driven clock and prints
// the event log, what is spoken ("say <priority> <text>") and the practices saved as they happen; then every lap
// stored ("lap ..."), the cars that never started ("not started: car=N"), whether the session still runs
// ("session=running" or "session=ended"), one line per car in classification order and one per TopQ entry in the
// list's order ("tq ..."). With "-" instead of a race file no race is loaded and the session is the practice
// button's: a practice per driver, whose cars come with their first passing. With -ini the settings are loaded and
// applied as the race window does (race parameters, relay window). With -cost the CPU time the passings took is
// written to stderr ("passings=N cpu_us=T us_per_passing=P"), to see how a passing's cost grows with the field.
// -field makes the race and its passings itself: a race by time of CARS cars (transponders T1..), each lapping in
// 30 s, their passings evenly spread over the lap in start order, LAPS laps each after the first passing. -unknown
// makes a practice of COUNT transponders that no car holds (U1..), one passing each, 10 ms apart.
// Built with the tests, never installed.
//
// PASSINGS holds one line per event, in order: "<ms> <transponder>" (a passing), "<ms> clock" (only time goes by),
// "<ms> pause", "<ms> resume", "<ms> stop", "<ms> continue" (the operator's commands; continue starts the stopped
// race again with the relaunch question answered "Continuar"), "<ms> crash" (the program dies: a new session loads
// the race file and the laps stored so far, its clock stopped) and "<ms> unitclock <n>" (from here on the lap
// counter stamps its passings on its own clock, which reads n ms at the clock start: every later passing carries
// that much more). The milliseconds count from the clock start (after a continue, from the clock's new start; after
// a crash, from the crash), paused time included; a passing's race time is that less the time paused plus the time
// the clock started from. Lines starting with "#" are comments.
// The race runs on a temporary database; files the session writes go to a temporary folder.

#include "Exception.h"
#include "EventLog.h"
#include "PerformanceCounter.h"
#include "Prompt.h"
#include "RaceControl.h"
#include "SettingsFile.h"
#include "SqlDatabase.h"
#include "TextFile.h"
#include "uAjustes.h"
#include "uDataModel.h"
#include "uGlobal.h"
#include "uKolvar.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>
#include <ctime>
#include <memory>

using namespace timing;

namespace {

QTextStream &Salida()
{
    static QTextStream out(stdout);
    return out;
}

// Event log lines as they happen: race time (or the simulated wall time), level, race number, text.
class RegistroSalida : public RaceLog {
public:
    explicit RegistroSalida(TSesionCarrera &s) : s_(s) {}
    void Escribir(std::optional<int> dorsal, const QString &texto, int nivel) override
    {
        const QString hora = s_.CarreraIniciada() ? TextoHora(s_.Reloj.UltimaLectura()) : QStringLiteral("--:--:--.---");
        Salida() << hora << ' ' << nivel << ' ' << TextoCoche(dorsal) << ' ' << texto << '\n';
    }

private:
    TSesionCarrera &s_;
};

// What the race would say.
class VozSalida : public RaceSpeech {
public:
    void Leer(const QString &texto, int prioridad, bool) override
    {
        Salida() << "say " << prioridad << ' ' << texto << '\n';
    }
};

// The drivers database as far as a session needs it: a transponder's driver is named after it, and a practice run
// saved once (a saved run is not saved again until the car starts another).
class AlmacenSalida : public RaceStore {
public:
    void BuscarPilotoTransponder(TListaCoches &, TCoche &coche, const QString &tx) override
    {
        coche.SetNombre(QStringLiteral("Piloto ") + tx);
    }
    void GuardarEntrenamiento(TCoche &coche, double) override
    {
        if (coche.EntrenoGuardado || coche.Vueltas <= 0)
            return;
        coche.EntrenoGuardado = true;
        Salida() << QStringLiteral("practice saved: car=%1 laps=%2 total=%3")
                        .arg(coche.Numero)
                        .arg(coche.Vueltas)
                        .arg(TiempoAMs(coche.TotalTiempo))
                 << '\n';
    }
};

// The relaunch question of a race that has laps: the director continues it.
struct DialogosSalida : RaceDialogs {
    int Relanzar(const QString &, bool, bool) override { return RelanzarContinuar; }
};

// The two timers of the race window, run by the simulation.
struct Temporizadores : RaceTimers {
    bool crono = false;
    bool lanzada = false;
    int intervalo = 0;
    void TimerCrono(bool a) override { crono = a; }
    void TimerLanzada(bool a, int ms) override
    {
        lanzada = a;
        intervalo = ms;
    }
};

class Simulacion {
public:
    Simulacion() { Nueva(); }

    TCarrera &Carrera() { return *carrera_; }

    // A new program: a new session, its clock stopped, the time going on.
    void Nueva()
    {
        registro_.reset();
        carrera_.reset();
        contador_ = 0;
        timers_ = {};
        origen_ = reloj_.counter();
        carrera_ = std::make_unique<TCarrera>(reloj_, contador_);
        registro_ = std::make_unique<RegistroSalida>(carrera_->S);
        carrera_->S.Registro = registro_.get();
        carrera_->S.Timers = &timers_;
        carrera_->S.Voz = &voz_;
        carrera_->S.Almacen = &almacen_;
        carrera_->S.Dialogos = &dialogos_;
        carrera_->S.Ahora = [this] { return inicio_.addMSecs(reloj_.counter() / 1000); };
        carrera_->S.Aleatorio = [](int n) { return n; };
    }

    // Time goes by up to `ms` counted from the clock start (or from now while the clock is stopped), with the
    // clock timer every 333 ms and the staggered-start timer at its interval.
    void Avanzar(std::int64_t ms)
    {
        while (Transcurrido() < ms) {
            const std::int64_t paso = std::min<std::int64_t>(ms - Transcurrido(), 333 - desdeTick_);
            reloj_.advanceMs(paso);
            desdeTick_ += paso;
            desdeLanzada_ += paso;
            if (desdeTick_ >= 333) {
                desdeTick_ = 0;
                if (timers_.crono)
                    carrera_->Control.TimerCronoTimer();
            }
            if (timers_.lanzada && timers_.intervalo > 0 && desdeLanzada_ >= timers_.intervalo) {
                desdeLanzada_ = 0;
                carrera_->Control.TimerLanzadaTimer();
            }
            if (!timers_.lanzada)
                desdeLanzada_ = 0;
        }
    }

    // Until the clock starts (countdown and lap-counter start), at most a minute.
    void Arrancar()
    {
        for (int i = 0; i < 180 && !carrera_->S.CarreraIniciada(); ++i) {
            reloj_.advanceMs(333);
            if (timers_.crono)
                carrera_->Control.TimerCronoTimer();
        }
        origen_ = reloj_.counter();
    }

    std::int64_t Transcurrido() const
    {
        return contador_ > 0 ? (reloj_.counter() - contador_) / 1000 : (reloj_.counter() - origen_) / 1000;
    }

    // Race milliseconds now: the time paused is not race time.
    std::int64_t MsCarrera() { return TiempoAMs(carrera_->S.LeerTiempoCarrera() - carrera_->S.Reloj.TiempoInicial); }

private:
    platform::ManualPerformanceClock reloj_;
    std::int64_t contador_ = 0;
    std::int64_t origen_ = 0;
    std::int64_t desdeTick_ = 0;
    std::int64_t desdeLanzada_ = 0;
    QDateTime inicio_ = QDateTime(QDate(2026, 1, 1), QTime(12, 0));
    Temporizadores timers_;
    VozSalida voz_;
    AlmacenSalida almacen_;
    DialogosSalida dialogos_;
    std::unique_ptr<TCarrera> carrera_;
    std::unique_ptr<RegistroSalida> registro_;
};

// What applying the settings asks of the race window: here, the relay window of race control.
class VentanaSimulada : public IVentanaCarreraAjustes {
public:
    explicit VentanaSimulada(TCarrera &carrera) : carrera_(carrera) {}
    void CalcularVentanaRelevo() override { carrera_.Control.CalcularVentanaRelevo(); }

private:
    TCarrera &carrera_;
};

int Uso()
{
    std::fprintf(stderr, "usage: racesim RACEFILE|- PASSINGS [-ini FILE] [-cost]\n"
                         "       racesim -field CARS LAPS [-cost] | -unknown COUNT [-cost]\n");
    return 2;
}

// The race file and passings of -field or -unknown, written into `carpeta`; the arguments then name them.
bool Generar(QStringList &args, const QTemporaryDir &carpeta)
{
    bool ok1 = false, ok2 = true;
    const int n = args.value(1).toInt(&ok1);
    const int vueltas = args.first() == QLatin1String("-field") ? args.value(2).toInt(&ok2) : 0;
    if (!ok1 || !ok2 || n < 1 || vueltas < 0)
        return false;
    const QString pasos = carpeta.filePath(QStringLiteral("passings.txt"));
    QFile fp(pasos);
    if (!fp.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    QTextStream p(&fp);
    if (args.first() == QLatin1String("-unknown")) {
        for (int i = 1; i <= n; ++i)
            p << 1000 + 10 * std::int64_t(i) << " U" << i << '\n';
        args = {QStringLiteral("-"), pasos};
        return true;
    }
    const QString carrera = carpeta.filePath(QStringLiteral("field.rcf"));
    QFile fc(carrera);
    if (!fc.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    QTextStream c(&fc);
    c << "description: Field\nmanager: KOLVAR\nrun: 1\nduration: 600\nlemans: 0\nmin_lap_time: 3\ntimetofinish: 10\n"
      << "cars: " << n << '\n';
    for (int i = 1; i <= n; ++i)
        c << "car: " << i << ' ' << i << " T" << i << " 0 Piloto" << i << '\n';
    constexpr std::int64_t Vuelta = 30000;
    for (int v = 0; v <= vueltas; ++v)
        for (int i = 1; i <= n; ++i)
            p << 1000 + v * Vuelta + i * Vuelta / n << " T" << i << '\n';
    args = {carrera, pasos};
    return true;
}

double MicrosegundosCpu()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e6 + double(t.tv_nsec) / 1e3;
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString ini;
    const qsizetype i = args.indexOf(QStringLiteral("-ini"));
    if (i >= 0) {
        if (i + 1 >= args.size())
            return Uso();
        ini = args.at(i + 1);
        args.remove(i, 2);
    }
    const bool coste = args.removeAll(QStringLiteral("-cost")) > 0;
    QTemporaryDir generados;
    if (!args.isEmpty() && (args.first() == QLatin1String("-field") || args.first() == QLatin1String("-unknown")) &&
        (!generados.isValid() || !Generar(args, generados)))
        return Uso();
    if (args.size() != 2)
        return Uso();
    // Questions are answered as a director starting the race would: yes, or the first button.
    platform::SetPromptHandler([](const platform::PromptRequest &r) {
        Salida() << "? " << r.text << '\n';
        if (r.buttons.contains(platform::Button::Yes))
            return platform::Button::Yes;
        return r.buttons.isEmpty() ? platform::Button::Ok : r.buttons.first();
    });
    try {
        Simulacion sim;
        if (!ini.isEmpty()) {
            SettingsFile fichero;
            TModeloAjustes modelo(fichero);
            VentanaSimulada ventana(sim.Carrera());
            ServiciosAjustes servicios;
            servicios.ventana = &ventana;
            modelo.setServicios(servicios);
            modelo.setRegistro([](const QString &t, int nivel) { Salida() << "ini " << nivel << ' ' << t << '\n'; });
            if (!modelo.Cargar(ini)) {
                std::fprintf(stderr, "racesim: cannot read settings %s\n", qPrintable(ini));
                return 1;
            }
        }
        QTemporaryDir temp;
        if (!temp.isValid()) {
            std::fprintf(stderr, "racesim: no temporary folder\n");
            return 1;
        }
        const QString db = temp.filePath(QStringLiteral("kolvar.db"));
        manager::TDataModel::CrearBaseDatos(db, QStringLiteral(KOLVAR_RESOURCES));
        platform::SqlConnectionSettings conexion;
        conexion.databaseName = db;
        platform::SqlConnection sql(conexion, QStringLiteral("racesim"));
        sql.Open();

        const bool practica = args.at(0) == QLatin1String("-");
        const QString fichero = practica ? QString() : temp.filePath(QFileInfo(args.at(0)).fileName());
        if (!practica && !QFile::copy(args.at(0), fichero)) {
            std::fprintf(stderr, "racesim: cannot read %s\n", qPrintable(args.at(0)));
            return 1;
        }
        QFile pasos(args.at(1));
        if (!pasos.open(QIODevice::ReadOnly | QIODevice::Text)) {
            std::fprintf(stderr, "racesim: cannot read %s\n", qPrintable(args.at(1)));
            return 1;
        }

        // The race as the program loads it at its start: the settings, the race file.
        const auto cargar = [&](TCarrera &c) {
            c.S.Config.Servicios.conexion = sql.Name();
            c.CargarParametros();
            if (!ini.isEmpty())
                c.Control.CalcularVentanaRelevo();
            if (practica)
                return;
            c.S.Config.LeerFicheroCarrera(fichero, false);
            c.AsignarFicheroCarrera(fichero);
            c.AplicarDefinicion();
        };
        cargar(sim.Carrera());
        sim.Carrera().Preparacion.PrepararCarrera(practica, false, false);
        sim.Arrancar();

        int numeroLinea = 0;
        int pasadas = 0;
        double cpu = 0;
        std::int64_t relojUnidad = 0;
        while (!pasos.atEnd()) {
            TCarrera &c = sim.Carrera();
            const QString linea = QString::fromUtf8(pasos.readLine()).trimmed();
            ++numeroLinea;
            if (linea.isEmpty() || linea.startsWith(QLatin1Char('#')))
                continue;
            const QStringList partes = linea.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            bool ok = false;
            const std::int64_t ms = partes.value(0).toLongLong(&ok);
            const bool unidad = partes.value(1) == QLatin1String("unitclock");
            bool okUnidad = true;
            const std::int64_t desde = unidad ? partes.value(2).toLongLong(&okUnidad) : 0;
            if (!ok || !okUnidad || partes.size() != (unidad ? 3 : 2)) {
                std::fprintf(stderr, "racesim: line %d is not \"<ms> <transponder|command>\"\n", numeroLinea);
                return 1;
            }
            sim.Avanzar(ms);
            const QString que = partes.at(1);
            if (que == QLatin1String("clock"))
                continue;
            if (unidad) {
                relojUnidad = desde;
                continue;
            }
            if (que == QLatin1String("crash")) {
                // The laps the run had stored; the new program finds them with the race file.
                QStringList lineas;
                for (int n = 0; n < c.S.Vueltas.Count(); ++n)
                    if (c.S.Vueltas[n]->NumeroVuelta > 0)
                        lineas << c.S.Vueltas[n]->Texto();
                const QString guardadas = temp.filePath(QStringLiteral("crash.dat"));
                QFile f(guardadas);
                if (!f.open(QIODevice::WriteOnly) || f.write(lineas.join(QStringLiteral("\r\n")).toUtf8()) < 0) {
                    std::fprintf(stderr, "racesim: cannot write %s\n", qPrintable(guardadas));
                    return 1;
                }
                f.close();
                Salida() << "crash\n";
                sim.Nueva();
                cargar(sim.Carrera());
                sim.Carrera().S.Vueltas.CargarListado(guardadas, sim.Carrera().S.Config);
                continue;
            }
            if (que == QLatin1String("pause") || que == QLatin1String("resume")) {
                if (c.S.EnPausa == (que == QLatin1String("resume")))
                    c.Control.BtnPausaClick();
                continue;
            }
            if (que == QLatin1String("stop")) {
                c.Preparacion.IniciarDetenerCarrera(false);
                continue;
            }
            if (que == QLatin1String("continue")) {
                c.Preparacion.PrepararCarrera(false, true, false);
                sim.Arrancar();
                continue;
            }
            const double antes = coste ? MicrosegundosCpu() : 0;
            TCoche *coche = nullptr;
            TCoche *piloto = nullptr;
            c.S.Config.Coches.BuscarPorTransponder(que, coche, piloto);
            c.Vuelta(QStringLiteral("A"), coche, que, sim.MsCarrera() + relojUnidad, piloto, 0, 0);
            if (coste) {
                cpu += MicrosegundosCpu() - antes;
                ++pasadas;
            }
        }
        TCarrera &c = sim.Carrera();
        if (coste)
            std::fprintf(stderr, "passings=%d cpu_us=%.0f us_per_passing=%.1f\n", pasadas, cpu,
                         pasadas > 0 ? cpu / pasadas : 0.0);
        for (int n = 0; n < c.S.Vueltas.Count(); ++n) {
            const TVueltaCorredor &v = *c.S.Vueltas[n];
            Salida() << QStringLiteral("lap car=%1 n=%2 lap=%3 total=%4 mark=%5")
                            .arg(v.Coche ? v.Coche->Numero : 0)
                            .arg(v.NumeroVuelta)
                            .arg(TiempoAMs(v.TiempoVuelta))
                            .arg(TiempoAMs(v.TiempoTotal))
                            .arg(int(v.Clasificacion))
                     << '\n';
        }
        for (const TCoche *coche : c.S.Config.Coches)
            if (coche->HoraSalida == 0 && coche->ReferenciaSalida == 0)
                Salida() << "not started: car=" << coche->Numero << '\n';
        Salida() << (c.S.CarreraIniciada() ? "session=running" : "session=ended") << '\n';
        for (const TCoche *coche : c.S.Config.Coches)
            Salida() << QStringLiteral("pos=%1 car=%2 laps=%3 total=%4 best=%5 finished=%6")
                            .arg(coche->Posicion)
                            .arg(coche->Numero)
                            .arg(coche->NumVueltas())
                            .arg(TiempoAMs(coche->TotalTiempo))
                            .arg(TiempoAMs(coche->TiempoMejor))
                            .arg(coche->Finalizado ? 1 : 0)
                     << '\n';
        for (const TCoche *e : c.S.Config.CochesTQ)
            Salida() << QStringLiteral("tq driver=%1 laps=%2 total=%3 best=%4 mark=%5")
                            .arg(e->IdPiloto)
                            .arg(e->Vueltas)
                            .arg(TiempoAMs(e->TotalTiempo))
                            .arg(TiempoAMs(e->TiempoMejor))
                            .arg(e->Marca)
                     << '\n';
        Salida().flush();
        return 0;
    } catch (const std::exception &e) {
        Salida().flush();
        std::fprintf(stderr, "racesim: %s\n", qPrintable(platform::ExceptionText(e)));
        return 1;
    }
}

/*
 * Test bench that runs a real TCarrera against a manual clock and in-memory recorders. The Carrera
 * fixture resets the global settings, builds the race, hangs its recorders on c->S and only then
 * loads the parameters. A test adds cars with Coche, starts with Empezar, moves on with Segundo or
 * Paso, and then reads the recorders' public fields. Race time and wall time both come from the
 * same manual clock, so nothing depends on real time. Some recorder fields work the other way:
 * they are answers the race asks for, which a test sets beforehand.
 */
#pragma once

#include "TempDir.h"

// A race control with a hand-driven clock and recording services: what it logged, said, played and pushed.

#include "KolvarTest.h"
#include "RaceControl.h"
#include "RaceSettings.h"
#include "ScriptedPrompt.h"
#include "uAjustes.h"
#include "uKolvar.h"

#include <QDateTime>
#include <QStringList>
#include <memory>

namespace racetest {

using namespace timing;

struct Registro : RaceLog {
    QStringList lineas;  // "level|text"
    // Depth of open bulk updates: back at 0 once each start has met its end.
    int masivo = 0;
    void Escribir(std::optional<int>, const QString &texto, int nivel) override
    {
        lineas << QString::number(nivel) + QLatin1Char('|') + texto;
    }
    void IniciarActualizacion() override { ++masivo; }
    void FinalizarActualizacion() override { --masivo; }
    // Compares the whole line, level prefix included: a text logged at level 2 is found as
    // "2|text", not as "text".
    bool Contiene(const QString &linea) const { return lineas.contains(linea); }
    int Cuenta(const QString &linea) const { return int(lineas.count(linea)); }
};

struct Sonido : RaceSound {
    QList<int> alarmas;
    void ReproducirAlarma(int id, bool) override { alarmas << id; }
    void ReproducirAlarmaFinPiloto() override { alarmas << FinPiloto; }
    // Marks the call without an id, so both kinds of alarm share one list and keep their order.
    static constexpr int FinPiloto = -3;
};

struct Voz : RaceSpeech {
    QStringList frases;
    // Balance of holds and releases; above 0 while speech is still held.
    int retenida = 0;
    void Leer(const QString &texto, int, bool) override { frases << texto; }
    void RetenerLectura(bool r) override { retenida += r ? 1 : -1; }
};

struct Pantallas : RaceDisplays {
    int vista = VistaNinguna;
    QString reloj;
    QString enPista;
    QStringList vueltasLider;
    QString descripcion;
    int scoreboard = 0;
    int VistaMonitorActual() const override { return vista; }
    // Only the title is kept; the second text is dropped.
    void MostrarDescripcion(const QString &titulo, const QString &) override { descripcion = titulo; }
    void MostrarVistaMonitor(int v) override { vista = v; }
    void MostrarReloj(const QString &t) override { reloj = t; }
    void MostrarEnPista(const QString &t) override { enPista = t; }
    // Appended, while the clock and on-track texts keep just the latest value.
    void MostrarVueltasLider(const QString &t) override { vueltasLider << t; }
    QList<int> lineasScoreboard;  // the car number of every passing line
    bool tomaPasos = true;
    void ScoreboardPaso(const TCoche &coche, double) override
    {
        ++scoreboard;
        lineasScoreboard << coche.Numero;
    }
    bool ScoreboardPasos() const override { return tomaPasos; }
    QStringList relevos;  // "team>member" for every driver change
    void EquipoCambiarPiloto(TCoche &equipo, TCoche &miembro) override { relevos << equipo.Nombre + u'>' + miembro.Nombre; }
};

struct Salidas : RaceOutputs {
    QStringList lineasVuelta;
    QList<int> finalizados;
    int fin = 0;
    void EnviarLineaVuelta(const TVueltaCorredor &v) override { lineasVuelta << v.Texto(); }
    // Recorded by Dorsal, whereas the scoreboard lines use Numero; Coche() gives both the same
    // value.
    void EnviarCocheFinalizado(const TCoche &c) override { finalizados << c.Dorsal; }
    void EnviarFinCarrera() override { ++fin; }
};

struct Contadores : LapCounters {
    QStringList arrancados;
    // The answer Arrancar gives; set it before the race starts to try another outcome.
    ArranqueContador resultado = ArranqueContador::Inmediato;
    ArranqueContador Arrancar(const QString &familia) override
    {
        arrancados << familia;
        return resultado;
    }
    // The Mini Race Challenge lights: whether they take the countdown, and how often it was aborted.
    bool luces = false;
    int cuentasAbortadas = 0;
    bool CuentaAtrasLuces(int) override { return luces; }
    void AbortarCuentaAtrasLuces() override { ++cuentasAbortadas; }
    // False: an interface that shows no car before the clock runs.
    bool verifica = true;
    bool VerificaAntesDeSalida() const override { return verifica; }
};

struct Timers : RaceTimers {
    bool crono = false;
    bool lanzada = false;
    void TimerCrono(bool a) override { crono = a; }
    void TimerLanzada(bool a, int) override { lanzada = a; }
};

// The settings and program-wide values a test starts from.
inline void AjustesPorDefecto()
{
    // These are program-wide variables, so each one a test may change has to be set again here.
    Ajustes = TAjustes{};
    auto_start = false;
    StaggeredMaxTimeStart = 0;
    VueltaInicioLectura = 8;
    // Times are fractions of a day, hence seconds divided by 86400.
    TiempoMaximoLectura = 999.0 / 86400;
    SegundosAlarmaFin = 60;
    FrecuenciaAlarmaFin = 20;
    TiempoGrupoGap = 3.0 / 86400;
    DuracionTurno = 0;
    MargenTurno = 60.0 / 86400;
    AvisoTurno = 30.0 / 86400;
    TiempoBorradoEntrenamientoMs = 0;
    MinTiempoVueltaLecturaIndividual = 12.0 / 86400;
    InicioEntrenamiento = false;
    EnArranque = false;
    IdiomaLocucion = nullptr;
    // No sounds nor speech unless a test switches them on.
    Ajustes.Voz.Textos.PreparadosOn = false;
    Ajustes.Voz.Textos.LanzadaOn = false;
    Ajustes.Alarmas[taInicioCarrera].Enabled = true;
}

// Seconds to days: S(120) is 120 / 86400, about 0.00139.
inline double S(double segundos) { return segundos / 86400.0; }

class Carrera : public ::testing::Test {
protected:
    Carrera()
    {
        // Comes before the race is built, so that it never meets values left by an earlier test.
        AjustesPorDefecto();
        c = std::make_unique<TCarrera>(reloj, contador);
        c->S.Registro = &registro;
        c->S.Sonido = &sonido;
        c->S.Voz = &voz;
        c->S.Pantallas = &pantallas;
        c->S.Salidas = &salidas;
        c->S.Contadores = &contadores;
        c->S.Timers = &timers;
        // The counter is divided down to milliseconds: 1,000,000 gives 10:00:01.
        c->S.Ahora = [this] { return base.addMSecs(reloj.counter() / 1000); };
        // The requested bound is ignored, so a test must choose a value that suits the caller.
        c->S.Aleatorio = [this](int) { return aleatorio; };
        c->CargarParametros();
        // Set after CargarParametros, so that loading cannot overwrite them.
        c->S.Param.AvisoAleatorio = false;
        c->S.Param.TiempoSalidas = QStringLiteral("0");
    }
    ~Carrera() override { Ajustes = TAjustes{}; }

    TCoche *Coche(int numero, const QString &tx, const QString &nombre, int idPiloto = -1)
    {
        auto *coche = new TCoche;
        coche->Numero = numero;
        coche->Dorsal = numero;
        coche->Transponder = tx;
        // Without an explicit id, car 7 gets 107.
        coche->IdPiloto = idPiloto < 0 ? 100 + numero : idPiloto;
        coche->SetNombre(nombre);
        coche->AsignarTecla();
        coche->Estado = 1;
        c->S.Config.Coches.append(coche);
        // Read after the append, so the count includes this car and the first one starts at 1.
        coche->PosicionSalida = int(c->S.Config.Coches.size());
        c->Filas.AgregarCoche(coche);
        return coche;
    }

    // A race by time or laps prepared without questions and started by the clock timer a second later.
    void Empezar(bool porVueltas, double duracionOVueltas, bool lemans = false)
    {
        c->CBSalidaChange(lemans ? 1 : 0);
        c->S.TipoDuracion = porVueltas ? 1 : 0;
        // The same argument is laps or days: 5 means five laps, S(120) two minutes.
        if (porVueltas)
            c->AsignarVueltasCarrera(int(duracionOVueltas));
        else
            c->AsignarDuracion(duracionOVueltas);
        c->S.FicheroCarrera = carpeta.file(QStringLiteral("sin-fichero"));
        c->Preparacion.PrepararCarrera(false, false, false);
        Segundo();
    }

    // One second of wall time and a clock tick.
    void Segundo()
    {
        // The clock moves before the tick, so the tick already sees the new second.
        reloj.advanceMs(1000);
        c->Control.TimerCronoTimer();
    }

    // A passing `ms` after the clock start: the clock moves there first.
    void Paso(const QString &tx, std::int64_t ms)
    {
        const std::int64_t ahora = c->S.Reloj.CuentaMs();
        // Time never runs backwards: at 5000, a passing at 5400 advances 400 ms, while one at 4800
        // leaves the clock alone and still reports 4800. No timer tick happens here; a test that
        // needs one calls it itself.
        if (ms > ahora)
            reloj.advanceMs(ms - ahora);
        TCoche *coche = nullptr;
        TCoche *piloto = nullptr;
        c->S.Config.Coches.BuscarPorTransponder(tx, coche, piloto);
        c->Vuelta(QStringLiteral("A"), coche, tx, ms, piloto, 0, 0);
    }

    testsupport::TempDir carpeta;  // the session files of the test race
    platform::ManualPerformanceClock reloj;
    std::int64_t contador = 0;
    QDateTime base = QDateTime(QDate(2026, 5, 1), QTime(10, 0));
    int aleatorio = 0;
    Registro registro;
    Sonido sonido;
    Voz voz;
    Pantallas pantallas;
    Salidas salidas;
    Contadores contadores;
    Timers timers;
    testsupport::ScriptedPrompt prompt;
    // Declared last and so destroyed first, while the clock and the recorders it points to still
    // exist.
    std::unique_ptr<TCarrera> c;
};

}  // namespace racetest

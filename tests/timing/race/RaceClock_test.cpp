#include "RaceTestSupport.h"
#include "Translate.h"

using namespace racetest;

namespace {

TEST(RelojCarrera, ReadsZeroWhileStopped)
{
    platform::ManualPerformanceClock reloj;
    std::int64_t contador = 0;
    TRelojCarrera r(reloj, contador);
    reloj.advanceMs(5000);
    EXPECT_EQ(r.Leer(), 0);
    EXPECT_FALSE(r.Iniciado());
}

TEST(RelojCarrera, TruncatesToWholeMillisecondsBeforeTheCorrection)
{
    platform::ManualPerformanceClock reloj;
    std::int64_t contador = 0;
    TRelojCarrera r(reloj, contador);
    r.Arrancar();
    EXPECT_EQ(contador, reloj.counter());
    reloj.advanceUs(12345999);  // 12345.999 ms
    r.DesfaseMs = 7;
    EXPECT_EQ(r.CuentaMs(), 12352);
    EXPECT_EQ(TiempoAMs(r.Leer()), 12352);
    EXPECT_EQ(r.UltimaLectura(), r.Leer());
}

TEST(RelojCarrera, PauseMovesLaterTimesBackAndCountsOnlyWhileRunning)
{
    platform::ManualPerformanceClock reloj;
    std::int64_t contador = 0;
    TRelojCarrera r(reloj, contador);
    // A pause while stopped (the countdown) adds nothing.
    r.Pausar();
    reloj.advanceMs(4000);
    r.Reanudar();
    EXPECT_EQ(r.TiempoPausa, 0);

    r.Arrancar();
    reloj.advanceMs(30000);
    r.Pausar();
    reloj.advanceMs(10000);
    r.Reanudar();
    reloj.advanceMs(5000);
    // Milliseconds of pause are turned into days before they are subtracted.
    EXPECT_EQ(TiempoAMs(r.TiempoPausa), 10000);
    EXPECT_EQ(TiempoAMs(r.Leer()), 35000);
}

TEST(RelojCarrera, ContinuedRaceStartsAtTheInitialTime)
{
    platform::ManualPerformanceClock reloj;
    std::int64_t contador = 0;
    TRelojCarrera r(reloj, contador);
    r.TiempoInicial = S(600);
    r.Arrancar();
    reloj.advanceMs(1500);
    EXPECT_EQ(TiempoAMs(r.Leer()), 601500);
}

TEST(RelojCarrera, FollowsTheDetectorClock)
{
    platform::ManualPerformanceClock reloj;
    std::int64_t contador = 0;
    TRelojCarrera r(reloj, contador);
    r.Arrancar();
    reloj.advanceMs(9950);
    r.SeguirDetector(10000);
    EXPECT_EQ(TiempoAMs(r.Leer()), 10000);
    r.SeguirDetector(10000);
    EXPECT_EQ(r.DesfaseMs, 50);
}

class Sesion : public Carrera {};

// "Iniciar en primer paso por meta": the clock counts from the Le Mans start and never reads a negative time
// before it.
TEST_F(Sesion, LeMansClockFromTheFirstPassingIsNeverNegative)
{
    Coche(1, QStringLiteral("T1"), QStringLiteral("Ana"));
    c->CBSalidaChange(1);
    c->S.Param.CronoLemans = true;
    Ajustes.Pantalla.CuentasAtras = false;  // the clock counts up
    c->S.InicioLeMans = S(5);
    c->Control.MostrarReloj(S(2));
    EXPECT_EQ(pantallas.reloj, QStringLiteral("0:00:00"));
    c->Control.MostrarReloj(S(65));
    EXPECT_EQ(pantallas.reloj, QStringLiteral("0:01:00"));
}

TEST_F(Sesion, PauseAndResumeKeepRaceTimeRight)
{
    Empezar(false, S(600));
    ASSERT_TRUE(c->S.CarreraIniciada());
    reloj.advanceMs(20000);
    c->Control.BtnPausaClick();
    EXPECT_TRUE(c->S.EnPausa);
    EXPECT_FALSE(timers.crono);
    EXPECT_EQ(pantallas.vista, VistaPausa);
    reloj.advanceMs(10000);
    c->Control.BtnPausaClick();
    EXPECT_FALSE(c->S.EnPausa);
    EXPECT_TRUE(timers.crono);
    EXPECT_EQ(TiempoAMs(c->S.LeerTiempoCarrera()), 20000);
    EXPECT_TRUE(registro.Contiene(QStringLiteral("1|PAUSA")));
    EXPECT_TRUE(registro.Contiene(QStringLiteral("1|CONTINUA")));
    EXPECT_EQ(sonido.alarmas, (QList<int>{6, 5}));
}

TEST_F(Sesion, PassingWhilePausedIsNotCountedButSounds)
{
    TCoche *a = Coche(1, QStringLiteral("A1"), QStringLiteral("Ana"));
    Empezar(false, S(600));
    Paso(QStringLiteral("A1"), 5000);
    c->Control.BtnPausaClick();
    sonido.alarmas.clear();
    const int lineas = int(registro.lineas.size());
    Paso(QStringLiteral("A1"), 20000);
    EXPECT_EQ(a->Vueltas, 0);
    EXPECT_EQ(a->Detecciones, 1);
    EXPECT_EQ(sonido.alarmas, QList<int>{1});
    EXPECT_EQ(registro.lineas.size(), lineas);
}

TEST_F(Sesion, WithoutALapCounterTheRaceStartsInManualMode)
{
    Empezar(false, S(600));
    EXPECT_TRUE(registro.Contiene(
        QStringLiteral("1|CARRERA EN MODO MANUAL. No hay definido ningún sistema de detección automática.")));
    EXPECT_TRUE(registro.Contiene(QStringLiteral("1|INICIO DE CARRERA: (Id: 0)")));
    EXPECT_TRUE(c->S.CarreraIniciada());
}

TEST_F(Sesion, ADeviceThatConfirmsLaterLeavesTheClockStopped)
{
    Ajustes.Contadores.DCD.Activar = true;
    contadores.resultado = ArranqueContador::Confirmado;
    Empezar(false, S(600));
    EXPECT_EQ(contadores.arrancados, QStringList{QStringLiteral("DCD")});
    EXPECT_FALSE(c->S.CarreraIniciada());
    c->Control.ArrancarReloj();
    EXPECT_TRUE(c->S.CarreraIniciada());
}

TEST_F(Sesion, ASerialLapCounterThatFailsLogsAndKeepsTheClockStopped)
{
    Ajustes.Contadores.Ricino.Activar = true;
    contadores.resultado = ArranqueContador::Fallido;
    Empezar(false, S(600));
    EXPECT_TRUE(registro.Contiene(QStringLiteral("4|Sistema RiCino no puede iniciar la carrera")));
    EXPECT_FALSE(c->S.CarreraIniciada());
}

struct CasoCuenta {
    bool aleatorio;
    int aviso;
    QList<int> pitidos;  // counts shown with a beep
};

class CuentaAtras : public Carrera, public ::testing::WithParamInterface<CasoCuenta> {};

TEST_P(CuentaAtras, BeepsAsTheWarningSays)
{
    const CasoCuenta caso = GetParam();
    Coche(1, QStringLiteral("A1"), QStringLiteral("Ana"));
    c->S.Param.AvisoAleatorio = caso.aleatorio;
    c->S.Param.AvisoSalida = QString::number(caso.aviso);
    aleatorio = caso.aviso;
    c->S.Param.CuentaAtras = QStringLiteral("10");
    c->S.TipoDuracion = 0;
    c->AsignarDuracion(S(300));
    c->S.FicheroCarrera = QStringLiteral("x");
    c->Preparacion.PrepararCarrera(false, true, false);
    ASSERT_EQ(c->S.CuentaAtras, 10);
    EXPECT_EQ(pantallas.vista, VistaSemaforo);
    QList<int> pitidos;
    QList<int> mostrados;
    for (int i = 0; i < 9; ++i) {
        sonido.alarmas.clear();
        Segundo();
        mostrados << pantallas.enPista.toInt();
        if (sonido.alarmas.contains(8))
            pitidos << c->S.CuentaAtras;
        EXPECT_FALSE(c->S.CarreraIniciada());
    }
    EXPECT_EQ(mostrados, (QList<int>{9, 8, 7, 6, 5, 4, 3, 2, 1}));
    EXPECT_EQ(pitidos, caso.pitidos);
    Segundo();  // one second after the count shows 1 the lap counter starts
    EXPECT_TRUE(c->S.CarreraIniciada());
}

INSTANTIATE_TEST_SUITE_P(Casos, CuentaAtras,
                         ::testing::Values(CasoCuenta{false, 3, {3, 2, 1}},
                                           CasoCuenta{true, 2, {9, 8, 7, 6, 5, 4, 3}}));

// The start question names the cars the check missed, or says that no car was seen at all (a dead or mis-set lap
// counter); No keeps the race stopped.
TEST_F(Sesion, TheStartQuestionNamesTheUncheckedCarsAndNoKeepsTheRaceStopped)
{
    c->S.TipoDuracion = 0;
    c->AsignarDuracion(S(300));
    TCoche *ana = Coche(1, QStringLiteral("A1"), QStringLiteral("Ana"));
    Coche(7, QStringLiteral("B7"), QStringLiteral("Bob"))->Estado = 0;
    Coche(9, QStringLiteral("C9"), QStringLiteral("Cris"))->Estado = 0;
    c->S.FicheroCarrera = QStringLiteral("x");
    struct Caso {
        std::uint8_t estadoAna;
        QString dice;
        QStringList calla;
    };
    const Caso casos[] = {
        {1, QStringLiteral("7 Bob, 9 Cris"), {QStringLiteral("Ana"), QStringLiteral("Ningún coche")}},
        {0, QStringLiteral("Ningún coche ha pasado por el detector"), {QStringLiteral("Ana"), QStringLiteral("Bob")}},
    };
    for (const Caso &caso : casos) {
        ana->Estado = caso.estadoAna;
        prompt.shown.clear();
        prompt.answer(platform::Button::No);
        c->Preparacion.PrepararCarrera(false, true, false);
        ASSERT_EQ(prompt.shown.size(), 1) << caso.dice;
        const QString texto = prompt.shown[0].text;
        EXPECT_TRUE(texto.startsWith(QStringLiteral("Hay coches que no han pasado la verificacion de transponder.")))
            << texto;
        EXPECT_TRUE(texto.contains(caso.dice)) << texto;
        for (const QString &t : caso.calla)
            EXPECT_FALSE(texto.contains(t)) << texto;
        EXPECT_TRUE(texto.contains(QStringLiteral("antes de la salida"))) << "says what the check asks";
        EXPECT_FALSE(timers.crono) << "No keeps the race stopped";
        EXPECT_FALSE(c->S.CarreraIniciada());
    }
}

// The questions the start button asks, from the operator's press to the countdown: only those that decide something.
struct RelanzarContado : RaceDialogs {
    int veces = 0;
    bool hayVueltas = false;
    int respuesta = RelanzarNueva;
    int Relanzar(const QString &, bool, bool vueltas) override
    {
        ++veces;
        hayVueltas = vueltas;
        return respuesta;
    }
};

struct CasoPreguntasSalida {
    const char *nombre;
    const char *gestor;      // the race definition's manager
    bool vistos;             // some car passed the detector before the start
    bool lemans;
    bool conVueltas;         // the session holds a lap
    int salidas;             // presses of the start button, each answered Yes and stopped again
    QStringList preguntas;   // start of every question asked, in order
    int relanzar;            // relaunch dialogs shown
    bool avisoSinVerificar;  // the log says once that no car was checked
    bool soloConReloj = false;  // the lap counter reports passings only while the clock runs
};

class PreguntasSalida : public Carrera, public ::testing::WithParamInterface<CasoPreguntasSalida> {};

TEST_P(PreguntasSalida, AskOnlyWhatTheOperatorDecides)
{
    const CasoPreguntasSalida caso = GetParam();
    RelanzarContado dialogos;
    c->S.Dialogos = &dialogos;
    c->S.Config.manager = QString::fromLatin1(caso.gestor);
    c->S.TipoDuracion = 0;
    c->AsignarDuracion(S(300));
    c->CBSalidaChange(caso.lemans ? 1 : 0);
    Ajustes.Alarmas[taInicioCarrera].Enabled = false;
    contadores.verifica = !caso.soloConReloj;
    TCoche *ana = Coche(1, QStringLiteral("A1"), QStringLiteral("Ana"));
    Coche(2, QStringLiteral("B2"), QStringLiteral("Bob"));
    for (TCoche *coche : c->S.Config.Coches)
        coche->Estado = 0;
    if (caso.vistos)
        ana->Estado = 1;
    if (caso.conVueltas) {
        auto *v = new TVueltaCorredor;
        v->Coche = ana;
        v->NumeroVuelta = 1;
        v->TiempoVuelta = v->TiempoTotal = S(30);
        c->S.Vueltas.AgregarVuelta(v);
    }
    c->S.FicheroCarrera = carpeta.file(QStringLiteral("carrera"));
    prompt.answer(platform::Button::Yes);
    for (int i = 0; i < caso.salidas; ++i) {
        c->Preparacion.BtnInicioClick();
        EXPECT_GT(c->S.CuentaAtras, 0) << caso.nombre << ": the press ends in the countdown";
        // Stopped during the countdown (one more Yes), ready for the next press.
        c->Preparacion.BtnInicioClick();
        ASSERT_FALSE(c->S.SesionEnCurso) << caso.nombre;
        c->CBSalidaChange(caso.lemans ? 1 : 0);
        if (caso.vistos)
            ana->Estado = 1;
    }
    QStringList preguntas;
    for (const auto &p : prompt.shown)
        if (!p.text.startsWith(QStringLiteral("¿Desea detener la carrera?")))
            preguntas << p.text.left(30);
    EXPECT_EQ(preguntas, caso.preguntas) << caso.nombre;
    EXPECT_EQ(dialogos.veces, caso.relanzar) << caso.nombre;
    if (dialogos.veces > 0) {
        EXPECT_TRUE(dialogos.hayVueltas) << caso.nombre << ": shown only to continue or discard laps";
    }
    EXPECT_EQ(registro.lineas.filter(QStringLiteral("Transponders sin verificar")).size(), caso.avisoSinVerificar ? caso.salidas : 0)
        << caso.nombre;
}

const QString PreguntaVerificacion = QStringLiteral("Hay coches que no han pasado l");
const QString PreguntaLanzada = QStringLiteral("Ha elegido salida lanzada y no");
const QString PreguntaLeMans = QStringLiteral("Ha elegido salida Le Mans pero");
const QString PreguntaParada = QStringLiteral("Ningún coche ha pasado por el ");
const QString PreguntaParadaCoches = QStringLiteral("Hay coches que no han pasado p");

INSTANTIATE_TEST_SUITE_P(
    Casos, PreguntasSalida,
    ::testing::Values(
        // A manager's heat with no car seen before the start: a dead or mis-set lap counter looks just like that.
        CasoPreguntasSalida{"manager heat, no car seen", "KOLGEST", false, false, false, 1, QStringList{PreguntaVerificacion}, 0, false},
        // A lap counter that reports only once its clock runs cannot show a car before: no question, the log says so.
        CasoPreguntasSalida{"no car seen, counter silent until the clock runs", "KOLGEST", false, false, false, 1, {}, 0, true, true},
        // A check that took place and missed a car is still asked about.
        CasoPreguntasSalida{"one car missed by the check", "KOLGEST", true, false, false, 1, QStringList{PreguntaVerificacion}, 0, false},
        // Laps to continue or lose: the relaunch dialog stays.
        CasoPreguntasSalida{"laps on screen", "KOLGEST", false, false, true, 1, {}, 1, true, true},
        // A race that stood still with laps has seen its detector: no car passing while it stood is no fault, and
        // the question says what continuing does.
        CasoPreguntasSalida{"laps on screen, no car since the stop", "KOLGEST", false, false, true, 1,
                            QStringList{PreguntaParada}, 1, false},
        CasoPreguntasSalida{"laps on screen, a car since the stop", "KOLGEST", true, false, true, 1,
                            QStringList{PreguntaParadaCoches}, 1, false},
        // A race set up in the race window is still warned about a staggered start without a pause.
        CasoPreguntasSalida{"own race, no pause", "KOLVAR", false, false, false, 1, QStringList{PreguntaLanzada}, 0, true, true},
        // The missing Le Mans alarm is a setting: asked on the first start, not before every heat.
        CasoPreguntasSalida{"Le Mans without alarm, twice", "KOLGEST", false, true, false, 2, QStringList{PreguntaLeMans}, 0, true, true}),
    [](const auto &info) {
        std::string n = info.param.nombre;
        for (char &ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return n;
    });

// A race that comes back from storage after the program died in it (its cars' laps only: no start pass, no start
// reference) and is continued: whatever its start kind, the clock goes on from the latest stored time and every
// car's first passing after "Continuar" only starts its timing again: it is no lap, its total stays as stored,
// and from it each lap is the time between two of its passings, on whatever clock the lap counter stamps them (a
// unit that keeps its own clock is as good as one started with the race). Every car's time is over with the race's.
struct CasoContinuada {
    const char *nombre;
    bool lemans;
    bool cronoLemans;          // "Iniciar en primer paso por meta"
    std::int64_t relojUnidad;  // what the lap counter's clock read when the race's clock started again
};

// A race by time of 90 s reloaded from its lap file, the relaunch question answered "Continuar".
class CarreraRecargada : public Carrera {
protected:
    CarreraRecargada()
    {
        c->S.Dialogos = &continuar;
        ana = Coche(1, QStringLiteral("A1"), QStringLiteral("Ana"));
        bob = Coche(2, QStringLiteral("B2"), QStringLiteral("Bob"));
        // The run's laps as its lap file holds them: Ana three of 20 s, Bob two of 22 s.
        QStringList lineas;
        for (const auto &[coche, vueltas, segundos] : {std::tuple{ana, 3, 20}, std::tuple{bob, 2, 22}})
            for (int n = 1; n <= vueltas; ++n) {
                TVueltaCorredor v;
                v.Coche = coche;
                v.NumeroVuelta = n;
                v.TiempoVuelta = S(segundos);
                v.TiempoTotal = S(segundos * n);
                lineas << v.Texto();
            }
        c->S.Vueltas.CargarListado(
            carpeta.write(QStringLiteral("carrera.dat"), lineas.join(QStringLiteral("\r\n")).toUtf8()), c->S.Config);
        c->S.TipoDuracion = 0;
        c->AsignarDuracion(S(90));
        c->S.Param.TiempoTerminar = 0;
        c->S.FicheroCarrera = carpeta.file(QStringLiteral("carrera"));
    }

    struct : RaceDialogs {
        int Relanzar(const QString &, bool, bool) override { return RelanzarContinuar; }
    } continuar;
    TCoche *ana = nullptr;
    TCoche *bob = nullptr;
};

class Continuada : public CarreraRecargada, public ::testing::WithParamInterface<CasoContinuada> {};

TEST_P(Continuada, EachCarsFirstPassingRestartsItsTimingAndTheRaceEndsWithItsTime)
{
    const CasoContinuada caso = GetParam();
    ASSERT_EQ(c->S.Vueltas.Count(), 5);
    c->CBSalidaChange(caso.lemans ? 1 : 0);
    c->S.Param.CronoLemans = caso.cronoLemans;
    Ajustes.Pantalla.CuentasAtras = false;  // the clock counts up
    // A passing `ms` after the clock's new start, stamped on the unit's clock.
    const auto pasa = [&](const char *tx, std::int64_t ms) {
        const std::int64_t ahora = c->S.Reloj.CuentaMs();
        if (ms > ahora)
            reloj.advanceMs(ms - ahora);
        TCoche *coche = nullptr, *piloto = nullptr;
        c->S.Config.Coches.BuscarPorTransponder(QString::fromLatin1(tx), coche, piloto);
        c->Vuelta(QStringLiteral("A"), coche, QString::fromLatin1(tx), caso.relojUnidad + ms, piloto, 0, 0);
    };

    c->Preparacion.PrepararCarrera(false, true, false);
    ASSERT_TRUE(c->S.CarreraIniciada()) << "no countdown: the cars are on the track";
    EXPECT_EQ(c->S.LeMans, caso.lemans) << "the start kind stays";
    EXPECT_EQ(TiempoAMs(c->S.Reloj.TiempoInicial), 60000);
    pasa("A1", 0);
    pasa("B2", 8000);
    EXPECT_EQ(c->S.Vueltas.Count(), 5) << "a car's first passing after the stop is no lap";
    EXPECT_EQ(ana->Vueltas, 3);
    EXPECT_EQ(TiempoAMs(ana->TotalTiempo), 60000);
    EXPECT_EQ(TiempoAMs(bob->TotalTiempo), 44000);
    pasa("A1", 20000);
    pasa("B2", 30000);
    pasa("A1", 40500);
    EXPECT_EQ(ana->Vueltas, 5);
    EXPECT_EQ(TiempoAMs(ana->UltimaVuelta), 20500);
    EXPECT_EQ(TiempoAMs(ana->TiempoMejor), 20000);
    EXPECT_TRUE(ana->Finalizado) << "over the 90 s";
    EXPECT_EQ(bob->Vueltas, 3);
    EXPECT_EQ(TiempoAMs(bob->TotalTiempo), 66000);
    EXPECT_NEAR(TiempoAMs(bob->TiempoMedio), 22000, 1) << "the mean counts the car's own time";
    Segundo();
    EXPECT_EQ(pantallas.reloj, QStringLiteral("0:01:41")) << "the clock goes on from the race time reached";
    QStringList vueltas;
    for (int i = 5; i < c->S.Vueltas.Count(); ++i)
        vueltas << QStringLiteral("%1 %2 %3")
                       .arg(c->S.Vueltas[i]->Coche->Numero)
                       .arg(TiempoAMs(c->S.Vueltas[i]->TiempoVuelta))
                       .arg(TiempoAMs(c->S.Vueltas[i]->TiempoTotal));
    EXPECT_EQ(vueltas, (QStringList{"1 20000 80000", "2 22000 66000", "1 20500 100500"}));

    // The end by time reads the race clock against a car's start: a unit on its own clock has its times put on
    // the race clock where they arrive (the lap counter's events), before they reach race control.
    if (caso.relojUnidad != 0)
        return;
    // Bob's time runs out 90 s less his 44 s after his restart (68 s on the clock): at 114 s on the clock.
    for (int i = 0; i < 20 && c->S.CarreraIniciada(); ++i)
        Segundo();
    EXPECT_TRUE(bob->Finalizado);
    EXPECT_EQ(bob->Vueltas, 3);
    EXPECT_FALSE(c->S.CarreraIniciada()) << "every car's time is over: the race is over";
}

INSTANTIATE_TEST_SUITE_P(Casos, Continuada,
                         ::testing::Values(CasoContinuada{"staggered", false, false, 0},
                                           CasoContinuada{"LeMans", true, false, 0},
                                           CasoContinuada{"LeMans_clock_at_first_passing", true, true, 0},
                                           CasoContinuada{"staggered_unit_on_its_own_clock", false, false, 2748000},
                                           CasoContinuada{"LeMans_unit_on_its_own_clock", true, true, 2748000}),
                         [](const auto &info) { return std::string(info.param.nombre); });

// A car's laps did not come back with the reload (a car without a driver, never stored): the race cannot go on
// from the rest. The operator is told it must be run again; nothing starts and nothing of the run changes.
TEST_F(CarreraRecargada, ThatLostACarsLapsCannotGoOn)
{
    c->S.Vueltas.SinRecuperar = QStringList{QStringLiteral("Lane")};
    c->Preparacion.PrepararCarrera(false, true, false);
    ASSERT_FALSE(prompt.shown.isEmpty());
    EXPECT_EQ(prompt.shown.last().text, QStringLiteral("La carrera no puede continuar: no se han podido recuperar las "
                                                   "vueltas de Lane. Debe disputarse de nuevo."));
    EXPECT_FALSE(c->S.SesionEnCurso);
    EXPECT_FALSE(timers.crono) << "no clock to start";
    EXPECT_FALSE(c->S.CarreraIniciada());
    EXPECT_EQ(c->S.Vueltas.Count(), 5);
    EXPECT_EQ(TiempoAMs(ana->TotalTiempo), 60000);
    EXPECT_EQ(TiempoAMs(bob->TotalTiempo), 44000);
}

TEST_F(Sesion, APauseDuringTheCountdownHoldsIt)
{
    c->S.Param.CuentaAtras = QStringLiteral("5");
    c->S.TipoDuracion = 0;
    c->AsignarDuracion(S(300));
    Coche(1, QStringLiteral("A1"), QStringLiteral("Ana"));
    c->S.FicheroCarrera = QStringLiteral("x");
    c->Preparacion.PrepararCarrera(false, true, false);
    Segundo();
    EXPECT_EQ(c->S.CuentaAtras, 4);
    c->Control.BtnPausaClick();
    EXPECT_FALSE(timers.crono);
    EXPECT_EQ(c->S.Reloj.TiempoPausa, 0);
    c->Control.BtnPausaClick();
    EXPECT_TRUE(timers.crono);
}

TEST_F(Sesion, RelayWindowOpensAndClosesAroundTheTurn)
{
    DuracionTurno = S(20 * 60);
    MargenTurno = S(120);
    AvisoTurno = S(30);
    Ajustes.Carrera.PosicionVentanaTurno = 1;
    c->Control.CalcularVentanaRelevo();
    EXPECT_EQ(TiempoAMs(c->S.VentanaRelevoInicio), 19 * 60000);
    EXPECT_EQ(TiempoAMs(c->S.VentanaRelevoFin), 21 * 60000);
    EXPECT_TRUE(registro.Contiene(QStringLiteral("5|RELAY window start: 19:00.0")));
    Coche(1, QStringLiteral("A1"), QStringLiteral("Ana"));
    Empezar(false, S(3600));
    const auto hasta = [this](int segundos) {
        while (c->S.Reloj.CuentaMs() < segundos * 1000LL)
            Segundo();
    };
    hasta(18 * 60 + 31);
    EXPECT_TRUE(c->S.AvisoRelevoDado);
    EXPECT_TRUE(registro.Contiene(QStringLiteral("5|Relay time warning notice")));
    EXPECT_FALSE(c->S.VentanaRelevoAbierta);
    hasta(19 * 60 + 1);
    EXPECT_TRUE(c->S.VentanaRelevoAbierta);
    EXPECT_EQ(pantallas.vista, VistaRelevo);
    hasta(21 * 60 + 1);
    EXPECT_FALSE(c->S.VentanaRelevoAbierta);
    EXPECT_EQ(TiempoAMs(c->S.InicioTurno), 20 * 60000);
    EXPECT_TRUE(registro.Contiene(QStringLiteral("5|Relay time gone")));
    hasta(39 * 60 + 1);
    EXPECT_TRUE(c->S.VentanaRelevoAbierta);
}

struct CasoIdioma {
    const char *idioma;
    QStringList lineas;
};
class LineasDeSalida : public Carrera, public ::testing::WithParamInterface<CasoIdioma> {
protected:
    void TearDown() override { platform::SetLanguage(QStringLiteral("es")); }
    void EsperarLineas()
    {
        for (const QString &linea : GetParam().lineas)
            EXPECT_TRUE(registro.Contiene(linea))
                << linea.toStdString() << "\n" << registro.lineas.join(QLatin1Char('\n')).toStdString();
    }
};

// The lines that describe a starting race and its relay window read in the chosen language, with the shipped
// catalogues.
TEST_P(LineasDeSalida, FollowTheChosenLanguage)
{
    ASSERT_TRUE(platform::SetLanguage(QString::fromLatin1(GetParam().idioma)));
    Coche(1, QStringLiteral("A1"), QStringLiteral("Ana"));
    c->ETiempoMinimoChange(2.5);
    Empezar(true, 12, true);
    DuracionTurno = S(20 * 60);
    MargenTurno = S(120);
    Ajustes.Carrera.PosicionVentanaTurno = 1;
    c->Control.CalcularVentanaRelevo();
    EsperarLineas();
}

INSTANTIATE_TEST_SUITE_P(
    Idiomas, LineasDeSalida,
    ::testing::Values(CasoIdioma{"en_US",
                                 {"5|Race duration: 12 Laps", "5|Race start mode: Le Mans", "5|Min lap time: 02.500",
                                  "5|RELAY window start: 19:00.0", "5|RELAY window end: 21:00.0", "1|RACE START: (Id: 0)"}},
                      CasoIdioma{"es",
                                 {QStringLiteral("5|Duración de la carrera: 12 vueltas"), "5|Modo de salida: Le Mans",
                                  QStringLiteral("5|Tiempo mínimo de vuelta: 02.500"),
                                  "5|Inicio de la ventana de RELEVO: 19:00.0",
                                  "5|Fin de la ventana de RELEVO: 21:00.0", "1|INICIO DE CARRERA: (Id: 0)"}}));

class LineasDeFin : public LineasDeSalida {};

// The lines that trace the end of a race read in the chosen language too.
TEST_P(LineasDeFin, FollowTheChosenLanguage)
{
    ASSERT_TRUE(platform::SetLanguage(QString::fromLatin1(GetParam().idioma)));
    Coche(1, QStringLiteral("A1"), QStringLiteral("Ana"));
    Empezar(true, 12, true);
    ASSERT_TRUE(c->S.CarreraIniciada());
    c->Fin.FinalizarCarrera(true);
    EsperarLineas();
}

INSTANTIATE_TEST_SUITE_P(
    Idiomas, LineasDeFin,
    ::testing::Values(CasoIdioma{"en_US",
                                 {"6|End of race: BEGIN", "6|End of race: Stopping decoder",
                                  "6|End of race: Reset state", "6|End of race: Updating records",
                                  "6|End of race: END"}},
                      CasoIdioma{"es",
                                 {"6|Fin de carrera: INICIO", "6|Fin de carrera: deteniendo el decodificador",
                                  "6|Fin de carrera: reinicia estado",
                                  QStringLiteral("6|Fin de carrera: actualizando récords"),
                                  "6|Fin de carrera: FIN"}}));

class LineasDeCuentaAtras : public LineasDeSalida {};

// The countdown and the release of each car of a staggered start read in the chosen language too.
TEST_P(LineasDeCuentaAtras, FollowTheChosenLanguage)
{
    ASSERT_TRUE(platform::SetLanguage(QString::fromLatin1(GetParam().idioma)));
    Coche(1, QStringLiteral("A1"), QStringLiteral("Ana"));
    Coche(2, QStringLiteral("B2"), QStringLiteral("Bea"));
    c->CBSalidaChange(0);
    c->S.TipoDuracion = 1;
    c->AsignarVueltasCarrera(12);
    c->S.FicheroCarrera = carpeta.file(QStringLiteral("sin-fichero"));
    c->S.Param.CuentaAtras = QStringLiteral("3");
    c->S.Param.TiempoSalidas = QStringLiteral("1");
    prompt.answer(platform::Button::Yes);  // a new race, not a continued one
    c->Preparacion.PrepararCarrera(false, true, false);
    for (int i = 0; i < 4 && !c->S.CarreraIniciada(); ++i)
        Segundo();
    ASSERT_TRUE(c->S.CarreraIniciada());
    c->Control.TimerLanzadaTimer();
    EsperarLineas();
}

INSTANTIATE_TEST_SUITE_P(
    Idiomas, LineasDeCuentaAtras,
    ::testing::Values(CasoIdioma{"en_US",
                                 {"1|Race start. Start lights open (3 s.)", "1|Car start 1 Ana", "1|Car start 2 Bea",
                                  "1|Staggered start complete"}},
                      CasoIdioma{"es",
                                 {QStringLiteral("1|Inicio de carrera. Apertura de semáforo (3 s.)"),
                                  "1|Salida coche 1 Ana", "1|Salida coche 2 Bea", "1|Salida Lanzada Completa"}}));

TEST_F(Sesion, StaggeredStartWithGapsStopsAfterTheLastPosition)
{
    Ajustes.Voz.Textos.LanzadaOn = true;
    Ajustes.Voz.Textos.Lanzada = QStringLiteral("Salida 100% %s %d");
    Coche(1, QStringLiteral("A1"), QStringLiteral("Ana"));
    Coche(2, QStringLiteral("B2"), QStringLiteral("Bea"));
    TCoche *c3 = Coche(3, QStringLiteral("C3"), QStringLiteral("Carla"));
    c3->PosicionSalida = 4;
    c->S.Param.TiempoSalidas = QStringLiteral("2");
    Empezar(false, S(600));
    EXPECT_TRUE(timers.lanzada);
    EXPECT_TRUE(registro.Contiene(QStringLiteral("1|Salida coche 1 Ana")));
    EXPECT_EQ(voz.frases.last(), QStringLiteral("Salida 100% Ana %d"));
    c->Control.TimerLanzadaTimer();
    EXPECT_TRUE(registro.Contiene(QStringLiteral("1|Salida coche 2 Bea")));
    c->Control.TimerLanzadaTimer();  // position 3 is nobody's
    EXPECT_TRUE(timers.lanzada);
    c->Control.TimerLanzadaTimer();
    EXPECT_TRUE(registro.Contiene(QStringLiteral("1|Salida coche 4 Carla")));
    EXPECT_FALSE(timers.lanzada);
    EXPECT_TRUE(registro.Contiene(QStringLiteral("1|Salida Lanzada Completa")));
    EXPECT_EQ(sonido.alarmas.count(9), 3);
}

}  // namespace

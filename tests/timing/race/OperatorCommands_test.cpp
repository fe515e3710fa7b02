/*
 * Tests what the operator does by hand around a race: counting laps with keys, stopping, closing
 * the window, stepping number boxes and announcing a stop-and-go. The race tests add cars, open a
 * session through Empezar or PrepararCarrera, move the test clock reloj and then call the command
 * under test. Results are read from the cars, from the session state c->S and from what registro,
 * prompt, voz, pantallas and contadores have collected. An answer to a dialog is queued with
 * prompt.answer before the command that opens it, because the outcome is checked as soon as that
 * command returns.
 */
#include "RaceTestSupport.h"

#include "SpeechText.h"

using namespace racetest;

namespace {

// Adds nothing to Carrera and only groups these tests. In c->Comandos the name means the member of
// the object c, not this class.
class Comandos : public Carrera {};

TEST_F(Comandos, FunctionKeyCountsALapForItsCarOnlyWhileTheRaceRuns)
{
    Coche(1, QStringLiteral("A1"), QStringLiteral("Ana"));
    Coche(2, QStringLiteral("B2"), QStringLiteral("Bea"));
    TCoche *tres = Coche(3, QStringLiteral("C3"), QStringLiteral("Carla"));
    // Before the start the key is left unhandled and the car keeps zero detections, so nothing
    // carries over into the race.
    EXPECT_EQ(c->Comandos.FormKeyDown(Qt::Key_F3, Modificadores::Ninguno, false), AccionTecla::Ninguna);
    EXPECT_EQ(tres->Detecciones, 0);
    Empezar(false, S(600));
    reloj.advanceMs(3000);
    // The first press only marks the car's departure; a lap needs a second one. Presses at 3000
    // and 18000 ms give one lap of 18000 - 3000 = 15000 ms.
    EXPECT_EQ(c->Comandos.FormKeyDown(Qt::Key_F3, Modificadores::Ninguno, false), AccionTecla::Consumida);
    reloj.advanceMs(15000);
    EXPECT_EQ(c->Comandos.FormKeyDown(Qt::Key_F3, Modificadores::Ninguno, false), AccionTecla::Consumida);
    EXPECT_EQ(tres->Vueltas, 1);
    EXPECT_EQ(TiempoAMs(tres->UltimaVuelta), 15000);
    EXPECT_EQ(c->S.Vueltas[0]->Origen, QStringLiteral("M"));
    // No car has number 9, so the key is not consumed even though the race is running.
    EXPECT_EQ(c->Comandos.FormKeyDown(Qt::Key_F9, Modificadores::Ninguno, false), AccionTecla::Ninguna);
}

namespace {
// A member of a team car, counted by hand through the key whose code its transponder text holds.
TCoche *MiembroEquipo(TCoche &equipo, const char *tx, const char *nombre)
{
    // The team holds the member as a raw pointer, and the same pointer is returned so that a test
    // can make it the current driver or read its times.
    auto *m = new TCoche;
    m->Transponder = QString::fromLatin1(tx);
    m->SetNombre(QString::fromLatin1(nombre));
    equipo.Miembros.append(m);
    return m;
}
}  // namespace

TEST_F(Comandos, ARelayRaceStartsAndEachMemberCountsWithHisKey)
{
    TCoche *equipo = Coche(1, QString(), QStringLiteral("Equipo Rojo"));
    equipo->EsEquipo = true;
    TCoche *ana = MiembroEquipo(*equipo, "65", "Ana");  // key A
    TCoche *bruno = MiembroEquipo(*equipo, "66", "Bruno");  // key B
    // The team car was created with an empty transponder and takes over that of its driver, so the
    // driver is set before the start.
    equipo->SetPilotoActual(ana);
    Empezar(false, S(600));
    ASSERT_TRUE(c->S.SesionEnCurso) << "the team car and its driver share a transponder without a conflict";
    ASSERT_TRUE(c->S.CarreraIniciada());
    reloj.advanceMs(3000);
    c->Comandos.FormKeyDown(Qt::Key_F1, Modificadores::Ninguno, false);  // the current driver starts
    reloj.advanceMs(15000);
    c->Comandos.FormKeyDown(Qt::Key_F1, Modificadores::Ninguno, false);
    reloj.advanceMs(20000);
    // Bruno's key changes the driver and closes a lap in one step. The 20000 ms since the last
    // passing go to Bruno, the earlier 15000 ms stay with Ana, and the team keeps both laps.
    EXPECT_EQ(c->Comandos.FormKeyDown(Qt::Key_B, Modificadores::Ninguno, false), AccionTecla::Consumida);
    EXPECT_EQ(equipo->PilotoActual, bruno);
    EXPECT_EQ(equipo->Transponder, QStringLiteral("66"));
    EXPECT_EQ(pantallas.relevos, QStringList{QStringLiteral("Equipo Rojo>Bruno")});
    EXPECT_EQ(equipo->Vueltas, 2);
    EXPECT_EQ(TiempoAMs(ana->TotalTiempo), 15000);
    EXPECT_EQ(TiempoAMs(bruno->TotalTiempo), 20000);
}

TEST_F(Comandos, AMemberSharingAnotherCarsTransponderStillStopsTheStart)
{
    TCoche *equipo = Coche(1, QString(), QStringLiteral("Equipo Rojo"));
    equipo->EsEquipo = true;
    // Ana drives, so the conflict comes from Bruno, who is only waiting: the check also covers
    // members who are not driving.
    equipo->SetPilotoActual(MiembroEquipo(*equipo, "65", "Ana"));
    MiembroEquipo(*equipo, "66", "Bruno");
    Coche(2, QStringLiteral("66"), QStringLiteral("Carla"));
    c->S.TipoDuracion = 0;
    c->AsignarDuracion(S(600));
    c->S.FicheroCarrera = carpeta.file(QStringLiteral("x"));
    c->Preparacion.PrepararCarrera(false, false, false);
    EXPECT_FALSE(c->S.SesionEnCurso);
    EXPECT_TRUE(registro.Contiene(QStringLiteral("4|CONFLICTO DE TRANSPONDER CON : 2-Carla")));
    ASSERT_FALSE(prompt.shown.isEmpty());
    EXPECT_EQ(prompt.shown.last().text, QStringLiteral("La carrera no se puede iniciar.  2 coches con el mismo transponder"));
}

TEST_F(Comandos, CtrlSDuringTheCountdownAsksWhetherToStop)
{
    Coche(1, QStringLiteral("A1"), QStringLiteral("Ana"));
    c->S.TipoDuracion = 0;
    c->AsignarDuracion(S(300));
    c->S.FicheroCarrera = carpeta.file(QStringLiteral("x"));
    c->Preparacion.PrepararCarrera(false, true, false);
    Segundo();
    // More than one second has to remain, so that the stop falls inside the countdown and not on
    // the start itself.
    ASSERT_GT(c->S.CuentaAtras, 1);
    prompt.answer(platform::Button::Yes);
    EXPECT_EQ(c->Comandos.FormKeyDown(Qt::Key_S, Modificadores::Ctrl, false), AccionTecla::Consumida);
    ASSERT_FALSE(prompt.shown.isEmpty());
    EXPECT_EQ(prompt.shown.last().text, QStringLiteral("¿Desea detener la carrera?"));
    EXPECT_TRUE(registro.Contiene(QStringLiteral("1|Carrera detenida de forma manual")));
    EXPECT_FALSE(c->S.SesionEnCurso);
    EXPECT_EQ(c->S.CuentaAtras, 0);
}

TEST_F(Comandos, StopDuringTheLightsCountdownAbortsItAndItsLateEndStartsNoClock)
{
    // These settings, together with a counter that has lights, hand the countdown to the timing
    // unit, so the program's own clock timer stays off meanwhile.
    Ajustes.Contadores.MRC.Activar = true;
    Ajustes.Contadores.MRC.Semaforo = true;
    Ajustes.Pantalla.SemaforoSalida = true;
    contadores.luces = true;
    Coche(1, QStringLiteral("A1"), QStringLiteral("Ana"));
    c->S.TipoDuracion = 0;
    c->AsignarDuracion(S(300));
    c->S.FicheroCarrera = carpeta.file(QStringLiteral("x"));
    c->Preparacion.PrepararCarrera(false, true, false);
    ASSERT_TRUE(c->S.SesionEnCurso);
    EXPECT_FALSE(timers.crono) << "the unit's lights count down";
    prompt.answer(platform::Button::Yes);
    // The start button acts as a stop while a session is open, even if the race clock has not
    // started yet.
    c->Preparacion.BtnInicioClick();
    EXPECT_EQ(contadores.cuentasAbortadas, 1);
    EXPECT_FALSE(c->S.SesionEnCurso);
    c->Control.ArrancarReloj();  // the unit's countdown end, arriving after the stop
    // Without a check for an open session the late call would start a race that was already
    // stopped. It is refused and logged instead.
    EXPECT_FALSE(c->S.CarreraIniciada());
    EXPECT_TRUE(registro.Contiene(QStringLiteral("4|Reloj no iniciado: la sesión está detenida")));
}

TEST_F(Comandos, AKeyPressedWhilePausedSaysWhyNoLapWasCounted)
{
    TCoche *ana = Coche(1, QStringLiteral("A1"), QStringLiteral("Ana"));
    Empezar(false, S(600));
    reloj.advanceMs(3000);
    // This press uses up the departure. Without it the later press would add no lap even in a
    // running race, and the test would prove nothing about the pause.
    c->Comandos.FormKeyDown(Qt::Key_F1, Modificadores::Ninguno, false);
    c->Control.BtnPausaClick();
    reloj.advanceMs(15000);
    EXPECT_EQ(c->Comandos.FormKeyDown(Qt::Key_F1, Modificadores::Ninguno, false), AccionTecla::Consumida);
    EXPECT_EQ(ana->Vueltas, 0);
    EXPECT_TRUE(registro.Contiene(QStringLiteral("4|Vuelta no contada: la carrera está en pausa")));
}

TEST_F(Comandos, OperatorStopNeverPreparesTheNextSession)
{
    auto_start = true;
    Coche(1, QStringLiteral("A1"), QStringLiteral("Ana"));
    c->S.FicheroCarrera = carpeta.file(QStringLiteral("x"));
    c->AsignarDuracion(S(300));
    c->Preparacion.PrepararCarrera(true, false, false);
    Segundo();
    ASSERT_TRUE(c->S.CarreraIniciada());
    prompt.answer(platform::Button::Yes);
    // With automatic starting on, a next session could follow by itself; it would show below as
    // SesionEnCurso being true.
    c->Preparacion.IniciarDetenerCarrera(false);
    EXPECT_FALSE(c->S.SesionEnCurso);
    EXPECT_FALSE(c->S.CarreraIniciada());
}

struct CasoBoton {
    const char *texto;
    bool mas;
    // Highest value of the box, after which it wraps to 0; -1 means no upper limit.
    int tope;
    const char *resultado;
};

// Mas and Menos are static and work on text alone, so these cases need no race.
class Botones : public ::testing::TestWithParam<CasoBoton> {};

TEST_P(Botones, ChangeTheBoxText)
{
    const CasoBoton k = GetParam();
    const QString t = QString::fromUtf8(k.texto);
    EXPECT_EQ(k.mas ? TComandosOperador::Mas(t, k.tope) : TComandosOperador::Menos(t, k.tope),
              QString::fromUtf8(k.resultado));
}

// With a limit of 59 the value wraps both ways: 59 goes up to 0 and 0 goes down to 59. With -1 it
// rises freely but stops at 0 on the way down. Text that is not a number counts as 0, so abc goes
// up to 1.
INSTANTIATE_TEST_SUITE_P(Casos, Botones,
                         ::testing::Values(CasoBoton{"59", true, 59, "0"}, CasoBoton{"0", false, 59, "59"},
                                           CasoBoton{"12", true, 59, "13"}, CasoBoton{"0", false, -1, "0"},
                                           CasoBoton{"abc", true, -1, "1"}, CasoBoton{"3", false, -1, "2"},
                                           CasoBoton{"23", true, -1, "24"}));

TEST_F(Comandos, SimulatedDetectionIsLoggedAndCounted)
{
    TCoche *a = Coche(1, QStringLiteral("A1"), QStringLiteral("Ana"));
    Empezar(false, S(600));
    reloj.advanceMs(5000);
    c->Comandos.SimularDeteccion(QStringLiteral("A1"));
    EXPECT_TRUE(registro.Contiene(QStringLiteral("3|Simulate detection: A1, 5000")));
    // A first detection is the departure and not a lap, so the departure time is what proves that
    // it was counted.
    EXPECT_GT(a->HoraSalida, 0);
}

TEST_F(Comandos, StopAndGoTextWithAPercentIsSpokenAsTyped)
{
    // Only the %s is filled, with the driver's name. A printf-style call would shrink %% to one
    // percent sign and look for a number for %d that nobody passes.
    Ajustes.Voz.Textos.StopAndGo = QStringLiteral("Stop 100%% %s %d");
    TCoche *a = Coche(1, QStringLiteral("A1"), QStringLiteral("Ana"));
    c->Comandos.AnunciarStopGo(*a, QStringLiteral("salida"));
    EXPECT_EQ(a->ContadorStopGo, 1);
    ASSERT_EQ(voz.frases.size(), 1);
    EXPECT_EQ(voz.frases.first(), QStringLiteral("Stop 100%% Ana %d. Motivo: salida"));
}

TEST_F(Comandos, CloseGuard)
{
    Coche(1, QStringLiteral("A1"), QStringLiteral("Ana"));
    c->S.ModificacionesPendientes = true;
    prompt.answer(platform::Button::Cancel);
    EXPECT_FALSE(c->Comandos.FormCloseQuery());
    prompt.answer(platform::Button::No);
    EXPECT_TRUE(c->Comandos.FormCloseQuery());
    // Yes without a race file offers to choose one; cancelling it keeps the window open.
    prompt.answer(platform::Button::Yes);
    EXPECT_FALSE(c->Comandos.FormCloseQuery());
    // A running race blocks closing with its own message. It is read with last() because shown
    // still holds the earlier dialogs.
    Empezar(false, S(600));
    EXPECT_FALSE(c->Comandos.FormCloseQuery());
    EXPECT_EQ(prompt.shown.last().text,
              QStringLiteral("No se puede cerrar Kolvar con una carrera en marcha. Primero debe finalizar la carrera "
                             "en curso"));
}

TEST(TextoVoz, PlaceholdersAreFilledByPlainSubstitution)
{
    EXPECT_EQ(RellenarTextoVoz(QStringLiteral("%s y %s"), {QStringLiteral("a"), QStringLiteral("b")}),
              QStringLiteral("a y b"));
    // There is one value for two %s: the second stays in the text, as do %d and the lone percent
    // sign.
    EXPECT_EQ(RellenarTextoVoz(QStringLiteral("%s %s %d %"), {QStringLiteral("a")}), QStringLiteral("a %s %d %"));
    // The class mark is matched in either letter case and replaced wherever it occurs, while
    // ReemplazarPrimero below changes the first match only.
    EXPECT_EQ(ReemplazarClase(QStringLiteral("x {{CLASS}} {{class}}"), QStringLiteral("GT")),
              QStringLiteral("x GT GT"));
    EXPECT_EQ(ReemplazarPrimero(QStringLiteral("%p %p"), QStringLiteral("%p"), QStringLiteral("3")),
              QStringLiteral("3 %p"));
}

}  // namespace

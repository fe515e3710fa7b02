/*
 * Drives a timing session from the start countdown to the running race. TimerCronoTimer counts
 * down, then hands over to ArrancarDecodificadores, which picks the enabled lap counter;
 * ArrancarReloj starts the clock from there or once the device reports ready. From then on the
 * same timer looks after relay windows, the displayed clock and the end-of-race checks. The state
 * lives in the shared session c_.S, where CuentaAtras serves both the start countdown and the
 * closing countdown of an automatic practice. Times are fractions of a day, and
 * CalcularVentanaRelevo has to set the window limits before Relevos uses them.
 */
#include "RaceStateMachine.h"

#include "Prompt.h"
#include "RaceControl.h"
#include "SpeechText.h"
#include "Translate.h"
#include "uAjustes.h"
#include "uGlobal.h"

#include <algorithm>
#include <cmath>

namespace timing {

namespace {

// The lap counters in the order a session looks for the one switched on; `inmediato`: the race clock starts
// right after the interface (the others start it from their device's ready event).
struct Interfaz {
    const char *familia;
    // Reads the setting at the moment of the call, so a counter switched on or off in the options
    // counts from the next start.
    bool (*activa)();
    bool inmediato;
};

// The order decides: ArrancarDecodificadores takes the first entry whose setting is on and ignores
// the rest, so with both SLOT and AMB enabled SLOT is used. Vetra has no entry because it is tried
// before this table.
const Interfaz Interfaces[] = {
    {"QUINX_USB", [] { return bool(Ajustes.Contadores.QuinxUSB.Activar); }, false},
    {"QUINX", [] { return bool(Ajustes.Contadores.Quinx.Activar); }, false},
    {"SLOT", [] { return bool(Ajustes.Contadores.Slot.Activar); }, true},
    {"AMBP3", [] { return bool(Ajustes.Contadores.AMBP3.Activar); }, false},
    {"AMB", [] { return bool(Ajustes.Contadores.AMB.Activar); }, true},
    {"AMB9200", [] { return bool(Ajustes.Contadores.AMB9200.Activar); }, false},
    {"KyoshoICTag", [] { return bool(Ajustes.Contadores.Kyosho.Activar); }, false},
    {"Robitronic", [] { return bool(Ajustes.Contadores.Robitronic.Activar); }, false},
    {"EZLap", [] { return bool(Ajustes.Contadores.EZLap.Activar); }, false},
    {"MRC", [] { return bool(Ajustes.Contadores.MRC.Activar); }, false},
    {"Qelm", [] { return bool(Ajustes.Contadores.Qelm.Activar); }, false},
    {"USec", [] { return bool(Ajustes.Contadores.Ulvo.Activar); }, false},
    {"DCD", [] { return bool(Ajustes.Contadores.DCD.Activar); }, false},
    {"ParsiDecoder", [] { return bool(Ajustes.Contadores.Parsi.Activar); }, false},
    {"ORVID", [] { return bool(Ajustes.Contadores.Orvid.Activar); }, false},
    {"SpeedTransponder", [] { return bool(Ajustes.Contadores.SpeedTx.Activar); }, false},
    {"KOLVAR_SERIAL", [] { return bool(Ajustes.Contadores.KolvarLCSerie.Activar); }, true},
    {"KOLVAR_LAN", [] { return bool(Ajustes.Contadores.KolvarLCLan.Activar); }, true},
    {"RICINO", [] { return bool(Ajustes.Contadores.Ricino.Activar); }, true},
    {"Crononet", [] { return bool(Ajustes.Contadores.CronoNet.Activar); }, false},
};

// The texts of the interfaces whose start can fail: log line and the counter state on failure and success.
struct TextosArranque {
    const char *familia;
    const char *error;
    const char *desconectado;
    const char *conectado;
};

// Matched by familia against Interfaces, so a key renamed there loses its messages here. For a
// family without a row ArrancarDecodificadores shows no counter state.
const TextosArranque Textos[] = {
    {"KOLVAR_SERIAL", "Sistema Kolvar no puede iniciar la carrera", "Kolvar Desconectado", "Kolvar"},
    {"RICINO", "Sistema RiCino no puede iniciar la carrera", "RiCino Desconectado", "RiCino"},
};

}  // namespace

// A pass less than one second after the last full one just refreshes the display. In a full pass
// CuentaAtras picks the phase: above 1 it counts down; at 1 or 0 a race that has not started is
// launched and a running one gets its checks.
void TControlSesion::TimerCronoTimer()
{
    TSesionCarrera &s = c_.S;
    const double t = s.LeerTiempoCarrera();
    s.Pantallas->MarcarRelojActivo();
    // Has to come before the one-second gate: while an automatic practice has no closing countdown
    // yet it returns true and the gate is skipped, so the remaining time is looked at on each tick
    // and the countdown is not armed late.
    const bool sinEspera = CuentaAtrasFinEntreno(t);
    const QDateTime ahora = s.Ahora();
    if (!sinEspera && s.UltimoSegundo.isValid() && s.UltimoSegundo.msecsTo(ahora) < 1000) {
        const int vista = s.Pantallas->VistaMonitorActual();
        if (vista == VistaReloj)
            MostrarReloj(t);
        if (vista != VistaNinguna && vista != VistaTiempoCumplido && vista != VistaSemaforo)
            s.Pantallas->MostrarVistaMonitor(VistaReloj);
        return;
    }
    // Written before the branches below, so the steps of the countdown are spaced by the same
    // gate.
    s.UltimoSegundo = ahora;
    if (s.CuentaAtras > 1) {
        PasoCuentaAtras();
        return;
    }
    // The end of an automatic practice's countdown; a race whose countdown runs out starts instead.
    if (s.CuentaAtras == 1 && auto_start && !s.InicioManual && s.Entrenamiento && s.CarreraIniciada()) {
        c_.Fin.FinalizarCarrera(false);
        return;
    }
    if (!s.CarreraIniciada()) {
        // The timer stays off while the counter starts, and ArrancarReloj switches it on again.
        // Left on, it would start a device that reports ready later once more on the next full
        // pass, since the race does not count as started until then.
        s.ActivarTimerCrono(false);
        ArrancarDecodificadores();
        return;
    }
    AlertaVetra();
    if (Ajustes.Contadores.MRC.Activar && !s.EntrenamientoPorPiloto && s.TipoDuracion == 0 && t > s.Duracion)
        s.Contadores->LucesTiempoCumplido();
    Relevos(t);
    MostrarReloj(t);
    s.Pantallas->ScoreboardTiempo(t);
    c_.Comprobaciones.ComprobarFinCarrera();
}

// Returns true while an automatic timed practice has no closing countdown yet, and arms one when
// about ten seconds are left. Once CuentaAtras is set the first test fails, so it is armed once.
bool TControlSesion::CuentaAtrasFinEntreno(double t)
{
    TSesionCarrera &s = c_.S;
    if (!(s.Entrenamiento && s.CuentaAtras == 0 && !s.Config.lemans && auto_start && s.Duracion > 0))
        return false;
    double restante = s.Duracion - t - s.Reloj.TiempoInicial;
    // When the first passing starts the Le Mans clock, the duration counts from that passing, so
    // the time before it is added back.
    if (s.LeMans && s.Param.CronoLemans && !s.Config.Coches.isEmpty())
        restante += s.InicioLeMans;
    const int segundos = int(std::trunc(restante * 86400.0));
    // With 10.6 s left segundos is 10 and CuentaAtras becomes 11; PasoCuentaAtras, called in the
    // same pass, lowers it to 10 and shows that.
    if (segundos >= 2 && segundos <= 10)
        s.CuentaAtras = segundos + 1;
    return true;
}

// Called with CuentaAtras above 1, so the lowest number shown is 1; the next full pass then starts
// or ends the session.
void TControlSesion::PasoCuentaAtras()
{
    TSesionCarrera &s = c_.S;
    --s.CuentaAtras;
    s.Pantallas->MostrarEnPista(QString::number(s.CuentaAtras));
    s.Pantallas->SemaforoMonitor(s.CuentaAtras);
    // With a fixed AvisoSalida of 3 the signal comes at 3, 2 and 1. With the random notice it
    // comes from 10 down to just above AvisoSalida: a value of 4 gives signals from 10 to 5 and
    // silence for the last four steps.
    const bool pitido = s.Param.AvisoAleatorio ? s.AvisoSalida < s.CuentaAtras && s.CuentaAtras <= 10
                                               : s.CuentaAtras <= s.AvisoSalida;
    // With auto_start each step is signalled, whatever AvisoSalida says.
    if (!pitido && !auto_start)
        return;
    s.Pantallas->PintarPanelEnPista(0x000000FF, true);
    if (s.Param.CuentaVoz)
        s.Hablar(QString::number(s.CuentaAtras), 1);
    else
        s.Alarma(8);
}

// Turns the race time into the figure on screen in up to two steps: first the time since the Le
// Mans start, then, if the display counts down, what is left of the duration. At minute 3 of a 10
// minute race that shows 7 minutes, and past the end it stays at 0.
void TControlSesion::MostrarReloj(double t)
{
    TSesionCarrera &s = c_.S;
    double mostrado = t;
    // The clock started by the first passing shows the time since it, never a negative "-0:00:00".
    if (s.LeMans && s.Param.CronoLemans && !s.Config.Coches.isEmpty())
        mostrado = std::max(t - s.InicioLeMans, 0.0);
    // This method runs on each refresh; testing the current view keeps the alarm from sounding
    // again while the time-up view is on.
    if (s.LeMans && s.TipoDuracion == 0 && s.Duracion > 0 && s.Duracion - mostrado <= 0 &&
        s.Pantallas->VistaMonitorActual() != VistaTiempoCumplido) {
        if (Ajustes.Alarmas[taTiempoTerminado].Enabled)
            s.Alarma(14);
        s.Pantallas->MostrarVistaMonitor(VistaTiempoCumplido);
    }
    if (MostrarCuentaAtras() && s.TipoDuracion == 0 && (!s.EntrenamientoPorPiloto || s.LeMans))
        mostrado = std::max(s.Duracion - mostrado, 0.0);
    s.Pantallas->MostrarReloj(FormatearTiempo(FormatoHora, mostrado));
}

void TControlSesion::AlertaVetra()
{
    TSesionCarrera &s = c_.S;
    if (!s.AlertaVetraArmada || s.AlertaVetraDada)
        return;
    // The setting is in minutes: 270 gives 16,200,000 ms, four and a half hours since
    // UltimoRelojVetra.
    const double minutos = TextoAFloatDef(Ajustes.Contadores.Vetra.AlertaPuente, 270);
    if (s.UltimoRelojVetra.msecsTo(s.Ahora()) <= std::int64_t(minutos * 60000))
        return;
    s.Log(platform::Translate("Alerta de cronómetro Vetra. Debe reiniciar el puente"), 4);
    // Set before the restart below, because a successful ReiniciarCronoVetra clears it again to
    // allow a later alert. Set afterwards it would block that alert.
    s.AlertaVetraDada = true;
    if (Ajustes.Contadores.Vetra.AutoReset) {
        ReiniciarCronoVetra();
    } else {
        s.Alarma(10);
        platform::ShowMessage(platform::Translate(
            "Reinicie el puente desde la pantalla de opciones de Vetra cuando no haya ningún coche próximo al puente "
            "o haga una pausa en la carrera para hacerlo"));
    }
}

void TControlSesion::ReiniciarCronoVetra()
{
    TSesionCarrera &s = c_.S;
    if (s.Contadores->ReiniciarCronoVetra()) {
        // On success the alert period starts anew from this moment.
        s.UltimoRelojVetra = s.Ahora();
        s.AlertaVetraDada = false;
    } else {
        const QString texto = QStringLiteral("Sistema VETRA no puede iniciar la carrera");
        platform::ShowError(platform::Translate("Sistema VETRA no puede iniciar la carrera"));
        s.Log(texto, 4);
    }
    s.Log(platform::Translate("VETRA reiniciado"), 3);
}

// Places the race within the current turn by the time since InicioTurno: before the window, inside
// it or past it. VentanaRelevoAbierta and AvisoRelevoDado keep the spoken notices to one per turn
// although the timer calls this about once a second.
void TControlSesion::Relevos(double t)
{
    TSesionCarrera &s = c_.S;
    if (DuracionTurno <= 0 || s.TipoDuracion != 0)
        return;
    const TAjustesCarrera &aj = Ajustes.Carrera;
    if (!s.VentanaRelevoAbierta && t + DuracionTurno > s.Duracion)
        s.Log(platform::Translate("Last relay will finish after race duration"), 4);
    const double transcurrido = t - s.InicioTurno;
    if (transcurrido > s.VentanaRelevoInicio) {
        if (transcurrido > s.VentanaRelevoFin) {
            s.Pantallas->MostrarVistaMonitor(VistaReloj);
            s.VentanaRelevoAbierta = false;
            s.AvisoRelevoDado = false;
            // Advances by the planned length and not to t, so a late tick causes no drift. With
            // turns of 30 minutes and a window from 28 to 32, the second turn starts at 30 and its
            // window runs from 58 to 62.
            s.InicioTurno += DuracionTurno;
            s.Hablar(aj.TurnoFin, 1);
            s.Log(platform::Translate("Relay time gone"), 5);
            return;
        }
        if (!s.VentanaRelevoAbierta) {
            s.VentanaRelevoAbierta = true;
            s.Hablar(aj.TurnoInicio, 1);
            s.Log(platform::Translate("Relay time started"), 5);
        }
        s.Pantallas->MostrarVistaMonitor(VistaRelevo);
        return;
    }
    // The notice comes AvisoTurno ahead of the window: for a window at minute 28 and a notice of 2
    // minutes, just after minute 26.
    if (!s.AvisoRelevoDado && transcurrido > s.VentanaRelevoInicio - AvisoTurno) {
        s.AvisoRelevoDado = true;
        s.Hablar(RellenarTextoVoz(aj.TurnoAviso, {TSesionCarrera::Lectura(AvisoTurno)}), 1);
        s.Log(platform::Translate("Relay time warning notice"), 5);
    }
    s.Pantallas->MostrarVistaMonitor(VistaReloj);
}

// The limits are offsets from InicioTurno, not race times. For a turn of 30 minutes and a margin
// of 4, option 0 gives 30 to 34, option 2 gives 26 to 30, and other values give 28 to 32, centred
// on the end of the turn.
void TControlSesion::CalcularVentanaRelevo()
{
    TSesionCarrera &s = c_.S;
    const double turno = DuracionTurno;
    const double margen = MargenTurno;
    switch (int(Ajustes.Carrera.PosicionVentanaTurno)) {
    case 0:
        s.VentanaRelevoInicio = turno;
        break;
    case 2:
        s.VentanaRelevoInicio = turno - margen;
        break;
    default:
        s.VentanaRelevoInicio = turno - margen / 2;
        break;
    }
    s.VentanaRelevoFin = s.VentanaRelevoInicio + margen;
    RegistrarVentanaRelevo();
}

// Kept apart from the calculation because DatosSesion logs the limits again at a start without
// computing them.
void TControlSesion::RegistrarVentanaRelevo()
{
    TSesionCarrera &s = c_.S;
    s.Log(platform::Translate("RELAY window option: %1").arg(TextoModoRelevo(Ajustes.Carrera.PosicionVentanaTurno)), 5);
    s.Log(platform::Translate("RELAY window start: %1").arg(TiempoATexto(3, s.VentanaRelevoInicio)), 5);
    s.Log(platform::Translate("RELAY window end: %1").arg(TiempoATexto(3, s.VentanaRelevoFin)), 5);
}

void TControlSesion::ArrancarReloj()
{
    TSesionCarrera &s = c_.S;
    // A device that reports ready after the operator stopped the session (a countdown on its lights, a late
    // ready event) starts nothing.
    if (s.SesionTerminada) {
        s.Log(platform::Translate("Reloj no iniciado: la sesión está detenida"), 4);
        return;
    }
    // A continued race keeps the time of its first start: that is when the race began.
    if (!s.Continuacion || !s.HoraInicioCarrera.isValid())
        s.HoraInicioCarrera = s.Ahora();
    try {
        s.Salidas->EnviarInfoSesion();
        s.Pantallas->ScoreboardReset();
    } catch (const std::exception &) {
        // Viewers and scoreboard catch up with the next push.
    }
    if (s.LeMans && s.EsCarrera())
        s.Alarma(5);
    s.Pantallas->SemaforoMonitor(std::nullopt);
    s.Pantallas->MostrarVistaMonitor(VistaReloj);
    // A new race begins with no car on the track. A continued one counts the cars still running
    // here and the completed ones below, so both totals agree with the state ContinuarCarrera
    // restored.
    c_.Procesador.MostrarCochesEnPista(s.Continuacion ? CochesEnPistaContinuacion() : 0);
    s.CochesFinalizados = s.Continuacion ? int(std::count_if(s.Config.Coches.begin(), s.Config.Coches.end(),
                                                             [](const TCoche *c) { return c->Finalizado; }))
                                         : 0;
    // Renewed at each start, also for a continued race, unlike HoraInicioCarrera.
    s.HoraInicioSesion = s.Ahora();
    s.UltimaLecturaClasificacion = s.HoraInicioSesion;
    s.Pantallas->BannerInicioCarrera();
    s.Reloj.Arrancar();
    if (!s.Continuacion && s.LeMans) {
        if (s.Param.CronoLemans) {
            s.Log(platform::Translate("Lemans clock will start on first detection"), 6);
        } else {
            s.Log(platform::Translate("Lemans clock starts just now"), 6);
            // 1.0 / 86400000.0 of a day is one millisecond. It keeps the start above zero even
            // when TiempoInicial is 0, as ContinuarCarrera reads an InicioLeMans of 0 as no start
            // recorded.
            c_.Procesador.IniciarRelojLeMans(s.Reloj.TiempoInicial + 1.0 / 86400000.0);
            c_.Clasificacion.ActualizarClasificacion();
        }
    }
    s.Salidas->EnviarReloj();
    // TimerCronoTimer switched this timer off before it started the lap counter, and a continued
    // race gets here without it.
    s.ActivarTimerCrono(true);
    if (s.Entrenamiento)
        s.Log(platform::Translate("INICIO DE ENTRENAMIENTO"), 1);
    else
        s.Log(platform::Translate("INICIO DE CARRERA") + QStringLiteral(": (Id: %1)").arg(s.Config.run), 1);
    s.SalidaActual = 1;
    // A continued race keeps the start date of the run and the cars it released.
    if (s.EsCarrera() && !s.Continuacion) {
        s.Almacen->GuardarFechaCarrera(s.Config.run, s.HoraInicioCarrera);
        // The pause is in seconds, with 2 as the default: 1.5 becomes 1500 ms. With 0 the cars are
        // not called one by one.
        const double pausa = TextoAFloatDef(s.Param.TiempoSalidas.trimmed(), 2);
        s.IntervaloLanzadaMs = int(std::lround(pausa * 1000));
        if ((!auto_start || s.InicioManual) && !s.LeMans && s.IntervaloLanzadaMs > 0) {
            // Position 1 goes together with the clock; TimerLanzadaTimer releases the following
            // ones, one position per interval.
            SoltarCoche(1);
            s.ActivarTimerLanzada(true);
        }
    }
    c_.Clasificacion.RefrescarMonitores();
    MostrarReloj(s.LeerTiempoCarrera());
    if (Ajustes.Sondrevo.Enabled)
        s.Simulador->Start(true);
    c_.Clasificacion.EnviarResultadosLive();
}

int TControlSesion::CochesEnPistaContinuacion() const
{
    // A Le Mans start put every car on the track; a staggered one those that passed the line. A car that had
    // completed the race is off it.
    const TSesionCarrera &s = c_.S;
    return int(std::count_if(s.Config.Coches.begin(), s.Config.Coches.end(), [&s](const TCoche *coche) {
        return !coche->Finalizado && (s.LeMans || coche->HoraSalida > 0);
    }));
}

void TControlSesion::SoltarCoche(int posicion)
{
    TSesionCarrera &s = c_.S;
    const int indice = s.Config.Coches.IndicePorSalida(posicion);
    // Indices count from 1 here, and 0 means that no car has this position, so a gap in the start
    // order passes in silence.
    if (indice == 0)
        return;
    TCoche *coche = s.Config.Coches[indice - 1];
    s.Log(platform::Translate("Salida coche") + QStringLiteral(" %1 %2").arg(posicion).arg(coche->Nombre), 1);
    s.Alarma(9);
    if (Ajustes.Voz.Textos.LanzadaOn)
        s.Hablar(RellenarTextoVoz(Ajustes.Voz.Textos.Lanzada, {coche->NombreLocucion()}), 0, true);
}

// With positions 1, 2 and 5 it ticks for 2, 3, 4 and 5: 3 and 4 release no car, and at 5 no higher
// position is left, so the timer stops.
void TControlSesion::TimerLanzadaTimer()
{
    TSesionCarrera &s = c_.S;
    s.Pantallas->SemaforoMonitor(std::nullopt);
    ++s.SalidaActual;
    SoltarCoche(s.SalidaActual);
    // Gaps in the start positions must not keep the timer ticking: it stops after the last position in use.
    for (const TCoche *coche : s.Config.Coches)
        if (coche->PosicionSalida > s.SalidaActual)
            return;
    s.ActivarTimerLanzada(false);
    s.Log(platform::Translate("Salida Lanzada Completa"), 1);
}

// Tries Vetra first, then the Interfaces table, and goes to manual mode when none is enabled. At
// most one counter is started; if it fails, the method returns without starting the clock and does
// not try the next one.
void TControlSesion::ArrancarDecodificadores()
{
    TSesionCarrera &s = c_.S;
    const TAjustesVetra &vetra = Ajustes.Contadores.Vetra;
    if (vetra.Activar) {
        s.AlertaVetraDada = false;
        if (s.Contadores->Arrancar(QStringLiteral("VETRA")) == ArranqueContador::Fallido) {
            s.AlertaVetraArmada = false;
            s.Log(platform::Translate("Sistema VETRA no puede iniciar la carrera"), 4);
            s.Pantallas->MostrarEstadoContador(false, QStringLiteral("Vetra desconectado"));
            return;
        }
        s.UltimoRelojVetra = s.Ahora();
        s.AlertaVetraArmada = !vetra.UsarCrono;
        s.Pantallas->MostrarEstadoContador(true, QStringLiteral("Vetra"));
        ArrancarReloj();
        return;
    }
    s.AlertaVetraArmada = false;
    for (const Interfaz &i : Interfaces) {
        if (!i.activa())
            continue;
        const QString familia = QString::fromLatin1(i.familia);
        ArranqueContador r = ArranqueContador::Fallido;
        try {
            r = s.Contadores->Arrancar(familia);
        } catch (const std::exception &e) {
            s.Log(QString::fromUtf8(e.what()), 4);
            // An exception from another family is logged and leaves the session open, with the
            // clock not started.
            if (familia == QLatin1String("QUINX_USB"))
                c_.Fin.FinalizarCarrera(false);
            return;
        }
        for (const TextosArranque &t : Textos) {
            if (familia != QLatin1String(t.familia))
                continue;
            if (r == ArranqueContador::Fallido) {
                s.Log(QString::fromUtf8(t.error), 4);
                s.Pantallas->MostrarEstadoContador(false, QString::fromUtf8(t.desconectado));
            } else {
                s.Pantallas->MostrarEstadoContador(true, QString::fromUtf8(t.conectado));
            }
        }
        // A counter that is not immediate leaves the clock waiting for its ready event.
        if (r != ArranqueContador::Fallido && i.inmediato)
            ArrancarReloj();
        return;
    }
    s.Log(platform::Translate("CARRERA EN MODO MANUAL. No hay definido ningún sistema de detección automática."), 1);
    ArrancarReloj();
}

// One button works in both directions, chosen by EnPausa. While paused the timer is off, so no
// relay or end-of-race check runs. On resuming, the clock runs again before EnviarReloj is called,
// and the timer comes last, so its first pass finds a running clock.
void TControlSesion::BtnPausaClick()
{
    TSesionCarrera &s = c_.S;
    if (!s.EnPausa) {
        s.EnPausa = true;
        s.Pantallas->EstadoPausa(true);
        s.Salidas->EnviarPausa(true);
        s.Log(platform::Translate("PAUSA"), 1);
        s.Alarma(6, true);
        s.Pantallas->MostrarVistaMonitor(VistaPausa);
        s.Reloj.Pausar();
        s.ActivarTimerCrono(false);
        s.Contadores->Pausar(true);
        return;
    }
    s.EnPausa = false;
    s.Pantallas->EstadoPausa(false);
    s.Log(platform::Translate("CONTINUA"), 1);
    s.Pantallas->MostrarVistaMonitor(VistaReloj);
    s.Reloj.Reanudar();
    s.Alarma(5, true);
    s.Salidas->EnviarPausa(false);
    s.Salidas->EnviarReloj();
    s.Contadores->Pausar(false);
    s.ActivarTimerCrono(true);
}

}  // namespace timing

/*
 * Takes a session from the start button to its countdown, or stops the one in progress.
 * PrepararCarrera refuses what cannot run and clears or restores the laps; Arranque then resets
 * the session state and leaves the countdown to the timer, a start unit or the lights of the lap
 * counter. A race goes through ComprobarCarrera and then DatosSesion, a practice through neither.
 * They share the session c_.S, and order matters: the laps of a race are cleared after the checks
 * that can still refuse the start, and Entrenamiento describes the previous session until Arranque
 * overwrites it.
 */
#include "SessionStart.h"

#include "Prompt.h"
#include "RaceControl.h"
#include "RaceSettings.h"
#include "RoutineLine.h"
#include "Translate.h"
#include "uAjustes.h"
#include "uGlobal.h"
#include "uKolvar.h"

#include <QSqlDatabase>
#include <algorithm>

namespace timing {

namespace {

using platform::Tr;

// Anything but an explicit No counts as agreement.
bool Pregunta(platform::PromptKind tipo, const QString &texto)
{
    return platform::Prompt(tipo, texto, {platform::Button::Yes, platform::Button::No}) != platform::Button::No;
}

// The text for n (its singular or plural) with n put in.
QString ConNumero(const char *singular, const char *plural, int n)
{
    // The texts carry a C-style %d, which QString::arg would not fill in, so the number is put in
    // by replacement.
    return platform::TrPlural(singular, plural, n).replace(QLatin1String("%d"), QString::number(n));
}

}  // namespace

void TPreparacionSesion::BtnInicioClick()
{
    // Set before the start because later steps depend on it: with auto_start on, it still gives a
    // race its countdown and the one-by-one release of the cars, and it keeps TimerCronoTimer from
    // ending a practice when the closing countdown runs out.
    c_.S.InicioManual = true;
    IniciarDetenerCarrera(true);
}

// Starting needs three signs of a session to be absent: a running race, a countdown and
// SesionEnCurso, which is already set while a lap counter is still getting ready. If one of them
// is present, the call becomes a request to stop.
void TPreparacionSesion::IniciarDetenerCarrera(bool preguntar)
{
    TSesionCarrera &s = c_.S;
    if (!s.CarreraIniciada() && s.CuentaAtras < 1 && !s.SesionEnCurso) {
        // Such a session starts in Le Mans mode whatever Param.Salida says; the stop below passes
        // the configured start through CBSalidaChange again.
        if (InicioEntrenamiento)
            s.LeMans = true;
        PrepararCarrera(false, preguntar, false);
        return;
    }
    if (platform::Prompt(platform::PromptKind::Question, Tr("¿Desea detener la carrera?"),
                         {platform::Button::Yes, platform::Button::No}) == platform::Button::No)
        return;
    if (!s.CarreraIniciada()) {
        // A countdown still running on the lights must not start the clock after the stop.
        if (Ajustes.Contadores.MRC.Activar && Ajustes.Contadores.MRC.Semaforo)
            s.Contadores->AbortarCuentaAtrasLuces();
        s.Contadores->SemaforoStop();
    }
    if (InicioEntrenamiento)
        c_.CBSalidaChange(s.Param.Salida);
    if (s.EsCarrera())
        s.Alarma(6);
    s.Log(platform::Translate("Carrera detenida de forma manual"), 1);
    // The cars still pending are closed with the current race time before FinalizarCarrera ends
    // the session.
    c_.Comprobaciones.FinalizarCochesPendientes(true, s.LeerTiempoCarrera());
    c_.Fin.FinalizarCarrera(true);
}

// Each refusal returns before Arranque, so SesionEnCurso is not set and the button can start
// again. The preguntar flag is passed on to Arranque, where it helps decide whether a race gets a
// countdown.
void TPreparacionSesion::PrepararCarrera(bool practica, bool preguntar, bool porPiloto)
{
    TSesionCarrera &s = c_.S;
    // Before anything is opened, asked or cleared. A practice stores nothing of the run.
    if (!practica && !CarreraAbierta())
        return;
    if (!practica && !auto_start && HayCochesSinVerificar()) {
        // No car seen is what a dead or mis-set lap counter looks like: asked, unless the interface cannot show a
        // car before the clock runs.
        if (!HayCochesVerificados() && !s.Contadores->VerificaAntesDeSalida())
            s.Log(platform::Translate("Transponders sin verificar: ningún coche ha pasado por el detector antes de "
                                      "la salida"),
                  4);
        else if (!Pregunta(platform::PromptKind::Warning, TextoCochesSinVerificar()))
            return;
    }
    // ReiniciarSesion reads this flag to prepare the cars, because Entrenamiento still tells the
    // kind of the previous session at that point.
    s.PreparandoEntrenamiento = practica;
    const QString error = s.Contadores->Comprobar();
    if (!error.isEmpty()) {
        platform::ShowError(error);
        return;
    }
    s.EntrenamientoPorPiloto = porPiloto || (practica && s.FicheroCarrera.isEmpty());
    s.UltimoCoche = nullptr;
    // The threshold PasoCuentaAtras compares with, 3 by default. With the random notice it is
    // drawn anew at each start.
    s.AvisoSalida = TextoAEnteroDef(s.Param.AvisoSalida.trimmed(), 3);
    if (s.Param.AvisoAleatorio)
        s.AvisoSalida = s.Aleatorio(s.AvisoSalida);
    s.Voz->DetenerLectura();
    // Only a race started anew clears its own stored laps: a practice on a stored race's definition keeps them.
    if (s.Entrenamiento) {
        // The laps in memory come from a practice, so they go without a question; false leaves the
        // laps stored for the run in the database.
        ReiniciarSesion(false);
        // Outside the manager the start positions are renewed from the list order, 1 for the first
        // car. The positions of a manager's run are left as they are.
        if (!s.Config.EsGestor())
            for (int i = 0; i < s.Config.Coches.size(); ++i)
                s.Config.Coches[i]->PosicionSalida = i + 1;
    } else if (practica) {
        // The race's laps go only when the operator says so; a practice cannot continue a race.
        if (s.Vueltas.Count() > 0 && s.Dialogos->Relanzar(s.Config.description, true, false) != RelanzarNueva)
            return;
        ReiniciarSesion(false);
    }
    if (practica) {
        // A training duration from the manager replaces the race settings with a time limit and
        // its own start mode. LeMans and Param.Salida change together, since ComprobarCarrera can
        // derive the first from the second.
        if (s.Config.EsGestor() && s.Config.training_duration > 0) {
            s.TipoDuracion = 0;
            s.Param.TiempoTerminar = 0;
            c_.AsignarDuracion(s.Config.training_duration);
            s.LeMans = s.Config.training_mode == 1;
            s.Param.Salida = s.LeMans ? 1 : 0;
        }
        s.Pantallas->MostrarDescripcion(Tr("MODO ENTRENAMIENTO") + QLatin1Char(' ') + s.Config.description,
                                        QString());
        // A practice without a duration uses classification 1, whatever Param.Clasificacion holds.
        if (s.Duracion == 0)
            c_.CBClasificacionChange(1);
        else
            c_.CBClasificacionChange(s.Param.Clasificacion);
    } else if (!ComprobarCarrera(preguntar) || !DatosSesion()) {
        // DatosSesion runs after ComprobarCarrera has agreed, so a race refused by the checks
        // still has its laps.
        return;
    }
    Arranque(practica, preguntar);
}

// PruebaCerrada gives the name of the event when it is closed and no value when it is open. A race
// without the manager, or without a run, has no event to ask about and passes.
bool TPreparacionSesion::CarreraAbierta()
{
    TSesionCarrera &s = c_.S;
    if (!s.Config.EsGestor() || s.Config.run <= 0)
        return true;
    std::optional<QString> prueba;
    try {
        prueba = s.Gestor->PruebaCerrada(s.Config.race);
    } catch (const std::exception &e) {
        // The database that cannot say so cannot store the race either: its own errors will tell.
        s.Log(platform::RoutineLine("CarreraAbierta", QString::fromUtf8(e.what())), 4);
    }
    if (!prueba)
        return true;
    const QString texto = Tr("La prueba \"%1\" está cerrada en el gestor: esta carrera no se puede volver a disputar "
                             "y sus resultados, que dieron los puntos de la prueba, no cambian. Para disputarla de "
                             "nuevo, reabra la prueba en el gestor (\"Reabrir\") y lance la carrera desde allí.")
                              .arg(*prueba);
    s.Log(texto, 4);
    platform::ShowWarning(texto);
    return false;
}

// The plain checks come before the questions and the file dialog, so the operator is not asked
// about a race that has no drivers or no length.
bool TPreparacionSesion::ComprobarCarrera(bool /*preguntar*/)
{
    TSesionCarrera &s = c_.S;
    if (s.Config.Coches.isEmpty()) {
        platform::ShowWarning(Tr("La carrera no se puede iniciar sin pilotos"));
        // Undoes the Le Mans mode that IniciarDetenerCarrera forced, going back to the configured
        // start.
        if (InicioEntrenamiento)
            s.LeMans = s.Param.Salida == 1;
        return false;
    }
    // TipoDuracion 0 runs against time and needs Duracion; 1 runs over laps and needs
    // VueltasCarrera.
    if (s.TipoDuracion == 0 && s.Duracion == 0) {
        platform::ShowWarning(Tr("La duración de la carrera no puede ser cero"));
        return false;
    }
    if (s.TipoDuracion == 1 && s.VueltasCarrera == 0) {
        platform::ShowWarning(Tr("Carrera por mejor tiempo. Debe indicar el número de vueltas"));
        return false;
    }
    // The manager's race settings decided the start of its runs: only a race set up here is asked about.
    if (!s.LeMans && !auto_start && !s.Config.EsGestor() && TextoAFloatDef(s.Param.TiempoSalidas.trimmed(), 0) == 0 &&
        !Pregunta(platform::PromptKind::Question,
                  Tr("Ha elegido salida lanzada y no hay pausa entre pilotos. ¿Continuar?")))
        return false;
    // A warning about the settings, not about this race: once accepted it is not asked before every heat.
    if (s.LeMans && !Ajustes.Alarmas[taInicioCarrera].Enabled && !leMansSinAlarmaAceptado_) {
        if (!Pregunta(platform::PromptKind::Question,
                      Tr("Ha elegido salida Le Mans pero no hay activa una alerta de sonido. ¿Desea iniciar la carrera "
                         "sin este aviso?")))
            return false;
        leMansSinAlarmaAceptado_ = true;
    }
    // A race set up here gets its file before it starts, so cancelling the file dialog also
    // cancels the start.
    if (!InicioEntrenamiento && !s.Config.EsGestor() && s.FicheroCarrera.isEmpty() && !GuardarCarrera()) {
        s.Contadores->CerrarContadorActivo();
        return false;
    }
    c_.CBClasificacionChange(s.Param.Clasificacion);
    // The sort is stable, so cars that share a start position keep their list order: A at 2, B at
    // 1 and C at 1 become B, C, A.
    std::stable_sort(s.Config.Coches.begin(), s.Config.Coches.end(),
                     [](const TCoche *a, const TCoche *b) { return a->PosicionSalida < b->PosicionSalida; });
    // PrepararCarrera has already used these marks for its question. Clearing them now makes the
    // next start ask for new passings.
    ReiniciarVerificacion();
    s.UltimoAvisoFin = 0;
    if (!ComprobarCoches())
        return false;
    if (s.FicheroCarrera.isEmpty() && InicioEntrenamiento)
        s.Pantallas->MostrarDescripcion(QStringLiteral("PACHANGA"), QString());
    else
        s.Pantallas->MostrarDescripcion(s.Config.description, QString());
    return true;
}

// Two kinds of finding are treated differently: a missing transponder can be accepted by the
// operator, who then counts by hand, while a repeated transponder or frequency stops the start.
// The rows of the cars concerned stay marked after a refusal.
bool TPreparacionSesion::ComprobarCoches()
{
    TSesionCarrera &s = c_.S;
    int sinTransponder = 0, repetidos = 0, sinFrecuencia = 0, frecuenciasRepetidas = 0;
    // Runs before the frequency check because it first takes the marks off the rows of all cars,
    // which would wipe those set by VerificarFrecuencias.
    VerificarTransponders(sinTransponder, repetidos);
    QString nota = repetidos > 0 ? ConNumero(" %d coche con el mismo transponder", " %d coches con el mismo transponder", repetidos) : QString();
    // With Slot active a missing transponder does not hold up the race and frequencies are not
    // compared, but a repeated transponder still does.
    if (!Ajustes.Contadores.Slot.Activar) {
        if (sinTransponder > 0)
            nota = ConNumero("%d coche sin transponder", "%d coches sin transponder", sinTransponder);
        if (!Ajustes.Carrera.IgnorarConflicoFreq) {
            VerificarFrecuencias(sinFrecuencia, frecuenciasRepetidas);
            if (sinFrecuencia > 0)
                nota += ConNumero(" %d coche sin frecuencia", " %d coches sin frecuencia", sinFrecuencia);
            if (frecuenciasRepetidas > 0)
                nota += ConNumero(" %d coche con la misma frecuencia", " %d coches con la misma frecuencia",
                                   frecuenciasRepetidas);
        }
        if (sinTransponder > 0 &&
            !Pregunta(platform::PromptKind::Question,
                      nota + QStringLiteral(". ") + Tr("¿Desea inciar la carrera y realizar la cuenta manual?"))) {
            s.Contadores->CerrarContadorActivo();
            return false;
        }
    }
    if (repetidos + sinFrecuencia + frecuenciasRepetidas > 0) {
        s.Contadores->CerrarContadorActivo();
        platform::ShowError(Tr("La carrera no se puede iniciar") + QStringLiteral(". ") + nota);
        return false;
    }
    return true;
}

// Settles what becomes of the laps already held. Without laps the session is reset; with laps the
// operator's answer chooses between continuing, starting anew and cancelling. When it returns
// false the counter has been closed and Arranque is not reached.
bool TPreparacionSesion::DatosSesion()
{
    TSesionCarrera &s = c_.S;
    s.Continuacion = false;
    // A session that holds laps is never reset without the question, whoever starts it; without laps there is
    // nothing to continue or to lose, and the start itself was the decision.
    if (s.Vueltas.Count() == 0) {
        // Passing true also deletes what the database holds for this run, even though no laps are
        // loaded.
        ReiniciarSesion(true);
        if (!InicioEntrenamiento)
            c_.Control.RegistrarVentanaRelevo();
        return true;
    }
    switch (s.Dialogos->Relanzar(s.Config.description, false, true)) {
    case RelanzarContinuar:
        if (!ContinuarCarrera()) {
            s.Contadores->CerrarContadorActivo();
            return false;
        }
        c_.Control.RegistrarVentanaRelevo();
        return true;
    case RelanzarNueva:
        ReiniciarSesion(true);
        c_.Control.RegistrarVentanaRelevo();
        return true;
    default:
        s.Contadores->CerrarContadorActivo();
        return false;
    }
}

// Rebuilds the clock and the timing state of the cars from the laps they hold. The refusal comes
// before anything is changed, so the operator can still choose to run the race anew.
bool TPreparacionSesion::ContinuarCarrera()
{
    TSesionCarrera &s = c_.S;
    if (!s.Vueltas.SinRecuperar.isEmpty()) {
        const QString texto = Tr("La carrera no puede continuar: no se han podido recuperar las vueltas de %1. Debe "
                                 "disputarse de nuevo.")
                                  .arg(s.Vueltas.SinRecuperar.join(QStringLiteral(", ")));
        s.Log(texto, 4);
        platform::ShowWarning(texto);
        return false;
    }
    // The clock runs on from the race time of the last stored passing: a car's start reference plus its total.
    // Laps reloaded from the database keep no start of their own: those cars count from the race's start.
    constexpr double InicioCarrera = 1e-12;
    // A car with a start reference of 0:10 and a total of 4:58 gives 5:08; one with reference 0
    // and a total of 5:00 gives just over 5:00. The clock goes on from the larger, 5:08.
    double reloj = 0;
    double inicioLeMans = 0;
    for (TCoche *coche : s.Config.Coches) {
        // A car with neither laps nor a start time has no passing to take the clock from.
        if (coche->NumVueltas() <= 0 && coche->HoraSalida == 0)
            continue;
        // 1e-12 of a day is less than a tenth of a microsecond: too small to show in a time, yet
        // above zero, which is what the tests for a started car look for.
        coche->ReferenciaSalida = std::max(coche->ReferenciaSalida, InicioCarrera);
        reloj = std::max(reloj, coche->ReferenciaSalida + coche->TotalTiempo);
        // 0 can stand for no value found yet, because the line above has raised the references
        // over it. The result is the earliest start among the cars.
        if (inicioLeMans == 0 || coche->ReferenciaSalida < inicioLeMans)
            inicioLeMans = coche->ReferenciaSalida;
    }
    s.Reloj.TiempoInicial = reloj;
    // A Le Mans start already recorded wins over the one worked out from the cars.
    if (s.LeMans && s.InicioLeMans == 0)
        s.InicioLeMans = inicioLeMans;
    s.Continuacion = true;
    s.Log(platform::Translate("Continuación de carrera desde: %1")
              .arg(FormatearTiempo(QStringLiteral("hh:nn:ss.zzz"), s.Reloj.TiempoInicial)),
          4);
    for (TCoche *coche : s.Config.Coches) {
        coche->TerminoAntes = false;
        // A car that had completed the race keeps its result; every other one goes on.
        coche->Finalizado = TerminoPorCarrera(*coche);
        // Each car on the track starts its timing again at its next passing, which is no lap.
        coche->ReanudaEnPaso = !coche->Finalizado && (coche->HoraSalida > 0 || coche->NumVueltas() > 0 || s.LeMans);
        // The first loop has raised the reference above zero, so the car now counts as started and
        // CochesEnPistaContinuacion can include it in a staggered race.
        if (coche->NumVueltas() > 0 && coche->HoraSalida == 0)
            coche->HoraSalida = coche->ReferenciaSalida;
    }
    return true;
}

// In a race over laps, reaching the number is enough. Against time the comparison is strict and
// made in milliseconds, so tiny differences between day fractions do not decide: with 5 minutes, a
// total of 300000 ms goes on and 300001 ms has finished. A Duracion of 0 finishes no car.
bool TPreparacionSesion::TerminoPorCarrera(const TCoche &coche) const
{
    const TSesionCarrera &s = c_.S;
    if (s.TipoDuracion == 1)
        return coche.NumVueltas() >= s.VueltasCarrera;
    return s.Duracion > 0 && TiempoAMs(coche.TotalTiempo) > TiempoAMs(s.Duracion);
}

// Announces and logs the session, resets its running state, and then hands over in one of three
// ways: a continued race starts its lap counter at once, a start unit or the lights of the device
// take the countdown, or the timer runs it.
void TPreparacionSesion::Arranque(bool practica, bool preguntar)
{
    TSesionCarrera &s = c_.S;
    const TTextosLocucion &tx = Ajustes.Voz.Textos;
    if (practica && !s.EntrenamientoPorPiloto) {
        const QString duracion = TSesionCarrera::TextoDuracion(s.Duracion);
        if (s.Config.EsGestor() && s.Config.training_duration > 0 && tx.LeerTiempoEntreno && !duracion.isEmpty())
            s.Hablar(tx.TiempoEntrenamiento.valor + QLatin1Char(' ') + duracion, 5, true);
        if (!s.Config.Coches.isEmpty() && tx.LeerPistaAbierta) {
            s.Hablar(tx.PistaAbierta, 5);
            c_.Clasificacion.LeerPilotos();
        }
    }
    // One hour or more, as 1.0 / 24 of a day is an hour. It is set before the time format is
    // selected.
    CarreraLarga = s.Duracion >= 1.0 / 24;
    SeleccionarFormatoTiempo();
    if (s.TipoDuracion == 0)
        s.Log(platform::Translate("Race duration: %1").arg(TSesionCarrera::TextoDuracion(s.Duracion)), 5);
    else
        s.Log(platform::Translate("Race duration: %1 Laps").arg(s.VueltasCarrera), 5);
    s.Log(s.LeMans ? platform::Translate("Race start mode: Le Mans") : platform::Translate("Race start mode: Staggered"),
          5);
    s.Log(TextoTiempoMinimoVuelta(s.TiempoMinimoVuelta()), 5);
    s.Pantallas->PrepararMonitor();
    s.Pantallas->AsignarTiempoMinimo(s.TiempoMinimoVuelta());
    s.Pantallas->AjustarAlturaListaCoches();
    if (s.LeMans)
        s.Pantallas->OrdenarColumnas(4, 6, true);
    else if (!s.ClasificacionPorMejorTiempo())
        s.Pantallas->OrdenarColumnas(5, 7, false);
    else
        s.Pantallas->OrdenarColumnas(10, 12, true);
    if (!practica && (!auto_start || s.LeMans) && tx.PreparadosOn)
        s.Hablar(tx.Preparados, 1);
    c_.Filas.AjustarFormatoTiempos();
    // A lap count of 0 is replaced by SinVueltas. ComprobarCarrera has already refused 0 for a
    // race over laps, so this concerns timed races and practices.
    if (s.VueltasCarrera == 0)
        c_.AsignarVueltasCarrera(TSesionCarrera::SinVueltas);
    s.Pantallas->LimpiarLapLog();
    // From here on the start button acts as a stop. SesionTerminada has to be cleared before a lap
    // counter starts, because ArrancarReloj does nothing while it is set.
    s.SesionEnCurso = true;
    s.SesionTerminada = false;
    s.Pantallas->EstadoSesion(true);
    s.Pantallas->MostrarVistaMonitor(VistaNinguna);
    s.Pantallas->PintarPanelEnPista(Ajustes.Colores.CronoActivo, false);
    s.EnPausa = false;
    s.Reloj.Reiniciar();
    s.RelojFinal = 0;
    s.PrimeraDeteccion = 0;
    s.InicioTurno = 0;
    s.NumeroLider = 0;
    s.NumeroVueltaRapida = 0;
    s.CocheLider = nullptr;
    s.CocheVueltaRapida = nullptr;
    // Measuring from now gives the first number its full second: a countdown from 5 shows 5 now, 4
    // after about one second and 1 after four, and the lap counter starts after five.
    s.UltimoSegundo = s.Ahora();
    s.VentanaRelevoAbierta = false;
    s.AvisoRelevoDado = false;
    c_.Clasificacion.ActualizarClasificacion();
    c_.Clasificacion.RestaurarTopQ();
    s.Pantallas->BannerActualizar(s.Config.Coches);
    s.Salidas->PrepararSalidaWeb();
    try {
        s.Salidas->EnviarEstadoCompleto();
    } catch (const std::exception &) {
        // Viewers ask for the state again when they connect.
    }
    // A race gets the countdown if preguntar is set and the start is manual, not automatic, or Le
    // Mans. The second group adds Le Mans sessions under EntrenamientoPorPiloto when the setting
    // asks for it, even without preguntar. A continued race gets none.
    const bool cuentaAtras = !s.Continuacion &&
                             ((!practica && preguntar && (s.InicioManual || !auto_start || s.LeMans)) ||
                              (s.LeMans && s.EntrenamientoPorPiloto && Ajustes.Carrera.PracticaLemansContinua));
    if (cuentaAtras) {
        s.CuentaAtras = TextoAEnteroDef(s.Param.CuentaAtras.trimmed(), 10);
        s.Pantallas->MostrarEnPista(QString::number(s.CuentaAtras));
        s.Log(platform::Translate("Inicio de carrera. Apertura de semáforo") +
                  QStringLiteral(" (%1 s.)").arg(s.CuentaAtras),
              1);
        s.Pantallas->MostrarVistaMonitor(VistaSemaforo);
    } else {
        // With 0 the next full pass of the timer finds nothing to count and starts the lap counter
        // straight away.
        s.CuentaAtras = 0;
    }
    c_.Control.MostrarReloj(0);
    if (Ajustes.Contadores.Quinx.Activar)
        s.Sonido->SonidoInicio();
    // Set this late because PrepararCarrera needed the previous value, but before the lap counter
    // starts, since ArrancarReloj chooses its log text by it and the timer needs it for the
    // closing countdown.
    s.Entrenamiento = practica;
    c_.Clasificacion.RefrescarMonitores();
    if (s.Continuacion) {
        // The cars are still on the track: no countdown nor start lights, their passings count at once.
        s.Pantallas->SemaforoMonitor(std::nullopt);
        // Bypasses the timer, which ArrancarReloj switches on once the clock runs.
        c_.Control.ArrancarDecodificadores();
        s.Salidas->ExportarClasificacionWeb();
        return;
    }
    const bool esFinal = s.Config.final == 1;
    // When the start unit controls the start, neither the monitor's countdown lights nor the timer
    // are started here. A timer running as well would launch the lap counter on its own count.
    const bool unidadSalida = s.Contadores->SemaforoControlaSalida(esFinal);
    if (preguntar && Ajustes.Pantalla.SemaforoSalida && s.CuentaAtras > 0 && !unidadSalida) {
        if (Ajustes.Contadores.MRC.Activar && Ajustes.Contadores.MRC.Semaforo) {
            s.Pantallas->SemaforoMonitor(std::nullopt);
            // True means that the device counts down on its own lights, so the timer stays off;
            // IniciarDetenerCarrera can abort that countdown. On false the method goes on and the
            // timer counts instead.
            if (s.Contadores->CuentaAtrasLuces(s.CuentaAtras))
                return;
        } else {
            s.Pantallas->SemaforoMonitor(s.CuentaAtras);
        }
    } else if (!preguntar) {
        s.Pantallas->SemaforoMonitor(std::nullopt);
    }
    if (!unidadSalida)
        s.ActivarTimerCrono(true);
    s.Contadores->SemaforoStart(esFinal);
    s.Salidas->ExportarClasificacionWeb();
}

// Takes laps, clock, Le Mans start, leader and fastest lap back to their initial values. The
// parameter decides whether the laps stored for the run are deleted too: PrepararCarrera passes
// false so that clearing for a practice leaves them alone, and DatosSesion passes true for a race
// started anew.
void TPreparacionSesion::ReiniciarSesion(bool borrarVueltasRun)
{
    TSesionCarrera &s = c_.S;
    s.Continuacion = false;
    s.Pantallas->MostrarPrimero(QString());
    s.Vueltas.Clear();
    s.Reloj.TiempoInicial = 0;
    s.InicioLeMans = 0;
    s.VueltasLider = -1;
    s.Pantallas->MostrarVueltasLider(QStringLiteral("0"));
    c_.Procesador.MostrarCochesEnPista(0);
    // Under EntrenamientoPorPiloto the fastest lap of the session is not reset here, although the
    // pointer to its car is dropped below.
    if (!s.EntrenamientoPorPiloto)
        c_.Mejores.ReiniciarVueltaRapidaSesion();
    s.CocheVueltaRapida = nullptr;
    s.Config.ReiniciarCoches(s.PreparandoEntrenamiento && !InicioEntrenamiento && !s.EntrenamientoPorPiloto, 0);
    // A detection of the previous session must not count as the start of this one's first lap.
    for (TCoche *coche : s.Config.Coches)
        coche->UltimaDeteccion = 0;
    // Without a configured connection no deletion is tried. If the deletion throws, the error is
    // logged and the start goes on.
    if (borrarVueltasRun && !s.Config.Servicios.conexion.isEmpty()) {
        try {
            s.Config.BorrarVueltas(s.Config.run);
        } catch (const std::exception &e) {
            s.Log(platform::RoutineLine("ReiniciarSesion", QString::fromUtf8(e.what())), 4);
        }
    }
    s.Pantallas->RepintarRejilla();
}

// Drops the references to the leader and the last car and clears the displays and times that go
// with them, so nothing here points to a car that may leave the list. Unlike ReiniciarSesion it
// leaves the laps and the cars' own data untouched.
void TPreparacionSesion::OlvidarCoches()
{
    TSesionCarrera &s = c_.S;
    s.CocheLider = nullptr;
    s.NumeroLider = 0;
    s.UltimoCoche = nullptr;
    s.Pantallas->MostrarPrimero(QString());
    s.VueltasLider = -1;
    s.Pantallas->MostrarVueltasLider(QStringLiteral("0"));
    c_.Procesador.MostrarCochesEnPista(0);
    c_.Mejores.ReiniciarVueltaRapidaSesion();
    s.RelojFinal = 0;
    s.InicioLeMans = 0;
    c_.Control.MostrarReloj(0);
    s.Pantallas->LimpiarLapLog();
}

// An Estado of 0 means not seen since ReiniciarVerificacion. The members of a team car are not
// looked at. An empty list gives false here and in HayCochesSinVerificar, so it raises no
// question.
bool TPreparacionSesion::HayCochesVerificados() const
{
    for (const TCoche *coche : c_.S.Config.Coches)
        if (coche->Estado != 0)
            return true;
    return false;
}

// Not the opposite of HayCochesVerificados: when some cars have passed and others have not, both
// return true.
bool TPreparacionSesion::HayCochesSinVerificar() const
{
    for (const TCoche *coche : c_.S.Config.Coches)
        if (coche->Estado == 0)
            return true;
    return false;
}

// Builds one of four texts, depending on whether the race has laps and whether any car was seen.
// Cars are listed by name when at least one was seen; otherwise the list would repeat the whole
// field.
QString TPreparacionSesion::TextoCochesSinVerificar() const
{
    // A race that stood still with laps has seen its cars and its detector: nothing is wrong when no car passed
    // while it stood, and what the start does to them is what matters.
    const bool conVueltas = c_.S.Vueltas.Count() > 0;
    const QString explicacion =
        conVueltas ? Tr("La carrera tiene vueltas: si la continúa, cada coche conserva sus vueltas y su tiempo, y su "
                        "primer paso por meta reanuda su cronometraje.")
                   : Tr("Cada coche debe pasar una vez por el detector antes de la salida para comprobar su "
                        "transponder.");
    if (!HayCochesVerificados()) {
        if (conVueltas)
            return Tr("Ningún coche ha pasado por el detector desde que se detuvo la carrera. ¿Desea continuar?") +
                   QStringLiteral("\n\n") + explicacion;
        return Tr("Hay coches que no han pasado la verificacion de transponder. ¿Desea continuar?") +
               QStringLiteral("\n\n") +
               Tr("Ningún coche ha pasado por el detector: compruebe que el decodificador está conectado y bien "
                  "configurado.") +
               QStringLiteral("\n") + explicacion;
    }
    // The cars by number and name, and what the check asked of them.
    QStringList coches;
    for (const TCoche *coche : c_.S.Config.Coches)
        if (coche->Estado == 0)
            coches << QStringLiteral("%1 %2").arg(coche->Dorsal).arg(coche->Nombre).trimmed();
    // Keeps the prompt readable with a large field: of 15 unseen cars the first 12 are listed,
    // followed by the text for 3 more.
    constexpr int Maximo = 12;
    if (coches.size() > Maximo) {
        // Taken before the list is cut, since afterwards the size would be 12.
        const qsizetype resto = coches.size() - Maximo;
        coches = coches.mid(0, Maximo);
        coches << Tr("y %1 más").arg(resto);
    }
    const QString lista = coches.join(QStringLiteral(", "));
    if (conVueltas)
        return Tr("Hay coches que no han pasado por el detector desde que se detuvo la carrera. ¿Desea continuar?") +
               QStringLiteral("\n\n") + Tr("Sin detectar desde que se detuvo: %1").arg(lista) +
               QStringLiteral("\n") + explicacion;
    return Tr("Hay coches que no han pasado la verificacion de transponder. ¿Desea continuar?") +
           QStringLiteral("\n\n") + Tr("Sin detectar desde la última verificación: %1").arg(lista) +
           QStringLiteral("\n") + explicacion;
}

// Members are reset along with their team car, although the checks above read the car's own
// Estado.
void TPreparacionSesion::ReiniciarVerificacion()
{
    for (TCoche *coche : c_.S.Config.Coches) {
        coche->Estado = 0;
        for (TCoche *miembro : coche->Miembros)
            miembro->Estado = 0;
    }
}

// Counts cars and members with a problem, not the conflicts between them. The marks of an earlier
// check are removed as the list is built, so a corrected car loses its mark.
void TPreparacionSesion::VerificarTransponders(int &sinTransponder, int &repetidos)
{
    TSesionCarrera &s = c_.S;
    sinTransponder = 0;
    repetidos = 0;
    // Every car, and every member of a team car, with its owner (whose row shows the mark).
    QList<std::pair<TCoche *, TCoche *>> todos;
    for (TCoche *coche : s.Config.Coches) {
        c_.Filas.MarcarFilaCoche(coche, false);
        todos.append(std::make_pair(coche, coche));
        // The team car goes in ahead of its members, so in the pair loop below it comes as a and
        // its member as b, which the exemption there relies on. Two members of one team with the
        // same transponder are still reported.
        if (coche->EsEquipo)
            for (TCoche *m : coche->Miembros)
                todos.append(std::make_pair(m, coche));
    }
    // One set is enough for both counters, because an entry with an empty transponder is skipped
    // in the pair loop and cannot be counted twice.
    QSet<const TCoche *> marcados;
    const auto marcar = [&](const std::pair<TCoche *, TCoche *> &e, int &contador) {
        // The mark goes on the owner's row, while the counting below goes by the entry itself. Two
        // members at fault in one team therefore mark one row and count as two.
        c_.Filas.MarcarFilaCoche(e.second, true);
        if (!marcados.contains(e.first)) {
            marcados.insert(e.first);
            ++contador;
        }
    };
    for (const auto &e : todos) {
        if (e.first->Transponder.trimmed().isEmpty()) {
            marcar(e, sinTransponder);
            s.LogCoche(*e.second, QStringLiteral("PILOTO SIN TRANSPONDER: %1-%2").arg(e.first->Dorsal).arg(e.first->Nombre),
                       4);
        }
    }
    // Compares each pair once. Three cars with the same transponder give three pairs and three log
    // lines, but repetidos ends at 3, because marcar counts an entry once.
    for (int i = 0; i < todos.size(); ++i) {
        for (int j = i + 1; j < todos.size(); ++j) {
            const auto &a = todos[i];
            const auto &b = todos[j];
            if (a.first->Transponder.trimmed().isEmpty() || a.first->Transponder != b.first->Transponder)
                continue;
            // A team car carries its current member's transponder: the two are one car on the track.
            if (b.second == a.first && b.first != a.first)
                continue;
            marcar(a, repetidos);
            marcar(b, repetidos);
            s.LogCoche(*a.second,
                       QStringLiteral("CONFLICTO DE TRANSPONDER CON : %1-%2").arg(b.first->Dorsal).arg(b.first->Nombre), 4);
        }
    }
}

void TPreparacionSesion::VerificarFrecuencias(int &sinFrecuencia, int &repetidas)
{
    TSesionCarrera &s = c_.S;
    sinFrecuencia = 0;
    repetidas = 0;
    const TListaCoches &coches = s.Config.Coches;
    QSet<const TCoche *> marcados;
    // Rows already showing image 1 keep their state; the marks of the other rows are taken off
    // before the comparison.
    for (TCoche *coche : coches)
        if (!coche->ItemLista || coche->ItemLista->ImageIndex() != 1)
            c_.Filas.MarcarFilaCoche(coche, false);
    for (int i = 0; i < coches.size(); ++i) {
        for (int j = i + 1; j < coches.size(); ++j) {
            TCoche *a = coches[i];
            TCoche *b = coches[j];
            // A frequency of 0 stands for no value and conflicts with nothing, so several cars may
            // have it.
            if (a->Frecuencia == 0 || a->Frecuencia != b->Frecuencia)
                continue;
            // Both cars of the pair are marked, but each is counted once: three cars on one
            // frequency give repetidas 3, with a log line for each of the three pairs.
            for (TCoche *c : {a, b}) {
                c_.Filas.MarcarFilaCoche(c, true);
                if (!marcados.contains(c)) {
                    marcados.insert(c);
                    ++repetidas;
                }
            }
            s.LogCoche(*a, QStringLiteral("CONFLICTO DE FRECUENCIA CON : %1-%2").arg(b->Dorsal).arg(b->Nombre), 4);
        }
    }
}

// Gives a race set up here its file, description and run. An empty file name is the one case that
// returns false, and it leaves the configuration unchanged.
bool TPreparacionSesion::GuardarCarrera()
{
    TSesionCarrera &s = c_.S;
    platform::ShowMessage(Tr("Debe elegir un fichero para almacenar la configuración y resultados de carrera"));
    const QString fichero = s.Dialogos->ElegirFicheroCarrera();
    if (fichero.isEmpty())
        return false;
    // Without an answer the present description stays and the save goes on.
    if (const auto descripcion = s.Dialogos->PedirDescripcion(s.Config.description))
        s.Config.description = *descripcion;
    s.Config.manager = TConfiguracion::Kolvar;
    s.Pantallas->MostrarDescripcion(s.Config.description, QString());
    try {
        // If this throws, run keeps its former value, the error is logged and the race file is
        // still written.
        s.Config.run = NuevaCarrera(s.Config.BaseDatos(), int(TiempoASegundos(s.Duracion)), IdCircuitoActual, nullptr,
                                    s.Config.description, s.Ahora(), s.Param.Clasificacion);
    } catch (const std::exception &e) {
        s.Log(platform::RoutineLine("GuardarCarrera", QString::fromUtf8(e.what())), 4);
    }
    // Has to come before the save, which builds its path from FicheroCarrera plus the extension.
    c_.AsignarFicheroCarrera(fichero);
    s.Config.GuardarFicheroCarrera(s.FicheroCarrera + QStringLiteral(".rcf"));
    return true;
}

}  // namespace timing

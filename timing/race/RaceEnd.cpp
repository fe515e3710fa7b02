/*
 * Runs the end of a session: FinalizarCarrera fixes the final time, stops clocks and decoder,
 * tells clients and displays, saves, resets the session state and may prepare the next one. All
 * steps work on the one session object reached through c_.S, so their order matters: the final
 * clock reading is taken while the pause flag still holds, and results are saved before
 * Restablecer clears the state. Failures of the decoder, the remote clients, the race files, the
 * database save and the race-end speech are caught close to where they happen, so that the rest of
 * the ending still runs.
 */
#include "RaceEnd.h"

#include "Prompt.h"
#include "RaceControl.h"
#include "RoutineLine.h"
#include "Translate.h"
#include "uAjustes.h"
#include "uGlobal.h"

namespace timing {

namespace {
QString Mensaje(const std::exception &e) { return platform::ExceptionText(e); }
}  // namespace

// Each step relies on what the earlier ones left in the session. An exception that no inner guard
// takes goes to the catch at the bottom: it is logged, the steps after it are skipped, and the
// closing log line is still written.
void TFinCarrera::FinalizarCarrera(bool sinReinicio)
{
    TSesionCarrera &s = c_.S;
    s.InicioManual = false;
    // Lives until the function returns, so it spans every log line written here, including the one
    // after the catch.
    ActualizacionRegistro masivo(*s.Registro);
    try {
        // Taken before any slow step, so that saving, speech and dialogs do not push the recorded
        // end of the race later.
        s.HoraFinCarrera = s.Ahora();
        s.Log(platform::Translate("End of race: BEGIN"), 6);
        s.Contadores->SemaforoStop();
        s.UltimoCoche = nullptr;
        // The clock stands still in a pause; its reading then would count the pause.
        s.RelojFinal = s.EnPausa ? s.Reloj.UltimaLectura() : s.Reloj.Leer();
        // Comes after RelojFinal is set; the pause flag that chose the reading stays set until
        // Restablecer.
        s.Reloj.Detener();
        s.ActivarTimerCrono(false);
        // The clock stops on the time the race ended at, the one the lap file keeps, not on the last tick before.
        c_.Control.MostrarReloj(s.RelojFinal);
        s.ActivarTimerLanzada(false);
        // The description is cleared before Restablecer shows it, so a practice by driver ends
        // with an empty title.
        if (s.EntrenamientoPorPiloto) {
            s.Config.manager = TConfiguracion::Kolvar;
            s.Config.description.clear();
        }
        DetenerDispositivos();
        s.Log(platform::Translate("End of race: Sending race ending to remote clients"), 6);
        try {
            s.Salidas->EnviarFinCarrera();
        } catch (const std::exception &) {
            // A viewer that missed the end gets the full state when it asks again.
        }
        s.Pantallas->RepintarRejilla();
        if (s.EntrenamientoPorPiloto) {
            s.Log(platform::Translate("End of race: Saving practice data"), 6);
            for (TCoche *coche : s.Config.Coches)
                s.Almacen->GuardarEntrenamiento(*coche, s.ReferenciaDuracion(*coche));
            s.ModificacionesPendientes = false;
        }
        // Must run before Restablecer. Its practice branch also puts the run's own duration back,
        // while its race branch leaves the duration fields alone for GuardarResultados to store.
        Locucion();
        if (s.EsCarrera()) {
            s.Almacen->GuardarFechaFinCarrera(s.Config.run, s.HoraFinCarrera);
            if (!s.FicheroCarrera.isEmpty()) {
                s.Log(platform::Translate("End of race: Race mode: Save log file"), 6);
                // Written before the results are stored, so the messages about that storing are
                // logged after this save.
                s.Registro->GuardarFichero(s.FicheroCarrera + QStringLiteral(".log"), false);
            }
            s.Log(platform::Translate("End of race: Saving results to database"), 6);
            // A false result only leaves out the success line: printing, the reset and the records
            // below go on all the same.
            if (GuardarResultados())
                s.Log(platform::Translate("End of race: Race results saved"), 6);
            const int autoPrint = Ajustes.General.AutoPrint;
            // 2 prints at once, 1 prints if the operator says yes, and with any other value
            // neither the question nor the printout appears.
            if (autoPrint == 2 || (autoPrint == 1 && platform::AskYesNo(platform::Translate("¿Desea imprimir los resultados?"))))
                s.Dialogos->Imprimir();
        }
        // From here on the session counts as finished; the results above were saved while it was
        // still marked as running.
        Restablecer();
        if (s.EsCarrera()) {
            s.Log(platform::Translate("End of race: compute TopQ"), 6);
            c_.Clasificacion.CerrarTopQ();
        }
        s.Log(platform::Translate("End of race: Updateg records"), 6);
        c_.Mejores.GuardarMejoresTiempos();
        if (s.Config.race > 0)
            s.Pantallas->CargarVueltasRapidas();
        s.Pantallas->FinSimulacion();
        s.Simulador->SetRaceFinished();
        s.Pantallas->BannerFinCarrera();
        s.Log(platform::Translate("End of race: Check auto-start"), 6);
        // The dialog call stands last, so the operator is involved only when every other condition
        // holds. Run 12 then sends "NextRace:12".
        if (s.Gestor->Conectado() && s.EsCarrera() && !s.LeMans && int(Ajustes.Carrera.TiempoSiguienteCarrera) > 0 &&
            auto_start && s.Dialogos->SiguienteCarrera())
            s.Gestor->EnviarMensajeGestor(QStringLiteral("NextRace:") + QString::number(s.Config.run));
        if (s.Config.registration) {
            // The race number has to go out before it is set to 0 below: race 45 sends
            // "InscriptionStop:45". The fast laps above were loaded with the number still in
            // place.
            s.Gestor->EnviarMensajeGestor(QStringLiteral("InscriptionStop:%1").arg(s.Config.race));
            s.Config.registration = false;
            s.Config.manager = TConfiguracion::Kolvar;
            s.Config.description = QStringLiteral("MODO ENTRENAMIENTO");
            s.Config.race = 0;
            s.ModificacionesPendientes = false;
            s.Pantallas->MostrarDescripcion(s.Config.description, QString());
        }
        // Last of the steps, because it may prepare a new session, which must not be overwritten
        // by the clean-up of this one.
        SiguienteSesion(sinReinicio);
    } catch (const std::exception &e) {
        s.Log(platform::RoutineLine("FinalizarCarrera", Mensaje(e)), 4);
    }
    s.Log(platform::Translate("End of race: END"), 6);
}

// Has its own guard so that a decoder that fails to stop costs one log line and not the saving of
// the results.
void TFinCarrera::DetenerDispositivos()
{
    TSesionCarrera &s = c_.S;
    s.Log(platform::Translate("End of race: Stopping decoder"), 6);
    try {
        s.Contadores->Detener();
    } catch (const std::exception &e) {
        s.Log(platform::Translate("End of race: Cannot STOP decoder: ") + Mensaje(e), 4);
    }
}

// Picks the closing text, speaks it or silences the reader, and logs it at the end either way.
// Only a practice with a duration above 0 takes the first branch; a practice without one is closed
// like a race, with the classification written to the log.
void TFinCarrera::Locucion()
{
    TSesionCarrera &s = c_.S;
    const TTextosLocucion &tx = Ajustes.Voz.Textos;
    QString texto;
    if (s.Entrenamiento && s.Duracion > 0) {
        s.Log(platform::Translate("End of race: End of practice with duration"), 6);
        texto = tx.FinEntreno;
        // With auto_start on nothing is spoken, and the else branch cuts off speech still running.
        // A practice by driver speaks only in LeMans mode, and the drivers are never read out for
        // it.
        if (!auto_start && tx.FinEntrenoOn && (!s.EntrenamientoPorPiloto || s.LeMans)) {
            s.Hablar(texto, 5, true);
            if (!s.EntrenamientoPorPiloto)
                c_.Clasificacion.LeerPilotos();
        } else {
            s.Voz->DetenerLectura();
        }
        // Outside a manager run, the configured mode, duration and start type come back after
        // every timed practice, whatever training_duration holds.
        if (!s.Config.EsGestor()) {
            s.TipoDuracion = s.Config.ModoDuracion;
            c_.AsignarDuracion(s.Config.duration);
            c_.CBSalidaChange(s.Config.lemans ? 1 : 0);
        } else if (s.Config.training_duration > 0) {
            // The practice ran with its own length, no time to finish and its own start mode: the race that
            // follows takes the run's again.
            s.TipoDuracion = s.Config.ModoDuracion;
            c_.AsignarDuracion(s.Config.duration);
            // The lap target matters only to mode 1, the mode in which GuardarResultados stores
            // laps.
            if (s.Config.ModoDuracion == 1)
                c_.AsignarVueltasCarrera(s.Config.VueltasDuracion);
            s.Param.TiempoTerminar = s.Config.TimeToFinish;
            c_.CBSalidaChange(s.Config.lemans ? 1 : 0);
        }
    } else {
        s.Log(platform::Translate("End of race: Saving classification"), 6);
        s.Log(platform::Translate("CLASIFICACIÓN PROVISIONAL"), 2);
        c_.Clasificacion.VolcarClasificacionLog();
        s.Log(platform::Translate("End of race: Classification saved"), 6);
        // Speech is guarded separately: if it fails, the error is logged and the race still goes
        // on to be saved.
        try {
            s.Log(platform::Translate("End of race: Stop TTS"), 6);
            texto = tx.FinCarrera;
            if (!s.EntrenamientoPorPiloto && tx.FinCarreraOn)
                s.Hablar(texto, 5, true);
            else
                s.Voz->DetenerLectura();
            // Passes the number of cars in the run, so the reading covers the whole field.
            if (tx.TTSLeerClasificacionFinal)
                c_.Clasificacion.LeerClasificacion(int(s.Config.Coches.size()));
        } catch (const std::exception &) {
            s.Log(platform::Translate("Error leyendo (tts) la clasificación"), 4);
        }
    }
    s.Log(texto, 1);
}

// Puts the session into its finished, idle state. It leaves RelojFinal and HoraFinCarrera alone,
// and zeroes the pause figures after stopping the clock so that the next session does not inherit
// them.
void TFinCarrera::Restablecer()
{
    TSesionCarrera &s = c_.S;
    s.Log(platform::Translate("End of race: Reinicia estado"), 6);
    s.Pantallas->MostrarDescripcion(s.Config.description, QString());
    s.Pantallas->MostrarVistaMonitor(VistaNinguna);
    s.Pantallas->PintarPanelEnPista(Ajustes.Colores.CronoDetenido, false);
    s.SesionEnCurso = false;
    s.SesionTerminada = true;
    s.EnPausa = false;
    s.Pantallas->EstadoSesion(false);
    s.ActivarTimerCrono(false);
    s.ActivarTimerLanzada(false);
    s.CuentaAtras = 0;
    c_.Procesador.MostrarCochesEnPista(0);
    s.Reloj.Detener();
    s.Reloj.TiempoPausa = 0;
    s.Reloj.ContadorPausa = 0;
}

// At most one branch runs. A practice of the whole field leads to its race when auto_start is on
// and the run is not LeMans; a practice by driver starts over when continuous LeMans practice is
// set. In other cases nothing is prepared.
void TFinCarrera::SiguienteSesion(bool sinReinicio)
{
    TSesionCarrera &s = c_.S;
    if (sinReinicio)
        return;
    if (s.Entrenamiento && !s.EntrenamientoPorPiloto && auto_start && !s.Config.lemans)
        c_.Preparacion.PrepararCarrera(false, false, false);
    else if (s.EntrenamientoPorPiloto && Ajustes.Carrera.PracticaLemansContinua && s.Config.lemans)
        c_.Preparacion.PrepararCarrera(true, false, true);
}

// Writes the files before trying the database, so a refused save leaves them on disk. A file error
// is shown but does not change the result; only a database error makes it false, and without a
// database connection the result is true.
bool TFinCarrera::GuardarResultados()
{
    TSesionCarrera &s = c_.S;
    // An output that returns a value has dealt with the saving itself and its answer is final; an
    // empty optional means that the normal saving follows.
    if (const std::optional<bool> propio = s.Salidas->GuardarResultados())
        return *propio;
    // The limit the session really ran with goes into the configuration first, since the files and
    // the database are written from it. SinVueltas is a marker and not a number of laps, so it is
    // not stored.
    if (s.TipoDuracion == 1 && s.VueltasCarrera != TSesionCarrera::SinVueltas)
        s.Config.VueltasDuracion = s.VueltasCarrera;
    if (s.TipoDuracion == 0)
        s.Config.duration = s.Duracion;
    if (!s.FicheroCarrera.isEmpty()) {
        try {
            // The race file is written only for races that do not come from the manager; the lap
            // listing below is written for both.
            if (!s.Config.EsGestor())
                s.Config.GuardarFicheroCarrera(s.FicheroCarrera + QStringLiteral(".rcf"));
            s.Vueltas.GuardarListado(s.FicheroCarrera + QStringLiteral(".dat"), s.Config,
                                     {s.NumeroVueltaRapida, s.TiempoVueltaRapida, s.RelojFinal});
        } catch (const std::exception &e) {
            s.Log(platform::RoutineLine("GuardarResultados", Mensaje(e)), 4);
            platform::ShowError(Mensaje(e));
        }
    }
    bool guardado = true;
    if (!s.Config.Servicios.conexion.isEmpty()) {
        QString error;
        try {
            s.Config.GuardarVueltasYResultados(-1);
        } catch (const std::exception &e) {
            // EResultadosNoGuardados names the car whose row failed; any other failure stored nothing either.
            error = Mensaje(e);
        }
        if (!error.isEmpty()) {
            guardado = false;
            s.Log(platform::Translate("End of race: Results NOT saved: ") + error, 4);
            platform::ShowError(platform::Translate("Los resultados de la carrera no se han guardado en la base de "
                                                    "datos. Los ficheros de la carrera se conservan.") +
                                QLatin1Char('\n') + error);
        }
    }
    // Runs even when the database refused the results, as it works from the race file name.
    if (!s.FicheroCarrera.isEmpty())
        s.Salidas->ExportarResultados(s.FicheroCarrera);
    // After a failed save the changes stay marked as pending.
    if (guardado)
        s.ModificacionesPendientes = false;
    return guardado;
}

}  // namespace timing

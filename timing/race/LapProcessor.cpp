#include "LapProcessor.h"

#include "RaceControl.h"
#include "RoutineLine.h"
#include "SpeechText.h"
#include "Translate.h"
#include "uAjustes.h"
#include "uClases.h"
#include "uFormatW.h"
#include "uGlobal.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace timing {

namespace {

int Entero(const QString &texto) { return TextoAEnteroDef(texto.trimmed(), 0); }

bool Slot() { return Ajustes.Contadores.Slot.Activar; }

// A car's start time; 0 means "not started". A start at race time 0 (the clock started by that very passing) is
// kept a fraction of a microsecond later, which no millisecond figure shows, so that the next passing is a lap.
double HoraDeSalida(double t) { return t > 0 ? t : 1e-12; }

// Lap times are compared in whole milliseconds: two equal laps must not differ by the rounding of days.
}  // namespace

// The working values of one passing.
struct TProcesadorVueltas::Paso {
    QString origen;
    TCoche *coche = nullptr;
    QString transponder;
    std::int64_t ms = 0;
    TCoche *piloto = nullptr;
    int alarma = 1;
    bool noRegistrado = false;
    bool fin = false;
    double horaFin = 0;
    double duracion = 0;
    int tipo = 0;
    double t = 0;
    std::int64_t lapMs = 0;
    double tiempoVuelta = 0;
    QString velocidad;
    std::unique_ptr<TVueltaCorredor> vuelta;
    bool valida = false;
    int estimacionAnterior = 0;
    // The lap began before a pause: its race time leaves the pause out, so it is shorter than the car drove it.
    bool trasPausa = false;
};

int TProcesadorVueltas::AlarmaInicial(int impactos, int intensidad) const
{
    const TAjustesAMB &amb = Ajustes.Contadores.AMB;
    const int avisoHit = Entero(amb.AvisoHit);
    const int avisoRuido = Entero(amb.AvisoNoise);
    const int avisoIntensidad = Entero(amb.AvisoStrength);
    if ((impactos >= 1 && impactos <= avisoHit) || (avisoRuido > 0 && c_.S.RuidoDecodificador > avisoRuido) ||
        (intensidad >= 1 && intensidad < avisoIntensidad))
        return 16;
    return 1;
}

void TProcesadorVueltas::Vuelta(const QString &origen, TCoche *coche, const QString &transponder, std::int64_t ms,
                                TCoche *piloto, int impactos, int intensidad)
{
    TSesionCarrera &s = c_.S;
    if (!s.CarreraIniciada()) {
        s.Log(platform::Translate("Lap detection ignored. Clock is stopped. tx: %1; ms: %2").arg(transponder).arg(ms), 4);
        return;
    }
    Paso p;
    p.origen = origen;
    p.coche = coche;
    p.transponder = transponder;
    p.ms = ms;
    p.piloto = piloto;
    bool normal = false;
    {
        ActualizacionRegistro masivo(*s.Registro);
        p.alarma = AlarmaInicial(impactos, intensidad);
        s.Voz->RetenerLectura(true);
        const bool enPasada = enPasada_;
        enPasada_ = true;
        try {
            normal = Procesar(p);
        } catch (...) {
            enPasada_ = enPasada;
            OrdenarListaPendiente();
            Cerrar(p);
            throw;
        }
        enPasada_ = enPasada;
        OrdenarListaPendiente();
        Cerrar(p);
    }
    if (normal)
        Despues(p);
}

bool TProcesadorVueltas::Procesar(Paso &p)
{
    TSesionCarrera &s = c_.S;
    if (s.CocheEsperandoTransponder) {
        AsignarTransponderDetectado(p.coche, p.transponder);
        return false;
    }
    if (!p.coche) {
        CrearCocheNoRegistrado(p.coche, p.noRegistrado, p.transponder);
        if (!p.coche)
            return false;
    } else {
        p.noRegistrado = p.coche->IdPiloto <= 0;
    }
    TCoche &coche = *p.coche;
    p.duracion = s.ReferenciaDuracion(coche);
    p.tipo = s.TipoReferencia(coche);
    if (!s.CarreraIniciada() || s.EnPausa)
        return false;
    if (p.piloto && p.piloto != coche.PilotoActual) {
        coche.SetPilotoActual(p.piloto);
        s.Pantallas->EquipoCambiarPiloto(coche, *p.piloto);
        s.Log(platform::Translate("Relevo en equipo %1. Entra %2").arg(coche.Nombre, p.piloto->Nombre), 5);
    }
    p.t = double(p.ms) / MsPorDia + s.Reloj.TiempoInicial;
    if (coche.ReanudaEnPaso) {
        ReanudarTrasParada(p);
        return true;
    }
    // A passing earlier than the start of a car with no lap yet: that start was stamped on a clock the lap counter
    // has since started again. The car starts from this passing instead of waiting for its clock to come back.
    if (!s.LeMans && !Slot() && coche.HoraSalida > 0 && coche.NumVueltas() <= 0 &&
        p.t < coche.ReferenciaSalida + coche.TotalTiempo) {
        s.LogCoche(coche, QStringLiteral("Start passing later than this one: the car starts again from it"), 4);
        coche.HoraSalida = 0;
        coche.ReferenciaSalida = 0;
        coche.TotalTiempo = 0;
        coche.UltimaDeteccion = 0;
        coche.UltimoPasoMs = 0;
        MostrarCochesEnPista(std::max(s.CochesEnPista - 1, 0));
    }
    if (!Filtrar(p))
        return false;

    p.tiempoVuelta = p.t - coche.ReferenciaSalida - coche.TotalTiempo;
    // Time never runs back: a passing before the car's last counted one is no lap.
    if (coche.HoraSalida > 0 && p.tiempoVuelta <= 0) {
        s.LogCoche(coche,
                   platform::Translate("ERROR: Vuelta ignorada en %1 (%2 ms) - %3")
                       .arg(FormatearTiempo(QStringLiteral("nn:ss.zzz"), p.tiempoVuelta))
                       .arg(TiempoAMs(p.tiempoVuelta))
                       .arg(coche.Nombre),
                   4);
        return false;
    }
    p.trasPausa = coche.HoraSalida > 0 && s.Reloj.PausaEntre(p.t - p.tiempoVuelta, p.t);
    if (s.LongitudCircuito > 0 && p.tiempoVuelta > 0)
        p.velocidad = manager::FormatW(QStringLiteral("; Vel: %.02nKm/h"),
                                       {3.6 * s.LongitudCircuito / (p.tiempoVuelta * 86400.0)});
    coche.UltimaDeteccion = p.t;
    p.valida = true;
    p.vuelta = std::make_unique<TVueltaCorredor>();
    if (!s.LeMans && coche.HoraSalida == 0)
        PrimeraPasadaSalida(p);
    else
        ProcesarPasada(p);
    if (p.valida)
        Valida(p);
    if (p.valida && p.alarma == 1 && p.tiempoVuelta > 0 && !MenorMs(coche.ObjetivoVuelta, p.tiempoVuelta) &&
        Ajustes.Alarmas[taObjetivoVuelta].Enabled)
        p.alarma = 15;
    ComprobarFin(p);
    Registrar(p);
    if (coche.Posicion == 1 && coche.NumVueltas() > 0 && s.NumeroLider != coche.Dorsal) {
        if (s.LeMans && s.EsCarrera())
            p.alarma = 7;
        CambioLider(coche);
    }
    return true;
}

// Steps that ignore a passing; false when it goes no further.
bool TProcesadorVueltas::Filtrar(Paso &p)
{
    TSesionCarrera &s = c_.S;
    TCoche &coche = *p.coche;
    const TAjustesCarrera &aj = Ajustes.Carrera;
    const double reinicio = int(aj.TiempoResetEntreno) / 86400.0;
    if (s.Entrenamiento && coche.Finalizado && coche.HoraSalida == 0 && p.t - coche.UltimaDeteccion < reinicio) {
        coche.UltimaDeteccion = p.t;
        p.alarma = 0;
        s.LogCoche(coche, QStringLiteral("Detection ignored due to practice reset."), 4);
        return false;
    }
    p.lapMs = std::int64_t(std::nearbyint((p.t - coche.UltimaDeteccion) * MsPorDia));
    // The gesture: the car stays on the line (detections less than 2 s apart) while the lap it is driving has
    // run longer than the reset time. A double reading right after a counted lap is not the gesture.
    if (s.Entrenamiento && !coche.Finalizado && coche.PeticionReset && p.lapMs < 2000 && coche.HoraSalida > 0 &&
        p.t - coche.ReferenciaSalida - coche.TotalTiempo > reinicio) {
        s.LogCoche(coche, QStringLiteral("Training reset request received"), 3);
        c_.Comprobaciones.FinalizarCoche(coche, true, 0);
        coche.UltimaDeteccion = p.t;
        coche.HoraSalida = 0;
        p.alarma = 3;
        return false;
    }
    const bool controlRuido = aj.ControlRuidoVuelta;
    const int ruidoMs = aj.ControlRuidoVueltaMs;
    if (s.Entrenamiento && p.lapMs < ruidoMs && coche.UltimoPasoMs > 0 && controlRuido) {
        p.alarma = 0;
        if (aj.StartMinLapLastDetect)
            coche.UltimaDeteccion = p.t;
        s.LogCoche(coche, QStringLiteral("Noise filter: %1 ms").arg(p.lapMs), 6);
        return false;
    }
    ++coche.Detecciones;
    const int n = NumPosicionIgnorarPrimeraDeteccion();
    if (s.EsCarrera() && s.LeMans && n > 0 && coche.PosicionSalida > n && coche.Vueltas == 0) {
        p.alarma = 0;
        if (coche.UltimaDeteccion == 0 || p.lapMs < s.TiempoMinimoVueltaMs()) {
            coche.UltimaDeteccion = p.t;
            s.LogCoche(coche,
                       QStringLiteral("ultimo_tiempo: %1, minVUeltaMs: %2").arg(p.lapMs).arg(s.TiempoMinimoVueltaMs()),
                       6);
            s.LogCoche(coche, QStringLiteral("Detección ignorada. Posición en parrilla tras línea de detección"), 3);
            return false;
        }
    }
    if (s.PrimeraDeteccion == 0)
        s.PrimeraDeteccion = HoraDeSalida(p.t);
    if (coche.HoraSalida == 0) {
        s.Salidas->EnviarVuelta(coche);
        coche.UltimaDeteccion = 0;
    }
    if (coche.Finalizado) {
        if (!s.EntrenamientoPorPiloto) {
            s.LogCoche(coche, QStringLiteral("DETECCION de coche tras fin de carrera. (n=%1)").arg(coche.Dorsal), 4);
            return false;
        }
        c_.Comprobaciones.ReanudarCoche(coche, 0);
        s.Salidas->EnviarVuelta(coche);
        ReiniciarCoche(coche);
    }
    if (coche.HoraSalida > 0 && p.lapMs < s.TiempoMinimoVueltaMs()) {
        p.alarma = 0;
        if (!(controlRuido && p.lapMs <= ruidoMs)) {
            const double tiempo = double(p.lapMs) / MsPorDia;
            s.LogCoche(coche,
                       platform::Translate("ERROR: Vuelta ignorada en %1 (%2 ms) (min lap: %3) - %4")
                           .arg(FormatearTiempo(QStringLiteral("nn:ss.zzz"), tiempo))
                           .arg(p.lapMs)
                           .arg(s.TiempoMinimoVueltaMs())
                           .arg(coche.Nombre),
                       4);
            const TTextosLocucion &tx = Ajustes.Voz.Textos;
            if (tx.LeerVueltaTiempoMinimo) {
                QString texto = ReemplazarMarcador(tx.VueltaTiempoMinimo, QStringLiteral("%s"), coche.NombreLocucion());
                s.Hablar(ReemplazarMarcador(texto, QStringLiteral("%t"), TSesionCarrera::Lectura(tiempo)), 1);
            }
        }
        if (aj.StartMinLapLastDetect)
            coche.UltimaDeteccion = p.t;
        return false;
    }
    return true;
}

void TProcesadorVueltas::PrimeraPasadaSalida(Paso &p)
{
    TSesionCarrera &s = c_.S;
    TCoche &coche = *p.coche;
    s.Pantallas->SemaforoMonitor(std::nullopt);
    coche.HoraSalida = HoraDeSalida(p.t);
    if (coche.ReferenciaSalida == 0)
        coche.ReferenciaSalida = HoraDeSalida(p.t);
    coche.TotalTiempo = std::max(p.t - coche.ReferenciaSalida, 0.0);
    coche.UltimoPasoMs = int(TiempoAMs(p.t));
    const bool eventos = Ajustes.Pantalla.MostrarEventos;
    if (eventos)
        s.LogCoche(coche, QStringLiteral("COCHE INICIA CARRERA"), 1);
    MostrarCochesEnPista(s.CochesEnPista + 1);
    if (s.CochesEnPista == s.Config.Coches.size() && eventos && !(s.Entrenamiento && s.Duracion <= 0))
        s.Log(platform::Translate("TODOS LOS COCHES EN PISTA"), 1);
    if (Slot()) {
        coche.Vueltas = 1;
    } else {
        p.valida = false;
        p.vuelta.reset();
    }
}

void TProcesadorVueltas::ReanudarTrasParada(Paso &p)
{
    TSesionCarrera &s = c_.S;
    TCoche &coche = *p.coche;
    // The car was somewhere on its lap when the race stood: what it drove then is lost, not guessed. From this
    // passing on its laps are differences of its own passings, whatever clock the lap counter stamps them on.
    ++coche.Detecciones;
    if (s.PrimeraDeteccion == 0)
        s.PrimeraDeteccion = HoraDeSalida(p.t);
    const double referencia = HoraDeSalida(p.t - coche.TotalTiempo);
    coche.HoraSalida = coche.HoraSalida > 0 ? HoraDeSalida(coche.HoraSalida + referencia - coche.ReferenciaSalida)
                                            : HoraDeSalida(p.t);
    coche.ReferenciaSalida = referencia;
    coche.UltimaDeteccion = p.t;
    coche.UltimoPasoMs = int(TiempoAMs(p.t));
    coche.ReanudaEnPaso = false;
    s.LogCoche(coche,
               QStringLiteral("COCHE REANUDA CARRERA: %1 (%2 ms)")
                   .arg(FormatearTiempo(QStringLiteral("hh:nn:ss.zzz"), coche.TotalTiempo))
                   .arg(TiempoAMs(coche.TotalTiempo)),
               3);
    c_.Clasificacion.ActualizarClasificacion(&coche);
    ordenPendiente_ = false;
}

void TProcesadorVueltas::ProcesarPasada(Paso &p)
{
    TSesionCarrera &s = c_.S;
    TCoche &coche = *p.coche;
    const bool contarPrimera = s.Param.PrimeraVuelta;
    if (s.LeMans && s.CochesEnPista == 0) {
        coche.HoraSalida = HoraDeSalida(p.t);
        IniciarRelojLeMans(p.t);
        if (!Slot() && !contarPrimera) {
            p.valida = false;
            p.vuelta.reset();
        }
    } else if (coche.HoraSalida == 0) {
        coche.HoraSalida = HoraDeSalida(p.t);
        // A car that joined after the start (first seen under an unknown transponder, or a practice run started
        // again) has no start reference: in a race it counts from the race's start like every other car, in a
        // practice per driver from this first pass.
        if (coche.ReferenciaSalida == 0)
            coche.ReferenciaSalida = s.EntrenamientoPorPiloto ? HoraDeSalida(p.t) : s.InicioLeMans;
        p.tiempoVuelta = p.t - coche.ReferenciaSalida - coche.TotalTiempo;
        p.trasPausa = s.Reloj.PausaEntre(p.t - p.tiempoVuelta, p.t);
        if (!Slot() && !contarPrimera) {
            coche.TotalTiempo = p.t - coche.ReferenciaSalida;
            p.vuelta.reset();
        }
    }
    if (p.vuelta) {
        p.estimacionAnterior = coche.VueltasEstimadas;
        // The car's time runs from its start reference, as its lap does (the lap is what is left of the time after
        // the total): in a Le Mans, continued or late staggered start that is not its first pass.
        const double inicio = coche.ReferenciaSalida;
        // By time, the estimate aims at the end of the car's time: the grace to finish the last lap adds no laps.
        const double fin = s.TipoReferencia(coche) == 0 ? s.ReferenciaDuracion(coche) : s.TiempoFinCarrera();
        coche.ProcesarPasoDesde(s.VueltasCarrera, int(Ajustes.Carrera.NumVueltasUltimaMedia),
                                s.LeMans && contarPrimera, fin, p.tiempoVuelta, p.t, inicio);
    }
}

void TProcesadorVueltas::Valida(Paso &p)
{
    TSesionCarrera &s = c_.S;
    TCoche &coche = *p.coche;
    MostrarVueltasLider(coche.NumVueltas());
    if (coche.NumVueltas() <= 0 || (s.LeMans && s.Param.PrimeraVuelta && coche.Vueltas <= 1))
        return;
    const TTextosLocucion &tx = Ajustes.Voz.Textos;
    TClase *clase = Clases.BuscarClase(coche.Clase);
    if (p.trasPausa) {
        // Counted, but never a best lap or a record: no car could have driven it in that time.
        s.LogCoche(coche, platform::Translate("Vuelta con pausa: no cuenta para mejores vueltas ni récords"), 3);
    } else if (coche.TiempoMejor == 0 || MenorMs(coche.UltimaVuelta, coche.TiempoMejor)) {
        coche.TiempoMejor = coche.UltimaVuelta;
        coche.VueltaMejor = coche.Vueltas;
        QString texto;
        c_.Mejores.MejorTiempo(&coche, texto, clase, p.alarma);
        s.Pantallas->ActualizarTopQEntreno();
        if (s.Entrenamiento || coche.Vueltas >= VueltaInicioLectura) {
            if (!texto.isEmpty())
                s.Hablar(texto, 1);
            if (p.alarma == 12 && !Ajustes.Alarmas[taRecordPersonal].Enabled)
                p.alarma = 2;
        }
        if (!s.Entrenamiento && !s.EntrenamientoPorPiloto &&
            !(s.Config.BestLapCount >= 2 && s.ClasificacionPorMejorTiempo()))
            c_.Mejores.ComprobarPuestoVueltaRapida(coche, p.tiempoVuelta);
    } else if (p.tiempoVuelta <= TiempoMaximoLectura &&
               (coche.LeerVueltas || (tx.LeerTodasVueltasEntreno && s.Entrenamiento))) {
        const QString tiempo = TSesionCarrera::Lectura(p.tiempoVuelta);
        if ((tx.LeerTodasVueltasEntreno || s.CochesEnPista == 1) && !tx.LeerNombreEnTodas)
            s.Hablar(tiempo, 1);
        else
            s.Hablar(coche.NombreLocucion() + QLatin1Char(' ') + tiempo, 1);
    }
}

void TProcesadorVueltas::ComprobarFin(Paso &p)
{
    TSesionCarrera &s = c_.S;
    TCoche &coche = *p.coche;
    const auto terminar = [&p](double hora) {
        p.fin = true;
        p.horaFin = hora;
        if (p.alarma == 1)
            p.alarma = 3;
    };
    if (p.tipo == 0 && p.duracion > 0) {
        const auto hms = [](double t) { return FormatearTiempo(QStringLiteral("hh:nn:ss"), t); };
        if (TiempoAMs(coche.TotalTiempo) > TiempoAMs(p.duracion)) {
            s.LogCoche(coche,
                       QStringLiteral("Vuelta(): Fin por c.totalTiempo>Duracion. c.TotalTiempo=%1; duracion=%2")
                           .arg(hms(coche.TotalTiempo), hms(p.duracion)),
                       6);
            terminar(p.duracion + s.Param.TiempoTerminar);
        } else if (c_.Comprobaciones.VerificarFinCarrera(coche, coche.TotalTiempo)) {
            s.LogCoche(coche, QStringLiteral("Vuelta(): Fin por VerificarFinCarrera()"), 6);
            terminar(p.duracion + s.Param.TiempoTerminar);
        } else if (!s.LeMans && coche.NumVueltas() >= VueltaInicioLectura && Ajustes.Voz.Textos.EstimacionVueltasOn) {
            const TTextosLocucion &tx = Ajustes.Voz.Textos;
            if ((tx.LeerEstimacionPorValor && coche.VueltasEstimadas != p.estimacionAnterior) ||
                (tx.LeerEstimacionPorVueltas && EstimacionParaVueltas > 0 &&
                 coche.NumVueltas() % EstimacionParaVueltas == 0))
                s.Voz->LeerEstimacion(coche);
        }
    } else if (p.tipo == 1) {
        if (s.LeMans && !s.ClasificacionPorMejorTiempo() && s.VueltasLider >= s.VueltasCarrera &&
            !s.Param.CompletarTodasVueltas)
            terminar(0);
        else if (coche.NumVueltas() >= s.VueltasCarrera)
            terminar(0);
    }
}

void TProcesadorVueltas::Registrar(Paso &p)
{
    TSesionCarrera &s = c_.S;
    TCoche &coche = *p.coche;
    s.UltimoCoche = &coche;
    s.Pantallas->BannerUltimoCoche(&coche);
    TVueltaCorredor *vuelta = nullptr;
    if (p.vuelta) {
        vuelta = p.vuelta.get();
        vuelta->Coche = &coche;
        vuelta->NumeroVuelta = coche.Vueltas;
        vuelta->TiempoTotal = coche.TotalTiempo;
        vuelta->TiempoVuelta = coche.UltimaVuelta;
        vuelta->Origen = p.origen;
        vuelta->MejorHastaAhora = coche.TiempoMejor;
        vuelta->EsMejor = !p.trasPausa && coche.UltimaVuelta == coche.TiempoMejor;
        if (p.trasPausa)
            vuelta->Clasificacion = TVueltaCorredor::ClasificacionExcluida;
        if (p.piloto) {
            vuelta->Miembro = p.piloto;
            p.piloto->SumarVuelta(*vuelta);
        }
        s.ModificacionesPendientes = true;
        s.Vueltas.AgregarVuelta(p.vuelta.release());
        s.Pantallas->AgregarVueltaLapLog(coche, p.alarma);
    } else if (!coche.EsEquipo) {
        s.Pantallas->SesionNueva(coche);
    }
    const bool mejoresN = s.ClasificacionPorMejorTiempo() && s.Config.BestLapCount > 1;
    if (mejoresN) {
        c_.Clasificacion.CalcularVueltasRapidas(coche);
        s.Pantallas->RepintarRejilla();
    }
    // A driver of a team changes a second car: every row then.
    c_.Clasificacion.ActualizarClasificacion(p.piloto ? nullptr : &coche);
    ordenPendiente_ = false;  // the refresh sorted the list
    s.LogCoche(coche, coche.Volcar(true) + p.velocidad, 2);
    if (!c_.Clasificacion.EsVueltaClasificatoria(vuelta) && (p.alarma == 2 || p.alarma == 12) && mejoresN)
        p.alarma = 1;
    if (vuelta) {
        // The lap holds the place the car has with it, not the one it had before crossing.
        vuelta->PosicionEnVuelta = coche.Posicion;
        if ((p.fin || coche.Finalizado) && s.EntrenamientoPorPiloto)
            s.Almacen->GuardarEntrenamiento(coche, p.duracion);
        if (vuelta->NumeroVuelta > 0) {
            try {
                s.Salidas->EnviarLineaVuelta(*vuelta);
            } catch (const std::exception &) {
                // The viewers get the full state again on their next request.
            }
        }
        s.Pantallas->AgregarVueltaRejilla(*vuelta);
        if (!coche.EsEquipo)
            s.Pantallas->SesionAgregarVuelta(*vuelta);
        if (s.EsCarrera() && coche.IdPiloto > 0)
            s.Almacen->GuardarVuelta(s.Config.run, *vuelta);
    }
    if (coche.EsEquipo)
        s.Pantallas->EquipoActualizar(coche, vuelta);
}

void TProcesadorVueltas::Cerrar(Paso &p)
{
    TSesionCarrera &s = c_.S;
    if (p.alarma != 0) {
        if (p.alarma != 15)
            s.Alarma(p.noRegistrado ? 13 : 1);
        if (s.LeMans && LeerPasoPorMeta() && p.coche && !p.coche->Finalizado) {
            const QString texto = Ajustes.Voz.Textos.PasoPorMeta;
            if (texto == QLatin1String("%p")) {
                s.Voz->LeerPosicion(p.coche->Posicion);
            } else {
                const QString conPosicion =
                    ReemplazarPrimero(texto, QStringLiteral("%p"), QString::number(p.coche->Posicion));
                s.Hablar(ReemplazarPrimero(conPosicion, QStringLiteral("%s"), p.coche->NombreLocucion()), 1);
            }
        }
    }
    if (p.alarma != 1 && p.alarma != 0)
        s.Alarma(p.alarma);
    s.Voz->RetenerLectura(false);
}

void TProcesadorVueltas::Despues(Paso &p)
{
    TSesionCarrera &s = c_.S;
    TCoche &coche = *p.coche;
    if (p.fin)
        c_.Comprobaciones.FinalizarCoche(coche, true, p.horaFin);
    if (s.EsCarrera() && s.Config.final != 1)
        c_.Clasificacion.ActualizarTopQCoche(coche);
    const bool carreraOPorPiloto = s.EsCarrera() || s.EntrenamientoPorPiloto;
    if (carreraOPorPiloto && s.CarreraIniciada()) {
        if (s.Config.final == 1 && Ajustes.General.EnviaClasiKOLGEST) {
            try {
                s.Config.GuardarResultadosGestor();
            } catch (const std::exception &e) {
                s.Log(platform::RoutineLine("Vuelta", QString::fromUtf8(e.what())), 4);
            }
        }
        // A practice per driver stays open for the next run and the next driver, unless all start together.
        if (s.CochesFinalizados == s.Config.Coches.size() && (!s.EntrenamientoPorPiloto || s.LeMans)) {
            s.Log(platform::Translate("Final de carrera"), 6);
            s.Alarma(6);
            c_.Fin.FinalizarCarrera(false);
        }
    }
    // A car that has just finished keeps the finish mark its classification gave it.
    if (carreraOPorPiloto && coche.ItemLista && !coche.Finalizado)
        coche.ItemLista->SetImageIndex(coche.MasRapidoQueDelante() ? TFilaCoche::IconoMasRapido : -1);
}

void TProcesadorVueltas::OrdenarListaPendiente()
{
    if (enPasada_ || !ordenPendiente_)
        return;
    ordenPendiente_ = false;
    c_.S.Pantallas->OrdenarListaCoches();
}

void TProcesadorVueltas::IniciarRelojLeMans(double t)
{
    TSesionCarrera &s = c_.S;
    s.Pantallas->SemaforoMonitor(std::nullopt);
    s.InicioLeMans = HoraDeSalida(t - s.Reloj.TiempoInicial);
    for (TCoche *coche : s.Config.Coches) {
        coche->ReferenciaSalida = s.InicioLeMans;
        coche->TotalTiempo = s.Reloj.TiempoInicial;
    }
    MostrarCochesEnPista(int(s.Config.Coches.size()));
}

void TProcesadorVueltas::CrearCocheNoRegistrado(TCoche *&coche, bool &noRegistrado, const QString &transponder)
{
    TSesionCarrera &s = c_.S;
    const bool registro = s.Config.registration;
    noRegistrado = !registro && !s.EntrenamientoPorPiloto;
    if (noRegistrado) {
        s.Log(platform::Translate("DETECCION. Coche (tx=%1) fuera de carrera").arg(transponder), 4);
        if (Ajustes.Carrera.IgnorarCochesNoRegistrados && !registro && !s.Entrenamiento) {
            s.Log(platform::Translate("Desactivada detección de coches no registrados (revise configuración)"), 4);
            coche = nullptr;
            return;
        }
    }
    auto nuevo = std::make_unique<TCoche>();
    nuevo->IdPiloto = -1;
    nuevo->Transponder = transponder;
    nuevo->NoRegistrado = noRegistrado;
    if (Slot()) {
        nuevo->Numero = TextoAEnteroDef(transponder, 0);
        nuevo->Dorsal = nuevo->Numero;
        if (nuevo->PosicionSalida == 0)
            nuevo->PosicionSalida = nuevo->Numero;
        nuevo->SetNombre(NombreSinPiloto(transponder, true));
    } else {
        // Its number is no driver's: the lowest free from 901, where race numbers do not go.
        NumerarCocheNuevo(*nuevo, noRegistrado);
        if (noRegistrado)
            nuevo->SetNombre(NombreSinPiloto(transponder, false));
        else
            s.Almacen->BuscarPilotoTransponder(s.Config.Coches, *nuevo, transponder);
    }
    // A race without a class may give -1: the car then keeps no class.
    if (registro && nuevo->Clase == 0 && s.Config.classId > 0) {
        nuevo->Clase = s.Config.classId;
        nuevo->SetClase(s.Config.className);
    }
    coche = nuevo.release();
    AgregarCocheCarrera(coche);
}

void TProcesadorVueltas::AgregarCocheCarrera(TCoche *coche)
{
    TSesionCarrera &s = c_.S;
    s.Config.Coches.append(coche);
    if (coche->PosicionSalida == 0)
        coche->PosicionSalida = int(s.Config.Coches.size());
    c_.Filas.AgregarCoche(coche);
    // A car detected or added while a registration session runs enters its driver into the race.
    if (s.Config.registration)
        s.Gestor->RegistrarInscripcionCoche(*coche);
    // A car that a passing brings is sorted once it has its place: moved to where its position of none puts it,
    // then back, it cost two moves of the list's rows for each car joining a large session.
    if (enPasada_)
        ordenPendiente_ = true;
    else
        s.Pantallas->OrdenarListaCoches();
    // Before a Le Mans clock starts no car is on track: the first detection, even of this car, starts it.
    if (s.LeMans && s.CochesEnPista > 0)
        MostrarCochesEnPista(s.CochesEnPista + 1);
}

namespace {

// The lowest of 1..limite that no car holds in `campo`, else limite + 1: one pass over the cars' array, so that
// adding a car to a session of thousands costs no more than a look at each.
int PrimeroLibre(const TListaCoches &coches, int limite, int TCoche::*campo)
{
    std::vector<char> usado(std::size_t(std::max(limite, 0)) + 1, 0);
    char *u = usado.data();
    TCoche *const *c = coches.constData();
    for (TCoche *const *fin = c + coches.size(); c != fin; ++c) {
        const int v = (*c)->*campo;
        if (v >= 1 && v <= limite)
            u[v] = 1;
    }
    for (int v = 1; v <= limite; ++v)
        if (!u[v])
            return v;
    return limite + 1;
}

}  // namespace

int TProcesadorVueltas::PrimerNumeroLibre() const
{
    const TListaCoches &coches = c_.S.Config.Coches;
    return PrimeroLibre(coches, int(coches.size()), &TCoche::Dorsal);
}

void TProcesadorVueltas::AsignarPistaLibre(TCoche &coche)
{
    NumerarCocheNuevo(coche, false);
}

void TProcesadorVueltas::NumerarCocheNuevo(TCoche &coche, bool noRegistrado)
{
    // Every number from one look at each car: every car of a large practice joins this way, and a field of
    // thousands lies apart in memory.
    const TListaCoches &coches = c_.S.Config.Coches;
    const bool kolgest = c_.S.Config.manager == TConfiguracion::Kolgest;
    const int pistas = std::max(c_.Filas.Count(), 0);
    const int dorsales = kolgest ? 0 : int(coches.size());
    // Each car holds at most two numbers from 901 (its number and its race number): one of these is free.
    const std::size_t rango = noRegistrado ? 2 * std::size_t(coches.size()) + 1 : 0;
    usados_.assign(std::size_t(pistas) + std::size_t(dorsales) + 2 + rango, 0);
    char *pista = usados_.data();
    char *dorsal = pista + pistas + 1;
    char *desde901 = dorsal + dorsales + 1;
    const auto marcar901 = [desde901, rango](int numero) {
        const int i = numero - PrimerNumeroCochesNoRegistrados;
        if (i >= 0 && std::size_t(i) < rango)
            desde901[i] = 1;
    };
    TCoche *const *c = coches.constData();
    for (TCoche *const *fin = c + coches.size(); c != fin; ++c) {
        const int n = (*c)->Numero, d = (*c)->Dorsal;
        if (n >= 1 && n <= pistas)
            pista[n] = 1;
        if (d >= 1 && d <= dorsales)
            dorsal[d] = 1;
        if (rango > 0) {
            marcar901(n);
            marcar901(d);
        }
    }
    const auto primero = [](const char *u, int limite) {
        int v = 1;
        while (v <= limite && u[v])
            ++v;
        return v;
    };
    coche.Numero = primero(pista, pistas);
    if (!kolgest) {
        coche.Dorsal = primero(dorsal, dorsales);
        coche.PosicionSalida = coche.Numero;
    }
    if (noRegistrado) {
        std::size_t libre = 0;
        while (libre < rango && desde901[libre])
            ++libre;
        coche.Numero = coche.Dorsal = PrimerNumeroCochesNoRegistrados + int(libre);
    }
}

void TProcesadorVueltas::AsignarTransponderDetectado(TCoche *&coche, const QString &transponder)
{
    TSesionCarrera &s = c_.S;
    coche = s.CocheEsperandoTransponder;
    s.CocheEsperandoTransponder = nullptr;
    AsignarTransponder(*coche, transponder, true);
    if (!s.Pantallas->TransponderDetectado(*coche, transponder))
        c_.Filas.ActualizaCoche(coche, true);
}

void TProcesadorVueltas::AsignarTransponder(TCoche &coche, const QString &transponder, bool avisar)
{
    TSesionCarrera &s = c_.S;
    const QString anterior = coche.Transponder;
    coche.Transponder = transponder;
    s.Almacen->AsignarTransponder(coche, anterior,
                                  avisar && !s.EntrenamientoPorPiloto && s.Config.manager == TConfiguracion::Kolgest);
}

void TProcesadorVueltas::CambioLider(TCoche &coche)
{
    TSesionCarrera &s = c_.S;
    if (s.Entrenamiento && s.Duracion == 0)
        return;
    s.CocheLider = &coche;
    s.NumeroLider = coche.Dorsal;
    s.Pantallas->MostrarPrimero(QStringLiteral("   %1 - %2").arg(coche.NumeroVisible(),
                                                                 coche.Nombre.left(20).leftJustified(20)));
    const TTextosLocucion &tx = Ajustes.Voz.Textos;
    s.LogCoche(coche, tx.Primero.valor + QLatin1Char(' ') + coche.Nombre, 2);
    if (coche.Vueltas >= VueltaInicioLectura && coche.Vueltas > 1 && s.LeMans) {
        if (LeerClasifCambioLider())
            c_.Clasificacion.LeerClasificacion(NumeroPuestosCambioLider);
        else if (tx.PrimeroOn)
            s.Hablar(tx.Primero.valor + QLatin1Char(' ') + coche.NombreLocucion(), 3);
    }
}

void TProcesadorVueltas::MostrarVueltasLider(int vueltas)
{
    TSesionCarrera &s = c_.S;
    if (vueltas <= s.VueltasLider)
        return;
    s.VueltasLider = vueltas;
    QString texto;
    if (s.TipoDuracion == 1 && !s.EntrenamientoPorPiloto)
        texto = QStringLiteral("%1 / %2").arg(vueltas).arg(s.VueltasCarrera);
    else
        texto = QString::number(vueltas) + (vueltas > 999 ? QStringLiteral(" ") : QString());
    s.Pantallas->MostrarVueltasLider(texto);
}

void TProcesadorVueltas::MostrarCochesEnPista(int n)
{
    TSesionCarrera &s = c_.S;
    s.CochesEnPista = std::max(n, 0);
    s.Pantallas->MostrarEnPista(QString::number(s.CochesEnPista));
}

void TProcesadorVueltas::QuitarVueltas(TCoche &coche)
{
    const QList<TVueltaCorredor *> vueltas = coche.ListaVueltas;
    for (TVueltaCorredor *v : vueltas) {
        c_.S.Vueltas.QuitarVuelta(v);
        coche.QuitarVuelta(v);
        delete v;
    }
    coche.VaciarVentanasConsecutivas();
    c_.S.Pantallas->QuitarVueltasCoche(coche);
}

void TProcesadorVueltas::RecalcularLider()
{
    TSesionCarrera &s = c_.S;
    s.VueltasLider = -1;
    int maximo = 0;
    for (const TCoche *c : s.Config.Coches)
        maximo = std::max(maximo, c->NumVueltas());
    MostrarVueltasLider(maximo);
}

void TProcesadorVueltas::ReiniciarCoche(TCoche &coche)
{
    TSesionCarrera &s = c_.S;
    ActualizacionRegistro masivo(*s.Registro);
    QuitarVueltas(coche);
    if (s.CocheEsperandoTransponder == &coche)
        s.CocheEsperandoTransponder = nullptr;
    RecalcularLider();
    for (TCoche *c : s.Config.Coches)
        c_.Filas.ActualizaCoche(c, true);
    s.LogCoche(coche, QStringLiteral("Coche eliminado. [%1]").arg(coche.Nombre), 1);
    if (s.CarreraIniciada() && coche.HoraSalida > 0 && !coche.EsEquipo)
        MostrarCochesEnPista(s.CochesEnPista - 1);
    if (s.Vueltas.Count() > 0) {
        c_.Clasificacion.ActualizarClasificacion();
        c_.Clasificacion.VolcarClasificacionLog();
    }
    s.Salidas->EnviarEstadoCompleto();
}

void TProcesadorVueltas::EliminarCoche(TCoche &coche)
{
    TSesionCarrera &s = c_.S;
    if (coche.IdPiloto > 0)
        s.Almacen->GuardarMejorTiempo(coche);
    c_.Filas.EliminarCocheLista(&coche);
    QuitarVueltas(coche);
    s.Config.QuitarCoche(&coche);
    if (coche.IdPiloto > 0)
        for (TCoche *c : s.Config.Coches)
            if (c->PosicionSalida > coche.PosicionSalida)
                --c->PosicionSalida;
    for (TCoche **ref : {&s.UltimoCoche, &s.CocheLider, &s.CocheVueltaRapida, &s.CocheEsperandoTransponder})
        if (*ref == &coche)
            *ref = nullptr;
    RecalcularLider();
    if (s.CarreraIniciada() && coche.HoraSalida > 0 && !coche.Finalizado && !coche.EsEquipo)
        MostrarCochesEnPista(s.CochesEnPista - 1);
    if (coche.Finalizado)
        s.CochesFinalizados = std::max(0, s.CochesFinalizados - 1);
    c_.Clasificacion.ActualizarClasificacion();
    s.Pantallas->RepintarMonitor();
    s.Salidas->EnviarEstadoCompleto();
}

}  // namespace timing

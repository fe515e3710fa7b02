#include "EndChecks.h"

#include "Prompt.h"
#include "RaceControl.h"
#include "SpeechText.h"
#include "Translate.h"
#include "uAjustes.h"
#include "uGlobal.h"

#include <climits>
#include <cmath>
#include <utility>
#include <vector>

namespace timing {

namespace {
QString Hora(double t) { return FormatearTiempo(QStringLiteral("hh:nn:ss"), t); }

// A car that came on by an unknown transponder is not in the race unless the operator gave it a driver.
bool EnCarrera(const TCoche &coche) { return !coche.NoRegistrado || coche.IdPiloto > 0; }

// Whether the session has cars of its own and every one of them has finished.
bool CochesEnCarreraFinalizados(const TListaCoches &coches)
{
    bool alguno = false;
    for (const TCoche *coche : coches) {
        if (!EnCarrera(*coche))
            continue;
        if (!coche->Finalizado)
            return false;
        alguno = true;
    }
    return alguno;
}
}  // namespace

bool TComprobacionesFin::VerificarFinCarrera(TCoche &coche, double t)
{
    TSesionCarrera &s = c_.S;
    if (s.EntrenamientoPorPiloto && s.Duracion == 0 && coche.TiempoEntreno == 0) {
        const std::int64_t ms = std::int64_t(t * 86400000.0);
        return coche.UltimoPasoMs > 0 && TiempoBorradoEntrenamientoMs > 0 &&
               ms - coche.UltimoPasoMs > TiempoBorradoEntrenamientoMs;
    }
    int tipo = s.TipoDuracion;
    double maximo = s.TiempoFinCarrera();
    if (s.EntrenamientoPorPiloto && coche.TiempoEntreno > 0) {
        tipo = 0;
        maximo = coche.TiempoEntreno + s.Param.TiempoTerminar;
    }
    bool fin = false;
    if (tipo == 0) {
        // Without a duration nothing ends by time (an open practice). A car of a staggered race that never crossed
        // the line has no start of its own: its time is over with the race's, counted from the clock start.
        const bool sinSalida = !s.LeMans && s.EsCarrera() && coche.ReferenciaSalida == 0 && coche.HoraSalida == 0;
        // In whole milliseconds, as every time of the race: a car exactly on the limit is not over it.
        fin = maximo > 0 && (coche.ReferenciaSalida > 0 || coche.HoraSalida > 0 || s.LeMans || sinSalida) &&
              TiempoAMs(t - coche.ReferenciaSalida) > TiempoAMs(maximo);
        if (fin)
            s.Log(platform::Translate("VerificarFinCarrera(): End of race due time limit. t=%1; start=%2; max=%3")
                      .arg(Hora(t), Hora(coche.ReferenciaSalida), Hora(maximo)),
                  6);
        if (coche.ReferenciaSalida > 0) {
            bool sigue = true;
            if (s.ClasificacionPorMejorTiempo() || s.LeMans)
                sigue = s.EntrenamientoPorPiloto && s.Duracion + coche.TiempoEntreno > 0;
            const bool individual =
                (auto_start || int(Ajustes.Carrera.MinTiempoSalidaLecturaIndividual) <= s.Config.StartInterval) &&
                MinTiempoVueltaLecturaIndividual < s.TiempoMinimoVuelta();
            if (sigue && (individual || s.EntrenamientoPorPiloto)) {
                double restante = 0;
                bool anunciar = false;
                AvisoFinCarrera(coche, restante, anunciar);
                if (anunciar)
                    s.Hablar(coche.NombreLocucion() + QLatin1Char(' ') + TSesionCarrera::Lectura(restante) +
                                 QLatin1Char(' ') + Ajustes.Voz.Textos.AlarmaFin.valor,
                             1);
            }
        }
        return fin;
    }
    const double terminar = s.Param.TiempoTerminar;
    if (s.LeMans && s.Param.CompletarTodasVueltas) {
        if (coche.NumVueltas() == s.VueltasCarrera - 1)
            fin = t - coche.UltimaDeteccion > terminar;
    } else if (s.LeMans) {
        if (s.VueltasLider >= s.VueltasCarrera && s.CocheLider) {
            fin = t - s.CocheLider->UltimaDeteccion > terminar;
            if (fin)
                s.Log(platform::Translate("End of race: Time to finish exceeded. P1 last pass: %1; Race time: %2")
                          .arg(TiempoATexto(3, s.CocheLider->UltimaDeteccion), TiempoATexto(3, t)),
                      3);
        }
    } else if (coche.NumVueltas() == s.VueltasCarrera - 1) {
        fin = t - coche.UltimaDeteccion > terminar;
    }
    // A car not in the race holds up no end: it is over once the race's own cars are. Nor does a car that never
    // crossed the line: it is over once every car that started has finished and the time to finish has passed
    // since the last of them crossed the line.
    if (!fin && !EnCarrera(coche))
        fin = CochesEnCarreraFinalizados(s.Config.Coches);
    else if (!fin && s.EsCarrera() && coche.HoraSalida == 0 && coche.NumVueltas() == 0)
        fin = SalidosTerminadosHace(t, terminar);
    return fin;
}

bool TComprobacionesFin::SalidosTerminadosHace(double t, double terminar) const
{
    double ultimo = 0;
    bool alguno = false;
    for (const TCoche *c : c_.S.Config.Coches) {
        if (c->HoraSalida == 0 && c->NumVueltas() == 0)
            continue;
        if (!c->Finalizado)
            return false;
        alguno = true;
        ultimo = std::max(ultimo, c->UltimaDeteccion);
    }
    return alguno && TiempoAMs(t - ultimo) > TiempoAMs(terminar);
}

void TComprobacionesFin::AvisoFinCarrera(TCoche &coche, double &restante, bool &anunciar)
{
    TSesionCarrera &s = c_.S;
    anunciar = false;
    const double ref = s.ReferenciaDuracion(coche);
    if (ref == 0)
        return;
    restante = ref - (s.LeerTiempoCarrera() - coche.ReferenciaSalida);
    const int segundos = int(std::trunc(restante * 86400.0));
    if (segundos == 0 || restante <= 0)
        return;
    if (!Ajustes.Voz.Textos.AlarmaFinOn || segundos > SegundosAlarmaFin)
        return;
    int paso = SegundosAlarmaFin;
    if (segundos > 60) {
        paso = 60;
    } else if (FrecuenciaAlarmaFin > 0) {
        paso = FrecuenciaAlarmaFin;
        coche.PasoAvisoFin = INT_MAX;
    }
    if (paso <= 0)
        return;
    // The per-second checks come every 1.33 s (four ticks of 333 ms), so a whole second of the remaining time may
    // be skipped: a mark is also due one second after it.
    int marca = -1;
    for (const int s : {segundos, segundos + 1})
        if (marca < 0 && (s == SegundosAlarmaFin || s % paso == 0))
            marca = s;
    if (marca < 0)
        return;
    const int q = marca / paso;
    if (marca != SegundosAlarmaFin && q == coche.PasoAvisoFin)
        return;
    coche.PasoAvisoFin = q;
    const int anunciado = q * paso;
    restante = anunciado / 86400.0;
    anunciar = anunciado != s.UltimoAvisoFin;
    if (anunciar)
        s.UltimoAvisoFin = anunciado;
    if (FrecuenciaAlarmaFin == 1)
        coche.PasoAvisoFin = 0;
}

void TComprobacionesFin::FinalizarCochesPendientes(bool todos, double t)
{
    TSesionCarrera &s = c_.S;
    // Finishing a car re-sorts the race's cars: walk a copy.
    const TListaCoches coches = s.Config.Coches;
    // The standings are sorted and shown once for every car finished here, then each car's result is noted.
    std::vector<std::pair<TCoche *, double>> cerrados;
    for (TCoche *coche : coches) {
        if (coche->Finalizado)
            continue;
        if (!s.LeMans && coche->ReferenciaSalida == 0 && coche->HoraSalida == 0 && StaggeredMaxTimeStart > 0 &&
            s.EsCarrera() && s.PrimeraDeteccion > 0) {
            const double limite = s.PrimeraDeteccion + StaggeredMaxTimeStart;
            if (s.LeerTiempoCarrera() >= limite)
                coche->ReferenciaSalida = limite;
            continue;
        }
        if (todos || VerificarFinCarrera(*coche, t))
            cerrados.emplace_back(coche, CerrarCoche(*coche, false, 0));
    }
    if (!cerrados.empty()) {
        c_.Clasificacion.ActualizarClasificacion();
        for (const auto &[coche, ref] : cerrados)
            AnotarResultado(*coche, ref);
    }
    if (s.EntrenamientoPorPiloto && TiempoBorradoEntrenamientoMs > 0) {
        const TListaCoches restantes = s.Config.Coches;
        for (TCoche *coche : restantes) {
            if (coche->Finalizado &&
                (t - coche->UltimaDeteccion) * 86400000.0 > double(TiempoBorradoEntrenamientoMs)) {
                // Its practice is kept before the car goes: a run that ended idle, without a time of its own, was
                // not saved when it finished.
                s.Almacen->GuardarEntrenamiento(*coche, s.ReferenciaDuracion(*coche));
                c_.Procesador.EliminarCoche(*coche);
                delete coche;
            }
        }
    }
}

void TComprobacionesFin::ComprobarFinCarrera()
{
    TSesionCarrera &s = c_.S;
    if (s.Config.Coches.isEmpty())
        return;
    std::optional<double> restante;
    if ((s.LeMans || int(Ajustes.Carrera.MinTiempoSalidaLecturaIndividual) > s.Config.StartInterval ||
         MinTiempoVueltaLecturaIndividual > s.TiempoMinimoVuelta()) &&
        s.Duracion > 0 && !s.EntrenamientoPorPiloto) {
        double r = 0;
        bool anunciar = false;
        AvisoFinCarrera(*s.Config.Coches.first(), r, anunciar);
        restante = r;
        if (anunciar)
            s.Hablar(TSesionCarrera::Lectura(r) + QLatin1Char(' ') + Ajustes.Voz.Textos.AlarmaFin.valor, 3);
    }
    const double t = s.LeerTiempoCarrera();
    FinalizarCochesPendientes(false, t);
    if (s.Entrenamiento && s.Config.training_duration == 0 && (!s.EntrenamientoPorPiloto || s.LeMans) &&
        s.TipoDuracion == 0 && s.Duracion > 0 && t >= s.Duracion) {
        c_.Fin.FinalizarCarrera(false);
        if (!(auto_start && !s.LeMans))
            s.Alarma(6);
        return;
    }
    if (s.CochesFinalizados == s.Config.Coches.size() && s.CarreraIniciada()) {
        if (s.EntrenamientoPorPiloto && !s.LeMans)
            return;
        s.Log(platform::Translate("Todos los coches han finalizado"), 1);
        const bool practica = s.Entrenamiento;
        c_.Fin.FinalizarCarrera(false);
        if (!(auto_start && !s.LeMans && practica))
            s.Alarma(6);
        return;
    }
    const TTextosLocucion &tx = Ajustes.Voz.Textos;
    if (s.LeMans && s.EsCarrera() && tx.LeerClasificacionPorMinutos && tx.MinutosLeerClasificacion > 0) {
        // Without a duration there is no remaining time to respect: the minutes alone decide.
        const bool quedaTiempo = !restante || *restante * 86400.0 >= 58;
        const QDateTime ahora = s.Ahora();
        if (quedaTiempo && s.UltimaLecturaClasificacion.secsTo(ahora) > 60 * int(tx.MinutosLeerClasificacion)) {
            s.UltimaLecturaClasificacion = ahora;
            c_.Clasificacion.LeerClasificacion(int(s.Config.Coches.size()));
        }
    }
}

void TComprobacionesFin::FinalizarCoche(TCoche &coche, bool horaDada, double hora)
{
    const double ref = CerrarCoche(coche, horaDada, hora);
    // Only this car's values changed: the standings are refreshed as after its passing.
    c_.Clasificacion.ActualizarClasificacion(&coche);
    AnotarResultado(coche, ref);
}

double TComprobacionesFin::CerrarCoche(TCoche &coche, bool horaDada, double hora)
{
    TSesionCarrera &s = c_.S;
    // The finish-time cap belongs to races by time: a race by laps never cuts a car's total.
    const double fin = horaDada ? hora : (s.TipoReferencia(coche) == 0 ? s.TiempoFinCarrera() : 0);
    TerminarCoche(coche, fin);
    s.Simulador->ResetCar(coche);
    const double ref = s.ReferenciaDuracion(coche);
    if (ref > 0) {
        s.Sonido->ReproducirAlarmaFinPiloto();
        if (s.EntrenamientoPorPiloto)
            s.Almacen->GuardarEntrenamiento(coche, ref);
    }
    return ref;
}

void TComprobacionesFin::AnotarResultado(TCoche &coche, double ref)
{
    TSesionCarrera &s = c_.S;
    if (s.TipoDuracion == 0)
        s.Pantallas->RegistrarMejorResultado(coche, s.Entrenamiento, ref);
    s.LogCoche(coche, coche.Volcar(true), 2);
}

void TComprobacionesFin::TerminarCoche(TCoche &coche, double hora)
{
    TSesionCarrera &s = c_.S;
    if (coche.Finalizado)
        return;  // a car finishes once: counting it again would end the race early
    coche.Terminar(s.TipoReferencia(coche), s.ReferenciaDuracion(coche), hora, s.LeerTiempoCarrera());
    if (coche.ItemLista)
        coche.ItemLista->SetImageIndex(s.Entrenamiento && !s.EntrenamientoPorPiloto ? IconoEstado(coche.Estado) : 1);
    if (Ajustes.Pantalla.MostrarEventos)
        s.LogCoche(coche, QStringLiteral("COCHE FINALIZA CARRERA"), 1);
    const TTextosLocucion &tx = Ajustes.Voz.Textos;
    if (!(auto_start && s.Entrenamiento) && tx.FinCocheOn &&
        (s.EsCarrera() || (s.EntrenamientoPorPiloto && !coche.TerminoAntes)))
        s.Hablar(RellenarTextoVoz(tx.FinCoche, {coche.NombreLocucion()}), s.EntrenamientoPorPiloto && !s.LeMans ? 999 : 3);
    if (s.EntrenamientoPorPiloto && !coche.TerminoAntes && tx.TTSLeerTiemposEntreno)
        s.Hablar(coche.TextoLocucion(s.Param.Clasificacion, false, true, 0, tx.OmitirMinutosEstimacion), 999);
    if (!coche.TerminoAntes && tx.MejoraResultadoOn && coche.MejoraResultado())
        s.Hablar(tx.MejoraResultado, 3);
    s.Salidas->EnviarCocheFinalizado(coche);
    s.Pantallas->SesionColores(coche);
    c_.Procesador.MostrarCochesEnPista(s.CochesEnPista - 1);
    ++s.CochesFinalizados;
}

void TComprobacionesFin::ReanudarCoche(TCoche &coche, double referenciaSalida)
{
    TSesionCarrera &s = c_.S;
    if (coche.Finalizado)
        s.CochesFinalizados = std::max(0, s.CochesFinalizados - 1);
    coche.Reiniciar(referenciaSalida);
}

void TComprobacionesFin::FinalizarPiloto(TCoche &coche)
{
    const QString pregunta = platform::Translate("Desea retirar a %s (%d)")
                                 .replace(QLatin1String("%s"), coche.Nombre)
                                 .replace(QLatin1String("%d"), QString::number(coche.Dorsal));
    if (platform::Prompt(platform::PromptKind::Question, pregunta, {platform::Button::Yes, platform::Button::No}) ==
        platform::Button::No)
        return;
    c_.S.LogCoche(coche, QStringLiteral("COCHE RETIRADO"), 2);
    FinalizarCoche(coche, true, 0);
}

}  // namespace timing

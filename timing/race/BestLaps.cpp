/*
 * Judges each new best lap of a car against the session, its class and the driver's own records,
 * then updates those records, the screens and the spoken text. MejorTiempo is the centre: it picks
 * an alarm code, and that code decides which phrase is built and which record lists change. State
 * lives in the session reached through c_ and in the global Clases, where a time of 0 means that
 * none is set yet. Comparisons therefore have to run before the update that overwrites the old
 * value.
 */
#include "BestLaps.h"

#include "RaceControl.h"
#include "SpeechText.h"
#include "Translate.h"
#include "uAjustes.h"
#include "uClases.h"
#include "uGlobal.h"
#include "uLVLog.h"

namespace timing {

void TMejoresVueltas::MejorTiempo(TCoche *coche, QString &texto, TClase *clase, int &alarma)
{
    // A missing car or a best time of 0 withdraws the session's fastest lap, and that of the class
    // if one is known; texto and alarma stay as the caller passed them.
    TSesionCarrera &s = c_.S;
    if (coche && !clase)
        clase = Clases.BuscarClase(coche->Clase);
    if (!coche || coche->TiempoMejor == 0) {
        s.Pantallas->MostrarVueltaRapida(QString());
        s.TiempoVueltaRapida = 0;
        s.CocheVueltaRapida = nullptr;
        if (clase) {
            clase->VueltaRapidaSesion = 0;
            clase->PilotoVueltaRapidaSesion = 0;
        }
        s.Log(QStringLiteral("MejorTiempo( c=nil || c.TiempoMejor=0 ). Reset CocheMejorTiempo c=") +
                  (coche ? coche->Volcar(true) : QStringLiteral("nil")),
              6);
        return;
    }
    const TTextosLocucion &tx = Ajustes.Voz.Textos;
    const QString nombreClase = clase ? clase->TextoVoz() : QString();
    // The codes are tried in order and 11 replaces 4, so a lap that is both is still shown as the
    // session's fastest but speaks as a class record.
    if (s.TiempoVueltaRapida == 0 || MenorMs(coche->TiempoMejor, s.TiempoVueltaRapida)) {
        MostrarVueltaRapida(*coche);
        alarma = 4;
    }
    if (clase && clase->clase_id > 0 && (clase->MejorTiempo == 0 || MenorMs(coche->UltimaVuelta, clase->MejorTiempo)))
        alarma = 11;
    bool recordPersonal = false;
    // This must read MejorPersonal before ActualizarMejoresPiloto overwrites it. With a personal
    // best of 50, a session best of 48 and no class record, a lap of 49 gives 12 and one of 51
    // gives 2, unless alarma came in as 4.
    if (alarma == 11) {
        recordPersonal = true;
    } else if (coche->MejorPersonal == 0 || MenorMs(coche->TiempoMejor, coche->MejorPersonal)) {
        recordPersonal = true;
        if (alarma != 4)
            alarma = 12;
    } else if (alarma != 4) {
        alarma = 2;
    }
    ActualizarMejoresPiloto(*coche, coche->TiempoMejor);
    bool claseActualizada = false;
    if (clase && (clase->VueltaRapidaSesion == 0 || MenorMs(coche->TiempoMejor, clase->VueltaRapidaSesion))) {
        clase->VueltaRapidaSesion = coche->TiempoMejor;
        clase->PilotoVueltaRapidaSesion = coche->IdPiloto;
        claseActualizada = true;
    }
    const bool practica = s.Entrenamiento || s.EntrenamientoPorPiloto;
    const QString marcador = practica ? nombreClase : QString();
    // When a best-time classification counts two or more laps, TiempoMejor can be their sum or
    // mean, so the best-lap phrases are dropped. The track record phrase does not depend on this.
    const bool reglaVueltaRapida = s.Config.BestLapCount < 2 || !s.ClasificacionPorMejorTiempo();
    // The spoken name and time, made only for a text that is spoken.
    const auto nombre = [coche] { return coche->NombreLocucion(); };
    const auto lectura = [coche] { return TSesionCarrera::Lectura(coche->TiempoMejor); };
    const auto completar = [&] {
        if (!texto.isEmpty())
            texto += QLatin1Char(' ') + nombre() + QLatin1Char(' ') + lectura();
    };
    switch (alarma) {
    case 11: {
        s.RecordsPista.Agregar(coche->Nombre, coche->FechaMejorPersonal, true, coche->Clase, coche->IdPiloto,
                               !practica, coche->TiempoMejor);
        if (!s.Config.EsGestor()) {
            if (tx.RecordPistaOn && coche->Clase != 0) {
                texto = RellenarTextoVoz(tx.RecordPista, {nombre(), lectura()});
                // Read before ActualizarMejorTiempo below changes the classes' times. An overall
                // record passes an empty class name.
                const bool nuevoAbsoluto = Clases.MejorTiempo == 0 || Clases.MejorTiempo > coche->TiempoMejor;
                texto = ReemplazarClase(texto, nuevoAbsoluto ? QString() : marcador);
            } else if ((tx.RecordPersonalOn || tx.MejorVueltaPersonalOn) && reglaVueltaRapida) {
                texto = texto + tx.MejorVueltaPersonal.valor + QLatin1Char(' ') + nombre() + QLatin1Char(' ') +
                        lectura();
            }
        }
        // The class keeps its new record, so that a slower lap of another car is no track record.
        Clases.ActualizarMejorTiempo(clase, coche->TiempoMejor, coche->Clase, coche->Nombre);
        s.Pantallas->MostrarRecordCircuito();
        break;
    }
    case 4:
    case 12: {
        bool claseUsada = false;
        // A new class best replaces the caller's text, while the personal record is appended to
        // whatever is there. claseUsada keeps the class name from being passed twice.
        if (claseActualizada && tx.MejorVueltaOn && reglaVueltaRapida) {
            texto = ReemplazarClase(tx.MejorVuelta, marcador);
            claseUsada = true;
        }
        if (recordPersonal && tx.RecordPersonalOn && coche->TiempoMejor == coche->MejorPersonal &&
            reglaVueltaRapida) {
            texto = texto + QStringLiteral(". ") + tx.RecordPersonal.valor;
            texto = ReemplazarClase(texto, claseUsada ? QString() : marcador);
        }
        // Adds name and time only if some text exists, so with the phrases switched off an empty
        // text stays empty.
        completar();
        break;
    }
    case 2:
        if (tx.MejorVueltaPersonalOn && reglaVueltaRapida) {
            texto = tx.MejorVueltaPersonal;
            completar();
        }
        break;
    default:
        break;
    }
    s.Pantallas->ActualizarMejorVuelta(*coche, practica);
}

// Keeps the car's address, not a copy. Lap 7 is shown as L07. Number and name go into one arg
// call, so a percent sign in the number cannot take the name's place.
void TMejoresVueltas::MostrarVueltaRapida(TCoche &coche)
{
    TSesionCarrera &s = c_.S;
    s.CocheVueltaRapida = &coche;
    s.TiempoVueltaRapida = coche.TiempoMejor;
    s.NumeroVueltaRapida = coche.Dorsal;
    const QString formato = c_.Filas.FormatoVuelta.isEmpty() ? FormatoVuelta() : c_.Filas.FormatoVuelta;
    s.Pantallas->MostrarVueltaRapida(QStringLiteral("%1 (L%2) - [%3] %4")
                                         .arg(FormatearTiempo(formato, coche.TiempoMejor))
                                         .arg(coche.VueltaMejor, 2, 10, QLatin1Char('0'))
                                         .arg(coche.NumeroVisible(), coche.Nombre));
}

void TMejoresVueltas::ComprobarPuestoVueltaRapida(TCoche &coche, double tiempo)
{
    TSesionCarrera &s = c_.S;
    // The place is asked before AgregarNuevo adds this time to the same records.
    const int puesto = s.RecordsSesion.Posicion(coche.IdPiloto, tiempo);
    if (puesto >= 4 || s.Entrenamiento)
        return;
    // Only the speech waits for enough laps; the record is added either way.
    if (coche.Vueltas >= VueltaInicioLectura && Ajustes.Voz.Textos.TTSRecordTQ)
        s.Hablar(platform::Translate("Puesto %d en vuelta rápida").replace(QLatin1String("%d"),
                                                                           QString::number(puesto)),
                 1);
    s.RecordsSesion.AgregarNuevo(coche.NombrePiloto, puesto, coche.Clase, coche.IdPiloto, tiempo);
    s.Pantallas->MostrarRecordCircuito();
}

void TMejoresVueltas::GuardarMejoresTiempos()
{
    for (const TCoche *coche : c_.S.Config.Coches)
        c_.S.Almacen->GuardarMejorTiempo(*coche);
}

// Expects a time other than 0, since 0 stands for no record. An equal time also counts and renews
// the date. With a period best of 60 and a personal best of 50, a time of 55 changes only the
// period and stores nothing.
void TMejoresVueltas::ActualizarMejoresPiloto(TCoche &coche, double tiempo)
{
    // The date is made only for a record that falls.
    QString fecha;
    const auto ahora = [this, &fecha]() -> const QString & {
        // Both records share one timestamp when they fall together.
        if (fecha.isNull())
            fecha = c_.S.Ahora().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        return fecha;
    };
    if (coche.MejorPeriodo == 0 || coche.MejorPeriodo >= tiempo) {
        coche.MejorPeriodo = tiempo;
        coche.FechaMejorPeriodo = ahora();
    }
    if (coche.MejorPersonal == 0 || coche.MejorPersonal >= tiempo) {
        coche.MejorPersonal = tiempo;
        coche.FechaMejorPersonal = ahora();
        c_.S.Almacen->GuardarRecordPiloto(coche);
    }
}

void TMejoresVueltas::ReiniciarVueltaRapidaSesion()
{
    TSesionCarrera &s = c_.S;
    s.Pantallas->MostrarVueltaRapida(QString());
    s.CocheVueltaRapida = nullptr;
    // With 0 here, the next best lap passed to MejorTiempo becomes the session's fastest, whatever
    // its time.
    s.TiempoVueltaRapida = 0;
    s.NumeroVueltaRapida = 0;
    Clases.ReiniciarVueltasRapidasSesion();
}

}  // namespace timing

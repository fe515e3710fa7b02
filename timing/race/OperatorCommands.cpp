/*
 * Turns the operator's keys, buttons and simulated detections into calls on the parts of TCarrera.
 * A key first passes FormKeyDown, which either acts itself or returns an AccionTecla for the
 * window to carry out. Manual and simulated passings are stamped with the same clock reading and
 * go through TCarrera::Vuelta under the source "M". A stop-and-go marks the session as modified,
 * and the close guard reads that mark to decide whether to ask about saving.
 */
#include "OperatorCommands.h"

#include "Prompt.h"
#include "RaceControl.h"
#include "SpeechText.h"
#include "Translate.h"
#include "uAjustes.h"
#include "uGlobal.h"
#include "uKolvar.h"

#include <QDir>

namespace timing {

namespace {
// Qt's function keys run in sequence, so one base code is enough to convert the whole row.
constexpr int TeclaF1Windows = 112;
}  // namespace

// The distance from F1 is carried over to the Windows code: F1 gives 112, F3 gives 114 and F12
// gives 123. Other keys keep their Qt code.
int TeclaDeQt(int teclaQt)
{
    if (teclaQt >= Qt::Key_F1 && teclaQt <= Qt::Key_F12)
        return TeclaF1Windows + (teclaQt - Qt::Key_F1);
    return teclaQt;
}

std::int64_t TComandosOperador::MsAhora()
{
    // Race time is in days and includes the time a continued race started with; that part is taken
    // off before the conversion to milliseconds.
    return TiempoAMs(c_.S.LeerTiempoCarrera() - c_.S.Reloj.TiempoInicial);
}

AccionTecla TComandosOperador::FormKeyDown(int tecla, Modificadores mods, bool listaConFoco)
{
    TSesionCarrera &s = c_.S;
    // Exact match: Ctrl together with Alt is a different set and does not count as Ctrl here.
    const bool ctrl = mods == Modificadores::Ctrl;
    if (mods == Modificadores::CtrlAlt && tecla == Qt::Key_X)
        return AccionTecla::RestablecerVista;
    // Delete and Insert need the focus on the car list but accept any modifiers, whether or not a
    // session runs.
    if (tecla == Qt::Key_Delete && listaConFoco)
        return AccionTecla::EliminarCoches;
    if (tecla == Qt::Key_Insert && listaConFoco)
        return AccionTecla::ElegirPiloto;
    // Every path in this block returns, so the switch further down serves only while no session is
    // running. Ctrl+S and Ctrl+F work in both states, while Ctrl+P means pause here and practice
    // there.
    if (s.CarreraIniciada()) {
        if (mods == Modificadores::CtrlAlt && tecla == Qt::Key_T)
            return AccionTecla::DepuracionTransponder;
        if (ctrl && tecla == Qt::Key_F)
            return AccionTecla::Buscar;
        if (ctrl && tecla == Qt::Key_P) {
            c_.Control.BtnPausaClick();
            return AccionTecla::Consumida;
        }
        if (ctrl && tecla == Qt::Key_S) {
            c_.Preparacion.BtnInicioClick();
            return AccionTecla::Consumida;
        }
        // Counting keys come last and only without modifiers, so a shortcut can never count a lap.
        // A key that belongs to no car is reported as Ninguna.
        if (mods == Modificadores::Ninguno && DeteccionManual(TeclaDeQt(tecla)))
            return AccionTecla::Consumida;
        return AccionTecla::Ninguna;
    }
    if (!ctrl)
        return AccionTecla::Ninguna;
    switch (tecla) {
    case Qt::Key_C:
        // Outside a pause Ctrl+C is left unconsumed.
        if (s.EnPausa) {
            c_.Control.BtnPausaClick();
            return AccionTecla::Consumida;
        }
        return AccionTecla::Ninguna;
    case Qt::Key_F:
        return AccionTecla::Buscar;
    case Qt::Key_P:
        c_.Preparacion.BtnEntrenarClick();
        return AccionTecla::Consumida;
    case Qt::Key_Q:
        c_.Preparacion.IniciarDetenerCarrera(false);
        return AccionTecla::Consumida;
    case Qt::Key_S:
        c_.Preparacion.BtnInicioClick();
        return AccionTecla::Consumida;
    case Qt::Key_T:
        return AccionTecla::DepuracionTransponder;
    default:
        return AccionTecla::Ninguna;
    }
}

bool TComandosOperador::DeteccionManual(int tecla)
{
    TSesionCarrera &s = c_.S;
    // The time is read before the car is looked up, so the search does not delay the passing.
    const std::int64_t ms = MsAhora();
    TCoche *coche = nullptr;
    TCoche *piloto = nullptr;
    s.Config.Coches.BuscarPorTecla(tecla, coche, piloto);
    if (!coche)
        return false;
    if (s.EnPausa) {
        // The lap processor drops passings while paused without a word: the operator is told here.
        s.LogCoche(*coche, platform::Translate("Vuelta no contada: la carrera está en pausa"), 4);
        // True although no lap is counted: a car was found, so the key is consumed.
        return true;
    }
    // Set before the passing is handed on, so that the lap processor already meets the car in this
    // state.
    if (s.Entrenamiento)
        coche->Estado = 1;
    // The car's number stands in for a transponder, and with no detector involved hits and
    // strength are 0.
    c_.Vuelta(QStringLiteral("M"), coche, QString::number(coche->Numero), ms, piloto, 0, 0);
    return true;
}

// Unlike DeteccionManual, this goes on when the search finds no car, so a transponder without one
// still reaches the lap processor, and a pause is not checked here.
void TComandosOperador::SimularDeteccion(const QString &transponder)
{
    TSesionCarrera &s = c_.S;
    const std::int64_t ms = MsAhora();
    TCoche *coche = nullptr;
    TCoche *piloto = nullptr;
    s.Config.Coches.BuscarPorTransponder(transponder, coche, piloto);
    s.Log(platform::Translate("Simulate detection: %1, %2").arg(transponder).arg(ms), 3);
    c_.Vuelta(QStringLiteral("M"), coche, transponder, ms, piloto, 0, 0);
}

// Counts up and wraps to 0 at the limit: with a limit of 5, "4" gives "5" and "5" gives "0". A
// negative limit means none. Text that is not a number counts as 0 and so gives "1".
QString TComandosOperador::Mas(const QString &texto, int tope)
{
    const int n = TextoAEnteroDef(texto.trimmed(), 0);
    return QString::number(tope >= 0 && n >= tope ? 0 : n + 1);
}

// The reverse of Mas: with a limit of 5, "0" wraps to "5". Without a limit it stops at 0 instead
// of going negative.
QString TComandosOperador::Menos(const QString &texto, int tope)
{
    const int n = TextoAEnteroDef(texto.trimmed(), 0);
    if (tope >= 0)
        return QString::number(n <= 0 ? tope : n - 1);
    return QString::number(std::max(n - 1, 0));
}

void TComandosOperador::BtnLeeTop3Click() { c_.Clasificacion.LeerClasificacion(3); }

void TComandosOperador::BtnLeeTiempoClick()
{
    TSesionCarrera &s = c_.S;
    if (s.Duracion == 0 || s.Config.Coches.isEmpty())
        return;
    // Both values are in days: 10 minutes of duration with 4 elapsed leaves 6 to read out. A
    // duration of 0 has no remaining time, hence the return above.
    const double restante = s.Duracion - s.LeerTiempoCarrera();
    s.Hablar(TSesionCarrera::Lectura(restante) + QLatin1Char(' ') + Ajustes.Voz.Textos.AlarmaFin.valor, 5);
}

void TComandosOperador::StopGo(TCoche &coche)
{
    // An empty answer from the dialog means no penalty: nothing is counted, logged or marked for
    // saving.
    if (const auto motivo = c_.S.Dialogos->StopAndGo(coche)) {
        AnunciarStopGo(coche, *motivo);
        c_.S.ModificacionesPendientes = true;
    }
}

void TComandosOperador::AnunciarStopGo(TCoche &coche, const QString &motivo)
{
    TSesionCarrera &s = c_.S;
    const QString texto = RellenarTextoVoz(Ajustes.Voz.Textos.StopAndGo, {coche.NombreLocucion()}) +
                          QStringLiteral(". ") + platform::Translate("Motivo:") + QLatin1Char(' ') + motivo;
    // The penalty is counted and logged in any case; the voice setting decides only whether it is
    // also spoken.
    ++coche.ContadorStopGo;
    s.LogCoche(coche, texto, 2);
    if (Ajustes.Voz.Textos.StopAndGoOn)
        s.Hablar(texto, 5);
}

bool TComandosOperador::FormCloseQuery()
{
    TSesionCarrera &s = c_.S;
    if (s.CarreraIniciada()) {
        platform::ShowMessage(platform::Translate(
            "No se puede cerrar Kolvar con una carrera en marcha. Primero debe finalizar la carrera en curso"));
        return false;
    }
    // A practice's laps are no race's result: saving them would write them over the race whose definition it used.
    if (s.ModificacionesPendientes && s.EsCarrera()) {
        const platform::Button r =
            platform::Prompt(platform::PromptKind::Question,
                             platform::Translate("Hay modificaciones sin guardar. ¿Desea salvar los cambios?"),
                             {platform::Button::Yes, platform::Button::No, platform::Button::Cancel});
        // Cancel keeps the window open with nothing saved, while No goes on to close and leaves
        // the changes unsaved.
        if (r == platform::Button::Cancel)
            return false;
        if (r == platform::Button::Yes) {
            // Without a race file the laps would be lost: the operator chooses one, or the window stays open.
            if (s.FicheroCarrera.isEmpty() && !c_.Preparacion.GuardarCarrera())
                return false;
            s.Registro->GuardarFichero(s.FicheroCarrera + QStringLiteral(".log"), false);
            // A failed save also keeps the window open, so the results are still there for another
            // try.
            if (!c_.Fin.GuardarResultados())
                return false;
        }
    }
    // Reached whatever the answer on saving was, unless the closing was stopped above.
    if (s.EntrenamientoPorPiloto) {
        const QString fichero = QDir(CarpetaDatos).filePath(QStringLiteral("Entreno.log"));
        s.Log(platform::Translate("Saving log data to ") + fichero, 1);
        s.Registro->GuardarFichero(fichero, true);
    }
    return true;
}

void TComandosOperador::Excepcion(const QString &mensaje)
{
    c_.S.Log(platform::Translate("EXCEPCION DE APLICACION: ") + mensaje, 4);
}

}  // namespace timing

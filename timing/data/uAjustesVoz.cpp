/*
 * Loads, saves and applies the settings of the spoken announcements and of the voice that reads
 * them. Loading leaves the edit-box numbers as texts, tidying two of them, and AplicarVoz later
 * converts those the announcer needs into the shared variables of the namespace. It therefore has
 * to run after a load or a change of those texts. Saving is split in three: the reading options,
 * the voice, and the announcement texts with their switches. FicheroEtapa stands apart and derives
 * the settings file name for a race stage.
 */
#include "uAjustesVoz.h"

#include "uFormatW.h"

#include <QFileInfo>

namespace timing {

// The keys read here are written back by two functions, GuardarOpcionesVoz and GuardarTextos. A
// new key has to be added to this list and to one of those, or its changes do not survive a
// restart.
void CargarTextosLocucion(const TLectorAjustes &lector, TTextosLocucion &t)
{
    lector.leer(t.Idioma);
    lector.leerTodos(t.TTSNumeroPuestosCambioLider, t.TTSTiempoMaximoLectura, t.TTSLeerClasificacionCambioLider,
                     t.TTSVueltaInicio, t.TTSDecimalesLectura, t.TTSLeerClasificacionFinal, t.TTSLeerTiemposEntreno,
                     t.TTSRecordTQ);
    // The edit shows the number it was read as: empty is 0 seconds, other text that is not a number 999.
    const QString maximo = t.TTSTiempoMaximoLectura.valor.trimmed();
    // The text itself is rewritten in all three branches, so AplicarVoz later finds a number in it
    // and the next save stores the tidied form.
    if (maximo.isEmpty()) {
        t.TTSTiempoMaximoLectura = QStringLiteral("0");
    } else if (const auto n = NumeroDeTexto(maximo)) {
        t.TTSTiempoMaximoLectura = TextoDeNumero(*n);
    } else {
        // The trimmed copy is logged, so the line shows what the file held and not its
        // replacement.
        lector.valorNoValido(t.TTSTiempoMaximoLectura.seccion, t.TTSTiempoMaximoLectura.clave, maximo,
                             QStringLiteral("999"));
        t.TTSTiempoMaximoLectura = QStringLiteral("999");
    }
    // The setting must be one of the listed entries. Any other text is emptied without a log line,
    // and AplicarVoz then uses 3 decimals.
    if (!EntradasDecimalesLectura.contains(t.TTSDecimalesLectura.valor))
        t.TTSDecimalesLectura = QString();

    lector.leerTodos(t.PreparadosOn, t.Preparados, t.LanzadaOn, t.Lanzada, t.PrimeroOn, t.Primero, t.MejorVueltaOn,
                     t.MejorVuelta, t.MejorVueltaPersonalOn, t.MejorVueltaPersonal, t.RecordPersonalOn,
                     t.RecordPersonal, t.StopAndGoOn, t.StopAndGo, t.FinCarreraOn, t.FinCarrera, t.FinEntrenoOn,
                     t.FinEntreno, t.FinCocheOn, t.FinCoche, t.AlarmaFinOn, t.AlarmaFin, t.RecordPistaOn,
                     t.RecordPista, t.EstimacionVueltas, t.MejoraResultado, t.MejoraResultadoOn, t.MejoraEstimacion,
                     t.MejoraEstimacionOn, t.EstimacionVueltasOn, t.LeerEstimacionPorValor,
                     t.OmitirMinutosEstimacion, t.LeerEstimacionPorVueltas, t.EstimacionParaVueltas, t.PasoPorMeta,
                     t.LeerVueltaTiempoMinimo, t.VueltaTiempoMinimo, t.PasoPorMetaOn, t.Diferencia, t.PistaAbierta,
                     t.TiempoEntrenamiento, t.LeerPistaAbierta, t.LeerTiempoEntreno, t.TipoLecturaClasificacion,
                     t.LeerClasificacionPorMinutos, t.MinutosLeerClasificacion, t.LeerTodasVueltasEntreno,
                     t.LeerNombreEnTodas);
}

void CargarVoz(const TLectorAjustes &lector, TAjustesVoz &v)
{
    lector.leerTodos(v.Activar, v.Locutor, v.Volumen, v.Velocidad);
    // Logged after the reads, so the line shows the values in use, defaults included.
    lector.registrar(manager::FormatW(QStringLiteral("Opciones: Configuración de Voz - %s; vol: %d; speed: %d"),
                                      {v.Locutor.valor, v.Volumen.valor, v.Velocidad.valor}),
                     6);
}

// Writes only the TTS keys of the structure; GuardarTextos writes the rest, so a full save needs
// both calls.
void GuardarOpcionesVoz(TEscritorAjustes &escritor, const TTextosLocucion &t)
{
    escritor.escribirTodos(t.TTSNumeroPuestosCambioLider, t.TTSTiempoMaximoLectura,
                           t.TTSLeerClasificacionCambioLider, t.TTSVueltaInicio, t.TTSDecimalesLectura,
                           t.TTSLeerClasificacionFinal, t.TTSLeerTiemposEntreno, t.TTSRecordTQ);
}

void GuardarVoz(TEscritorAjustes &escritor, const TAjustesVoz &v)
{
    escritor.escribirTodos(v.Activar, v.Locutor, v.Volumen, v.Velocidad);
}

void GuardarTextos(TEscritorAjustes &escritor, const TTextosLocucion &t)
{
    escritor.escribirTodos(t.Idioma, t.PreparadosOn, t.Preparados, t.LanzadaOn, t.Lanzada, t.PrimeroOn, t.Primero,
                           t.MejorVueltaOn, t.MejorVuelta, t.MejorVueltaPersonalOn, t.MejorVueltaPersonal,
                           t.StopAndGoOn, t.StopAndGo, t.FinCarreraOn, t.FinCarrera, t.FinCocheOn, t.FinCoche,
                           t.FinEntrenoOn, t.FinEntreno, t.AlarmaFinOn, t.AlarmaFin, t.RecordPistaOn, t.RecordPista,
                           t.RecordPersonalOn, t.RecordPersonal);
    escritor.escribirTodos(t.EstimacionVueltas, t.EstimacionVueltasOn, t.MejoraResultado, t.MejoraResultadoOn,
                           t.MejoraEstimacion, t.MejoraEstimacionOn, t.LeerEstimacionPorValor,
                           t.OmitirMinutosEstimacion, t.LeerEstimacionPorVueltas, t.EstimacionParaVueltas,
                           t.PasoPorMeta, t.VueltaTiempoMinimo, t.LeerVueltaTiempoMinimo, t.PasoPorMetaOn,
                           t.Diferencia, t.TipoLecturaClasificacion, t.LeerClasificacionPorMinutos,
                           t.MinutosLeerClasificacion, t.LeerTodasVueltasEntreno, t.LeerNombreEnTodas, t.PistaAbierta,
                           t.TiempoEntrenamiento, t.LeerPistaAbierta, t.LeerTiempoEntreno);
}

QString FicheroEtapa(const QString &ficheroIni, int numeroFinal, int numeroManga)
{
    if (ficheroIni.size() < 3)
        return {};
    // Drops the last three characters but keeps the dot, which assumes a three-letter extension:
    // "kolvar.ini" becomes "kolvar." and then "kolvar.mains.ini" or "kolvar.heats.ini".
    const QString base = ficheroIni.left(ficheroIni.size() - 3);
    // The final is tested first, so it wins when both numbers are above zero. With neither, the
    // answer is an empty name, meaning no stage file.
    if (numeroFinal > 0)
        return base + QStringLiteral("mains.ini");
    if (numeroManga > 0)
        return base + QStringLiteral("heats.ini");
    return {};
}

// Takes the texts by non-const reference because it may correct one of them, the starting lap.
void AplicarVoz(TTextosLocucion &t, const RegistroAjustes &registro)
{
    NumeroPuestosCambioLider = int(ValorNumero(t.TTSNumeroPuestosCambioLider, registro));
    // The setting is in seconds and the variable in days: 999 seconds become 999 / 86400 =
    // 0.0115625.
    TiempoMaximoLectura = ValorNumero(t.TTSTiempoMaximoLectura, registro) / 86400.0;
    VueltaInicioLectura = int(ValorNumero(t.TTSVueltaInicio, registro));
    // Zero, typed or from the fallback, means lap 1. The text is changed along with the number so
    // that the setting and the next save agree with the value in use.
    if (VueltaInicioLectura == 0) {
        VueltaInicioLectura = 1;
        t.TTSVueltaInicio = QStringLiteral("1");
    }
    // Uses 3 directly instead of a fallback held by the setting, and logs nothing, so the empty
    // text left by loading is an ordinary case.
    DecimalesLectura = EnteroDeTexto(t.TTSDecimalesLectura).value_or(3);
    EstimacionParaVueltas = int(ValorNumero(t.EstimacionParaVueltas, registro));
}

}  // namespace timing

/*
 * Hands a race file to Kolvar along one of three paths: an order sent over a connected pipe, the
 * same order sent after a bounded wait when Kolvar runs without one, or a new process with the
 * file among its arguments. The checks run in that order, so a process is started only when no
 * running Kolvar was found.
 */
#include "LanzadorCarrera.h"

#include "ManagerGlobal.h"
#include "Prompt.h"
#include "ResultadosPrueba.h"
#include "Translate.h"
#include "uLogGestor.h"

#include <QDir>

namespace manager {

QString OrdenPipe(int tipo, const QString &ruta)
{
    switch (tipo) {
    case LanzarCarreraNormal: return QStringLiteral("race:") + ruta;
    case LanzarCarreraAutomatica: return QStringLiteral("autorace:") + ruta;
    case LanzarInscripcion: return QStringLiteral("inscripcion:") + ruta;
    case LanzarEntreno: return QStringLiteral("entreno:") + ruta;
    default: return {};
    }
}

QStringList ArgumentosKolvar(const QString &ruta, bool debug, const QString &ficheroIni)
{
    QStringList a;
    if (debug)
        a << QStringLiteral("-debug");
    a << ruta;
    if (!ficheroIni.isEmpty())
        a << QStringLiteral("-ini") << ficheroIni;
    return a;
}

bool EjecutarPrograma(const QString &programa, const QStringList &argumentos, const QString &carpeta)
{
    return EjecutarProceso(programa, argumentos, carpeta, platform::Translate("No se ha podido iniciar Kolvar"));
}

bool LanzarCarrera(TServiciosPrueba &s, const QString &ruta, int tipo)
{
    const QString orden = OrdenPipe(tipo, ruta);
    // Both pipe paths share this step; it logs before sending, so an order that fails is in the
    // log too.
    auto enviar = [&] {
        LogGestor(QStringLiteral("Pipe send: [%1]").arg(orden));
        if (s.EnviarPipe(orden))
            return true;
        platform::ShowError(platform::Translate("No se ha podido enviar la carrera a Kolvar") + QStringLiteral(": ") + ruta);
        return false;
    };
    if (s.CheckPipe())
        return enviar();
    if (s.KolvarEnMarcha()) {
        // It runs but its pipe did not answer at once: wait for it a while rather than start a second one.
        if (s.ConectarPipe(EsperaPipeMs))
            return enviar();
        platform::ShowError(platform::Translate("Kolvar está en marcha pero no responde. No se ha podido enviar la carrera") +
                            QStringLiteral(": ") + ruta);
        return false;
    }
    const TOpcionesKolvar o = s.OpcionesKolvar();
    const QStringList argumentos = ArgumentosKolvar(ruta, o.debug, o.ficheroIni);
    const QString programa = QDir(o.carpetaPrograma).filePath(QStringLiteral("kolvar"));
    // The arguments are joined with blanks for the log only; the list itself is passed on, so a
    // path with blanks stays one argument.
    LogGestor(QStringLiteral("Start %1 %2").arg(programa, argumentos.join(QLatin1Char(' '))));
    // The result tells whether the process started, not whether the race was loaded.
    const bool iniciado = EjecutarPrograma(programa, argumentos, o.carpetaPrograma);
    s.ConectarPipeMasTarde(EsperaArranqueMs);
    return iniciado;
}

}  // namespace manager

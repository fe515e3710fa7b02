#pragma once

// The timing program started inside a test: options that skip the splash and the waits, and its log.

#include "uLVLog.h"
#include "ProgramaKolvar.h"

#include <QStringList>

namespace livetest {

// Options of a program in `carpeta` with the settings file `ini`, with no splash and short waits.
inline timing::ProgramaKolvar::Opciones OpcionesRapidas(const QString &carpeta, const QString &ini)
{
    timing::ProgramaKolvar::Opciones o;
    o.carpetaPrograma = carpeta;
    o.iniPorDefecto = ini;
    o.esperaSplashMs = 0;
    o.esperaArranqueMs = 100;
    o.esperaReinicioMs = 0;
    return o;
}

// The texts of the race window's log, oldest first.
inline QStringList TextosRegistro()
{
    QStringList out;
    if (timing::FrmLOG)
        for (const auto &e : timing::FrmLOG->Eventos())
            out << e.Texto;
    return out;
}

}  // namespace livetest

#pragma once

// The timing program started inside a test: options that skip the splash and the waits, its log, and its end.

#include "uLVLog.h"
#include "ProgramaKolvar.h"
#include "Translate.h"
#include "uAjustes.h"
#include "uFrmInfo.h"
#include "uFrmMain.h"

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

// Ends the program a test started: its windows go, and the language and the settings are the defaults again.
inline void CerrarPrograma()
{
    delete timing::FrmMain;
    if (timing::FrmInfo)
        delete timing::FrmInfo;
    platform::SetLanguage(QStringLiteral("es"));
    timing::Ajustes = timing::TAjustes();
}

}  // namespace livetest

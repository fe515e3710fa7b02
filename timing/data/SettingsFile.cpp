/*
 * Loads and saves the program's settings by running registered handlers, grouped by step, in a
 * fixed order. Loading runs the load_ handlers on an open IniFile, closes it and then runs the
 * apply_ actions. A failure while loading is logged and makes the result false, but the remaining
 * steps still run. Saving has no such net: an exception from a save_ handler reaches the caller
 * and the later steps are not written.
 */
#include "SettingsFile.h"

#include "Exception.h"
#include "IniFile.h"
#include "Translate.h"
#include "uKolvar.h"

namespace timing {

namespace {

const QString kSeccionConfiguracion = QStringLiteral("CONFIGURACION");

using platform::Tr;

}  // namespace

void SettingsFile::log(const QString &text, int level) const
{
    if (log_)
        log_(text, level);
}

void SettingsFile::progress(const QString &text) const
{
    // The text itself is the translation key, passed as UTF-8; log, in contrast, hands its text on
    // as it is.
    if (progress_)
        progress_(Tr(text.toUtf8().constData()));
}

void SettingsFile::setDebugMode(bool on)
{
    debugMode_ = on;
    // Debug entries show when either the setting or DepuracionLineaComandos asks for them.
    // debugMode_ holds the setting alone, so the other switch never ends up in the saved file.
    OcultarDepuracion = !(on || DepuracionLineaComandos);
}

bool SettingsFile::runLoad(PasoCarga step, platform::IniFile &ini)
{
    auto it = load_.find(step);
    // A step for which nobody registered a handler counts as loaded.
    if (it == load_.end())
        return true;
    bool ok = true;
    for (const Handler &h : it->second) {
        // The try sits inside the loop so that one failing handler does not keep the step's other
        // handlers from running.
        try {
            h(ini);
        } catch (const std::exception &e) {
            ok = false;
            const QString error = platform::ExceptionText(e);
            switch (step) {
            case PasoCarga::Semaforo:
                log(QStringLiteral("Semáforo: Error de configuración. ") + error, 4);
                break;
            case PasoCarga::ScoreBoard:
                log(QStringLiteral("ScoreBoard:  error de configuracion. ") + error, 4);
                break;
            default:
                log(QStringLiteral("Opciones: error de configuración [%1]. %2").arg(int(step)).arg(error), 4);
                break;
            }
        }
    }
    return ok;
}

void SettingsFile::runSave(PasoGuardado step, platform::IniFile &ini)
{
    auto it = save_.find(step);
    if (it == save_.end())
        return;
    for (const Handler &h : it->second)
        h(ini);
}

bool SettingsFile::CargarConfiguracion(const QString &fichero)
{
    // Set before the callback and the handlers run, so code that reads FicheroIni from them finds
    // the new path.
    FicheroIni = fichero;
    log(QStringLiteral("Opciones: Cargando configuración desde ") + fichero, 6);
    progress(QStringLiteral("... y vamos a ver qué tenemos configurado ..."));
    if (fileChanged_)
        fileChanged_(fichero);

    bool ok = true;
    {
        platform::IniFile ini(fichero);
        try {
            // Read ahead of the steps so that their level 6 log lines already follow the file's
            // choice.
            setDebugMode(ini.readBool(kSeccionConfiguracion, QStringLiteral("DebugMode"), false));
        } catch (const std::exception &e) {
            ok = false;
            log(QStringLiteral("Opciones: DebugMode. ") + platform::ExceptionText(e), 4);
        }
        // runLoad stands on the left of && so that it is called even after an earlier failure; the
        // other way round, the first error would skip all later steps.
        auto run = [&](PasoCarga step) { ok = runLoad(step, ini) && ok; };

        for (PasoCarga step : {PasoCarga::Idiomas, PasoCarga::VideoBanner, PasoCarga::ConfigLive,
                               PasoCarga::IdiomasVoz, PasoCarga::Alarmas, PasoCarga::ColumnasLista})
            run(step);
        log(Tr("Opciones. Cargando configuración de semáforo"), 6);
        run(PasoCarga::Semaforo);
        log(Tr("Opciones: Cargando configuración ScoreBoard"), 6);
        run(PasoCarga::ScoreBoard);
        for (PasoCarga step : {PasoCarga::General, PasoCarga::Monitor, PasoCarga::TextosLocucion,
                               PasoCarga::Relevos, PasoCarga::Carrera, PasoCarga::Colores, PasoCarga::Impresion})
            run(step);
        log(QStringLiteral("Opciones: Cargando configuración de clasificación de vueltas"), 6);
        run(PasoCarga::Vueltas);
        progress(QStringLiteral("Preparando cuentavueltas"));
        run(PasoCarga::Contadores);
        progress(QStringLiteral("Cuentavueltas listos"));
        run(PasoCarga::Remoto);
        log(QStringLiteral("Opciones: Cargando configuración de Voz"), 6);
        run(PasoCarga::AlarmaFin);
        progress(QStringLiteral("Preparando motor de voz"));
        run(PasoCarga::Voz);
        progress(QStringLiteral("Ya puedo hablar"));
        run(PasoCarga::Slot);
        run(PasoCarga::Sondrevo);
    }

    log(QStringLiteral("Opciones: Aplicando valores de kolvar.ini"), 6);
    progress(QStringLiteral("Agitando la cocktelera"));
    // Runs after the block above has destroyed the IniFile. Each action has its own try, so one
    // failure does not stop the rest.
    for (const Action &a : apply_) {
        try {
            a();
        } catch (const std::exception &e) {
            ok = false;
            log(QStringLiteral("Opciones: error al aplicar la configuración. ") + platform::ExceptionText(e), 4);
        }
    }
    progress(QStringLiteral("Lo tenemos!"));
    log(QStringLiteral("Opciones: Fin de lectura de kolvar.ini"), 6);
    return ok;
}

void SettingsFile::GuardarConfiguracion(const QString &fichero)
{
    // Nothing is written or logged while EnArranque is set.
    if (EnArranque)
        return;
    log(platform::Translate("Saving setting in ") + fichero, 5);
    platform::IniFile ini(fichero);
    // This step runs before the batch exists, so its writes are not part of it.
    runSave(PasoGuardado::CuentaLive, ini);
    // Covers the writes from here to the end of the function. Being declared after ini, it is
    // destroyed first, while ini still exists.
    platform::IniFile::Batch batch(ini);
    runSave(PasoGuardado::VideoBanner, ini);
    runSave(PasoGuardado::Alarmas, ini);
    runSave(PasoGuardado::RecordCircuito, ini);
    // Writes debugMode_ and not the inverse of OcultarDepuracion, which also depends on
    // DepuracionLineaComandos.
    ini.writeBool(kSeccionConfiguracion, QStringLiteral("DebugMode"), debugMode_);
    for (PasoGuardado step : {PasoGuardado::General, PasoGuardado::Relevos, PasoGuardado::Impresion,
                              PasoGuardado::Monitor, PasoGuardado::VentanasAcopladas, PasoGuardado::Vueltas,
                              PasoGuardado::Voz, PasoGuardado::Carrera, PasoGuardado::ScoreBoard,
                              PasoGuardado::Semaforo, PasoGuardado::ColumnasLista, PasoGuardado::Colores,
                              PasoGuardado::Vetra, PasoGuardado::Remoto, PasoGuardado::Contadores,
                              PasoGuardado::Sondrevo})
        runSave(step, ini);
}

}  // namespace timing

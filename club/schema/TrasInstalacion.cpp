/*
 * Carries out the step after an installation while CONFIGURACION/Instalacion is set: restarts the
 * live servers, offers to convert transponder codes to decimal and fills in the default template
 * texts. The program's own work is reached through ServiciosInstalacion, and the answers are kept
 * in the settings file.
 */
#include "TrasInstalacion.h"

#include "IniFile.h"
#include "Prompt.h"
#include "Translate.h"

namespace timing {

namespace {

const QString kConfiguracion = QStringLiteral("CONFIGURACION");

}  // namespace

void TrasInstalacion(ServiciosInstalacion &servicios, const QString &ficheroIni)
{
    if (ficheroIni.isEmpty())
        return;
    platform::IniFile ini(ficheroIni);
    if (!ini.readBool(kConfiguracion, QStringLiteral("Instalacion"), false))
        return;
    try {
        servicios.ReiniciarServidoresLive();
        const QString st = QStringLiteral("SpeedTransponder");
        if (ini.readBool(st, QStringLiteral("Activar"), false) && !ini.readBool(st, QStringLiteral("DecimalTx"), false)) {
            const auto answer = platform::Prompt(
                platform::PromptKind::Question,
                platform::Translate("You are using SpeedTransponder Lapcounter and transponder codes must be updated\r"
                                    "Yes: Automatic update\r"
                                    "No: No action. You will be asked on next application update\r"
                                    "Ignore: No action and no ask again"),
                {platform::Button::Yes, platform::Button::No, platform::Button::Ignore});
            // The flag and the codes change together: the flag is written inside the conversion's transaction and
            // taken back when the conversion does not commit.
            if (answer == platform::Button::Yes) {
                // Two flags tell the failures apart: a commit that fails after the callback leaves
                // escrito true and convertido false, and DecimalTx is taken back. A failure before
                // the callback leaves the setting untouched.
                bool escrito = false, convertido = false;
                try {
                    convertido = servicios.ConvertirTranspondersHex([&] {
                        ini.writeBool(st, QStringLiteral("DecimalTx"), true);
                        escrito = true;
                    });
                } catch (const std::exception &) {
                    convertido = false;
                }
                if (escrito && !convertido)
                    ini.writeBool(st, QStringLiteral("DecimalTx"), false);
            } else if (answer == platform::Button::Ignore) {
                // Nothing is converted, but DecimalTx set to true stops the question next time.
                // Answering No leaves it false.
                ini.writeBool(st, QStringLiteral("DecimalTx"), true);
            }
        }
        servicios.TextosPlantillaPorDefecto();
    } catch (...) {
        // The mark is removed on failure too, so a failing step isn't repeated at every start.
        ini.deleteKey(kConfiguracion, QStringLiteral("Instalacion"));
        throw;
    }
    ini.deleteKey(kConfiguracion, QStringLiteral("Instalacion"));
}

}  // namespace timing

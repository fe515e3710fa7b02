#pragma once

#include <QString>

#include <functional>

namespace timing {

// What the one-shot step after an installation needs of the program that runs it (the timing program or the
// manager).
class ServiciosInstalacion {
public:
    virtual ~ServiciosInstalacion() = default;
    virtual void ReiniciarServidoresLive() {}
    // Stored hexadecimal transponder codes become decimal, all or nothing. `antesDeConfirmar` runs just before the
    // conversion is committed (it records that the codes are decimal; when it throws nothing is converted).
    // False, or an exception, when nothing was converted.
    virtual bool ConvertirTranspondersHex(const std::function<void()> &antesDeConfirmar)
    {
        (void)antesDeConfirmar;
        return false;
    }
    virtual void TextosPlantillaPorDefecto() {}
};

// The one-shot step after an installation, when the settings file has CONFIGURACION/Instalacion set.
void TrasInstalacion(ServiciosInstalacion &servicios, const QString &ficheroIni);

}  // namespace timing

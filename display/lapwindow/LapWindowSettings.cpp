/*
 * Moves the lap window's settings between an AjustesVistaVueltas and an INI file object. Leer
 * fills the members key by key, and each missing key falls back to the struct's own initialiser;
 * Grabar writes a smaller set under the same section and key names, so a renamed key must change
 * in both.
 */
#include "LapWindowSettings.h"

#include "IniFile.h"

namespace viewer {

namespace {

const QString Vueltas = QStringLiteral("VUELTAS");
const QString Monitor = QStringLiteral("MONITOR");
const QString Colores = QStringLiteral("COLORES");

// The default serves twice: as text for a key that is absent, and as the fallback colour handed to
// StringToColor.
platform::TColor LeerColor(const platform::IniFile &ini, const QString &seccion, const char *clave,
                           platform::TColor defecto)
{
    return platform::StringToColor(ini.readString(seccion, QString::fromLatin1(clave), platform::ColorToString(defecto)),
                                   defecto);
}

}  // namespace

// Entry i names the flag Columnas[i], so both arrays must keep one order: "Numero" at index 1
// belongs to the one flag that starts false.
const std::array<const char *, AjustesVistaVueltas::NumColumnasMonitor> AjustesVistaVueltas::ClavesColumnas = {
    "Posicion", "Numero", "Piloto", "Vueltas", "TiempoTotal", "DifSiguiente", "DifPrimero",
    "TiempoUltima", "TiempoMejor", "TiempoMedio", "Estimacion"};

void AjustesVistaVueltas::Leer(const platform::IniFile &ini)
{
    // A fresh object supplies the defaults, not the current members, so that a second Leer does
    // not keep old values for keys that are gone.
    const AjustesVistaVueltas defecto;
    MuyBuena = ini.readFloat(Vueltas, QStringLiteral("MuyBuena"), defecto.MuyBuena);
    Buena = ini.readFloat(Vueltas, QStringLiteral("Buena"), defecto.Buena);
    Mala = ini.readFloat(Vueltas, QStringLiteral("Mala"), defecto.Mala);
    MuyMala = ini.readFloat(Vueltas, QStringLiteral("MuyMala"), defecto.MuyMala);
    for (int i = 0; i < NumColumnasMonitor; ++i)
        Columnas[std::size_t(i)] = ini.readBool(Monitor, QString::fromLatin1(ClavesColumnas[std::size_t(i)]),
                                                defecto.Columnas[std::size_t(i)]);
    ColorLetraMonitor = LeerColor(ini, Monitor, "ColorLetraMonitor", defecto.ColorLetraMonitor);
    ColorLetraMonitor2 = LeerColor(ini, Monitor, "ColorLetraMonitor2", defecto.ColorLetraMonitor2);
    ColorSombraLetraMonitor = LeerColor(ini, Monitor, "ColorSombraLetraMonitor", defecto.ColorSombraLetraMonitor);
    ColorCabeceraMonitor = LeerColor(ini, Monitor, "ColorCabeceraMonitor", defecto.ColorCabeceraMonitor);
    ColorLetraCabeceraMonitor = LeerColor(ini, Monitor, "ColorLetraCabeceraMonitor", defecto.ColorLetraCabeceraMonitor);
    ColorFondoMonitor = LeerColor(ini, Monitor, "ColorFondoMonitor", defecto.ColorFondoMonitor);
    FicheroFondoMonitor = ini.readString(Monitor, QStringLiteral("FicheroFondoMonitor"), defecto.FicheroFondoMonitor);
    VueltaRapida = LeerColor(ini, Colores, "VueltaRapida", defecto.VueltaRapida);
}

void AjustesVistaVueltas::Grabar(platform::IniFile &ini) const
{
    // The batch needs a name: a temporary would be destroyed before the first write.
    platform::IniFile::Batch lote(ini);
    ini.writeFloat(Vueltas, QStringLiteral("MuyBuena"), MuyBuena);
    ini.writeFloat(Vueltas, QStringLiteral("Buena"), Buena);
    ini.writeFloat(Vueltas, QStringLiteral("Mala"), Mala);
    ini.writeFloat(Vueltas, QStringLiteral("MuyMala"), MuyMala);
    for (int i = 0; i < NumColumnasMonitor; ++i)
        ini.writeBool(Monitor, QString::fromLatin1(ClavesColumnas[std::size_t(i)]), Columnas[std::size_t(i)]);
}

}  // namespace viewer

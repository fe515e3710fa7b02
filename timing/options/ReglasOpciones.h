#pragma once

// Rules of the options window's device, colour, monitor and race-control pages that need no window: parallel-port
// addresses, the slot pins' lanes, U-Sec battery volts, the Vetra identity check, the text-to-number fallbacks of
// the pages' fields, the colours derived from the colour scheme and the public monitor's colour presets.

#include "VclColor.h"

#include <QLocale>
#include <QString>
#include <optional>

namespace timing {

struct TColoresMonitor;

// ---- Parallel port ----
// The base address as the page shows it: "378h".
QString TextoDireccionPuerto(int direccion);

// ---- Slot pins ----
// The lane index a pin field's text gives: the lane number minus 1; empty, "0" or anything else -1 (no lane).
int CarrilDeTextoPin(const QString &texto);
// The field's text for a lane index: the lane number, empty for none.
QString TextoPinDeCarril(int carril);

// ---- U-Sec RcTimer ----
// A gauge reading (0 to 1023); nothing when the text is not a whole number. Values outside are clamped.
std::optional<int> LecturaUlvo(const QString &texto);
// "%.1n V." of reading / 102.3 in the locale: 1023 gives "10.0 V." ("10,0 V." in Spanish).
QString TextoVoltiosUlvo(int lectura, const QLocale &locale = QLocale());
// What the battery label shows before any reading.
inline const QString SinVoltiosUlvo = QStringLiteral("--.- V.");

// ---- Vetra programming ----
// The identity typed in the programming field when it is 1 to 255; nothing otherwise (no byte may reach the unit).
std::optional<int> IdVetraValido(const QString &texto);
// The refusal of a typed identity: "Valor no válido (%s)" with the text, in the program's language.
QString MensajeIdVetraNoValido(const QString &texto);

// ---- Text-to-number fallbacks ----
// How a numeric field of these pages turns its text into its setting: the whole number when the text is one, else
// `respaldo`; fields marked `previo` keep the value they had instead.
struct TRespaldoCampo {
    const char *seccion;
    const char *clave;
    int respaldo;
    bool previo;
};
// The rule of a setting; nullptr for a setting these pages do not convert.
const TRespaldoCampo *RespaldoCampo(const QString &seccion, const QString &clave);
// The value a field's text gives, by the setting's rule (`previo` is the value before the edit).
int ValorCampo(const QString &seccion, const QString &clave, const QString &texto, int previo);
// Whole-number fields take only digits and control keys: a pasted text keeps its digits only when it is all
// digits (the field then takes it), else nothing.
bool SoloDigitos(const QString &texto);

// ---- Colour scheme ----
// Lightness of a colour on the 0-240 scale, rounded as the desktop's RGB-to-HLS conversion does.
int Luminosidad240(platform::TColor color);
// Colours the options window derives from the scheme's background B and text T.
struct TColoresDerivados {
    platform::TColor autorFecha;  // circuit author and date
    platform::TColor rotulos;     // captions of the circuit's values
    platform::TColor valores;     // the circuit's values
    platform::TColor explicacion; // explanatory labels of the device pages (contrast of B)
    platform::TColor titulo;      // the title bar's background
    bool fondoOscuro;             // B's lightness below 121
};
TColoresDerivados ColoresDerivados(platform::TColor fondo, platform::TColor texto);

// ---- Public monitor colours ----
// "Blanco y negro" sets black text on white; "Restablecer" brings back the shipped colours and is the only one that
// changes the background picture choice (back to "default").
void ColoresMonitorBlancoNegro(TColoresMonitor &c);
void ColoresMonitorRestablecer(TColoresMonitor &c);
// The background radio that a background setting selects.
enum class TFondoMonitor { PorDefecto, Fichero, Color };
TFondoMonitor FondoMonitor(const QString &fichero);

}  // namespace timing

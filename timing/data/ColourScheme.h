#pragma once

// The race window's colour scheme (day or night), the shades it derives from the panel colours, and the screen's
// gamma ramp that night mode dims.

#include "VclColor.h"

#include <array>
#include <cstdint>

namespace timing {

struct TAjustesColores;

struct TEsquemaColores {
    platform::TColor Lista = 0;          // car list background
    platform::TColor Alterno = 0;        // every other row of the car list
    platform::TColor Texto = 0;
    platform::TColor Fondo = 0;
    platform::TColor PrimerPuesto = 0;
    platform::TColor VueltaRapida = 0;
    platform::TColor CronoActivo = 0;
    platform::TColor CronoPausa = 0;
    platform::TColor CronoDetenido = 0;
    platform::TColor TextoMarcadores = 0;  // leader laps, cars on track and the clock
    platform::TColor TextoLista = 0;       // the car list's text
    bool Nocturno = false;
};

// The scheme from the colour options; system colours are resolved first. Night mode takes fixed dark colours
// and keeps the clock colours of the options.
TEsquemaColores CalcularEsquema(bool nocturno, const TAjustesColores &colores);

// The clock's colour: stopped while no session is prepared or runs, paused while paused (a held countdown
// too), running otherwise.
platform::TColor ColorReloj(const TEsquemaColores &esquema, bool enCurso, bool enPausa);

// The colour less `resta` taken off as one integer, never below 0.
platform::TColor RestarColor(platform::TColor color, std::int32_t resta);
// Contrast ratio of two colours (1 to 21) from their relative luminance.
double Contraste(platform::TColor a, platform::TColor b);
// The text colour on a background, or black or white (the better) where the two are too alike to read (contrast
// below 3): night mode's red text on the red of a stopped clock.
platform::TColor TextoLegible(platform::TColor texto, platform::TColor fondo);

// The text colour mixed towards white (on a dark background) or black (on a light one) just enough to reach the
// contrast `minimo` on the background; unchanged when it already does.
platform::TColor TextoConContraste(platform::TColor texto, platform::TColor fondo, double minimo);
// A group colour of the car list as night mode shows it: a dark shade of the same hue.
platform::TColor GrupoNocturno(platform::TColor grupo);

// The leader box from the background: each channel + 21 on a dark background (red < 80, green < 90, blue < 90),
// otherwise each channel - 21 where that stays above 0.
platform::TColor ColorCajaLider(platform::TColor fondo);

// Light (each channel x 1.3, at most 255) and dark (x 0.7) shades of a panel colour, fractions dropped.
struct TSombras {
    platform::TColor clara = 0;
    platform::TColor oscura = 0;
};
TSombras SombrasTitulo(platform::TColor panel);

// Three tables of 256 16-bit values: red, green, blue.
using TRampaGamma = std::array<std::array<std::uint16_t, 256>, 3>;
// The night ramp: red x 0.8, green and blue halved, fractions dropped.
TRampaGamma GammaNocturna(const TRampaGamma &original);

// The display's gamma ramp. The window system may give none: then nothing is read or written.
class IPantallaGamma {
public:
    virtual ~IPantallaGamma() = default;
    virtual bool Leer(TRampaGamma &rampa) = 0;
    virtual bool Escribir(const TRampaGamma &rampa) = 0;
};

// A display without a gamma ramp that programs may set.
class PantallaSinGamma : public IPantallaGamma {
public:
    bool Leer(TRampaGamma &) override { return false; }
    bool Escribir(const TRampaGamma &) override { return false; }
};

}  // namespace timing

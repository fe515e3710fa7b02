/*
 * Turns two colours into luminances and compares them; the search for a readable text colour
 * measures each candidate mix with that same comparison.
 */
#include "ColorContrast.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

int RojoContraste(TColor c) { return c & 0xFF; }
int VerdeContraste(TColor c) { return (c >> 8) & 0xFF; }
int AzulContraste(TColor c) { return (c >> 16) & 0xFF; }

}  // namespace

double Contraste(TColor a, TColor b)
{
    auto lineal = [](int canal) {
        const double c = canal / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    auto luminancia = [&](TColor c) {
        const TColor rgb = ColorToRGB(c);
        return 0.2126 * lineal(RojoContraste(rgb)) + 0.7152 * lineal(VerdeContraste(rgb)) +
               0.0722 * lineal(AzulContraste(rgb));
    };
    // The lighter colour goes on top, so the order of the arguments does not matter: white and
    // black give (1 + 0.05) / (0 + 0.05) = 21.
    const double x = luminancia(a), y = luminancia(b);
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

TColor TextoConContraste(TColor texto, TColor fondo, double minimo)
{
    const TColor rgb = ColorToRGB(texto);
    const TColor destino = Contraste(clWhite, fondo) >= Contraste(clBlack, fondo) ? clWhite : clBlack;
    // Step 0 is the text colour itself. A channel of 100 on its way to 255 is 108 at step 1
    // (107.75 rounded).
    for (int paso = 0; paso <= 20; ++paso) {
        const double t = paso / 20.0;
        auto mezcla = [t](int a, int b) { return int(std::lround(a + (b - a) * t)); };
        const TColor c = MakeColor(mezcla(RojoContraste(rgb), RojoContraste(destino)),
                                   mezcla(VerdeContraste(rgb), VerdeContraste(destino)),
                                   mezcla(AzulContraste(rgb), AzulContraste(destino)));
        if (Contraste(c, fondo) >= minimo)
            return c;
    }
    // Even pure white or black falls short of `minimo`; the better of the two is given.
    return destino;
}

}  // namespace platform

/*
 * Picks a log line's text and background from its kind letter and whether it is selected, then
 * adjusts the text to the background.
 */
#include "ColoresLog.h"

#include "ColorContrast.h"
#include "VclColor.h"

namespace viewer {

namespace {

using platform::TColor;

// Dark enough for every line colour to read on it, and unlike the black of the other lines.
constexpr TColor FondoSeleccion = platform::MakeColor(0x30, 0x3C, 0x64);
constexpr TColor FondoErrorSeleccionado = platform::MakeColor(0x90, 0x00, 0x00);
constexpr TColor AmarilloClaro = platform::MakeColor(0xFF, 0xFF, 0xE0);

TColor ColorDelTipo(QChar tipo)
{
    switch (tipo.unicode()) {
    case u'A': return platform::clWindow;
    case u'B': return platform::clBlue;
    case u'C': return platform::clLime;
    case u'D': return platform::clRed;
    case u'E': return platform::clYellow;
    case u'F': return platform::clPurple;
    default: return platform::clWhite;
    }
}

}  // namespace

ColoresLineaLog ColoresLog(QChar tipo, bool seleccionada)
{
    TColor texto = ColorDelTipo(tipo);
    TColor fondo = platform::clBlack;
    if (seleccionada) {
        fondo = FondoSeleccion;
        // Two kinds change their text when selected: an error turns pale yellow on dark red, a car
        // aqua; the others keep theirs.
        if (tipo == u'D') {
            fondo = FondoErrorSeleccionado;
            texto = AmarilloClaro;
        } else if (tipo == u'B') {
            texto = platform::clAqua;
        }
    }
    // Comes last because the contrast depends on the final background; system colours such as
    // clWindow are resolved to RGB first.
    texto = platform::TextoConContraste(platform::ColorToRGB(texto), fondo, ContrasteMinimoLog);
    return {platform::ToQColor(texto), platform::ToQColor(fondo)};
}

}  // namespace viewer

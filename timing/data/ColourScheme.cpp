/*
 * Works out the race window's colours and the dimmed gamma ramp as plain values; nothing here
 * draws or touches the display. CalcularEsquema turns the options into one scheme, from which
 * ColorReloj then picks the clock's colour. The other functions derive shades or readable text
 * from single colours, using the channel helpers below.
 */
#include "ColourScheme.h"

#include "ColorContrast.h"
#include "uAjustesPresentacion.h"

#include <algorithm>
#include <cmath>

namespace timing {

using platform::TColor;

namespace {

// Red is the lowest byte and blue the highest, so 0x0000D0 is a red.
int Rojo(TColor c) { return c & 0xFF; }
int Verde(TColor c) { return (c >> 8) & 0xFF; }
int Azul(TColor c) { return (c >> 16) & 0xFF; }

TColor Escalar(TColor c, double factor)
{
    auto canal = [factor](int v) { return std::min(255, int(v * factor)); };
    return platform::MakeColor(canal(Rojo(c)), canal(Verde(c)), canal(Azul(c)));
}

// A system colour is an index, not channels, so it has to be resolved before any arithmetic on it.
TColor Concreto(TColor c) { return platform::ColorToRGB(c); }

}  // namespace

double Contraste(TColor a, TColor b) { return platform::Contraste(a, b); }

TColor TextoLegible(TColor texto, TColor fondo)
{
    if (Contraste(texto, fondo) >= 3.0)
        return texto;
    return Contraste(platform::clBlack, fondo) >= Contraste(platform::clWhite, fondo) ? platform::clBlack
                                                                                      : platform::clWhite;
}

TColor TextoConContraste(TColor texto, TColor fondo, double minimo)
{
    return platform::TextoConContraste(texto, fondo, minimo);
}

TColor GrupoNocturno(TColor grupo) { return Escalar(Concreto(grupo), 0.2); }

// Channels can borrow from each other: 0xFFFFFF less 0x151515 is 0xEAEAEA, but 0x200020 gives
// 0x0AEB0B.
TColor RestarColor(TColor color, std::int32_t resta) { return std::max<TColor>(0, color - resta); }

TEsquemaColores CalcularEsquema(bool nocturno, const TAjustesColores &colores)
{
    TEsquemaColores e;
    e.CronoActivo = Concreto(colores.CronoActivo);
    e.CronoPausa = Concreto(colores.CronoPausa);
    e.CronoDetenido = Concreto(colores.CronoDetenido);
    e.Nocturno = nocturno;
    if (nocturno) {
        e.Lista = platform::clBlack;
        e.Alterno = e.Lista + 0x151515;
        e.Texto = 0x0000D0;
        e.Fondo = platform::clBlack;
        e.PrimerPuesto = 0x00FFFF;
        e.VueltaRapida = 0x800080;
        e.TextoMarcadores = 0x0000D0;
        e.TextoLista = 0x0000FF;
    } else {
        e.Lista = Concreto(colores.ListaPilotos);
        e.Alterno = RestarColor(e.Lista, 0x151515);
        e.Texto = Concreto(colores.Texto);
        e.Fondo = Concreto(colores.Fondo);
        e.PrimerPuesto = Concreto(colores.PrimerPuesto);
        e.VueltaRapida = Concreto(colores.VueltaRapida);
        e.TextoMarcadores = platform::clWhite;
        e.TextoLista = platform::clBlack;
    }
    return e;
}

TColor ColorCajaLider(TColor fondo)
{
    const int r = Rojo(fondo), g = Verde(fondo), b = Azul(fondo);
    // The background is split into channels as it stands, so the caller must pass a resolved
    // colour.
    if (r < 80 && g < 90 && b < 90)
        return platform::MakeColor(r + 21, g + 21, b + 21);
    // A channel of 22 drops to 1, while 21 or less stays as it is.
    auto bajar = [](int v) { return v - 21 > 0 ? v - 21 : v; };
    return platform::MakeColor(bajar(r), bajar(g), bajar(b));
}

TSombras SombrasTitulo(TColor panel)
{
    const TColor c = Concreto(panel);
    // A channel of 200 would reach 260 in the light shade and stops at 255.
    return {Escalar(c, 1.3), Escalar(c, 0.7)};
}

TRampaGamma GammaNocturna(const TRampaGamma &original)
{
    TRampaGamma r = original;
    for (std::size_t i = 0; i < 256; ++i) {
        r[0][i] = std::uint16_t(original[0][i] * 0.8);
        r[1][i] = std::uint16_t(original[1][i] / 2);
        r[2][i] = std::uint16_t(original[2][i] / 2);
    }
    return r;
}

platform::TColor ColorReloj(const TEsquemaColores &esquema, bool enCurso, bool enPausa)
{
    // Pause is tested first, so it wins over a running session.
    if (enPausa)
        return esquema.CronoPausa;
    return enCurso ? esquema.CronoActivo : esquema.CronoDetenido;
}

}  // namespace timing

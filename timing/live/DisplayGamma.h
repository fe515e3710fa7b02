#pragma once

// The display's gamma ramp through the X server's RandR extension, loaded at run time: without an X display,
// without libXrandr or without CRTCs that take a ramp there is nothing to read or write, and night mode dims the
// window's own colours only.

#include "ColourScheme.h"

#include <memory>
#include <vector>

namespace timing {

// A ramp of any size taken from, or given to, a 256-entry table (the entry nearest in proportion).
std::vector<std::uint16_t> RemuestrearRampa(const std::array<std::uint16_t, 256> &tabla, std::size_t tamano);
std::array<std::uint16_t, 256> RampaDeTabla(const std::vector<std::uint16_t> &rampa);

// The ramp of every CRTC of the display as found; Escribir sets them all from a 256-entry ramp, and the ramp read
// puts back exactly what was found.
class PantallaGammaXRandR : public IPantallaGamma {
public:
    PantallaGammaXRandR();
    ~PantallaGammaXRandR() override;
    bool Disponible() const;
    bool Leer(TRampaGamma &rampa) override;
    bool Escribir(const TRampaGamma &rampa) override;

private:
    struct Enlace;
    std::unique_ptr<Enlace> x_;
};

// The display's gamma where the window system offers it, else a display without one.
std::unique_ptr<IPantallaGamma> CrearPantallaGamma();

}  // namespace timing

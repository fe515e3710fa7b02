/*
 * Reads the gamma ramps of the X display's CRTCs once, when the object is built, and writes new
 * ones on request. The constructor loads libX11 and libXrandr, resolves their functions and copies
 * each usable ramp; Leer then hands out the kept table without asking the server again. Escribir
 * resamples a 256-entry table to each CRTC's own size, or puts back the stored ramps when given
 * the table that Leer returned. An empty list of found ramps means that there is no gamma to read
 * or write.
 */
#include "DisplayGamma.h"

#include <QGuiApplication>

#include <dlfcn.h>

#include <algorithm>

namespace timing {

namespace {

// The few Xlib and RandR types used here, as the libraries' public interface defines them.
struct XDisplay;
using XId = unsigned long;
using XTime = unsigned long;
struct RRCrtcGamma {
    int size;
    unsigned short *red;
    unsigned short *green;
    unsigned short *blue;
};
// The library allocates and fills this, so the fields keep its order and types although only ncrtc
// and crtcs are read.
struct RRScreenResources {
    XTime timestamp;
    XTime configTimestamp;
    int ncrtc;
    XId *crtcs;
    int noutput;
    XId *outputs;
    int nmode;
    void *modes;
};

// One CRTC's ramp as found.
struct RampaCrtc {
    XId crtc = 0;
    std::vector<std::uint16_t> canales[3];
};

}  // namespace

std::vector<std::uint16_t> RemuestrearRampa(const std::array<std::uint16_t, 256> &tabla, std::size_t tamano)
{
    std::vector<std::uint16_t> r(tamano);
    // The index is rounded to the nearest: with 1024 entries j = 3 takes (765 + 511) / 1023 = 1
    // and j = 1023 takes 255. A size of one takes entry 0, which avoids a division by zero, and a
    // size of zero gives an empty ramp.
    for (std::size_t j = 0; j < tamano; ++j)
        r[j] = tabla[tamano < 2 ? 0 : (j * 255 + (tamano - 1) / 2) / (tamano - 1)];
    return r;
}

std::array<std::uint16_t, 256> RampaDeTabla(const std::vector<std::uint16_t> &rampa)
{
    std::array<std::uint16_t, 256> t{};
    if (rampa.empty())
        return t;
    const std::size_t n = rampa.size();
    // The same rounding the other way: with 1024 entries i = 1 reads (1023 + 127) / 255 = 4 and i
    // = 255 reads the last, 1023.
    for (std::size_t i = 0; i < 256; ++i)
        t[i] = rampa[n < 2 ? 0 : (i * (n - 1) + 127) / 255];
    return t;
}

struct PantallaGammaXRandR::Enlace {
    void *x11 = nullptr;
    void *xrandr = nullptr;
    // Borrowed from Qt, which owns the connection, so the destructor leaves it open.
    XDisplay *display = nullptr;
    XId (*DefaultRootWindow)(XDisplay *) = nullptr;
    int (*Flush)(XDisplay *) = nullptr;
    int (*QueryExtension)(XDisplay *, int *, int *) = nullptr;
    int (*QueryVersion)(XDisplay *, int *, int *) = nullptr;
    RRScreenResources *(*GetScreenResources)(XDisplay *, XId) = nullptr;
    void (*FreeScreenResources)(RRScreenResources *) = nullptr;
    int (*GetCrtcGammaSize)(XDisplay *, XId) = nullptr;
    RRCrtcGamma *(*GetCrtcGamma)(XDisplay *, XId) = nullptr;
    RRCrtcGamma *(*AllocGamma)(int) = nullptr;
    void (*SetCrtcGamma)(XDisplay *, XId, RRCrtcGamma *) = nullptr;
    void (*FreeGamma)(RRCrtcGamma *) = nullptr;
    std::vector<RampaCrtc> encontradas;
    TRampaGamma leida{};

    template <typename F>
    bool Simbolo(void *biblioteca, const char *nombre, F &funcion)
    {
        funcion = reinterpret_cast<F>(dlsym(biblioteca, nombre));
        return funcion != nullptr;
    }

    // Gives up at the first thing lacking; a library opened by then stays in its handle for the
    // destructor to close.
    bool Abrir()
    {
        auto *aplicacion = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
        if (!aplicacion)
            return false;
#if QT_CONFIG(xcb)
        if (auto *x = aplicacion->nativeInterface<QNativeInterface::QX11Application>())
            display = reinterpret_cast<XDisplay *>(x->display());
#endif
        // Still null when Qt runs on a platform other than X11.
        if (!display)
            return false;
        x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
        xrandr = dlopen("libXrandr.so.2", RTLD_NOW | RTLD_LOCAL);
        if (!x11 || !xrandr)
            return false;
        if (!Simbolo(x11, "XDefaultRootWindow", DefaultRootWindow) || !Simbolo(x11, "XFlush", Flush) ||
            !Simbolo(xrandr, "XRRQueryExtension", QueryExtension) ||
            !Simbolo(xrandr, "XRRQueryVersion", QueryVersion) ||
            !Simbolo(xrandr, "XRRGetScreenResources", GetScreenResources) ||
            !Simbolo(xrandr, "XRRFreeScreenResources", FreeScreenResources) ||
            !Simbolo(xrandr, "XRRGetCrtcGammaSize", GetCrtcGammaSize) ||
            !Simbolo(xrandr, "XRRGetCrtcGamma", GetCrtcGamma) || !Simbolo(xrandr, "XRRAllocGamma", AllocGamma) ||
            !Simbolo(xrandr, "XRRSetCrtcGamma", SetCrtcGamma) || !Simbolo(xrandr, "XRRFreeGamma", FreeGamma))
            return false;
        int evento = 0, error = 0, mayor = 0, menor = 0;
        // CRTC ramps came with RandR 1.2.
        if (!QueryExtension(display, &evento, &error) || !QueryVersion(display, &mayor, &menor) ||
            (mayor == 1 && menor < 2) || mayor < 1)
            return false;
        LeerRampas();
        return !encontradas.empty();
    }

    void LeerRampas()
    {
        RRScreenResources *recursos = GetScreenResources(display, DefaultRootWindow(display));
        if (!recursos)
            return;
        for (int i = 0; i < recursos->ncrtc; ++i) {
            const XId crtc = recursos->crtcs[i];
            const int tamano = GetCrtcGammaSize(display, crtc);
            // A CRTC left out here is not written by Escribir either.
            if (tamano < 2)
                continue;
            RRCrtcGamma *g = GetCrtcGamma(display, crtc);
            if (!g)
                continue;
            // The copy takes tamano entries from each channel, so a shorter ramp would be read
            // past its end.
            if (g->size == tamano) {
                RampaCrtc r;
                r.crtc = crtc;
                const unsigned short *fuentes[3] = {g->red, g->green, g->blue};
                for (std::size_t c = 0; c < 3; ++c)
                    r.canales[c].assign(fuentes[c], fuentes[c] + tamano);
                encontradas.push_back(std::move(r));
            }
            FreeGamma(g);
        }
        FreeScreenResources(recursos);
        // The table stands for the first CRTC alone; the others may differ, and their own ramps
        // stay in encontradas.
        if (!encontradas.empty())
            for (std::size_t c = 0; c < 3; ++c)
                leida[c] = RampaDeTabla(encontradas.front().canales[c]);
    }

    // The three channels must be equally long, since the ramp is allocated with the length of the
    // first.
    void Poner(const RampaCrtc &destino, const std::vector<std::uint16_t> (&canales)[3])
    {
        const int tamano = int(canales[0].size());
        RRCrtcGamma *g = AllocGamma(tamano);
        if (!g)
            return;
        std::copy(canales[0].begin(), canales[0].end(), g->red);
        std::copy(canales[1].begin(), canales[1].end(), g->green);
        std::copy(canales[2].begin(), canales[2].end(), g->blue);
        SetCrtcGamma(display, destino.crtc, g);
        FreeGamma(g);
    }

    ~Enlace()
    {
        if (xrandr)
            dlclose(xrandr);
        if (x11)
            dlclose(x11);
    }
};

PantallaGammaXRandR::PantallaGammaXRandR() : x_(std::make_unique<Enlace>())
{
    if (!x_->Abrir())
        x_->encontradas.clear();
}

// Defined here because the unique_ptr needs the complete Enlace to delete it.
PantallaGammaXRandR::~PantallaGammaXRandR() = default;

bool PantallaGammaXRandR::Disponible() const { return !x_->encontradas.empty(); }

bool PantallaGammaXRandR::Leer(TRampaGamma &rampa)
{
    if (!Disponible())
        return false;
    rampa = x_->leida;
    return true;
}

bool PantallaGammaXRandR::Escribir(const TRampaGamma &rampa)
{
    if (!Disponible())
        return false;
    // Going through 256 entries would lose detail of a longer ramp, so the table read at the start
    // is recognised by value and the stored channels are written unchanged.
    const bool original = rampa == x_->leida;
    for (const RampaCrtc &r : x_->encontradas) {
        if (original) {
            x_->Poner(r, r.canales);
            continue;
        }
        std::vector<std::uint16_t> canales[3];
        for (std::size_t c = 0; c < 3; ++c)
            canales[c] = RemuestrearRampa(rampa[c], r.canales[c].size());
        x_->Poner(r, canales);
    }
    // Xlib queues its requests; without the flush the new ramps could wait until something else
    // sends them.
    x_->Flush(x_->display);
    return true;
}

std::unique_ptr<IPantallaGamma> CrearPantallaGamma()
{
    auto xrandr = std::make_unique<PantallaGammaXRandR>();
    if (xrandr->Disponible())
        return xrandr;
    return std::make_unique<PantallaSinGamma>();
}

}  // namespace timing

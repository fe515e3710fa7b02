#pragma once

// The lap window's settings in "miradex.ini": the lap-quality offsets, the monitor's columns and its colours. The
// offsets and columns are written back when the window closes; the colours are only read.

#include "VclColor.h"

#include <QString>

#include <array>

namespace platform {
class IniFile;
}

namespace viewer {

struct AjustesVistaVueltas {
    static constexpr int NumColumnasMonitor = 11;
    // MONITOR keys of the columns, in their order.
    static const std::array<const char *, NumColumnasMonitor> ClavesColumnas;

    double MuyBuena = -1;  // VUELTAS: seconds, the very-bad one a factor
    double Buena = 1;
    double Mala = 2;
    double MuyMala = 2;
    std::array<bool, NumColumnasMonitor> Columnas{true, false, true, true, true, true, true, true, true, true, true};
    platform::TColor ColorLetraMonitor = platform::clWhite;
    platform::TColor ColorLetraMonitor2 = platform::clYellow;
    platform::TColor ColorSombraLetraMonitor = platform::clBlack;
    platform::TColor ColorCabeceraMonitor = platform::clNavy;
    platform::TColor ColorLetraCabeceraMonitor = platform::clWhite;
    platform::TColor ColorFondoMonitor = platform::clWhite;
    QString FicheroFondoMonitor = QStringLiteral("default");
    platform::TColor VueltaRapida = platform::clFuchsia;

    void Leer(const platform::IniFile &ini);
    // The offsets and the columns.
    void Grabar(platform::IniFile &ini) const;
};

}  // namespace viewer

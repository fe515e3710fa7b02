/*
 * Works out panel widths and heights as pure functions of their arguments, cutting fractions to
 * whole pixels.
 */
#include "ConsoleLayout.h"

#include <algorithm>

namespace timing {

TAnchosConsola AnchosVistaConsola(int anchoMonitor)
{
    TAnchosConsola a;
    a.consola = int(anchoMonitor * 0.6);
    // A monitor 1000 wide gives a console of 600 and a log of 360.
    a.log = int(a.consola * 0.6);
    return a;
}

int AnchoLapLogVistaConsola(int anchoConsola, int anchoSplitter)
{
    return std::max(0, anchoConsola - int(anchoConsola * 0.6) - anchoSplitter);
}

int AnchoLogAcoplado(int anchoConsola, int anchoLapLog, int anchoSplitter)
{
    return anchoConsola - std::min(anchoLapLog, AnchoMaximoLapLogAcoplado) - anchoSplitter;
}

TPanelesLog AjustarPanelesLog(TPanelesLog p, int w)
{
    if (w <= 0)
        return p;
    if (p.consola + p.lapView <= p.eventos) {
        p.log = p.consola - w - p.splitter;
    } else {
        // The requested width is dropped, so the last assignment leaves lapLog as it came.
        w = p.lapLog;
        p.log = p.consola - w;
        p.eventos = p.consola + p.lapView + p.splitter;
    }
    p.lapLog = w;
    return p;
}

int AlturaListaCoches(int coches, int maximoFilas, int altoTexto, int altoVentana)
{
    if (coches <= 0)
        return altoVentana / 4;
    const int filas = maximoFilas > 0 ? std::min(coches, maximoFilas) : coches;
    // 20 cars capped at 10 rows, with text 15 high, give 16 x 11.5 = 184.
    return int((altoTexto + 1) * (filas + 1.5));
}

}  // namespace timing

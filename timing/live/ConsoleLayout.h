#pragma once

// The sizes of the race window's panels: the console layout, the log and lap-log split, and the car list's
// height. Plain arithmetic on widths so that the rules are tested without a screen.

namespace timing {

struct TAnchosConsola {
    int consola = 0;  // console panel (log and lap log)
    int log = 0;      // log panel inside it
};
// The standard console layout on a monitor of that width: console 0.6 of it, log 0.6 of the console.
TAnchosConsola AnchosVistaConsola(int anchoMonitor);

// The lap log's width in that layout: what the console leaves beside the log.
int AnchoLapLogVistaConsola(int anchoConsola, int anchoSplitter);

inline constexpr int AnchoMaximoLapLogAcoplado = 354;
// The log panel's width beside a docked lap log that asks for `anchoLapLog`.
int AnchoLogAcoplado(int anchoConsola, int anchoLapLog, int anchoSplitter);

// The re-split of the console panel for a lap-log width `w` (0: keep the current split).
struct TPanelesLog {
    int consola = 0;
    int lapView = 0;
    int eventos = 0;
    int splitter = 0;
    int log = 0;
    int lapLog = 0;
};
// Applies the rule: when the console and the lap view fit in the events panel the log gives way to the lap log;
// otherwise the lap log keeps its width and the events panel grows.
TPanelesLog AjustarPanelesLog(TPanelesLog p, int w);

// Height of the car-list panel: a quarter of the window without cars; otherwise rows = cars (capped by the
// console's row limit when above 0) and height = (text height + 1) x (rows + 1.5), truncated.
int AlturaListaCoches(int coches, int maximoFilas, int altoTexto, int altoVentana);

}  // namespace timing

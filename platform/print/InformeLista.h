#pragma once

// What the list reports of the timing program and of the manager draw alike: the report's greys, the logo in the
// top right corner, the grey title box, black column heads with white captions and the grey band of the zebra
// rows. Each report keeps its own layout (sizes, positions, which rows are banded) and calls these to draw.

#include "TMWPrintObject.h"

#include <QColor>
#include <QImage>
#include <QString>

#include <functional>

namespace platform {

inline const QColor GrisTituloInforme(0xE0, 0xE0, 0xE0);
inline const QColor GrisFilaInforme(0xF5, 0xF5, 0xF5);

// Any picture the programs read, turned as its file says; null when the file is missing or not a picture.
QImage CargarLogoInforme(const QString &fichero);
// The logo of `fichero` at its printed size with its top right corner at (`derecha`, `y`). Returns its left edge,
// `derecha` when there is no logo.
double LogoArribaDerecha(TMWPrintObject &m, const QString &fichero, double derecha, double y);
// The grey title box from (x1, y1) to (x2, y2), outlined with `marco` (an invalid colour: no outline).
// `texto` in the font size from `puntos` down to `minimo` that fits `sitio` mm, cut with an ellipsis when even the
// smallest does not; the font is left at that size.
QString TextoAlSitio(TMWPrintObject &m, const QString &texto, double sitio, int puntos, int minimo);
void CajaTitulo(TMWPrintObject &m, double x1, double y1, double x2, double y2, const QColor &marco);
// A column head on the current line: a black box `margen` mm larger than the cell on each side, the caption in
// white in the cell. The font colour stays white.
void CabeceraColumna(TMWPrintObject &m, double x, double ancho, Qt::Alignment alineacion, const QString &titulo,
                     double margen = 0);
// The grey band of a zebra row on the current line, from x1 to x2, outlined with `marco` (invalid: none). The
// brush and pen stay as the band left them.
void FranjaFila(TMWPrintObject &m, double x1, double x2, const QColor &marco);

// The rows of a table under its column heads. Before each row `antesDeFila` makes a new page where one is needed
// and prints the heads again there; a row that `franja` picks gets the grey band from x1 to x2 outlined with
// `marcoFranja` (brush and pen put back after it with `restaurarFranja`), any other row calls `sinFranja` when
// given; `fila` writes the row's cells; then the next line.
struct FilasInforme {
    double x1 = 0, x2 = 0;
    QColor marcoFranja;
    bool restaurarFranja = false;
    std::function<void()> antesDeFila;
    std::function<bool(int fila)> franja;
    std::function<void()> sinFranja;
    std::function<void(int fila)> fila;
};
void ImprimirFilas(TMWPrintObject &m, int numFilas, const FilasInforme &f);

}  // namespace platform

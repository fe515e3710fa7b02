/*
 * Prints a list as a paged table through the print engine it is given. Column widths come in
 * pixels and become millimetres; their sum picks the paper orientation, and the resulting page
 * size sets the scale and the area for the rows. The title block and captions are drawn between
 * BeginHeader and EndHeader, and the rows then reuse the column positions worked out there and ask
 * for new pages themselves.
 */
#include "ImpresionLista.h"

#include "TMWPrintObject.h"
#include "Translate.h"

#include <algorithm>

namespace manager {

void ImprimirLista(platform::TMWPrintObject &motor, const TListaImprimible &lista)
{
    using platform::TMWPrintObject;
    constexpr double kMargen = 12;
    double anchoTotal = 0;
    for (const TColumnaLista &c : lista.columnas)
        anchoTotal += TMWPrintObject::PixelesAMm(std::max(c.Ancho, 20));
    motor.SetLandscape(anchoTotal > TMWPrintObject::AnchoPapel - 2 * kMargen);
    const double derecha = motor.PaperWidth() - kMargen;
    const double abajo = motor.PaperHeight() - kMargen;
    // Capped at 1, so a narrow table keeps its own widths: 300 mm of columns on 240 usable give
    // 0.8, while 100 mm stay at 1. The inner maximum avoids a division by zero when there are no
    // columns.
    const double escala = std::min(1.0, (derecha - kMargen) / std::max(anchoTotal, 1.0));
    motor.SetTitle(QStringLiteral("Kolvar Manager Report"));
    motor.SetMargins(kMargen, abajo, kMargen, derecha);
    QFont pie(QStringLiteral("Verdana"));
    pie.setPointSizeF(7);
    motor.SetPageNumbers(platform::Translate("Pag.") + QStringLiteral(" %d"), abajo - 4, pie, true);

    motor.SetFont(QStringLiteral("Verdana"), 8);
    const double alto = motor.LineHeight() + 1;
    const double cabecera = kMargen + 20;
    motor.SetDetailTop(cabecera + alto);
    motor.SetDetailBottom(abajo - 6);
    motor.Start();

    motor.BeginHeader();
    motor.SetFontColor(Qt::black);
    motor.SetFont(QStringLiteral("Verdana"), 12, true);
    motor.WriteLine(kMargen, kMargen, lista.titulo);
    motor.WriteLineRight(derecha, kMargen, lista.textoDerecha);
    motor.SetFont(QStringLiteral("Verdana"), 10, true);
    motor.WriteLineCenter(kMargen + 8, lista.linea2);
    motor.SetFont(QStringLiteral("Verdana"), 8, true);
    motor.SetBrushColor(QColor(0x00, 0x00, 0x80));
    motor.SetPenColor(QColor());
    motor.DrawBox(kMargen, cabecera, derecha, cabecera + alto);
    motor.SetFontColor(Qt::white);
    std::vector<double> xs;
    double x = kMargen;
    for (const TColumnaLista &c : lista.columnas) {
        const double ancho = TMWPrintObject::PixelesAMm(std::max(c.Ancho, 20)) * escala;
        xs.push_back(x);
        motor.WriteCell(x + 0.5, cabecera, ancho - 1, c.Alineacion, c.Titulo);
        x += ancho;
    }
    motor.EndHeader();

    motor.SetFont(QStringLiteral("Verdana"), 8);
    double y = cabecera + alto;
    for (size_t f = 0; f < lista.filas.size(); ++f) {
        // Same limit as SetDetailBottom: rows stop 6 mm above the margin, clear of the page
        // number. After a new page y must be set back below the caption band.
        if (y + alto > abajo - 6) {
            motor.NewPage();
            y = cabecera + alto;
        }
        // Shading follows the index in the whole list, so a page may begin with a shaded row.
        if (f % 2 == 1) {
            motor.SetBrushColor(QColor(0xE7, 0xE7, 0xF7));
            motor.SetPenColor(QColor());
            motor.DrawBox(kMargen, y, derecha, y + alto);
        }
        for (size_t c = 0; c < lista.columnas.size(); ++c) {
            const bool roja = f < lista.rojas.size() && c < lista.rojas[f].size() && lista.rojas[f][c];
            motor.SetFontColor(roja ? Qt::red : Qt::black);
            const double ancho = TMWPrintObject::PixelesAMm(std::max(lista.columnas[c].Ancho, 20)) * escala;
            motor.WriteCell(xs[c] + 0.5, y, ancho - 1, lista.columnas[c].Alineacion, lista.filas[f].value(int(c)));
        }
        y += alto;
    }
}

}  // namespace manager

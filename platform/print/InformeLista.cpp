/*
 * Draws the shared parts of list reports on a TMWPrintObject. ImprimirFilas drives a table through
 * the caller's functions and uses FranjaFila for the banded rows. Column heads and bands take
 * their height from the current font, and the colours set for a box stay set for whatever is drawn
 * next.
 */
#include "InformeLista.h"

#include <QImageReader>

namespace platform {

QImage CargarLogoInforme(const QString &fichero)
{
    if (fichero.isEmpty())
        return {};
    QImageReader lector(fichero);
    lector.setAutoTransform(true);
    return lector.read();
}

double LogoArribaDerecha(TMWPrintObject &m, const QString &fichero, double derecha, double y)
{
    const QImage logo = CargarLogoInforme(fichero);
    if (logo.width() <= 0)
        return derecha;
    // A logo 192 pixels wide measures 50.8 mm, so with `derecha` at 195 its left edge is at 144.2.
    const double ancho = TMWPrintObject::PixelesAMm(logo.width());
    m.DrawImage(derecha - ancho, y, ancho, TMWPrintObject::PixelesAMm(logo.height()), logo);
    return derecha - ancho;
}

QString TextoAlSitio(TMWPrintObject &m, const QString &texto, double sitio, int puntos, int minimo)
{
    m.SetFontSize(puntos);
    for (int p = puntos - 1; p >= minimo && m.TextWidth(texto) > sitio; --p)
        m.SetFontSize(p);
    QString cabe = texto;
    // Each pass leaves one character less: seven become five plus the ellipsis, then four plus the
    // ellipsis. A single character is kept even when it is too wide.
    while (cabe.size() > 1 && m.TextWidth(cabe) > sitio)
        cabe = cabe.left(cabe.size() - 2) + QChar(0x2026);
    return cabe;
}

void CajaTitulo(TMWPrintObject &m, double x1, double y1, double x2, double y2, const QColor &marco)
{
    m.SetBrushColor(GrisTituloInforme);
    m.SetPenColor(marco);
    m.DrawBox(x1, y1, x2, y2);
}

void CabeceraColumna(TMWPrintObject &m, double x, double ancho, Qt::Alignment alineacion, const QString &titulo,
                     double margen)
{
    m.SetBrushColor(Qt::black);
    m.SetPenColor(Qt::black);
    m.SetFontColor(Qt::white);
    const double y = m.GetYPosition();
    m.DrawBox(x - margen, y - margen, x + ancho + margen, y + m.LineHeight() + margen);
    m.WriteCell(x, y, ancho, alineacion, titulo);
}

void FranjaFila(TMWPrintObject &m, double x1, double x2, const QColor &marco)
{
    m.SetBrushColor(GrisFilaInforme);
    m.SetPenColor(marco);
    const double y = m.GetYPosition();
    m.DrawBox(x1, y, x2, y + m.LineHeight());
}

void ImprimirFilas(TMWPrintObject &m, int numFilas, const FilasInforme &f)
{
    for (int i = 0; i < numFilas; ++i) {
        // The order matters: a page break moves the writing position, so it precedes the band, and
        // the band precedes the cells because later operations paint over earlier ones.
        if (f.antesDeFila)
            f.antesDeFila();
        if (f.franja && f.franja(i)) {
            const QColor relleno = m.BrushColor(), marco = m.PenColor();
            FranjaFila(m, f.x1, f.x2, f.marcoFranja);
            if (f.restaurarFranja) {
                m.SetBrushColor(relleno);
                m.SetPenColor(marco);
            }
        } else if (f.sinFranja)
            f.sinFranja();
        if (f.fila)
            f.fila(i);
        m.NextLine();
    }
}

}  // namespace platform

/*
 * Lays out and paints a classification panel of header and rows. Columns are described first with
 * SetColumna; SetTamanoFuente then picks the font size, sizes the columns and has CalcularColumnas
 * derive the header height, the gap and the total width. TopFila, XColumna and the painting
 * methods work from those stored results, so SetTamanoFuente must run again after a column or the
 * title changes. Column and row numbers count from 1. Cell texts go through a cache of prepared
 * layouts.
 */
#include "DibujoPanel.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStaticText>
#include <QTextLayout>

#include <cmath>

namespace timing {

namespace {

const QString FamiliaFilas = QStringLiteral("Arial");
const QString FamiliaCabecera = QStringLiteral("Tahoma");
constexpr int EspacioBajoCabecera = 15;
constexpr int SeparacionFilas = 12;

// Points at the screen's 96 pixels an inch, as the panels were laid out.
int Pixeles(int puntos)
{
    // 12 points give 16 pixels; the integer division cuts, so 10 points give 13. The floor of 1 is
    // there because Qt rejects a pixel size of 0.
    return std::max(1, puntos * 96 / 72);
}

}  // namespace

DibujoPanel::DibujoPanel(int numColumnas, Estilo estilo) : estilo_(estilo), columnas_(std::size_t(numColumnas)) {}

QFont DibujoPanel::FuenteA(const QString &familia, int puntos) const
{
    QFont f(familia);
    f.setPixelSize(Pixeles(puntos));
    return f;
}

QFont DibujoPanel::FuenteCabecera() const { return FuenteCabeceraA(tamanoFuente_); }

QFont DibujoPanel::FuenteCabeceraA(int puntos) const { return FuenteA(FamiliaCabecera, int(std::trunc(puntos * 0.7))); }

int DibujoPanel::AnchoColumna(const Columna &c, int puntos) const
{
    // The rows' template, and the heading with the gap of 3 pixels that it keeps on each side.
    const int plantilla = QFontMetrics(FuenteA(FamiliaFilas, puntos)).horizontalAdvance(c.plantilla);
    if (c.titulo.trimmed().isEmpty())
        return plantilla;
    return std::max(plantilla, QFontMetrics(FuenteCabeceraA(puntos)).horizontalAdvance(c.titulo) + 6);
}

void DibujoPanel::SetColumna(int col, bool visible, int alineacion, const QString &titulo, const QString &plantilla)
{
    Columna &c = columnas_[std::size_t(col - 1)];
    c.visible = visible;
    c.alineacion = alineacion;
    // Put in capitals before it is measured, since AnchoColumna must see the text that is painted.
    c.titulo = titulo.toUpper();
    c.plantilla = plantilla;
    c.ancho = AnchoColumna(c, tamanoFuente_);
}

void DibujoPanel::SetTituloColumna(int col, const QString &titulo)
{
    Columna &c = columnas_[std::size_t(col - 1)];
    c.titulo = titulo.toUpper();
    c.ancho = AnchoColumna(c, tamanoFuente_);
}

// A given width lasts until SetTamanoFuente lays out again, which measures the columns anew; 0 or
// less keeps the present one.
void DibujoPanel::MostrarColumna(int col, bool visible, int ancho)
{
    Columna &c = columnas_[std::size_t(col - 1)];
    c.visible = visible;
    if (ancho > 0)
        c.ancho = ancho;
}

void DibujoPanel::SetTamanoFuente(int tamano, int anchoImagen)
{
    // Zero or less asks for the largest size at which the visible columns, each with a space as
    // its gap, fit between the margins.
    if (tamano <= 0) {
        const int disponible = anchoImagen - 6 - 2 * MargenIzquierdo;
        // The side list asks again on every passing: the size found for the same columns and width is kept.
        std::vector<std::tuple<bool, QString, QString>> clave;
        clave.reserve(columnas_.size());
        // Hidden columns leave their texts out of the key, so that a change in one of them does
        // not repeat the search.
        for (const Columna &c : columnas_)
            clave.emplace_back(c.visible, c.visible ? c.plantilla : QString(), c.visible ? c.titulo : QString());
        if (disponible != automatico_.disponible || clave != automatico_.columnas) {
            // Sizes are tried upwards from 5 and the first that overflows ends the search; 4
            // stands when even 5 is too wide.
            int elegido = 4;
            for (int s = 5; s < 400; ++s) {
                const int espacio = QFontMetrics(FuenteA(FamiliaFilas, s)).horizontalAdvance(QLatin1Char(' '));
                int ancho = 0;
                for (const Columna &c : columnas_)
                    if (c.visible)
                        ancho += AnchoColumna(c, s) + espacio;
                if (ancho > disponible)
                    break;
                elegido = s;
            }
            automatico_ = {disponible, std::move(clave), elegido};
        }
        tamano = automatico_.tamano;
    }
    // The side list asks on every passing: the same size for the same columns, width and title changes nothing.
    Aplicado ahora{tamano, anchoImagen, MargenIzquierdo, Titulo, {}};
    ahora.columnas.reserve(columnas_.size());
    // Widths are compared too, so a different width set by MostrarColumna since the last layout
    // forces a new one.
    for (const Columna &c : columnas_)
        ahora.columnas.emplace_back(c.visible, c.plantilla, c.titulo, c.ancho);
    if (ahora == aplicado_)
        return;
    tamanoFuente_ = tamano;
    fuente_ = FuenteA(FamiliaFilas, tamanoFuente_);
    fuenteNegrita_ = fuente_;
    fuenteNegrita_.setBold(true);
    for (Columna &c : columnas_)
        c.ancho = AnchoColumna(c, tamanoFuente_);
    altoFila_ = QFontMetrics(fuente_).height();
    CalcularColumnas(anchoImagen);
    // `ahora` was filled before the layout. It takes the final widths here because the next call
    // compares against them; with outdated ones that call would take the layout for changed and
    // repeat it.
    for (std::size_t i = 0; i < columnas_.size(); ++i)
        std::get<3>(ahora.columnas[i]) = columnas_[i].ancho;
    aplicado_ = std::move(ahora);
}

void DibujoPanel::CalcularColumnas(int anchoImagen)
{
    const QFontMetrics titulos(FuenteCabecera());
    // The tall bar has the height of the full-size font and the smaller titles are centred in it:
    // 24 against 16 shifts them down by 4.
    if (estilo_.barraAltaTitulosCentrados) {
        altoCabecera_ = QFontMetrics(FuenteA(FamiliaCabecera, tamanoFuente_)).height();
        desplazamientoTitulos_ = (altoCabecera_ - titulos.height()) / 2;
    } else {
        altoCabecera_ = titulos.height();
        desplazamientoTitulos_ = 0;
    }
    if (!Titulo.isEmpty())
        altoCabecera_ += titulos.height() + 2;
    const QFontMetrics filas(fuente_);
    separacion_ = filas.horizontalAdvance(QLatin1Char(' '));
    if (estilo_.mediaSeparacion)
        separacion_ /= 2;
    int total = 0;
    for (int i = 0; i < NumColumnas(); ++i)
        if (columnas_[std::size_t(i)].visible && i + 1 != estilo_.columnaFlexible)
            total += columnas_[std::size_t(i)].ancho + separacion_;
    // Replaces the last column's gap by 3 pixels at each end: columns of 40 and 60 with a gap of 4
    // give 108 + 2 = 110.
    total += 6 - separacion_;
    if (estilo_.columnaFlexible > 0) {
        // The flexible column takes the rest of the image, but never less than four letters.
        Columna &flexible = columnas_[std::size_t(estilo_.columnaFlexible - 1)];
        const int minimo = std::max(filas.horizontalAdvance(QStringLiteral("XXXX")),
                                    flexible.titulo.trimmed().isEmpty()
                                        ? 0
                                        : QFontMetrics(FuenteCabecera()).horizontalAdvance(flexible.titulo) + 6);
        if (anchoImagen > total)
            flexible.ancho = std::max(anchoImagen - total - MargenIzquierdo - separacion_, minimo);
        else if (anchoImagen < total)
            flexible.ancho = minimo;
        else
            flexible.ancho = 0;
        total += flexible.ancho;
    }
    totalAncho_ = total;
}

int DibujoPanel::TopFila(int r) const
{
    // With a top margin of 10, a header of 20 and rows 24 high, row 1 starts at 45 and row 2 at
    // 81.
    return MargenSuperior + altoCabecera_ + EspacioBajoCabecera + (r - 1) * (altoFila_ + SeparacionFilas);
}

// Hidden columns take neither width nor gap. PintarCabecera and PintarFila walk the columns with
// the same sums, so the three must change together.
int DibujoPanel::XColumna(int col) const
{
    int x = MargenIzquierdo + 3;
    for (int k = 0; k < col - 1 && k < NumColumnas(); ++k)
        if (columnas_[std::size_t(k)].visible)
            x += columnas_[std::size_t(k)].ancho + separacion_;
    return x;
}

void DibujoPanel::RectanguloRedondeado(QPainter &p, const QRectF &r, qreal esquina)
{
    // `esquina` is the full width of the corner's ellipse, while Qt takes the radius: 20 rounds
    // with 10.
    p.drawRoundedRect(r, esquina / 2, esquina / 2);
}

void DibujoPanel::PintarCabecera(QPainter &p, int anchoImagen, const QColor &fondo, const QColor &texto) const
{
    QFont f = FuenteCabecera();
    const QFontMetrics fm(f);
    p.save();
    p.setPen(texto);
    int y = MargenSuperior;
    if (!Titulo.isEmpty()) {
        f.setBold(true);
        p.setFont(f);
        const int ancho = QFontMetrics(f).horizontalAdvance(Titulo);
        p.drawText(QPoint((anchoImagen - ancho) / 2 + MargenIzquierdo + 3, y + fm.ascent()), Titulo);
        y += fm.height() + 2;
        f.setBold(false);
    }
    // altoCabecera_ includes the title's line, so that line is taken off again to leave the bar
    // alone.
    const int altoBarra = Titulo.isEmpty() ? altoCabecera_ : altoCabecera_ - fm.height() - 2;
    p.setFont(f);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(fondo);
    p.setPen(QPen(fondo, 1));
    RectanguloRedondeado(p, QRectF(MargenIzquierdo, y, totalAncho_, altoBarra), 20);
    p.setPen(texto);
    const int yTexto = y + desplazamientoTitulos_;
    int x = MargenIzquierdo + 3;
    for (const Columna &c : columnas_) {
        if (!c.visible)
            continue;
        const int w = fm.horizontalAdvance(c.titulo);
        // A left-aligned title keeps the gap a right-aligned one keeps, so that two titles never run together.
        int tx = x + 3;
        if (c.alineacion == Derecha)
            tx = x + c.ancho - w - 3;
        else if (c.alineacion == Centro)
            tx = x + (c.ancho - w) / 2;
        p.setClipRect(QRect(x, yTexto, c.ancho, fm.height()));
        p.drawText(QPoint(tx, yTexto + fm.ascent()), c.titulo);
        p.setClipping(false);
        x += c.ancho + separacion_;
    }
    p.restore();
}

// Measures with the painter's current font, so the caller sets it first, as PintarFila does.
// Clipping is switched off at the end, so a clip set by the caller does not survive.
void DibujoPanel::PintarCelda(QPainter &p, const QString &texto, int col, int x, int y, const QColor &color,
                              const QColor &sombra) const
{
    if (texto.isEmpty())
        return;
    const Columna &c = ColumnaN(col);
    const TextoListo &listo = TextoPreparado(texto, p.font());
    const QStaticText &estatico = listo.texto;
    int tx = x;
    if (c.alineacion != Izquierda) {
        const int w = int(std::ceil(estatico.size().width()));
        tx = c.alineacion == Derecha ? x + c.ancho - w - 3 : x + (c.ancho - w) / 2;
    }
    const int ty = y - listo.subida;
    if (sombra.isValid()) {
        p.setPen(sombra);
        p.setClipRect(QRect(x + 2, y + 3, c.ancho, altoFila_ - 2));
        p.drawStaticText(QPoint(tx + 2, ty + 2), estatico);
    }
    p.setPen(color);
    p.setClipRect(QRect(x, y + 1, c.ancho, altoFila_ - 2));
    p.drawStaticText(QPoint(tx, ty), estatico);
    p.setClipping(false);
}

const DibujoPanel::TextoListo &DibujoPanel::TextoPreparado(const QString &texto, const QFont &fuente) const
{
    // Times and gaps change on every lap: the cache is emptied now and then rather than grow with the race.
    constexpr qsizetype Maximo = 4096;
    ClaveTexto clave{texto, fuente};
    if (auto it = textos_.constFind(clave); it != textos_.cend())
        return *it;
    // Clearing also ends the life of references handed out earlier, so a result must be used
    // before the next call.
    if (textos_.size() >= Maximo)
        textos_.clear();
    TextoListo listo;
    listo.texto.setText(texto);
    listo.texto.setTextFormat(Qt::PlainText);
    listo.texto.prepare(QTransform(), fuente);
    QTextLayout linea(texto, fuente);
    linea.beginLayout();
    const QTextLine l = linea.createLine();
    linea.endLayout();
    // A character taken from a fallback font can make the line's ascent larger than the font's own
    // and push the baseline down. PintarCelda lifts the text by the difference, 3 pixels for 18
    // against 15, so that the cells of a row share one baseline.
    if (l.isValid())
        listo.subida = qRound(l.ascent() - QFontMetricsF(fuente).ascent());
    return *textos_.insert(std::move(clave), std::move(listo));
}

// `especial` may paint a cell itself and answers true when it has; the text and colour of that
// column are then not asked for. It and `negrita` may be empty, while `color` must hold a
// function.
void DibujoPanel::PintarFila(QPainter &p, const IFilaPanel &fila, int y, const std::function<QColor(int)> &color,
                             const QColor &sombra, const std::function<bool(int)> &negrita,
                             const std::function<bool(QPainter &, int, int)> &especial) const
{
    int x = MargenIzquierdo + 3;
    for (int col = 1; col <= NumColumnas(); ++col) {
        const Columna &columna = ColumnaN(col);
        if (!columna.visible)
            continue;
        p.setFont(negrita && negrita(col) ? fuenteNegrita_ : fuente_);
        if (!especial || !especial(p, col, x))
            PintarCelda(p, fila.TextoColumna(col), col, x, y, color(col), sombra);
        x += columna.ancho + separacion_;
    }
}

// `y` is the top of the row. The frame stands 2 pixels outside it and the pen reaches 1 more,
// which leaves 6 of the 12 pixels between two framed rows.
void DibujoPanel::MarcoFila(QPainter &p, int y, const QColor &color) const
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, 2));
    p.setBrush(Qt::NoBrush);
    RectanguloRedondeado(p, QRectF(MargenIzquierdo - 2, y - 2, totalAncho_ + 4, altoFila_ + 4), 30);
    p.restore();
}

// Covers the same rectangle as MarcoFila, so it has to be painted before the row's cells, or it
// would lie over their text.
void DibujoPanel::BandaFila(QPainter &p, int y, const QColor &color) const
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    RectanguloRedondeado(p, QRectF(MargenIzquierdo - 2, y - 2, totalAncho_ + 4, altoFila_ + 4), 30);
    p.restore();
}

}  // namespace timing

#pragma once

// The drawing shared by the classification panels (the timing program's monitor and the viewer's "Monitor" tab):
// columns measured from their templates, the automatic font size, the rounded header bar with the column titles,
// the rows' positions and cells of text with a shadow, placed by their column's alignment. A panel reads a row's
// texts through IFilaPanel, so that each program shows its own car model.

#include <QColor>
#include <QFont>
#include <QHash>
#include <QStaticText>
#include <QString>

#include <functional>
#include <tuple>
#include <vector>

class QPainter;
class QRectF;

namespace timing {

// One row of a panel.
class IFilaPanel {
public:
    virtual ~IFilaPanel() = default;
    // The text of column `col` (1-based); empty draws nothing.
    virtual QString TextoColumna(int col) const = 0;
};

class DibujoPanel {
public:
    enum Alineacion { Izquierda = 0, Derecha = 1, Centro = 2 };
    struct Columna {
        bool visible = false;
        int alineacion = Izquierda;
        QString titulo;     // upper case
        QString plantilla;  // its width in the row font is the column's width
        int ancho = 0;
    };
    // Where the two panels differ.
    struct Estilo {
        // The gap after each column: half a blank of the row font (monitor) or a whole one (viewer).
        bool mediaSeparacion = true;
        // A column that takes the width the others leave (monitor: the driver's), 0 for none.
        int columnaFlexible = 0;
        // The header bar as high as an "X" of the header family at the row size, the titles (at 0.7 of it)
        // centred in it (viewer); else as high as the titles' line (monitor).
        bool barraAltaTitulosCentrados = false;
    };

    DibujoPanel(int numColumnas, Estilo estilo);

    int MargenIzquierdo = 10;
    int MargenSuperior = 20;
    // A line over the bar (the monitor's TOP lists); empty for none.
    QString Titulo;

    int NumColumnas() const { return int(columnas_.size()); }
    void SetColumna(int col, bool visible, int alineacion, const QString &titulo, const QString &plantilla);
    void MostrarColumna(int col, bool visible, int ancho = 0);
    // A new title (another language): the column is measured again.
    void SetTituloColumna(int col, const QString &titulo);
    const Columna &ColumnaN(int col) const { return columnas_[std::size_t(col - 1)]; }

    // Sizes in points; 0 chooses the largest size at which every visible column's template and a blank fit in
    // `anchoImagen` less the margins (at least 4). The columns are measured again.
    void SetTamanoFuente(int tamano, int anchoImagen);
    int TamanoFuente() const { return tamanoFuente_; }
    // Widths, gap, header height and total width, for an image `anchoImagen` wide.
    void CalcularColumnas(int anchoImagen);

    const QFont &FuenteFilas() const { return fuente_; }
    const QFont &FuenteFilasNegrita() const { return fuenteNegrita_; }
    QFont FuenteCabecera() const;
    int AltoFila() const { return altoFila_; }
    int AltoCabecera() const { return altoCabecera_; }
    int TotalAncho() const { return totalAncho_; }
    int Separacion() const { return separacion_; }
    // Top of row r (1-based): 15 pixels under the header, rows 12 pixels apart.
    int TopFila(int r) const;
    // Left edge of a column's cell (visible or not: the visible ones before it count).
    int XColumna(int col) const;

    // The title line and the bar with the titles, from the top margin.
    void PintarCabecera(QPainter &p, int anchoImagen, const QColor &fondo, const QColor &texto) const;
    // A cell's text clipped to its column, with its shadow 2 pixels right and down first when `sombra` is valid.
    void PintarCelda(QPainter &p, const QString &texto, int col, int x, int y, const QColor &color,
                     const QColor &sombra = QColor()) const;
    // Every visible cell of a row, from the left margin + 3: `especial` may draw a cell itself (and returns true);
    // `color` gives each cell's colour and `negrita` its weight.
    void PintarFila(QPainter &p, const IFilaPanel &fila, int y, const std::function<QColor(int col)> &color,
                    const QColor &sombra, const std::function<bool(int col)> &negrita = {},
                    const std::function<bool(QPainter &, int col, int x)> &especial = {}) const;
    // A rounded frame (pen 2, corner 30) or a filled band 2 pixels larger than the row, across the total width.
    void MarcoFila(QPainter &p, int y, const QColor &color) const;
    void BandaFila(QPainter &p, int y, const QColor &color) const;

    // Corners as the drawing library gives them: the value is the ellipse's diameter.
    static void RectanguloRedondeado(QPainter &p, const QRectF &r, qreal esquina);

private:
    QFont FuenteA(const QString &familia, int puntos) const;
    QFont FuenteCabeceraA(int puntos) const;
    int AnchoColumna(const Columna &c, int puntos) const;
    // The text laid out in the font, from the cache when it was laid out before, with how far above its place it
    // is drawn to stand on the font's baseline: a name in another script takes a fallback font whose line is taller
    // than the row font's, and would sink below the row.
    struct TextoListo {
        QStaticText texto;
        int subida = 0;
    };
    const TextoListo &TextoPreparado(const QString &texto, const QFont &fuente) const;

    Estilo estilo_;
    std::vector<Columna> columnas_;
    int tamanoFuente_ = 30;
    QFont fuente_, fuenteNegrita_;
    int altoFila_ = 0;
    int altoCabecera_ = 0;
    int desplazamientoTitulos_ = 0;
    int separacion_ = 0;
    int totalAncho_ = 0;
    // Laid-out cell texts by text and font: most cells show the same text from one paint to the next, and shaping
    // it again was most of a paint's cost.
    struct ClaveTexto {
        QString texto;
        QFont fuente;
        bool operator==(const ClaveTexto &o) const { return texto == o.texto && fuente == o.fuente; }
    };
    friend size_t qHash(const ClaveTexto &k, size_t semilla) { return qHashMulti(semilla, k.texto, k.fuente); }
    mutable QHash<ClaveTexto, TextoListo> textos_;
    // The last automatic size: the space it had and each column's visibility, template and title.
    struct Automatico {
        int disponible = -1;
        std::vector<std::tuple<bool, QString, QString>> columnas;
        int tamano = 4;
    } automatico_;
    // What the last size was applied to, and the widths it gave.
    struct Aplicado {
        int tamano = -1;
        int anchoImagen = -1;
        int margenIzquierdo = 0;
        QString titulo;
        std::vector<std::tuple<bool, QString, QString, int>> columnas;
        friend bool operator==(const Aplicado &, const Aplicado &) = default;
    } aplicado_;
};

}  // namespace timing

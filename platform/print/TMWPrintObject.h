#pragma once

// The print engine of the reports: text, boxes and pictures placed at millimetre positions on A4 pages, page
// breaks, page numbers with the total, and output to a printer, a PDF file or a preview. Pages are recorded first
// and painted at the end, so that every page can show the total page count.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>
#include <memory>
#include <vector>

class QPagedPaintDevice;
class QPrinter;
class QWidget;

namespace platform {

class TMWPrintObject {
public:
    TMWPrintObject();
    ~TMWPrintObject();
    TMWPrintObject(const TMWPrintObject &) = delete;
    TMWPrintObject &operator=(const TMWPrintObject &) = delete;

    // Sizes given in pixels are taken at this resolution.
    static constexpr double PixelesPorPulgada = 96.0;
    static double PixelesAMm(double pixeles) { return pixeles * 25.4 / PixelesPorPulgada; }
    // The entry of the printer lists that writes a PDF file.
    static QString EntradaPdf() { return QStringLiteral("PDF file"); }

    // A4 portrait; positions in millimetres from the paper's top-left corner.
    static constexpr double AnchoPapel = 210.0;
    static constexpr double AltoPapel = 297.0;
    // Landscape sheets: the paper's width and height change places.
    void SetLandscape(bool landscape) { apaisado_ = landscape; }
    bool Landscape() const { return apaisado_; }
    double PaperWidth() const { return apaisado_ ? AltoPapel : AnchoPapel; }
    double PaperHeight() const { return apaisado_ ? AnchoPapel : AltoPapel; }

    void SetTitle(const QString &titulo) { titulo_ = titulo; }
    const QString &Title() const { return titulo_; }
    void SetMargins(double arriba, double abajo, double izquierda, double derecha);
    double MarginLeft() const { return izquierda_; }
    double MarginRight() const { return derecha_; }
    // The body (detail area) where lines are written and counted.
    void SetDetailTop(double y) { cuerpoArriba_ = y; }
    void SetDetailBottom(double y) { cuerpoAbajo_ = y; }
    double DetailTop() const { return cuerpoArriba_; }
    // Page number text ("%d" becomes the page number), right-aligned on the right margin at `y`; with the total,
    // " / " and the page count follow.
    void SetPageNumbers(const QString &formato, double y, const QFont &fuente, bool total);
    // Repeated on every page (header lines): what was drawn between these calls goes to every page.
    void BeginHeader();
    void EndHeader();

    // Starts the document: the first page, the writing position at the top of the body.
    void Start();
    void NewPage();
    int PageCount() const;

    void SetFont(const QString &familia, double puntos, bool negrita = false);
    void SetFontSize(double puntos);
    void SetFontBold(bool negrita);
    const QFont &Font() const { return fuente_; }
    void SetFontColor(const QColor &color) { colorTexto_ = color; }
    QColor FontColor() const { return colorTexto_; }
    // Fill of boxes; an invalid colour leaves boxes unfilled.
    void SetBrushColor(const QColor &color) { colorRelleno_ = color; }
    QColor BrushColor() const { return colorRelleno_; }
    // Frame of boxes; an invalid colour leaves boxes unframed.
    void SetPenColor(const QColor &color) { colorMarco_ = color; }
    QColor PenColor() const { return colorMarco_; }

    // The writing position (top of the current line) and the line height of the current font.
    double GetYPosition() const { return y_; }
    void SetYPosition(double y) { y_ = y; }
    double LineHeight() const;
    // Moves down one line; the caller checks LinesLeft and starts the next page.
    void NextLine();
    // Moves down up to `n` lines; when the body has no room for the line after them, a new page starts instead
    // and the position goes to the body's top.
    void NextLines(int n);
    // Whole lines left between the writing position and the body's end.
    int LinesLeft() const;

    double TextWidth(const QString &texto) const;
    // Text with its top at `y`: left-aligned from x, right-aligned ending at x, or centred between the margins.
    void WriteLine(double x, double y, const QString &texto);
    void WriteLineRight(double x, double y, const QString &texto);
    void WriteLineCenter(double y, const QString &texto);
    // Text aligned inside a column of width `ancho`, one line high.
    void WriteCell(double x, double y, double ancho, Qt::Alignment alineacion, const QString &texto);
    // A box in the brush colour framed with the pen colour, as set.
    void DrawBox(double x1, double y1, double x2, double y2);
    // A picture stretched over the rectangle; `nitido` keeps its pixels square (codes, line art).
    void DrawImage(double x, double y, double ancho, double alto, const QImage &imagen, bool nitido = false);

    // Output. Each paints the recorded pages; false when the device could not be painted.
    bool Print(QPrinter &impresora) const;
    bool SaveAsPdf(const QString &fichero) const;
    // The preview window; printing from it goes to `impresora`.
    void Preview(QPrinter &impresora, QWidget *padre) const;
    // Paints every page on a device that is already set up (A4, full page).
    bool Pintar(QPagedPaintDevice &dispositivo) const;

private:
    struct Operacion;
    struct Pagina;
    int IndiceFuente();
    void Agregar(Operacion op);

    QString titulo_;
    double arriba_ = 10, abajo_ = 280, izquierda_ = 15, derecha_ = 195;
    double cuerpoArriba_ = 15, cuerpoAbajo_ = 265;
    QString formatoPagina_;
    double yPagina_ = 280;
    int fuentePagina_ = -1;
    bool totalPaginas_ = false;
    bool enCabecera_ = false;
    bool apaisado_ = false;

    QFont fuente_;
    int indiceFuente_ = -1;
    QColor colorTexto_ = Qt::black;
    QColor colorRelleno_;
    QColor colorMarco_;
    double y_ = 0;

    std::vector<QFont> fuentes_;
    std::vector<QImage> imagenes_;
    std::vector<Pagina> paginas_;
    std::unique_ptr<Pagina> cabecera_;
};

}  // namespace platform

#pragma once

// The print engine of the reports: text, boxes, lines and pictures placed at millimetre positions on A4 pages
// (portrait or landscape), page breaks, header and footer bands repeated on every page, page numbers with the
// total, columns, and output to a printer, a PDF file or a preview. Pages are recorded first and painted at the
// end, so that every page can show the total page count. Texts are measured at a fixed resolution, so a page lays
// out the same on every device.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QPagedPaintDevice;
class QPainter;
class QPrinter;
class QWidget;

namespace platform {

class TMWPrintObject {
public:
    TMWPrintObject();
    ~TMWPrintObject();
    TMWPrintObject(const TMWPrintObject &) = delete;
    TMWPrintObject &operator=(const TMWPrintObject &) = delete;

    // Sizes given in pixels are taken at this resolution on every device.
    static constexpr double PixelesPorPulgada = 96.0;
    static double PixelesAMm(double pixeles) { return pixeles * 25.4 / PixelesPorPulgada; }
    // The entry of the printer lists that writes a PDF file.
    static QString EntradaPdf() { return QStringLiteral("PDF file"); }
    // How a list of printers shows a target: the PDF entry in the language shown, a printer by its name.
    static QString NombreMostrado(const QString &destino);
    // Where a job can go: the installed printers, then the PDF file entry.
    static QStringList DestinosInstalados();
    // The message of a job started without any target.
    static QString TextoSinImpresoras() { return QStringLiteral("There are no printers installed."); }
    // Y values of the writing calls: the next line (the position moves down one line of the current font first)
    // and the current line.
    static constexpr double LineaSiguiente = -1;
    static constexpr double LineaActual = -2;
    static constexpr int MaxColumnas = 20;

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
    // Page number text ("%d" becomes the page number) at `y`, aligned on the margins (right-aligned ends on the
    // right margin); with the total, the separator and the page count follow.
    void SetPageNumbers(const QString &formato, double y, const QFont &fuente, bool total,
                        Qt::Alignment alineacion = Qt::AlignRight, const QString &separador = QStringLiteral(" / "));
    // Bands repeated on every page: a box from (x1, y1) to (x2, y2), filled and optionally framed with a line of
    // `grosor` pixels. Lines 1 to 10 of a band are aligned (left, centre or right) within its left and right edges
    // with their top at `y`; a line number out of range is ignored.
    void SetHeaderBand(double x1, double y1, double x2, double y2, bool marco, double grosor, const QColor &relleno);
    void SetHeaderLine(int n, const QString &texto, const QFont &fuente, const QColor &color,
                       Qt::Alignment alineacion, double y);
    void SetFooterBand(double x1, double y1, double x2, double y2, bool marco, double grosor, const QColor &relleno);
    void SetFooterLine(int n, const QString &texto, const QFont &fuente, const QColor &color,
                       Qt::Alignment alineacion, double y);
    // Repeated on every page (header lines): what was drawn between these calls goes to every page.
    void BeginHeader();
    void EndHeader();

    // Starts the document: the first page, the writing position at the top of the body.
    void Start();
    void NewPage();
    int PageCount() const;

    // A print job: BeginDoc checks that some target exists (else it shows TextoSinImpresoras, gives false and
    // every later drawing call does nothing) and starts the document; EndDoc shows the preview window, from which
    // the user prints, or with the preview off prints on the chosen target.
    // The targets; until set, the installed ones.
    void SetTargets(const QStringList &destinos) { destinos_ = destinos; }
    QStringList Targets() const { return destinos_ ? *destinos_ : DestinosInstalados(); }
    void SetPreview(bool vistaPrevia) { vistaPrevia_ = vistaPrevia; }
    bool PreviewOn() const { return vistaPrevia_; }
    // The target used without preview: a printer name, or EntradaPdf with the file set by SetOutputFile.
    void SetPrinterName(const QString &nombre) { impresora_ = nombre; }
    void SetOutputFile(const QString &fichero) { ficheroSalida_ = fichero; }
    bool BeginDoc();
    bool EndDoc(QWidget *padre = nullptr);
    // False after a BeginDoc that found no target.
    bool Active() const { return activo_; }
    const QString &LastError() const { return error_; }
    // Progress of a job: maximum, step and position.
    void SetProgressMax(int maximo) { progresoMax_ = maximo; }
    void SetProgressInc(int paso) { progresoPaso_ = paso; }
    void ProgressStep() { progreso_ += progresoPaso_; }
    int ProgressPosition() const { return progreso_; }
    int ProgressMax() const { return progresoMax_; }

    void SetFont(const QString &familia, double puntos, bool negrita = false);
    void SetFontSize(double puntos);
    void SetFontBold(bool negrita);
    const QFont &Font() const { return fuente_; }
    // Saves the font (family, size, weight) and brings the last one saved back.
    void PushFont();
    void PopFont();
    void SetFontColor(const QColor &color) { colorTexto_ = color; }
    QColor FontColor() const { return colorTexto_; }
    // Fill of boxes; an invalid colour leaves boxes unfilled.
    void SetBrushColor(const QColor &color) { colorRelleno_ = color; }
    QColor BrushColor() const { return colorRelleno_; }
    // Frame of boxes and colour of lines; an invalid colour leaves boxes unframed.
    void SetPenColor(const QColor &color) { colorMarco_ = color; }
    QColor PenColor() const { return colorMarco_; }
    // Width of frames and lines in pixels; 0 is the thinnest line the device draws.
    void SetLineWidth(double pixeles) { grosor_ = pixeles; }
    double LineWidth() const { return grosor_; }

    // The writing position (top of the current line) and the line height of the current font.
    double GetYPosition() const { return y_; }
    void SetYPosition(double y) { y_ = y; }
    double LineHeight() const;
    // Moves down one line; the caller checks LinesLeft and starts the next page.
    void NextLine();
    // Moves down up to `n` lines; when the body has no room for the line after them, a new page starts instead
    // and the position goes to the body's top.
    void NextLines(int n);
    // Moves down `n` lines of the current font, whatever room is left.
    void AdvanceLines(int n);
    // Whole lines left between the writing position and the body's end.
    int LinesLeft() const;

    double TextWidth(const QString &texto) const;
    // Text with its top at `y` (or LineaSiguiente, LineaActual): left-aligned from x, right-aligned ending at x, or
    // centred between the margins.
    void WriteLine(double x, double y, const QString &texto);
    void WriteLineRight(double x, double y, const QString &texto);
    void WriteLineCenter(double y, const QString &texto);
    // Text aligned inside a column of width `ancho`, one line high.
    void WriteCell(double x, double y, double ancho, Qt::Alignment alineacion, const QString &texto);
    // Cells (WriteCell, WriteColumn) cut a text wider than themselves with an ellipsis instead of running over
    // their neighbours.
    void SetElideCells(bool recortar) { recortarCeldas_ = recortar; }
    // A box in the brush colour framed with the pen colour, as set.
    void DrawBox(double x1, double y1, double x2, double y2);
    // A line in the pen colour and width.
    void DrawLine(double x1, double y1, double x2, double y2);

    // Columns 1 to MaxColumnas by left edge and width; another number shows the engine's message and defines
    // nothing (false).
    bool SetColumn(int n, double izquierda, double ancho);
    double ColumnLeft(int n) const;
    double ColumnWidth(int n) const;
    double ColumnRight(int n) const { return ColumnLeft(n) + ColumnWidth(n); }
    // Text aligned in column n on the line `y` (or LineaSiguiente, LineaActual).
    void WriteColumn(int n, Qt::Alignment alineacion, const QString &texto, double y = LineaActual);
    // A picture stretched over the rectangle; `nitido` keeps its pixels square (codes, line art).
    void DrawImage(double x, double y, double ancho, double alto, const QImage &imagen, bool nitido = false);
    // A drawing made in its own units: `tamano` units of it fill the rectangle. It is called on every device that
    // paints the page, so texts stay texts in a PDF and print at the printer's resolution.
    void DrawPainting(double x, double y, double ancho, double alto, const QSizeF &tamano,
                      std::function<void(QPainter &)> dibujo);

    // Output. Each paints the recorded pages; false when the device could not be painted.
    bool Print(QPrinter &impresora) const;
    bool SaveAsPdf(const QString &fichero) const;
    // The preview window; printing from it goes to `impresora`.
    void Preview(QPrinter &impresora, QWidget *padre) const;
    // Paints every page on a device that is already set up (A4, full page).
    bool Pintar(QPagedPaintDevice &dispositivo) const;
    // Sets up a printer for the pages: A4, the orientation, full page, the job's title.
    void PrepararImpresora(QPrinter &impresora) const;
    // Paints on a printer or a PDF file named by the target; false when it could not be painted.
    bool PrintTo(const QString &destino, const QString &ficheroPdf) const;

private:
    struct Operacion;
    struct Pagina;
    struct Banda;
    int IndiceFuente();
    int IndiceDe(const QFont &fuente);
    void Agregar(Operacion op);
    // The line a writing call uses: LineaSiguiente moves the position down a line first.
    double Linea(double y);
    static Banda &Definida(std::unique_ptr<Banda> &banda);
    static void DefinirCaja(Banda &banda, double x1, double y1, double x2, double y2, bool marco, double grosor,
                            const QColor &relleno);
    void DefinirLinea(Banda &banda, int n, const QString &texto, const QFont &fuente, const QColor &color,
                      Qt::Alignment alineacion, double y);

    QString titulo_;
    double arriba_ = 10, abajo_ = 280, izquierda_ = 15, derecha_ = 195;
    double cuerpoArriba_ = 15, cuerpoAbajo_ = 265;
    QString formatoPagina_;
    double yPagina_ = 280;
    int fuentePagina_ = -1;
    bool totalPaginas_ = false;
    Qt::Alignment alineacionPagina_ = Qt::AlignRight;
    QString separadorTotal_ = QStringLiteral(" / ");
    bool enCabecera_ = false;
    bool apaisado_ = false;
    bool recortarCeldas_ = false;

    std::optional<QStringList> destinos_;
    bool vistaPrevia_ = false;
    QString impresora_;
    QString ficheroSalida_;
    bool activo_ = true;
    QString error_;
    int progresoMax_ = 0, progresoPaso_ = 1, progreso_ = 0;
    double grosor_ = 0;
    std::vector<QFont> pilaFuentes_;
    std::array<std::pair<double, double>, MaxColumnas> columnas_{};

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
    std::unique_ptr<Banda> bandaCabecera_, bandaPie_;
};

}  // namespace platform

/*
 * Records a report as lists of drawing operations in millimetres and replays them on a printer, a
 * PDF or a preview. The writing calls resolve their line, measure with the current font and end in
 * Agregar, which files the operation under the current page or the repeated header. Pintar later
 * walks the pages and adds bands, header and page numbers, when the page total is known.
 * Operations refer to fonts and pictures by index into tables shared by the whole object. BeginDoc
 * or Start opens the first page, and EndDoc sends the finished recording to the preview or
 * straight to a target.
 */
#include "TMWPrintObject.h"

#include "Prompt.h"
#include "Translate.h"
#include "VistaPrevia.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <cmath>
#include <variant>

namespace platform {

namespace {

// Texts are measured at the resolution of the PDF output, so that what fits on paper fits in the layout.
constexpr int ResolucionMedida = 1200;

// A one-pixel picture that exists only to give font metrics a resolution. Qt stores it in dots per
// metre, so 1200 dpi becomes 47244. It is built on the first call and reused afterwards.
const QPaintDevice &DispositivoMedida()
{
    static const QImage imagen = [] {
        QImage i(1, 1, QImage::Format_RGB32);
        const int puntosPorMetro = int(std::lround(ResolucionMedida / 0.0254));
        i.setDotsPerMeterX(puntosPorMetro);
        i.setDotsPerMeterY(puntosPorMetro);
        return i;
    }();
    return imagen;
}

double PuntosAMm(double puntos) { return puntos * 25.4 / ResolucionMedida; }

// The font in pixels of the fixed resolution: texts are laid out there on every device, which only scales them, so
// that a PDF made at 96 dpi places every word where one made at 1200 dpi does.
QFont FuenteFija(const QFont &fuente)
{
    QFont f(fuente);
    // A font sized in pixels reports a point size of -1 and is taken as 10 points. At 1200 dpi, 10
    // points are 166.67 pixels, rounded to 167.
    const double puntos = fuente.pointSizeF() > 0 ? fuente.pointSizeF() : 10;
    f.setPixelSize(int(std::lround(puntos * ResolucionMedida / 72.0)));
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

QFontMetricsF Medidas(const QFont &fuente) { return QFontMetricsF(FuenteFija(fuente), &DispositivoMedida()); }

}  // namespace

// One recorded drawing step, with positions in mm. `fuente` and `imagen` are indexes into
// `fuentes_` and `imagenes_`, so those tables must keep their order as long as a recorded
// operation exists.
struct TMWPrintObject::Operacion {
    struct Linea {
        QPointF desde, hasta;
        QColor color;
        double grosor;  // pixels
    };
    struct Texto {
        QRectF caja;  // mm; the text is aligned inside
        Qt::Alignment alineacion;
        QString texto;
        int fuente;
        QColor color;
    };
    struct Caja {
        QRectF caja;
        QColor relleno, marco;
        double grosor = 0;  // pixels
    };
    struct Imagen {
        QRectF caja;
        int imagen;
        bool nitido;
    };
    // The function runs when the page is painted, possibly several times, so whatever it captures
    // must still be valid then and must not be used up by the first call.
    struct Dibujo {
        QRectF caja;
        QSizeF tamano;
        std::function<void(QPainter &)> dibujo;
    };
    std::variant<Texto, Caja, Imagen, Linea, Dibujo> v;
};

// Operations are painted in the order they were added, so a background has to be recorded before
// the text on it.
struct TMWPrintObject::Pagina {
    std::vector<Operacion> ops;
};

// A band may have lines without a box, or a box without lines. A line whose text is empty or whose
// font index is still -1 is not painted.
struct TMWPrintObject::Banda {
    struct LineaFija {
        QString texto;
        int fuente = -1;
        QColor color;
        Qt::Alignment alineacion = Qt::AlignLeft;
        double y = 0;
    };
    std::optional<QRectF> caja;
    bool marco = false;
    double grosor = 0;
    QColor relleno;
    std::array<LineaFija, 10> lineas;
};

// The PDF entry is added last, so this list is never empty. BeginDoc therefore finds no target
// only when SetTargets was given an empty list.
QStringList TMWPrintObject::DestinosInstalados()
{
    QStringList destinos = QPrinterInfo::availablePrinterNames();
    destinos << EntradaPdf();
    return destinos;
}

// Only the shown name is translated. Targets are compared with the untranslated EntradaPdf, so the
// translated text must not be passed back as a destination.
QString TMWPrintObject::NombreMostrado(const QString &destino)
{
    return destino.compare(EntradaPdf(), Qt::CaseInsensitive) == 0 ? Translate("PDF file") : destino;
}

int TMWPrintObject::PageCount() const { return int(paginas_.size()); }

TMWPrintObject::TMWPrintObject() { SetFont(QStringLiteral("Arial"), 10); }

// Defined here, where Pagina and Banda are complete types, because the unique_ptr and vector
// members need that to destroy them.
TMWPrintObject::~TMWPrintObject() = default;

// `izquierda` and `derecha` are both positions from the paper's left edge, not widths: the
// defaults 15 and 195 leave 180 mm between them.
void TMWPrintObject::SetMargins(double arriba, double abajo, double izquierda, double derecha)
{
    arriba_ = arriba;
    abajo_ = abajo;
    izquierda_ = izquierda;
    derecha_ = derecha;
}

void TMWPrintObject::SetPageNumbers(const QString &formato, double y, const QFont &fuente, bool total,
                                    Qt::Alignment alineacion, const QString &separador)
{
    formatoPagina_ = formato;
    yPagina_ = y;
    fuentePagina_ = IndiceDe(fuente);
    totalPaginas_ = total;
    alineacionPagina_ = alineacion;
    separadorTotal_ = separador;
}

// Creates the band on first use, so its box and its lines can be set in either order.
TMWPrintObject::Banda &TMWPrintObject::Definida(std::unique_ptr<Banda> &banda)
{
    if (!banda)
        banda = std::make_unique<Banda>();
    return *banda;
}

void TMWPrintObject::DefinirCaja(Banda &banda, double x1, double y1, double x2, double y2, bool marco, double grosor,
                                 const QColor &relleno)
{
    // Normalized, so the two corners can be given in any order.
    banda.caja = QRectF(QPointF(x1, y1), QPointF(x2, y2)).normalized();
    banda.marco = marco;
    banda.grosor = grosor;
    banda.relleno = relleno;
}

void TMWPrintObject::SetHeaderBand(double x1, double y1, double x2, double y2, bool marco, double grosor,
                                   const QColor &relleno)
{
    DefinirCaja(Definida(bandaCabecera_), x1, y1, x2, y2, marco, grosor, relleno);
}

void TMWPrintObject::SetFooterBand(double x1, double y1, double x2, double y2, bool marco, double grosor,
                                   const QColor &relleno)
{
    DefinirCaja(Definida(bandaPie_), x1, y1, x2, y2, marco, grosor, relleno);
}

void TMWPrintObject::DefinirLinea(Banda &banda, int n, const QString &texto, const QFont &fuente, const QColor &color,
                                  Qt::Alignment alineacion, double y)
{
    if (n < 1 || n > int(banda.lineas.size()))
        return;
    QFont f = fuente;
    f.setHintingPreference(QFont::PreferNoHinting);
    banda.lineas[std::size_t(n - 1)] = {texto, IndiceDe(f), color, alineacion, y};
}

void TMWPrintObject::SetHeaderLine(int n, const QString &texto, const QFont &fuente, const QColor &color,
                                   Qt::Alignment alineacion, double y)
{
    DefinirLinea(Definida(bandaCabecera_), n, texto, fuente, color, alineacion, y);
}

void TMWPrintObject::SetFooterLine(int n, const QString &texto, const QFont &fuente, const QColor &color,
                                   Qt::Alignment alineacion, double y)
{
    DefinirLinea(Definida(bandaPie_), n, texto, fuente, color, alineacion, y);
}

// Begins an empty header and drops the one recorded before. Until EndHeader, Agregar sends
// operations here instead of to the page, while the writing position still moves as usual.
void TMWPrintObject::BeginHeader()
{
    cabecera_ = std::make_unique<Pagina>();
    enCabecera_ = true;
}

void TMWPrintObject::EndHeader() { enCabecera_ = false; }

// Only the pages are dropped. The header and bands stay, and so must the font and picture tables,
// since their operations still hold indexes into them.
void TMWPrintObject::Start()
{
    paginas_.clear();
    paginas_.emplace_back();
    y_ = cuerpoArriba_;
}

void TMWPrintObject::NewPage()
{
    if (!activo_)
        return;
    paginas_.emplace_back();
    y_ = cuerpoArriba_;
}

// Leaves the object inactive when there is no target, so Agregar and NewPage then do nothing. A
// later successful call makes it active again.
bool TMWPrintObject::BeginDoc()
{
    error_.clear();
    progreso_ = 0;
    if (Targets().isEmpty()) {
        activo_ = false;
        paginas_.clear();
        error_ = TextoSinImpresoras();
        ShowError(error_);
        return false;
    }
    activo_ = true;
    Start();
    return true;
}

bool TMWPrintObject::PrintTo(const QString &destino, const QString &ficheroPdf) const
{
    // The PDF entry is not a printer name, so it is handled before a QPrinter is looked up.
    // Without a file name it fails.
    if (destino.compare(EntradaPdf(), Qt::CaseInsensitive) == 0)
        return !ficheroPdf.isEmpty() && SaveAsPdf(ficheroPdf);
    QPrinter impresora(QPrinter::HighResolution);
    impresora.setPrinterName(destino);
    if (!impresora.isValid())
        return false;
    return Print(impresora);
}

bool TMWPrintObject::EndDoc(QWidget *padre)
{
    if (!activo_)
        return false;
    // With the preview on, the result is true whatever the user does in the window; only direct
    // printing can set the error here.
    if (vistaPrevia_) {
        TVistaPrevia vista(*this, Targets(), padre);
        vista.exec();
        return true;
    }
    // Without a chosen printer the first target is used, or an empty name when the list is empty.
    const QString destino = impresora_.isEmpty() ? Targets().value(0) : impresora_;
    if (PrintTo(destino, ficheroSalida_))
        return true;
    error_ = QStringLiteral("Cannot print on ") + destino;
    return false;
}

// Starts from a new QFont, so no attribute of the previous font carries over. A size of zero or
// less becomes 10, as Qt accepts only positive point sizes. Like every change of `fuente_`, this
// must reset `indiceFuente_`, or later texts would be recorded with the old font.
void TMWPrintObject::SetFont(const QString &familia, double puntos, bool negrita)
{
    fuente_ = QFont(familia);
    fuente_.setPointSizeF(puntos > 0 ? puntos : 10);
    fuente_.setBold(negrita);
    fuente_.setHintingPreference(QFont::PreferNoHinting);
    indiceFuente_ = -1;
}

void TMWPrintObject::SetFontSize(double puntos)
{
    fuente_.setPointSizeF(puntos > 0 ? puntos : 10);
    indiceFuente_ = -1;
}

void TMWPrintObject::SetFontBold(bool negrita)
{
    fuente_.setBold(negrita);
    indiceFuente_ = -1;
}

void TMWPrintObject::PushFont() { pilaFuentes_.push_back(fuente_); }

// Each PopFont undoes the latest PushFont; with nothing saved, the font stays as it is.
void TMWPrintObject::PopFont()
{
    if (pilaFuentes_.empty())
        return;
    fuente_ = pilaFuentes_.back();
    pilaFuentes_.pop_back();
    indiceFuente_ = -1;
}

// Equal fonts share one entry. Entries are only ever appended, so an index already recorded in an
// operation, a band or the page number stays valid.
int TMWPrintObject::IndiceDe(const QFont &fuente)
{
    for (std::size_t i = 0; i < fuentes_.size(); ++i)
        if (fuentes_[i] == fuente)
            return int(i);
    fuentes_.push_back(fuente);
    return int(fuentes_.size()) - 1;
}

// The index is looked up once per font change and cached, with -1 meaning not looked up yet.
int TMWPrintObject::IndiceFuente()
{
    if (indiceFuente_ < 0)
        indiceFuente_ = IndiceDe(fuente_);
    return indiceFuente_;
}

double TMWPrintObject::LineHeight() const
{
    return PuntosAMm(Medidas(fuente_).lineSpacing());
}

void TMWPrintObject::NextLine() { y_ += LineHeight(); }

void TMWPrintObject::NextLines(int n)
{
    for (int i = 0; i < n; ++i) {
        // Moves only if a whole line still fits after the move. With lines of 5 mm and the body
        // ending at 265, a position of 250 goes to 255 and 260, and the next step starts a new
        // page. The lines not yet moved are dropped there. The small tolerance keeps rounding from
        // breaking a line that fits exactly.
        if (y_ + 2 * LineHeight() > cuerpoAbajo_ + 1e-9) {
            NewPage();
            break;
        }
        y_ += LineHeight();
    }
}

void TMWPrintObject::AdvanceLines(int n)
{
    for (int i = 0; i < n; ++i)
        y_ += LineHeight();
}

// The two constants are passed unchanged, so an exact comparison is enough. LineaSiguiente changes
// `y_`, so each writing call must resolve its `y` exactly once.
double TMWPrintObject::Linea(double y)
{
    if (y == LineaSiguiente) {
        y_ += LineHeight();
        return y_;
    }
    if (y == LineaActual)
        return y_;
    return y;
}

int TMWPrintObject::LinesLeft() const
{
    // From 250 to 265 with lines of 5 mm there are 3 left. The tolerance keeps a quotient such as
    // 2.9999999999 from being counted as 2, and a position below the body gives 0.
    return std::max(0, int(std::floor((cuerpoAbajo_ - y_) / LineHeight() + 1e-9)));
}

double TMWPrintObject::TextWidth(const QString &texto) const
{
    return PuntosAMm(Medidas(fuente_).horizontalAdvance(texto));
}

void TMWPrintObject::Agregar(Operacion op)
{
    if (!activo_)
        return;
    if (enCabecera_ && cabecera_)
        cabecera_->ops.push_back(std::move(op));
    else {
        // Drawing without a begun document opens the first page here, which also puts the writing
        // position at the top of the body.
        if (paginas_.empty())
            Start();
        paginas_.back().ops.push_back(std::move(op));
    }
}

void TMWPrintObject::WriteCell(double x, double y, double ancho, Qt::Alignment alineacion, const QString &texto)
{
    // Resolved before the early return, so an empty text with LineaSiguiente still moves down a
    // line and the rows keep their spacing.
    y = Linea(y);
    if (texto.isEmpty() || !activo_)
        return;
    QString escrito = texto;
    // The width goes back from mm to measuring pixels, 25.4 mm being 1200. Without eliding, a text
    // that is too wide is recorded whole and runs past the cell, as Pintar does not clip it.
    if (recortarCeldas_ && TextWidth(texto) > ancho)
        escrito = Medidas(fuente_).elidedText(texto, Qt::ElideRight, std::max(0.0, ancho) * ResolucionMedida / 25.4);
    Agregar({Operacion::Texto{QRectF(x, y, ancho, LineHeight()), alineacion | Qt::AlignVCenter, escrito,
                              IndiceFuente(), colorTexto_}});
}

void TMWPrintObject::WriteLine(double x, double y, const QString &texto)
{
    // The extra millimetre keeps the cell wider than its text, so SetElideCells never shortens a
    // text written this way.
    WriteCell(x, y, TextWidth(texto) + 1, Qt::AlignLeft, texto);
}

void TMWPrintObject::WriteLineRight(double x, double y, const QString &texto)
{
    const double ancho = TextWidth(texto) + 1;
    WriteCell(x - ancho, y, ancho, Qt::AlignRight, texto);
}

void TMWPrintObject::WriteLineCenter(double y, const QString &texto)
{
    WriteCell(izquierda_, y, derecha_ - izquierda_, Qt::AlignHCenter, texto);
}

void TMWPrintObject::DrawBox(double x1, double y1, double x2, double y2)
{
    // With neither fill nor frame nothing would show. Both colours start invalid, so boxes appear
    // only once one of them is set.
    if (!colorRelleno_.isValid() && !colorMarco_.isValid())
        return;
    Agregar({Operacion::Caja{QRectF(QPointF(x1, y1), QPointF(x2, y2)).normalized(), colorRelleno_, colorMarco_,
                             grosor_}});
}

void TMWPrintObject::DrawLine(double x1, double y1, double x2, double y2)
{
    // Unlike a box, a line is always visible: an invalid pen colour falls back to black.
    Agregar({Operacion::Linea{QPointF(x1, y1), QPointF(x2, y2), colorMarco_.isValid() ? colorMarco_ : QColor(Qt::black),
                              grosor_}});
}

bool TMWPrintObject::SetColumn(int n, double izquierda, double ancho)
{
    if (n < 1 || n > MaxColumnas) {
        ShowError(QStringLiteral("Column value must be between 1 and %1.").arg(MaxColumnas));
        return false;
    }
    columnas_[std::size_t(n - 1)] = {izquierda, ancho};
    return true;
}

double TMWPrintObject::ColumnLeft(int n) const
{
    return n >= 1 && n <= MaxColumnas ? columnas_[std::size_t(n - 1)].first : 0;
}

double TMWPrintObject::ColumnWidth(int n) const
{
    return n >= 1 && n <= MaxColumnas ? columnas_[std::size_t(n - 1)].second : 0;
}

void TMWPrintObject::WriteColumn(int n, Qt::Alignment alineacion, const QString &texto, double y)
{
    // An unknown column writes nothing but still resolves `y`, so LineaSiguiente moves the
    // position as it would for a valid column.
    if (n < 1 || n > MaxColumnas) {
        Linea(y);
        return;
    }
    WriteCell(ColumnLeft(n), y, ColumnWidth(n), alineacion, texto);
}

void TMWPrintObject::DrawImage(double x, double y, double ancho, double alto, const QImage &imagen, bool nitido)
{
    if (imagen.isNull() || ancho <= 0 || alto <= 0)
        return;
    // The operation keeps the position in this list. QImage shares its data implicitly, so storing
    // it does not duplicate the pixels.
    imagenes_.push_back(imagen);
    Agregar({Operacion::Imagen{QRectF(x, y, ancho, alto), int(imagenes_.size()) - 1, nitido}});
}

void TMWPrintObject::DrawPainting(double x, double y, double ancho, double alto, const QSizeF &tamano,
                                  std::function<void(QPainter &)> dibujo)
{
    // Pintar divides by the width and height of `tamano`, so an empty size is refused here.
    if (!dibujo || ancho <= 0 || alto <= 0 || tamano.isEmpty())
        return;
    Agregar({Operacion::Dibujo{QRectF(x, y, ancho, alto), tamano, std::move(dibujo)}});
}

// Changes nothing in the recording, so the same pages can be painted again for a preview and then
// for the printer.
bool TMWPrintObject::Pintar(QPagedPaintDevice &dispositivo) const
{
    QPainter p;
    if (!p.begin(&dispositivo))
        return false;
    // Everything is drawn in pixels of the fixed resolution, scaled to the device.
    const double reduccionX = dispositivo.logicalDpiX() / double(ResolucionMedida);
    const double reduccionY = dispositivo.logicalDpiY() / double(ResolucionMedida);
    p.scale(reduccionX, reduccionY);
    const double escala = ResolucionMedida / 25.4;
    const double escalaY = escala;
    auto rect = [&](const QRectF &mm) {
        return QRectF(mm.x() * escala, mm.y() * escalaY, mm.width() * escala, mm.height() * escalaY);
    };
    // Converted once per run, in the order of `fuentes_`, so the recorded indexes apply to this
    // list too.
    std::vector<QFont> fuentes;
    for (const QFont &f : fuentes_)
        fuentes.push_back(FuenteFija(f));
    // Line widths in pixels at 96 dpi; 0 the device's thinnest line.
    auto pluma = [&](const QColor &color, double grosor) {
        // One pixel at 96 dpi is 12.5 units here. A pen of width 0 is cosmetic in Qt and ignores
        // the scale.
        return grosor > 0 ? QPen(color, grosor / PixelesPorPulgada * ResolucionMedida) : QPen(color, 0);
    };
    auto pintar = [&](const Operacion &op) {
        if (const auto *t = std::get_if<Operacion::Texto>(&op.v)) {
            p.setFont(fuentes[std::size_t(t->fuente)]);
            p.setPen(t->color);
            p.drawText(rect(t->caja), int(t->alineacion) | Qt::TextDontClip | Qt::TextSingleLine, t->texto);
        } else if (const auto *c = std::get_if<Operacion::Caja>(&op.v)) {
            p.setPen(c->marco.isValid() ? pluma(c->marco, c->grosor) : QPen(Qt::NoPen));
            p.setBrush(c->relleno.isValid() ? QBrush(c->relleno) : QBrush(Qt::NoBrush));
            p.drawRect(rect(c->caja));
        } else if (const auto *l = std::get_if<Operacion::Linea>(&op.v)) {
            p.setPen(pluma(l->color, l->grosor));
            p.drawLine(QPointF(l->desde.x() * escala, l->desde.y() * escalaY),
                       QPointF(l->hasta.x() * escala, l->hasta.y() * escalaY));
        } else if (const auto *i = std::get_if<Operacion::Imagen>(&op.v)) {
            const QRectF destino = rect(i->caja);
            const QImage &imagen = imagenes_[std::size_t(i->imagen)];
            if (i->nitido) {
                // Enlarged here, pixel by pixel, so that no viewer smooths the edges.
                const QSize tamano(int(std::lround(destino.width() * reduccionX)),
                                   int(std::lround(destino.height() * reduccionY)));
                // The size is in device pixels: 30 mm are 1417.3 units, which at 600 dpi halve to
                // 709 pixels. The fast transformation repeats pixels without blending them.
                const QImage grande = imagen.scaled(tamano, Qt::IgnoreAspectRatio, Qt::FastTransformation);
                p.drawImage(destino, grande);
            } else {
                p.setRenderHint(QPainter::SmoothPixmapTransform, true);
                p.drawImage(destino, imagen);
            }
        } else if (const auto *d = std::get_if<Operacion::Dibujo>(&op.v)) {
            const QRectF destino = rect(d->caja);
            // Saving and restoring confines the shift, scale, clip and whatever the callback sets
            // to this drawing. The callback sees an area from (0, 0) to `tamano`, stretched over
            // the rectangle and clipped to it.
            p.save();
            p.translate(destino.topLeft());
            p.scale(destino.width() / d->tamano.width(), destino.height() / d->tamano.height());
            p.setClipRect(QRectF(QPointF(0, 0), d->tamano));
            p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
            d->dibujo(p);
            p.restore();
        }
    };
    auto altoLinea = [&](int fuente) {
        return PuntosAMm(Medidas(fuentes_[std::size_t(fuente)]).lineSpacing());
    };
    // A band's box, then its lines aligned within its edges (the margins when it has no box).
    auto pintarBanda = [&](const Banda &b) {
        const double x1 = b.caja ? b.caja->left() : izquierda_, x2 = b.caja ? b.caja->right() : derecha_;
        if (b.caja && (b.relleno.isValid() || b.marco)) {
            Operacion::Caja caja{*b.caja, b.relleno, b.marco ? QColor(Qt::black) : QColor(), b.grosor};
            pintar({caja});
        }
        for (const Banda::LineaFija &l : b.lineas)
            if (!l.texto.isEmpty() && l.fuente >= 0)
                pintar({Operacion::Texto{QRectF(x1, l.y, x2 - x1, altoLinea(l.fuente)), l.alineacion | Qt::AlignVCenter,
                                         l.texto, l.fuente, l.color}});
    };
    const int total = PageCount();
    for (int n = 0; n < total; ++n) {
        // The painter already begins on the first page, so a new one is requested only from the
        // second on.
        if (n > 0 && !dispositivo.newPage())
            return false;
        // Layers from bottom to top: header band, footer band, repeated header, the page's own
        // operations, page number.
        if (bandaCabecera_)
            pintarBanda(*bandaCabecera_);
        if (bandaPie_)
            pintarBanda(*bandaPie_);
        if (cabecera_)
            for (const Operacion &op : cabecera_->ops)
                pintar(op);
        for (const Operacion &op : paginas_[std::size_t(n)].ops)
            pintar(op);
        if (!formatoPagina_.isEmpty() && fuentePagina_ >= 0) {
            // Works on a copy, as the format serves every page. With "Page %d", the default
            // separator and the total on, the second of five pages reads "Page 2 / 5".
            QString texto = QString(formatoPagina_).replace(QStringLiteral("%d"), QString::number(n + 1));
            if (totalPaginas_)
                texto += separadorTotal_ + QString::number(total);
            pintar({Operacion::Texto{QRectF(izquierda_, yPagina_, derecha_ - izquierda_, altoLinea(fuentePagina_)),
                                     alineacionPagina_ | Qt::AlignVCenter, texto, fuentePagina_, Qt::black}});
        }
    }
    return p.end();
}

// Has to run before painting begins. The full page setting puts the origin at the paper's corner
// instead of the printable area, which is what the recorded positions are measured from.
void TMWPrintObject::PrepararImpresora(QPrinter &impresora) const
{
    impresora.setPageSize(QPageSize(QPageSize::A4));
    impresora.setPageOrientation(apaisado_ ? QPageLayout::Landscape : QPageLayout::Portrait);
    impresora.setFullPage(true);
    impresora.setDocName(titulo_);
    impresora.setCreator(QStringLiteral("Kolvar"));
}

bool TMWPrintObject::Print(QPrinter &impresora) const
{
    PrepararImpresora(impresora);
    return Pintar(impresora);
}

bool TMWPrintObject::SaveAsPdf(const QString &fichero) const
{
    QPrinter impresora(QPrinter::HighResolution);
    impresora.setOutputFormat(QPrinter::PdfFormat);
    impresora.setOutputFileName(fichero);
    return Print(impresora);
}

void TMWPrintObject::Preview(QPrinter &impresora, QWidget *padre) const
{
    PrepararImpresora(impresora);
    QPrintPreviewDialog dialogo(&impresora, padre);
    dialogo.setObjectName(QStringLiteral("PreviewForm"));
    dialogo.setWindowTitle(titulo_);
    // The dialog emits this signal whenever it needs the pages, for display as well as for
    // printing, so each time the whole recording is replayed on the printer it passes.
    QObject::connect(&dialogo, &QPrintPreviewDialog::paintRequested, &dialogo,
                     [this](QPrinter *p) { Pintar(*p); });
    dialogo.exec();
}

}  // namespace platform

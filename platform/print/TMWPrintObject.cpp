#include "TMWPrintObject.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <cmath>
#include <variant>

namespace platform {

namespace {

// Texts are measured at the resolution of the PDF output, so that what fits on paper fits in the layout.
constexpr int ResolucionMedida = 1200;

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

}  // namespace

struct TMWPrintObject::Operacion {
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
    };
    struct Imagen {
        QRectF caja;
        int imagen;
        bool nitido;
    };
    std::variant<Texto, Caja, Imagen> v;
};

struct TMWPrintObject::Pagina {
    std::vector<Operacion> ops;
};

int TMWPrintObject::PageCount() const { return int(paginas_.size()); }

TMWPrintObject::TMWPrintObject() { SetFont(QStringLiteral("Arial"), 10); }

TMWPrintObject::~TMWPrintObject() = default;

void TMWPrintObject::SetMargins(double arriba, double abajo, double izquierda, double derecha)
{
    arriba_ = arriba;
    abajo_ = abajo;
    izquierda_ = izquierda;
    derecha_ = derecha;
}

void TMWPrintObject::SetPageNumbers(const QString &formato, double y, const QFont &fuente, bool total)
{
    formatoPagina_ = formato;
    yPagina_ = y;
    fuentes_.push_back(fuente);
    fuentePagina_ = int(fuentes_.size()) - 1;
    totalPaginas_ = total;
}

void TMWPrintObject::BeginHeader()
{
    cabecera_ = std::make_unique<Pagina>();
    enCabecera_ = true;
}

void TMWPrintObject::EndHeader() { enCabecera_ = false; }

void TMWPrintObject::Start()
{
    paginas_.clear();
    paginas_.emplace_back();
    y_ = cuerpoArriba_;
}

void TMWPrintObject::NewPage()
{
    paginas_.emplace_back();
    y_ = cuerpoArriba_;
}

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

int TMWPrintObject::IndiceFuente()
{
    if (indiceFuente_ < 0) {
        for (std::size_t i = 0; i < fuentes_.size(); ++i)
            if (fuentes_[i] == fuente_)
                return indiceFuente_ = int(i);
        fuentes_.push_back(fuente_);
        indiceFuente_ = int(fuentes_.size()) - 1;
    }
    return indiceFuente_;
}

double TMWPrintObject::LineHeight() const
{
    return PuntosAMm(QFontMetricsF(fuente_, &DispositivoMedida()).lineSpacing());
}

void TMWPrintObject::NextLine() { y_ += LineHeight(); }

void TMWPrintObject::NextLines(int n)
{
    for (int i = 0; i < n; ++i) {
        if (y_ + 2 * LineHeight() > cuerpoAbajo_ + 1e-9) {
            NewPage();
            break;
        }
        y_ += LineHeight();
    }
}

int TMWPrintObject::LinesLeft() const
{
    return std::max(0, int(std::floor((cuerpoAbajo_ - y_) / LineHeight() + 1e-9)));
}

double TMWPrintObject::TextWidth(const QString &texto) const
{
    return PuntosAMm(QFontMetricsF(fuente_, &DispositivoMedida()).horizontalAdvance(texto));
}

void TMWPrintObject::Agregar(Operacion op)
{
    if (enCabecera_ && cabecera_)
        cabecera_->ops.push_back(std::move(op));
    else {
        if (paginas_.empty())
            Start();
        paginas_.back().ops.push_back(std::move(op));
    }
}

void TMWPrintObject::WriteCell(double x, double y, double ancho, Qt::Alignment alineacion, const QString &texto)
{
    if (texto.isEmpty())
        return;
    Agregar({Operacion::Texto{QRectF(x, y, ancho, LineHeight()), alineacion | Qt::AlignVCenter, texto,
                              IndiceFuente(), colorTexto_}});
}

void TMWPrintObject::WriteLine(double x, double y, const QString &texto)
{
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
    if (!colorRelleno_.isValid() && !colorMarco_.isValid())
        return;
    Agregar({Operacion::Caja{QRectF(QPointF(x1, y1), QPointF(x2, y2)).normalized(), colorRelleno_, colorMarco_}});
}

void TMWPrintObject::DrawImage(double x, double y, double ancho, double alto, const QImage &imagen, bool nitido)
{
    if (imagen.isNull() || ancho <= 0 || alto <= 0)
        return;
    imagenes_.push_back(imagen);
    Agregar({Operacion::Imagen{QRectF(x, y, ancho, alto), int(imagenes_.size()) - 1, nitido}});
}

bool TMWPrintObject::Pintar(QPagedPaintDevice &dispositivo) const
{
    QPainter p;
    if (!p.begin(&dispositivo))
        return false;
    const double escala = dispositivo.logicalDpiX() / 25.4;
    const double escalaY = dispositivo.logicalDpiY() / 25.4;
    auto rect = [&](const QRectF &mm) {
        return QRectF(mm.x() * escala, mm.y() * escalaY, mm.width() * escala, mm.height() * escalaY);
    };
    std::vector<QFont> fuentes;
    for (const QFont &f : fuentes_)
        fuentes.emplace_back(f, &dispositivo);
    auto pintar = [&](const Operacion &op) {
        if (const auto *t = std::get_if<Operacion::Texto>(&op.v)) {
            p.setFont(fuentes[std::size_t(t->fuente)]);
            p.setPen(t->color);
            p.drawText(rect(t->caja), int(t->alineacion) | Qt::TextDontClip | Qt::TextSingleLine, t->texto);
        } else if (const auto *c = std::get_if<Operacion::Caja>(&op.v)) {
            p.setPen(c->marco.isValid() ? QPen(c->marco, 0) : QPen(Qt::NoPen));
            p.setBrush(c->relleno.isValid() ? QBrush(c->relleno) : QBrush(Qt::NoBrush));
            p.drawRect(rect(c->caja));
        } else if (const auto *i = std::get_if<Operacion::Imagen>(&op.v)) {
            const QRectF destino = rect(i->caja);
            const QImage &imagen = imagenes_[std::size_t(i->imagen)];
            if (i->nitido) {
                // Enlarged here, pixel by pixel, so that no viewer smooths the edges.
                const QImage grande = imagen.scaled(destino.size().toSize(), Qt::IgnoreAspectRatio,
                                                    Qt::FastTransformation);
                p.drawImage(destino, grande);
            } else {
                p.setRenderHint(QPainter::SmoothPixmapTransform, true);
                p.drawImage(destino, imagen);
            }
        }
    };
    const int total = PageCount();
    for (int n = 0; n < total; ++n) {
        if (n > 0 && !dispositivo.newPage())
            return false;
        if (cabecera_)
            for (const Operacion &op : cabecera_->ops)
                pintar(op);
        for (const Operacion &op : paginas_[std::size_t(n)].ops)
            pintar(op);
        if (!formatoPagina_.isEmpty() && fuentePagina_ >= 0) {
            QString texto = QString(formatoPagina_).replace(QStringLiteral("%d"), QString::number(n + 1));
            if (totalPaginas_)
                texto += QStringLiteral(" / %1").arg(total);
            const QFontMetricsF m(fuentes_[std::size_t(fuentePagina_)], &DispositivoMedida());
            const double alto = PuntosAMm(m.lineSpacing());
            pintar({Operacion::Texto{QRectF(izquierda_, yPagina_, derecha_ - izquierda_, alto),
                                     Qt::AlignRight | Qt::AlignVCenter, texto, fuentePagina_, Qt::black}});
        }
    }
    return p.end();
}

namespace {

void PrepararImpresora(QPrinter &impresora, const QString &titulo, bool apaisado)
{
    impresora.setPageSize(QPageSize(QPageSize::A4));
    impresora.setPageOrientation(apaisado ? QPageLayout::Landscape : QPageLayout::Portrait);
    impresora.setFullPage(true);
    impresora.setDocName(titulo);
    impresora.setCreator(QStringLiteral("Kolvar"));
}

}  // namespace

bool TMWPrintObject::Print(QPrinter &impresora) const
{
    PrepararImpresora(impresora, titulo_, apaisado_);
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
    PrepararImpresora(impresora, titulo_, apaisado_);
    QPrintPreviewDialog dialogo(&impresora, padre);
    dialogo.setObjectName(QStringLiteral("PreviewForm"));
    dialogo.setWindowTitle(titulo_);
    QObject::connect(&dialogo, &QPrintPreviewDialog::paintRequested, &dialogo,
                     [this](QPrinter *p) { Pintar(*p); });
    dialogo.exec();
}

}  // namespace platform

#include "uPanelInformacion.h"

#include "ColorContrast.h"
#include "VclColor.h"
#include "uAjustesPresentacion.h"
#include "uGlobal.h"
#include "uLVLog.h"

#include <QFontMetrics>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QStaticText>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace timing {

using platform::ToQColor;

// A picture layer that leaves the panel's list when its car frees it.
class CapaRegistrada : public CapaPanel {
public:
    CapaRegistrada(QImage imagen, TPanelInformacion *panel) : CapaPanel(std::move(imagen)), panel_(panel) {}
    ~CapaRegistrada() override
    {
        if (panel_)
            std::erase(panel_->capas_, this);
    }
    TPanelInformacion *panel_;
};

namespace {

constexpr int SeparacionFilasPanel = 12;
constexpr int EspacioBajoCabeceraPanel = 15;
const QString FuenteFilasPanel = QStringLiteral("Arial");
const QString FuenteCabeceraPanel = QStringLiteral("Tahoma");

// The picture's average colour, what text drawn over it must read against; invalid without a picture.
QColor ColorMedio(const QImage &imagen)
{
    if (imagen.isNull())
        return {};
    return imagen.scaled(1, 1, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).pixelColor(0, 0);
}

void RectanguloRedondeado(QPainter &p, const QRectF &r, qreal esquina)
{
    // Corners as the drawing library gives them: the value is the ellipse's diameter.
    p.drawRoundedRect(r, esquina / 2, esquina / 2);
}

}  // namespace

TPanelInformacion::TPanelInformacion(QSize tamano, const QImage &fondo, ContextoPanel *contexto)
    : contexto_(contexto ? contexto : &sinContexto_), fondoImagen_(fondo), mediaFondo_(ColorMedio(fondo))
{
    if (tamano.isEmpty())
        throw std::invalid_argument("TPanelInformation needs an Image");
    base_ = QImage(tamano, QImage::Format_RGB32);
    base_.fill(Qt::white);
    filas_ = QImage(tamano, QImage::Format_ARGB32_Premultiplied);
    filas_.fill(Qt::transparent);
    timer_.setInterval(50);
    connect(&timer_, &QTimer::timeout, this, [this] { TimerAnimacion(); });
    SetTamanoFuente(30);
}

TPanelInformacion::~TPanelInformacion()
{
    for (CapaPanel *c : capas_)
        static_cast<CapaRegistrada *>(c)->panel_ = nullptr;
}

std::unique_ptr<TCapa> TPanelInformacion::NuevaCapa(const QImage &imagen)
{
    auto capa = std::make_unique<CapaRegistrada>(imagen, this);
    capas_.push_back(capa.get());
    return capa;
}

int TPanelInformacion::TipoEfectoPaso(const QString &texto)
{
    if (texto == QLatin1String("No"))
        return 0;
    if (texto == QLatin1String("Oscuro"))
        return 2;
    return 1;
}

platform::TColor TPanelInformacion::ColorEfecto(int i)
{
    if (i < 1 || i > 20)
        return 0;
    const int rojo = int(std::trunc(170 + (i - 1) * 85.0 / 19));
    const int verde = int(std::trunc((i - 1) * 255.0 / 19));
    return platform::TColor(rojo | (verde << 8));
}

QFont TPanelInformacion::FuenteFilas() const
{
    QFont f(FuenteFilasPanel);
    f.setPixelSize(std::max(1, tamanoFuente_ * 96 / 72));
    return f;
}

QFont TPanelInformacion::FuenteCabecera() const
{
    QFont f(FuenteCabeceraPanel);
    f.setPixelSize(std::max(1, int(std::trunc(tamanoFuente_ * 0.7)) * 96 / 72));
    return f;
}

void TPanelInformacion::SetColumna(int col, bool visible, int alineacion, const QString &titulo,
                                   const QString &plantilla)
{
    Columna &c = columnas_[std::size_t(col - 1)];
    c.visible = visible;
    c.alineacion = alineacion;
    c.titulo = titulo.toUpper();
    c.plantilla = plantilla;
    c.ancho = QFontMetrics(FuenteFilas()).horizontalAdvance(plantilla);
}

void TPanelInformacion::MostrarColumna(int col, bool visible, int ancho)
{
    Columna &c = columnas_[std::size_t(col - 1)];
    c.visible = visible;
    if (ancho > 0)
        c.ancho = ancho;
}

void TPanelInformacion::SetTamanoFuente(int tamano)
{
    if (tamano <= 0) {
        QString texto;
        for (const Columna &c : columnas_)
            if (c.visible)
                texto += c.plantilla + QLatin1Char(' ');
        const int disponible = base_.width() - 6 - 2 * MargenIzquierdo;
        int elegido = 4;
        for (int s = 5; s < 400; ++s) {
            QFont f(FuenteFilasPanel);
            f.setPixelSize(s * 96 / 72);
            if (QFontMetrics(f).horizontalAdvance(texto) > disponible)
                break;
            elegido = s;
        }
        tamanoFuente_ = elegido;
    } else {
        tamanoFuente_ = tamano;
    }
    fuente_ = FuenteFilas();
    fuenteNegrita_ = fuente_;
    fuenteNegrita_.setBold(true);
    for (Columna &c : columnas_)
        c.ancho = QFontMetrics(fuente_).horizontalAdvance(c.plantilla);
    CalcularColumnas();
    altoFila_ = QFontMetrics(fuente_).height();
    maxFilas_ = 10;
    for (int r = 11; r <= 99; ++r) {
        if (TopFila(r) + altoFila_ + 10 > base_.height())
            break;
        maxFilas_ = r;
    }
    if (lista_)
        Actualizar(lista_);
}

void TPanelInformacion::CalcularColumnas()
{
    const QFontMetrics cabecera(FuenteCabecera());
    altoCabecera_ = titulo_.isEmpty() ? cabecera.height() : 2 * cabecera.height() + 2;
    const QFontMetrics filas(fuente_);
    separacion_ = filas.horizontalAdvance(QLatin1Char(' ')) / 2;
    int total = 0;
    for (int i = 0; i < NumColumnas; ++i)
        if (columnas_[std::size_t(i)].visible && i != 5)
            total += columnas_[std::size_t(i)].ancho + separacion_;
    total += 6 - separacion_;
    const int minimo = filas.horizontalAdvance(QStringLiteral("XXXX"));
    Columna &piloto = columnas_[5];
    if (base_.width() > total)
        piloto.ancho = std::max(base_.width() - total - MargenIzquierdo - separacion_, minimo);
    else if (base_.width() < total)
        piloto.ancho = minimo;
    else
        piloto.ancho = 0;
    totalAncho_ = total + piloto.ancho;
}

void TPanelInformacion::SetFondo(const QImage &fondo)
{
    fondoImagen_ = fondo;
    mediaFondo_ = ColorMedio(fondo);
}

void TPanelInformacion::Redimensionar(QSize tamano)
{
    if (tamano.isEmpty() || tamano == base_.size())
        return;
    base_ = QImage(tamano, QImage::Format_RGB32);
    filas_ = QImage(tamano, QImage::Format_ARGB32_Premultiplied);
    filas_.fill(Qt::transparent);
    SetTamanoFuente(tamanoFuente_);
}

void TPanelInformacion::Actualizar(const TListaCoches *lista)
{
    lista_ = lista;
    PintarFondo();
    Repintar();
}

void TPanelInformacion::PintarFondo()
{
    QPainter p(&base_);
    if (!fondoImagen_.isNull())
        p.drawImage(base_.rect(), fondoImagen_);
    else
        p.fillRect(base_.rect(), ToQColor(ColorFondo));
    PintarCabecera(p);
}

void TPanelInformacion::PintarCabecera(QPainter &p)
{
    QFont f = FuenteCabecera();
    p.setPen(ToQColor(ColorTextoCabecera));
    const QFontMetrics fm(f);
    int y = MargenSuperior;
    if (!titulo_.isEmpty()) {
        f.setBold(true);
        p.setFont(f);
        const int ancho = QFontMetrics(f).horizontalAdvance(titulo_);
        p.drawText(QPoint((base_.width() - ancho) / 2 + MargenIzquierdo + 3, y + fm.ascent()), titulo_);
        y += fm.height() + 2;
        f.setBold(false);
    }
    p.setFont(f);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(ToQColor(ColorCabecera));
    p.setPen(QPen(ToQColor(ColorCabecera), 1));
    RectanguloRedondeado(p, QRectF(MargenIzquierdo, y, totalAncho_, fm.height()), 20);
    p.setPen(ToQColor(ColorTextoCabecera));
    int x = MargenIzquierdo + 3;
    for (const Columna &c : columnas_) {
        if (!c.visible)
            continue;
        const int w = fm.horizontalAdvance(c.titulo);
        int tx = x;
        if (c.alineacion == Derecha)
            tx = x + c.ancho - w - 3;
        else if (c.alineacion == Centro)
            tx = x + (c.ancho - w) / 2;
        p.save();
        p.setClipRect(QRect(x, y, c.ancho, fm.height()));
        p.drawText(QPoint(tx, y + fm.ascent()), c.titulo);
        p.restore();
        x += c.ancho + separacion_;
    }
}

int TPanelInformacion::TopFila(int r) const
{
    return MargenSuperior + altoCabecera_ + EspacioBajoCabeceraPanel + (r - 1) * (altoFila_ + SeparacionFilasPanel);
}

void TPanelInformacion::AsignarDesplazamiento(int primero)
{
    if (primero == desplazamiento_)
        return;
    desplazamiento_ = primero < 10 ? 0 : primero;
    Repintar();
}

void TPanelInformacion::SetMaxFilas(int n)
{
    if (n == maxFilas_)
        return;
    maxFilas_ = n;
    Repintar();
}

void TPanelInformacion::ArrancarTimer()
{
    if (!timer_.isActive())
        timer_.start();
}

void TPanelInformacion::TimerAnimacion()
{
    for (int *c : {&contadorPaso_, &contadorLider_, &contadorRapida_})
        if (*c > 0)
            --*c;
    Repintar();
    if (contadorPaso_ == 0 && contadorLider_ == 0 && contadorRapida_ == 0)
        timer_.stop();
}

bool TPanelInformacion::FilaDibujada(const TCoche *c) const
{
    return pintados_.contains(const_cast<TCoche *>(c)) && !ocultos_.contains(const_cast<TCoche *>(c));
}

platform::TColor TPanelInformacion::ColorTextoFila(const TCoche *c) const { return coloresTexto_.value(c, 0); }

void TPanelInformacion::Repintar()
{
    filas_.fill(Qt::transparent);
    pintados_.clear();
    ocultos_.clear();
    coloresTexto_.clear();
    filaDe_.clear();
    separador_ = false;
    if (lista_)
        PintarLista();
    if (Cambiado)
        Cambiado();
}

void TPanelInformacion::PintarLista()
{
    const TListaCoches &lista = *lista_;
    if (!lista.isEmpty() && lista.first() != lider_ && lista.first()->TotalTiempo > 0) {
        lider_ = lista.first();
        contadorLider_ = 6;
        ArrancarTimer();
    }
    QPainter p(&filas_);
    p.setFont(fuente_);
    const auto ultima = maxFilas_ + 1;
    int r = 1;
    auto pintar = [&](int desde, int hasta) {
        for (int i = desde; i < hasta && r <= ultima; ++i, ++r)
            PintarFila(p, *lista[i], r);
    };
    if (desplazamiento_ >= 10 && lista.size() > maxFilas_) {
        pintar(0, std::min<int>(10, int(lista.size())));
        const int desde = std::min<int>(desplazamiento_, int(lista.size()));
        if (desde < lista.size() && lista.size() > 10 && lista[desde]->Posicion != lista[9]->Posicion + 1) {
            separador_ = true;
            p.setPen(QPen(ToQColor(ColorSeparador), 2));
            const int y = TopFila(11) - 4;
            p.drawLine(MargenIzquierdo, y, MargenIzquierdo + totalAncho_, y);
        }
        r = 11;
        pintar(desde, int(lista.size()));
    } else {
        desplazamiento_ = 0;
        pintar(0, int(lista.size()));
    }
    // Layers of cars not painted stay hidden.
    for (CapaPanel *c : capas_)
        c->Visible = false;
    for (TCoche *c : pintados_) {
        auto ver = [&](TCapa *capa, int col, bool foto) {
            auto *cp = dynamic_cast<CapaPanel *>(capa);
            if (!cp)
                return;
            const Columna &columna = columnas_[std::size_t(col - 1)];
            cp->Visible = columna.visible && !ocultos_.contains(c);
            if (!cp->Visible)
                return;
            int x = MargenIzquierdo + 3;
            for (int k = 0; k < col - 1; ++k)
                if (columnas_[std::size_t(k)].visible)
                    x += columnas_[std::size_t(k)].ancho + separacion_;
            const int y = TopFila(filaDe_.value(c));
            if (foto) {
                const int h = columna.ancho * 2 / 3;
                cp->Destino = QRect(x, y + (altoFila_ - h) / 2, columna.ancho, h);
            } else {
                cp->Destino = QRect(x - 1, y - 2, columna.ancho + 2, altoFila_ + 3);
            }
        };
        ver(c->CapaBandera.get(), 5, false);
        ver(c->CapaFoto.get(), 7, true);
    }
}

void TPanelInformacion::PintarFila(QPainter &p, TCoche &c, int r)
{
    pintados_.append(&c);
    filaDe_.insert(&c, r);
    const int y = TopFila(r);
    int x = MargenIzquierdo + 3;
    const int rapida = contexto_->NumeroVueltaRapida();
    QColor texto;
    bool noCorre = false;
    bool parado = false;
    if (contexto_->RelojEnMarcha() && (c.Finalizado || c.HoraSalida == 0)) {
        noCorre = true;
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(ToQColor(ColorFondoNoCorre));
        RectanguloRedondeado(p, QRectF(MargenIzquierdo - 2, y - 2, totalAncho_ + 4, altoFila_ + 4), 30);
        texto = ToQColor(ColorTextoNoCorre);
    } else {
        if (contexto_->UltimoCoche() == &c) {
            contexto_->OlvidarUltimoCoche();
            c.Destello = 20;
            contadorPaso_ = std::max(contadorPaso_, 20);
            ArrancarTimer();
        }
        if (c.Destello >= 1 && EfectoPaso != 0) {
            const int i = EfectoPaso == 1 ? c.Destello : 21 - c.Destello;
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(ToQColor(ColorEfecto(i)), 2));
            p.setBrush(Qt::NoBrush);
            RectanguloRedondeado(p, QRectF(MargenIzquierdo - 2, y - 2, totalAncho_ + 4, altoFila_ + 4), 30);
            --c.Destello;
        }
        if (c.Dorsal != 0 && c.Dorsal == rapida) {
            if (&c != rapida_) {
                rapida_ = &c;
                contadorRapida_ = 6;
                ArrancarTimer();
            }
            if (contadorRapida_ % 2 == 1) {
                ocultos_.append(&c);
                return;
            }
            // The fast-lap colour is chosen for the race window's list: it is lightened or darkened to read here.
            const platform::TColor fondo = mediaFondo_.isValid() ? platform::FromQColor(mediaFondo_) : ColorFondo;
            texto = ToQColor(platform::TextoConContraste(contexto_->ColorVueltaRapida(), fondo, 4.5));
        } else {
            if (&c == lider_ && contadorLider_ % 2 == 1) {
                ocultos_.append(&c);
                return;
            }
            texto = ToQColor(&c == lider_ || r % 2 == 1 ? ColorTextoImpar : ColorTextoPar);
        }
        if (!c.Finalizado && c.Parado()) {
            parado = true;
            texto = ToQColor(ColorTextoParado);
        }
    }
    coloresTexto_.insert(&c, platform::TColor(texto.red() | (texto.green() << 8) | (texto.blue() << 16)));
    const bool sombra = ColorSombra != ColorFondo;
    const QColor colorSombra = ToQColor(ColorSombra);
    bool primera = true;
    for (int col = 1; col <= NumColumnas; ++col) {
        const Columna &columna = columnas_[std::size_t(col - 1)];
        if (!columna.visible)
            continue;
        p.setFont(Negrita || col == 8 ? fuenteNegrita_ : fuente_);
        if (col == 3) {
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(ToQColor(c.Color));
            RectanguloRedondeado(p, QRectF(x, y + 3, columna.ancho, altoFila_ - 6), 5);
        } else if (col != 5 && col != 7) {
            const QString t = TextoCelda(c, col);
            QColor color = texto;
            if (col == 12 && c.Vueltas >= 2 && c.Vueltas == c.VueltaMejor && c.Dorsal != rapida)
                color = QColor(0, 255, 0);
            if (col == 13 && !noCorre && !parado)
                color = QColor(0, 255, 0);
            if (parado && primera) {
                p.setRenderHint(QPainter::Antialiasing);
                p.setPen(Qt::NoPen);
                p.setBrush(ToQColor(ColorParado));
                RectanguloRedondeado(p, QRectF(x, y, columna.ancho, altoFila_), 10);
                PintarCelda(p, t, col, x, y, Qt::white);
            } else {
                PintarCelda(p, t, col, x, y, color, sombra ? colorSombra : QColor());
            }
        }
        primera = false;
        x += columna.ancho + separacion_;
    }
}

void TPanelInformacion::PintarCelda(QPainter &p, const QString &texto, int col, int x, int y, const QColor &color,
                                    const QColor &sombra)
{
    if (texto.isEmpty())
        return;
    const Columna &c = columnas_[std::size_t(col - 1)];
    // Shaped once for its width, its shadow and itself.
    QStaticText estatico(texto);
    estatico.setTextFormat(Qt::PlainText);
    estatico.prepare(QTransform(), p.font());
    int tx = x;
    if (c.alineacion != Izquierda) {
        const int w = int(std::ceil(estatico.size().width()));
        tx = c.alineacion == Derecha ? x + c.ancho - w - 3 : x + (c.ancho - w) / 2;
    }
    if (sombra.isValid()) {
        p.setPen(sombra);
        p.setClipRect(QRect(x + 2, y + 3, c.ancho, altoFila_ - 2));
        p.drawStaticText(QPoint(tx + 2, y + 2), estatico);
    }
    p.setPen(color);
    p.setClipRect(QRect(x, y + 1, c.ancho, altoFila_ - 2));
    p.drawStaticText(QPoint(tx, y), estatico);
    p.setClipping(false);
}

QString TPanelInformacion::TextoCelda(const TCoche &c, int col) const
{
    const TFilaCoche *fila = c.ItemLista;
    auto recortar = [this](QString t) {
        if (decimales_ < 3)
            t.chop(3 - std::max(decimales_, 0));
        return t;
    };
    auto tiempo = [&](ColumnaCoche columna, double valor, bool ultima) -> QString {
        if (decimales_ < 3)
            return TiempoATexto(decimales_, valor);
        if (fila)
            return fila->Texto(columna);
        if (ultima)
            return FormatearTiempo(FormatoVuelta(), valor);
        return columna == ColumnaCoche::Mejor ? TiempoATexto(3, valor) : QString();
    };
    switch (col) {
    case 1: return fila ? fila->Texto(ColumnaCoche::Pos) : QString::number(c.Posicion);
    case 2: return fila ? fila->Texto(ColumnaCoche::Num) : c.NumeroVisible();
    case 4: return c.Abreviatura;
    case 6: return fila ? fila->Texto(ColumnaCoche::Piloto) : c.Nombre;
    case 8: return fila ? fila->Texto(ColumnaCoche::Vueltas) : QString::number(c.Vueltas);
    case 9:
        return recortar(fila ? fila->Texto(ColumnaCoche::Total) : FormatearTiempo(FormatoTiempoActual, c.TotalTiempo));
    case 10: return recortar(fila ? fila->Texto(ColumnaCoche::Intervalo) : QString());
    case 11: return recortar(fila ? fila->Texto(ColumnaCoche::Gap) : QString());
    case 12: return tiempo(ColumnaCoche::Ultima, c.UltimaVuelta, true);
    case 13: return tiempo(ColumnaCoche::Mejor, c.TiempoMejor, false);
    case 14: return tiempo(ColumnaCoche::Media, c.TiempoMedio, false);
    case 15: return QString::number(c.VueltasEstimadas);
    case 16: return recortar(FormatearTiempo(FormatoTiempoActual, c.TiempoEstimado));
    case 17: return c.Marca;
    case 18: return TiempoATexto(decimales_, c.Desviacion);
    case 19: return QLocale().toString(c.Consistencia, 'f', 2) + QLatin1Char('%');
    default: return {};
    }
}

QImage TPanelInformacion::Componer() const
{
    QImage imagen = base_.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter p(&imagen);
    p.drawImage(0, 0, filas_);
    for (const CapaPanel *c : capas_)
        if (c->Visible)
            p.drawImage(c->Destino, c->Imagen);
    return imagen;
}

}  // namespace timing

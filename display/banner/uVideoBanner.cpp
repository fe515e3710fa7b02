/*
 * Draws the race standings as boxes on an image the host owns, in a full and a compact layout that
 * share one base. Disponer measures the font, resizes and blanks the image and repaints the
 * header; Dibujar takes a car list, calls Disponer when the number of rows has changed, and then
 * paints the car boxes. Iniciar, Detener and MostrarTiempo repaint just the clock's area, whose
 * place depends on the brand height found by the last header. The name of the last car to pass
 * blinks on a 200 ms timer that calls Dibujar again.
 */
#include "uVideoBanner.h"

#include "Translate.h"

#include <QFontMetrics>
#include <QPainter>

#include <cmath>

namespace timing {

namespace {

// Colours are written $00BBGGRR, as the car colours are: 0x0000FF is red and 0x00FFFF yellow.
constexpr std::uint32_t kNegro = 0x000000;
constexpr std::uint32_t kMarco = 0x333333;
constexpr std::uint32_t kMarca = 0xFF0000;  // blue
constexpr std::uint32_t kGris = 0xC0C0C0;
constexpr std::uint32_t kBlanco = 0xFFFFFF;
constexpr std::uint32_t kRojo = 0x0000FF;
constexpr std::uint32_t kVerde = 0x00FF00;
constexpr std::uint32_t kAmarillo = 0x00FFFF;
constexpr std::uint32_t kMagenta = 0xFF00FF;
constexpr int kPasosDestello = 8;

QColor Qc(std::uint32_t bgr) { return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF)); }

void Caja(QPainter &p, const QRect &r)
{
    p.fillRect(r, Qc(kNegro));
    p.setPen(Qc(kMarco));
    // Qt draws an outline one pixel past the right and bottom, so the rectangle shrinks by one to
    // keep the frame inside the box.
    p.drawRect(r.adjusted(0, 0, -1, -1));
}

// The size is truncated and never goes below 1: a 12 point base at 0.8 gives 9. Bold and italic
// are set outright, whatever the base has.
QFont Variante(const QFont &base, double escala, bool negrita = false, bool cursiva = false)
{
    QFont f = base;
    if (escala != 1.0)
        f.setPointSize(std::max(1, int(std::trunc(base.pointSize() * escala))));
    f.setBold(negrita);
    f.setItalic(cursiva);
    return f;
}

void Texto(QPainter &p, const QRect &r, int flags, const QString &t, std::uint32_t color, const QFont &f)
{
    p.setFont(f);
    p.setPen(Qc(color));
    p.drawText(r, flags, t);
}

// "ss.zzz" of a time in days: seconds of the minute and milliseconds.
QString SegundosMs(double dias)
{
    // Rounded to whole milliseconds before it is split, so seconds and milliseconds agree: 59.9996
    // s becomes 60000 ms and reads "00.000", with the minute left to the caller.
    const std::int64_t ms = std::llround(dias * 86400000.0);
    return QStringLiteral("%1.%2").arg(ms / 1000 % 60, 2, 10, QLatin1Char('0')).arg(ms % 1000, 3, 10, QLatin1Char('0'));
}

// "nn:ss.zzz" of a time in days.
QString MinutosSegundosMs(double dias)
{
    const std::int64_t ms = std::llround(dias * 86400000.0);
    return QStringLiteral("%1:").arg(ms / 60000 % 60, 2, 10, QLatin1Char('0')) + SegundosMs(dias);
}

QString DosCifrasBanner(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

}  // namespace

QString TextoVueltaBanner(double dias)
{
    const std::int64_t ms = std::llround(dias * 86400000.0);
    // A lap of a minute or more keeps its minutes: "ss.zzz" alone would show 2:52.353 as "52.353".
    return ms < 60000 ? SegundosMs(dias) : QStringLiteral("%1:").arg(ms / 60000) + SegundosMs(dias);
}

std::uint32_t ColorOscuro(std::uint32_t color)
{
    const auto canal = [color](int desplazamiento) {
        return std::uint32_t(int(((color >> desplazamiento) & 0xFF) * 0.4)) << desplazamiento;
    };
    return canal(0) | canal(8) | canal(16);
}

void DegradadoVertical(QPainter &p, const QRect &r, std::uint32_t de, std::uint32_t a)
{
    const int h = r.height();
    if (h <= 0)
        return;
    for (int i = 0; i < h; ++i) {
        std::uint32_t c = 0;
        for (int d : {0, 8, 16}) {
            const int x = int((de >> d) & 0xFF), y = int((a >> d) & 0xFF);
            // The step is divided by h, not h - 1, so the last row stops one step short of `a`:
            // from 0 to 100 over 4 rows gives 0, 25, 50 and 75.
            c |= std::uint32_t(std::clamp(x + int(std::lround(double(i) * (y - x) / h)), 0, 255)) << d;
        }
        p.setPen(Qc(c));
        p.drawLine(r.left(), r.top() + i, r.right(), r.top() + i);
    }
}

// ---------------------------------------------------------------------------------------------------------------

TBannerBase::TBannerBase(QImage &imagen, const QImage &reloj, const QImage &logo)
    : img_(imagen), reloj_(reloj), logo_(logo)
{
    timer_.setInterval(200);
    // The count drops before the redraw, so NombreVisible sees the new step. The tick that reaches
    // zero stops the timer but still draws.
    connect(&timer_, &QTimer::timeout, this, [this] {
        if (flash_ > 0)
            --flash_;
        if (flash_ <= 0)
            timer_.stop();
        Dibujar(nullptr);
    });
    FormatoTiempo = [](double dias) { return QString::number(dias * 86400.0, 'f', 3); };
}

int TBannerBase::Filas() const
{
    const int n = int(lista_.size());
    return NumeroPilotos >= 1 ? std::min(n, NumeroPilotos) : n;
}

void TBannerBase::Cambio()
{
    if (OnCambio)
        OnCambio();
}

int TBannerBase::DibujarMarca(QPainter &p, const QRect &caja, int margen)
{
    const QFont f = Variante(QFont(QStringLiteral("Arial"), font_.pointSize()), 1.2, true);
    const int alto = QFontMetrics(f).height();
    if (!logo_.isNull()) {
        p.drawImage(QRect(caja.left() + margen, margen, caja.width() - 2 * margen, alto - margen), logo_);
    } else {
        Texto(p, QRect(caja.left(), caja.top(), caja.width(), alto), Qt::AlignHCenter | Qt::AlignTop,
              QStringLiteral("Kolvar"), kMarca, f);
    }
    return alto;
}

void TBannerBase::Dibujar(const ListaBanner *lista)
{
    // The boxes read through the list's entries, so each one drawn must be a live car. The stored
    // list is the last resort, used when ListaActual is unset.
    if (lista)
        lista_ = *lista;
    else if (ListaActual)
        lista_ = ListaActual();
    // Another row count needs another image size. Otherwise the header and clock are left as they
    // stand and the car boxes simply paint over their old selves.
    if (Filas() != filasDispuestas_)
        Disponer();
    const int filas = Filas();
    for (int i = 0; i < filas; ++i)
        DibujarFila(*lista_[std::size_t(i)], i);
    filas_ = filas;
    Cambio();
}

// Has side effects, so a paint must ask exactly once per car. When UltimoCoche is not yet
// blinking, it gets 8 steps of its own and restarts the shared count flash_ at 8; every paint, the
// first included, takes one step from the car. The name shows on odd counts: hidden at 8, shown at
// 7, and so on down to shown at 1.
bool TBannerBase::NombreVisible(IBannerCar &c)
{
    if (&c == UltimoCoche && c.DestelloBanner() == 0) {
        c.SetDestelloBanner(kPasosDestello);
        flash_ = kPasosDestello;
        timer_.start();
    }
    if (c.DestelloBanner() < 1)
        return true;
    const bool visible = flash_ % 2 == 1;
    c.SetDestelloBanner(c.DestelloBanner() - 1);
    // Without this the next paint would find the car still last with no steps left and start the
    // blink anew. If another car has become the last one meanwhile, it is left alone.
    if (c.DestelloBanner() == 0 && &c == UltimoCoche)
        UltimoCoche = nullptr;
    return visible;
}

// ---------------------------------------------------------------------------------------------------------------

TVideoBanner::TVideoBanner(QImage &imagen, const QImage &reloj, const QImage &logo, const QFont &font)
    : TBannerBase(imagen, reloj, logo)
{
    SetFuente(font);
}

// `campo` is one of this object's own flags. Disponer has to see the new value, since it sizes the
// boxes, and it blanks the picture, so the cars must be drawn again after it.
void TVideoBanner::Cambiar(bool &campo, bool on)
{
    campo = on;
    Disponer();
    Dibujar(nullptr);
}

void TVideoBanner::SetMuestraDiff(bool on) { Cambiar(diff_, on); }
void TVideoBanner::SetMuestraBest(bool on) { Cambiar(best_, on); }
void TVideoBanner::SetMuestraEstimacion(bool on) { Cambiar(est_, on); }
void TVideoBanner::SetMuestraLeyenda(bool on) { Cambiar(leyenda_, on); }
void TVideoBanner::SetMuestraTitulo(bool on) { Cambiar(titulo_, on); }
void TVideoBanner::SetVertical(bool on) { Cambiar(vertical_, on); }

void TVideoBanner::SetFuente(const QFont &font)
{
    font_ = font;
    // Lays out without drawing the cars: their boxes stay black until the next Dibujar.
    Disponer();
}

QRect TVideoBanner::CajaCoche(int i) const
{
    // Side by side, box 0 follows the header and the legend: with boxW_ 120 and legendW_ 60, car 0
    // starts at x 180 and car 1 at 300. Stacked, the header fills the first slot.
    const int alto = (lineH_ + 2) * lines_;
    if (vertical_)
        return QRect(0, alto * (i + 1), boxW_, alto);
    return QRect((i + 1) * boxW_ + legendW_, 0, boxW_, alto);
}

// Built from two corners, both included, so the area is lineH_ + 1 rows high. It is right only
// after DibujarCabecera has set brandH_.
QRect TVideoBanner::AreaReloj() const { return QRect(QPoint(2, brandH_ + 2), QPoint(boxW_ - 1, brandH_ + 2 + lineH_)); }

void TVideoBanner::Disponer()
{
    const QFontMetrics fm(font_);
    boxW_ = fm.horizontalAdvance(QStringLiteral("00 0 KKKKKKKKKK"));
    lineH_ = fm.height();
    lines_ = 2 + int(diff_) + int(best_) + int(est_);
    // The legend holds its longest text in the chosen language ("Vuelta/Última" is longer than "Lap/Last").
    legendW_ = 0;
    // The stacked picture is one box wide and has no legend column; the width of 0 also tells
    // DibujarLeyenda to draw nothing.
    if (leyenda_ && !vertical_) {
        legendW_ = fm.horizontalAdvance(QStringLiteral("Lap/Last "));
        for (const auto &[texto, color] : TextosLeyenda())
            legendW_ = std::max(legendW_, fm.horizontalAdvance(texto + QLatin1Char(' ')) + 2);
    }
    filasDispuestas_ = Filas();
    const int alto = (lineH_ + 2) * lines_;
    const QSize tamano = vertical_ ? QSize(boxW_, alto * (filasDispuestas_ + 1))
                                   : QSize((filasDispuestas_ + 1) * boxW_ + legendW_, alto);
    if (img_.size() != tamano)
        img_ = QImage(tamano, QImage::Format_RGB32);
    img_.fill(Qt::black);
    DibujarCabecera();
    // Comes after the header, which sets brandH_ and would paint over the stop picture. A running
    // clock is put back by DibujarCabecera itself.
    if (!running_)
        Detener();
    DibujarLeyenda();
    Cambio();
}

void TVideoBanner::DibujarCabecera()
{
    QPainter p(&img_);
    const QRect caja(0, 0, boxW_, (lineH_ + 2) * lines_);
    Caja(p, caja);
    brandH_ = DibujarMarca(p, caja, 2);
    if (titulo_ && !Titulo.isEmpty()) {
        const QRect r(2, brandH_ + lineH_ + 4, boxW_ - 4, caja.height() - brandH_ - lineH_ - 4);
        Texto(p, r, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, Titulo, kGris, Variante(font_, 0.8));
    }
    if (running_ && !reloj_texto_.isEmpty()) {
        // MostrarTiempo opens its own painter on the image, and Qt allows one at a time, so this
        // one ends first.
        p.end();
        MostrarTiempo(reloj_texto_);
    }
}

void TVideoBanner::DibujarLeyenda()
{
    if (legendW_ <= 0)
        return;
    QPainter p(&img_);
    const QRect caja(boxW_, 0, legendW_, (lineH_ + 2) * lines_);
    Caja(p, caja);
    const auto textos = TextosLeyenda();
    for (std::size_t i = 0; i < textos.size(); ++i)
        Texto(p, QRect(caja.left() + 2, int(i) * (lineH_ + 2), legendW_ - 2, lineH_ + 2),
              Qt::AlignLeft | Qt::AlignVCenter, textos[i].first, textos[i].second, font_);
}

// The order has to follow the lines of DibujarCoche: name, laps, interval, best, estimate.
// Disponer also measures these texts, so a longer one widens the legend by itself.
std::vector<std::pair<QString, std::uint32_t>> TVideoBanner::TextosLeyenda() const
{
    std::vector<std::pair<QString, std::uint32_t>> textos{{platform::Translate("Name"), kGris},
                                                          {platform::Translate("Lap/Last"), kGris}};
    if (diff_)
        textos.emplace_back(platform::Translate("Diff"), kAmarillo);
    if (best_)
        textos.emplace_back(platform::Translate("Best"), kMagenta);
    if (est_)
        textos.emplace_back(platform::Translate("Est"), kBlanco);
    return textos;
}

QFont TVideoBanner::FuenteParada() const { return Variante(font_, 1.0, true); }

// Leaves the area blank until the next MostrarTiempo. Cambio runs while the painter is still open,
// here and in Detener and MostrarTiempo, so the handler must not paint on the image or replace it.
void TBannerBase::Iniciar()
{
    running_ = true;
    QPainter p(&img_);
    p.fillRect(AreaReloj(), Qc(kNegro));
    Cambio();
}

void TBannerBase::Detener()
{
    running_ = false;
    reloj_texto_.clear();
    QPainter p(&img_);
    const QRect area = AreaReloj();
    if (!reloj_.isNull())
        p.drawImage(area, reloj_);
    else
        p.fillRect(area, QColor(0xC8, 0xC8, 0xC8));
    Texto(p, area, Qt::AlignCenter, QStringLiteral("00:00"), kNegro, FuenteParada());
    Cambio();
}

void TVideoBanner::MostrarTiempo(const QString &texto)
{
    if (!running_)
        return;
    // Kept because Disponer blanks the image and DibujarCabecera then writes the clock again from
    // it.
    reloj_texto_ = texto;
    QPainter p(&img_);
    const QRect area = AreaReloj();
    p.fillRect(area, Qc(kNegro));
    Texto(p, area, Qt::AlignCenter, texto, kBlanco, Variante(font_, 1.2));
    Cambio();
}

void TVideoBanner::DibujarFila(IBannerCar &c, int i) { DibujarCoche(c, CajaCoche(i)); }

void TVideoBanner::DibujarCoche(IBannerCar &c, const QRect &caja)
{
    QPainter p(&img_);
    Caja(p, caja);
    const QFontMetrics fm(font_);
    const int linea = lineH_ + 2;
    const int anchoPos = fm.horizontalAdvance(QStringLiteral("00"));
    const QRect pos(caja.left() + 1, caja.top() + 1, anchoPos, linea - 1);
    const std::uint32_t colorPos = c.Posicion() == 1 ? kRojo : 0x808080;
    DegradadoVertical(p, pos, colorPos, ColorOscuro(colorPos));
    Texto(p, pos, Qt::AlignCenter, DosCifrasBanner(c.Posicion()), kBlanco, font_);
    const QRect franja(pos.right() + 1, pos.top(), std::max(1, anchoPos / 3), pos.height());
    DegradadoVertical(p, franja, c.Color(), ColorOscuro(c.Color()));
    if (NombreVisible(c)) {
        // A long name ends in an ellipsis inside its box instead of running into the next one.
        const QRect nombre(franja.right() + 5, caja.top(), caja.right() - franja.right() - 7, linea);
        Texto(p, nombre, Qt::AlignLeft | Qt::AlignVCenter, fm.elidedText(c.Nombre(), Qt::ElideRight, nombre.width()),
              kBlanco, font_);
    }

    // Laps in bold, then the time in italics.
    const QString vueltas = QStringLiteral(" %1L - ").arg(c.Vueltas() + c.VueltasAjuste());
    QString tiempo;
    std::uint32_t colorTiempo = kGris;
    // Finished comes before stopped, and stopped before the last lap; a finished car with no total
    // falls through to the other two. left(7) cuts the total to tenths: "12:34.567" shows as
    // "12:34.5".
    if (c.Finalizado() && c.TotalTiempo() > 0) {
        tiempo = MinutosSegundosMs(c.TotalTiempo()).left(7);
        colorTiempo = kRojo;
    } else if (c.Parado()) {
        tiempo = QStringLiteral("STOP");
        colorTiempo = kRojo;
    } else {
        tiempo = TextoVueltaBanner(c.UltimaVuelta()) + QLatin1Char(' ');
        // Green marks a best lap just set: its number equals the count of laps done. The test on
        // the last time keeps a car with no lap time from turning green when both counts are 0.
        if (c.UltimaVuelta() > 0 && c.VueltaMejor() == c.Vueltas())
            colorTiempo = kVerde;
    }
    const QFont negrita = Variante(font_, 1.0, true);
    const QFont cursiva = Variante(font_, 1.0, false, true);
    const int ancho = QFontMetrics(negrita).horizontalAdvance(vueltas) + QFontMetrics(cursiva).horizontalAdvance(tiempo);
    int x = caja.left() + (caja.width() - ancho) / 2;
    const int y2 = caja.top() + linea;
    Texto(p, QRect(x, y2, caja.right() - x, linea), Qt::AlignLeft | Qt::AlignVCenter, vueltas, kBlanco, negrita);
    x += QFontMetrics(negrita).horizontalAdvance(vueltas);
    Texto(p, QRect(x, y2, caja.right() - x, linea), Qt::AlignLeft | Qt::AlignVCenter, tiempo, colorTiempo, cursiva);

    int y = y2 + linea;
    const auto lineaCentrada = [&](const QString &t, std::uint32_t color, const QFont &f) {
        Texto(p, QRect(caja.left(), y, caja.width(), linea), Qt::AlignHCenter | Qt::AlignVCenter, t, color, f);
        y += linea;
    };
    if (diff_) {
        if (!c.DiferenciaAnterior().isEmpty())
            Texto(p, QRect(caja.left(), y, caja.width(), linea), Qt::AlignCenter, c.DiferenciaAnterior(), kAmarillo,
                  font_);
        // The line is used up even when the interval is empty, so that best and estimate stay
        // level with their legend texts.
        y += linea;
    }
    if (best_)
        lineaCentrada(TextoVueltaBanner(c.TiempoMejor()), c.VueltaRapida() ? kMagenta : kBlanco, font_);
    if (est_)
        lineaCentrada(QStringLiteral("%1L / %2").arg(c.VueltasEstimadas()).arg(FormatoTiempo(c.TiempoEstimado())),
                      kBlanco, cursiva);
}

// ---------------------------------------------------------------------------------------------------------------

TSimpleVideoBanner::TSimpleVideoBanner(QImage &imagen, const QImage &reloj, const QImage &logo, const QFont &font)
    : TBannerBase(imagen, reloj, logo)
{
    SetFuente(font);
}

void TSimpleVideoBanner::SetVertical(bool on)
{
    vertical_ = on;
    Disponer();
    Dibujar(nullptr);
}

void TSimpleVideoBanner::SetFuente(const QFont &font)
{
    font_ = font;
    Disponer();
}

QRect TSimpleVideoBanner::CajaCoche(int i) const
{
    // The stacked header is two lines high, so car 0 starts at 2 * linea: with lineH_ 16 that is y
    // 40, and car 1 follows at 60.
    const int linea = lineH_ + 4;
    if (vertical_)
        return QRect(0, linea * (i + 1) + linea, boxW_, linea);
    return QRect(boxW_ * (i + 1), 0, boxW_, 2 * linea);
}

QRect TSimpleVideoBanner::AreaReloj() const
{
    return QRect(QPoint(19, brandH_ + 4), QPoint(boxW_ - 9, brandH_ + lineH_ + 6));
}

void TSimpleVideoBanner::Disponer()
{
    const QFontMetrics fm(font_);
    boxW_ = fm.horizontalAdvance(QStringLiteral("00 KKK +00:00.000"));
    lineH_ = fm.height();
    filasDispuestas_ = Filas();
    const int linea = lineH_ + 4;
    const QSize tamano = vertical_ ? QSize(boxW_, linea * (filasDispuestas_ + 2))
                                   : QSize(boxW_ * (filasDispuestas_ + 1), 2 * linea);
    if (img_.size() != tamano)
        img_ = QImage(tamano, QImage::Format_RGB32);
    img_.fill(Qt::black);
    DibujarCabecera();
    Cambio();
}

void TSimpleVideoBanner::DibujarCabecera()
{
    QPainter p(&img_);
    const QRect caja(0, 0, boxW_, 2 * (lineH_ + 4));
    Caja(p, caja);
    // brandH_ must be set, and the painter closed, before either branch below: both place the
    // clock by brandH_ and open a painter of their own.
    brandH_ = DibujarMarca(p, caja, 4);
    p.end();
    if (running_)
        MostrarTiempo(reloj_texto_);
    else
        Detener();
}

void TSimpleVideoBanner::MostrarTiempo(const QString &texto)
{
    reloj_texto_ = texto;
    QPainter p(&img_);
    const QRect area = AreaReloj();
    p.fillRect(area, Qc(kNegro));
    p.setPen(Qc(kBlanco));
    p.drawRect(area.adjusted(0, 0, -1, -1));
    // With 12 laps and "05:30" this writes "12V / 05:30". AsignarVueltas only stores the number,
    // so a new count shows at the next clock text.
    Texto(p, area, Qt::AlignCenter, QStringLiteral("%1%2 / %3").arg(vueltas_).arg(QStringLiteral("V"), texto), kBlanco,
          font_);
    Cambio();
}

// Stacked, the first box carries the heading of the interval column in place of an interval.
void TSimpleVideoBanner::DibujarFila(IBannerCar &c, int i) { DibujarCoche(c, CajaCoche(i), i == 0 && vertical_); }

void TSimpleVideoBanner::DibujarCoche(IBannerCar &c, const QRect &caja, bool primera)
{
    QPainter p(&img_);
    Caja(p, caja);
    const QFontMetrics fm(font_);
    const int anchoPos = fm.horizontalAdvance(QStringLiteral("00"));
    const QRect pos(caja.left() + 1, caja.top() + 1, anchoPos, lineH_ + 2);
    DegradadoVertical(p, pos, 0x333333, 0x666666);
    Texto(p, pos, Qt::AlignCenter, DosCifrasBanner(c.Posicion()), kBlanco, font_);
    const QRect franja(pos.right() + 1, pos.top(), std::max(1, anchoPos / 3), pos.height());
    p.fillRect(franja, Qc(c.Color()));
    const QRect resto(franja.right() + 5, caja.top(), caja.right() - franja.right() - 7, lineH_ + 4);
    if (NombreVisible(c))
        Texto(p, resto, Qt::AlignLeft | Qt::AlignVCenter, c.Abreviatura(), kBlanco, font_);
    if (primera)
        Texto(p, resto, Qt::AlignRight | Qt::AlignVCenter, platform::Translate("Interval"), kGris,
              Variante(font_, 1.0, false, true));
    else
        Texto(p, resto, Qt::AlignRight | Qt::AlignVCenter, c.DiferenciaAnterior(), kGris, font_);
}

}  // namespace timing

#include "moc_uVideoBanner.cpp"

/*
 * Keeps the information panel as two pictures: an opaque base with background and header, and a
 * transparent layer of rows. Actualizar refreshes the base if it is stale, then Repintar asks
 * Aspecto for the look of each row and paints only those that differ from the look remembered for
 * that place. Whatever changes the layout goes through OlvidarFilas, which makes the next pass
 * paint everything. The changed area gathers in zona_, which is valid until the Cambiado callback
 * returns.
 */
#include "uMonitor2.h"

#include "CocheGrafico.h"
#include "LapTexts.h"

#include <QPainter>

#include <algorithm>
#include <stdexcept>

namespace viewer {

namespace {

// A car's cells: the standings texts of its row in the car list.
class FilaMonitor : public timing::IFilaPanel {
public:
    explicit FilaMonitor(const manager::TCoche &c) : c_(c) {}
    QString TextoColumna(int col) const override
    {
        // Columns count from 1, in the order of AjustesVistaVueltas::ClavesColumnas. Column 8 must
        // stay the last lap, since PintarFila colours it by number.
        switch (col) {
        case 1: return TextoFila(c_, ColPos);
        case 2: return QString::number(c_.Numero);
        case 3: return c_.Nombre;
        case 4: return TextoFila(c_, ColV);
        case 5: return TextoFila(c_, ColTotal);
        case 6: return TextoFila(c_, ColDiff);
        case 7: return TextoFila(c_, ColGap);
        case 8: return TextoFila(c_, ColUltima);
        case 9: return TextoFila(c_, ColMejor);
        case 10: return TextoFila(c_, ColMedia);
        case 11: return QString::number(c_.VueltasEstimadas);
        default: return {};
        }
    }

private:
    const manager::TCoche &c_;
};

const QColor FondoNoCorre(0x49, 0x4A, 0x82);
const QColor TextoNoCorre(0xA0, 0xA0, 0xA0);

}  // namespace

// A null context is replaced by the panel's own sinContexto_, so the other methods use contexto_
// without a test. An empty size throws, as there would be nothing to paint on.
TPanelInformacion::TPanelInformacion(QSize tamano, const QImage &fondo, ContextoMonitor *contexto)
    : contexto_(contexto ? contexto : &sinContexto_), fondoImagen_(fondo)
{
    if (tamano.isEmpty())
        throw std::invalid_argument("TPanelInformation needs an Image");
    base_ = QImage(tamano, QImage::Format_RGB32);
    if (fondoImagen_.isNull())
        base_.fill(Qt::white);
    else
        QPainter(&base_).drawImage(base_.rect(), fondoImagen_);
    filas_ = QImage(tamano, QImage::Format_ARGB32_Premultiplied);
    filas_.fill(Qt::transparent);
    // Comes after base_ is made, because the column layout needs its width.
    SetTamanoFuente(30);
}

QColor TPanelInformacion::ColorMarco(int paso)
{
    static const QRgb colores[PasosPaso] = {0xA0A000, 0xB0B000, 0xC0C000, 0xD0D000,
                                            0xE0E000, 0xE7E700, 0xF0F000, 0xFFFF00};
    // Steps run from 1 to PasosPaso; outside them the colour is invalid, which PintarFila takes as
    // no frame.
    return paso >= 1 && paso <= PasosPaso ? QColor::fromRgb(colores[paso - 1]) : QColor();
}

void TPanelInformacion::SetColumna(int n, bool visible, int alineacion, const QString &titulo,
                                   const QString &plantilla)
{
    dibujo_.SetColumna(n, visible, alineacion, titulo, plantilla);
    // Only marks the pictures as stale; the new column shows at the next Actualizar.
    OlvidarFilas();
}

void TPanelInformacion::MostrarColumna(int n, bool visible)
{
    dibujo_.MostrarColumna(n, visible);
    OlvidarFilas();
}

// Unlike the column setters, this repaints at once when a car list is known.
void TPanelInformacion::SetTamanoFuente(int tamano)
{
    dibujo_.SetTamanoFuente(tamano, base_.width());
    OlvidarFilas();
    if (coches_)
        Actualizar(coches_);
}

void TPanelInformacion::CalcularColumnas()
{
    dibujo_.CalcularColumnas(base_.width());
    OlvidarFilas();
}

// The new pictures hold undefined pixels until the next Actualizar; CalcularColumnas marks both
// layers stale, so that call fills them completely. An empty or unchanged size does nothing.
void TPanelInformacion::Redimensionar(QSize tamano)
{
    if (tamano.isEmpty() || tamano == base_.size())
        return;
    base_ = QImage(tamano, QImage::Format_RGB32);
    filas_ = QImage(tamano, QImage::Format_ARGB32_Premultiplied);
    CalcularColumnas();
}

// Null means the list given before. The panel keeps the pointer, not a copy, so the vector must
// live as long as the panel uses it.
void TPanelInformacion::Actualizar(const std::vector<manager::TCoche *> *coches)
{
    if (coches)
        coches_ = coches;
    PintarFondo();
    Repintar();
}

void TPanelInformacion::PintarFondo()
{
    // The header colours are compared by value, so changing them repaints the base without a call
    // to OlvidarFilas.
    const std::pair<QColor, QColor> colores{ColorCabecera, ColorTextoCabecera};
    if (fondoAlDia_ && colores == coloresFondo_)
        return;
    fondoAlDia_ = true;
    coloresFondo_ = colores;
    zona_ = QRegion(base_.rect());
    QPainter p(&base_);
    if (!fondoImagen_.isNull())
        p.drawImage(base_.rect(), fondoImagen_);
    else
        p.fillRect(base_.rect(), Qt::white);
    dibujo_.PintarCabecera(p, base_.width(), ColorCabecera, ColorTextoCabecera);
}

void TPanelInformacion::TimerAnimacion()
{
    animacion_.Tick();
}

void TPanelInformacion::OlvidarFilas()
{
    fondoAlDia_ = false;
    filasLimpias_ = false;
    pintadas_.clear();
}

// The band runs from 5 pixels above this row's top to 5 above the next one's. Tops at 100 and 142
// give y 95 and height 42, and the next band starts at 137: bands neither overlap nor leave gaps,
// so replacing one never harms its neighbour.
QRect TPanelInformacion::ZonaFila(int a) const
{
    // A row's frame reaches 3 pixels above its top, its separator 6 below its bottom; rows are 12 apart.
    const int arriba = dibujo_.TopFila(a) - 5;
    return {0, arriba, filas_.width(), dibujo_.TopFila(a + 1) - 5 - arriba};
}

void TPanelInformacion::Repintar()
{
    // After OlvidarFilas the old rows may lie at other heights, so the whole layer is emptied and
    // reported as changed.
    if (!filasLimpias_) {
        filas_.fill(Qt::transparent);
        pintadas_.clear();
        filasLimpias_ = true;
        zona_ = QRegion(filas_.rect());
    }
    dibujadas_.clear();
    colores_.clear();
    // Each row is painted on a band of its own, then put in place: a refresh paints the rows whose look changed,
    // mostly the car that passed.
    std::size_t filas = 0;
    if (coches_ && !coches_->empty()) {
        const manager::TCoche *primero = coches_->front();
        if (primero->TiempoTotal > 0)
            animacion_.Titular(timing::AnimacionPanel::Lider, primero, PasosLider);
        QPainter destino(&filas_);
        // Source mode replaces pixels together with their transparency. The default mode would
        // leave the old text showing through the clear parts of the new band.
        destino.setCompositionMode(QPainter::CompositionMode_Source);
        int a = 1;
        for (const manager::TCoche *c : *coches_) {
            // A row that starts inside the picture is still painted, even if it is cut off below.
            if (dibujo_.TopFila(a) > filas_.height())
                break;
            // Needed for every row shown, changed or not: besides giving the look, it fills
            // dibujadas_ and colores_ and moves the animations on.
            AspectoFila aspecto = Aspecto(*c, a);
            if (pintadas_.size() < std::size_t(a))
                pintadas_.resize(std::size_t(a));
            std::optional<AspectoFila> &pintada = pintadas_[std::size_t(a - 1)];
            if (!pintada || !(*pintada == aspecto)) {
                const QRect zona = ZonaFila(a);
                QImage banda(zona.size(), QImage::Format_ARGB32_Premultiplied);
                banda.fill(Qt::transparent);
                {
                    // The translation lets PintarFila use panel coordinates on a band that starts
                    // at 0. The inner block ends the painter before the band is copied.
                    QPainter p(&banda);
                    p.translate(0, -zona.top());
                    p.setFont(dibujo_.FuenteFilas());
                    PintarFila(p, *c, aspecto, dibujo_.TopFila(a));
                }
                destino.drawImage(zona.topLeft(), banda);
                zona_ += zona;
                pintada = std::move(aspecto);
            }
            ++a;
        }
        filas = std::size_t(a - 1);
    }
    // Places no longer shown are emptied.
    if (pintadas_.size() > filas) {
        QPainter destino(&filas_);
        destino.setCompositionMode(QPainter::CompositionMode_Source);
        // When the list shrinks from 20 rows to 18, k takes 18 and 19 and clears rows 19 and 20.
        for (std::size_t k = filas; k < pintadas_.size(); ++k)
            if (pintadas_[k]) {
                const QRect zona = ZonaFila(int(k) + 1);
                destino.fillRect(zona, Qt::transparent);
                zona_ += zona;
            }
        pintadas_.resize(filas);
    }
    if (Cambiado)
        Cambiado();
    // Cleared only after the callback, which has to read the area while it runs.
    zona_ = QRegion();
}

TPanelInformacion::AspectoFila TPanelInformacion::Aspecto(const manager::TCoche &c, int a)
{
    AspectoFila aspecto;
    const bool finalizado = c.Reiniciado != 0;
    // With the clock stopped every car looks normal. With it running, a car that has finished or
    // whose OffsetSalida is 0 gets the grey text and the band.
    const bool normal = !contexto_->RelojEnMarcha() || (!finalizado && c.OffsetSalida != 0);
    if (!normal) {
        aspecto.banda = true;
        aspecto.texto = TextoNoCorre;
    } else {
        using timing::AnimacionPanel;
        if (contexto_->UltimoCoche() == &c)
            animacion_.Titular(AnimacionPanel::Paso, &c, PasosPaso);
        if (animacion_.EsTitular(AnimacionPanel::Paso, &c)) {
            if (const int paso = animacion_.Contador(AnimacionPanel::Paso); paso > 0) {
                aspecto.marco = ColorMarco(paso);
            } else {
                // When the count runs out, the context must forget the car as well, or the next
                // repaint would start its frame again.
                animacion_.Soltar(AnimacionPanel::Paso);
                if (contexto_->UltimoCoche() == &c)
                    contexto_->OlvidarUltimoCoche();
            }
        }
        // The best-lap car comes before the leader, and only the remaining cars alternate colours
        // by odd and even row.
        if (&c == contexto_->CocheMejorVuelta()) {
            animacion_.Titular(AnimacionPanel::Rapida, &c, PasosMejor);
            aspecto.oculta = animacion_.Oculto(AnimacionPanel::Rapida);
            aspecto.texto = ColorMejorVuelta;
        } else if (animacion_.EsTitular(AnimacionPanel::Lider, &c)) {
            aspecto.oculta = animacion_.Oculto(AnimacionPanel::Lider);
            aspecto.texto = ColorTexto2;
        } else {
            aspecto.texto = a % 2 == 1 ? ColorTexto1 : ColorTexto2;
        }
    }
    // In the hidden phase the text colour is reset, so that equal hidden looks compare equal, and
    // the car is missing from FilaDibujada and ColorTexto. A band or frame stays.
    if (aspecto.oculta) {
        aspecto.texto = QColor();
        return aspecto;
    }
    dibujadas_.push_back(&c);
    colores_.emplace_back(&c, aspecto.texto);
    // A car's first lap is always its best, so more than one is required. The session's best-lap
    // car is left out because it has a colour of its own.
    aspecto.ultimaEsMejor = normal && c.UltimaVuelta == c.MejorVuelta && c.NumVueltas() > 1 &&
                            &c != contexto_->CocheMejorVuelta();
    aspecto.sombra = finalizado || !normal ? QColor() : ColorSombra;
    const FilaMonitor fila(c);
    // A hidden column adds an empty text: positions stay fixed, and a change nobody can see does
    // not repaint the row.
    for (int col = 1; col <= NumColumnas; ++col)
        aspecto.textos << (dibujo_.ColumnaN(col).visible ? fila.TextoColumna(col) : QString());
    // The separator's colour is drawn with every row.
    aspecto.textos << ColorSeparador.name(QColor::HexArgb);
    return aspecto;
}

void TPanelInformacion::PintarFila(QPainter &p, const manager::TCoche &c, const AspectoFila &aspecto, int y)
{
    // The band takes precedence over the frame, and both are painted before the hidden test, so
    // they remain while the text blinks.
    if (aspecto.banda)
        dibujo_.BandaFila(p, y, FondoNoCorre);
    else if (aspecto.marco.isValid())
        dibujo_.MarcoFila(p, y, aspecto.marco);
    if (aspecto.oculta)
        return;
    const QColor texto = aspecto.texto;
    const auto color = [&](int col) { return col == 8 && aspecto.ultimaEsMejor ? QColor(0, 255, 0) : texto; };
    dibujo_.PintarFila(p, FilaMonitor(c), y, color, aspecto.sombra);
    p.save();
    p.setPen(QPen(ColorSeparador, 2));
    const int ySeparador = y + dibujo_.AltoFila() + 5;
    p.drawLine(dibujo_.MargenIzquierdo + 3, ySeparador, dibujo_.MargenIzquierdo + dibujo_.TotalAncho(), ySeparador);
    p.restore();
}

bool TPanelInformacion::FilaDibujada(const manager::TCoche *c) const
{
    return std::find(dibujadas_.begin(), dibujadas_.end(), c) != dibujadas_.end();
}

// Answers from the last Repintar; a car that was not drawn then gives an invalid colour.
QColor TPanelInformacion::ColorTexto(const manager::TCoche *c) const
{
    for (const auto &[coche, color] : colores_)
        if (coche == c)
            return color;
    return {};
}

// Joins both layers in a new picture and leaves the panel's own untouched.
QImage TPanelInformacion::Componer() const
{
    QImage imagen = base_.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter p(&imagen);
    p.drawImage(0, 0, filas_);
    return imagen;
}

}  // namespace viewer

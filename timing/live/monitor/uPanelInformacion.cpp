/*
 * Draws a list of cars as a table in two images: an opaque one with background and header, and a
 * transparent one with the rows. Actualizar keeps the list pointer, paints the background if its
 * key changed and calls Repintar, which turns the cars into row descriptions, compares them with
 * those last drawn and draws again the rows that differ. Frames and row texts come from caches
 * that a change of layout empties. Flag and photo layers belong to the cars, and Componer puts
 * them over the rows. The list and its cars must outlive the repaints that read them.
 */
#include "uPanelInformacion.h"

#include "ColorContrast.h"
#include "VclColor.h"
#include "uAjustesPresentacion.h"
#include "uGlobal.h"
#include "uLVLog.h"
#include "RaceListRows.h"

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
        // A null panel_ means the panel was destroyed first, so there is no list left to leave.
        if (panel_)
            std::erase(panel_->capas_, this);
    }
    // Not owned; the panel's destructor sets it to null.
    TPanelInformacion *panel_;
};

namespace {

// The picture's average colour, what text drawn over it must read against; invalid without a picture.
QColor ColorMedio(const QImage &imagen)
{
    if (imagen.isNull())
        return {};
    // Smooth scaling down to a single pixel blends the whole picture into that pixel.
    return imagen.scaled(1, 1, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).pixelColor(0, 0);
}

void RectanguloRedondeado(QPainter &p, const QRectF &r, qreal esquina)
{
    DibujoPanel::RectanguloRedondeado(p, r, esquina);
}

// A row's texts as the shared drawing reads them.
class FilaTextos : public IFilaPanel {
public:
    // Keeps a reference, so the array of texts must live as long as this object.
    explicit FilaTextos(const std::array<QString, TPanelInformacion::NumColumnas> &textos) : textos_(textos) {}
    // Columns count from 1, the array from 0.
    QString TextoColumna(int col) const override { return textos_[std::size_t(col - 1)]; }

private:
    const std::array<QString, TPanelInformacion::NumColumnas> &textos_;
};

}  // namespace

// Without a context the panel uses its own empty one, so contexto_ can be used without a null
// test.
TPanelInformacion::TPanelInformacion(QSize tamano, const QImage &fondo, ContextoPanel *contexto)
    : contexto_(contexto ? contexto : &sinContexto_), fondoImagen_(fondo), mediaFondo_(ColorMedio(fondo))
{
    // A width or height of zero or less is refused, since nothing could be painted on such an
    // image.
    if (tamano.isEmpty())
        throw std::invalid_argument("TPanelInformation needs an Image");
    base_ = QImage(tamano, QImage::Format_RGB32);
    base_.fill(Qt::white);
    filas_ = QImage(tamano, QImage::Format_ARGB32_Premultiplied);
    filas_.fill(Qt::transparent);
    SetTamanoFuente(30);
}

// The cars own the layers and may free them after the panel is gone; clearing the back pointer
// keeps their destructors from touching a dead list.
TPanelInformacion::~TPanelInformacion()
{
    for (CapaPanel *c : capas_)
        static_cast<CapaRegistrada *>(c)->panel_ = nullptr;
}

// The caller owns the layer and the panel notes only its address. Layers are painted in the order
// they were created, later ones on top.
std::unique_ptr<TCapa> TPanelInformacion::NuevaCapa(const QImage &imagen)
{
    auto capa = std::make_unique<CapaRegistrada>(imagen, this);
    capas_.push_back(capa.get());
    return capa;
}

// Any text other than the two tested gives 1. In PrepararFila an effect of 0 draws no frame, 1
// runs the fade colours from 20 down to 1, and 2 runs them from 1 up to 20.
int TPanelInformacion::TipoEfectoPaso(const QString &texto)
{
    if (texto == QLatin1String("No"))
        return 0;
    if (texto == QLatin1String("Oscuro"))
        return 2;
    return 1;
}

// Runs from dark red to yellow: step 1 gives red 170 and green 0, step 10 gives 210 and 120, step
// 20 gives 255 and 255. Steps outside 1 to 20 give black.
platform::TColor TPanelInformacion::ColorEfecto(int i)
{
    if (i < 1 || i > 20)
        return 0;
    const int rojo = int(std::trunc(170 + (i - 1) * 85.0 / 19));
    const int verde = int(std::trunc((i - 1) * 255.0 / 19));
    // Red sits in the low byte of a TColor and green in the next.
    return platform::TColor(rojo | (verde << 8));
}

void TPanelInformacion::SetColumna(int col, bool visible, int alineacion, const QString &titulo,
                                   const QString &plantilla)
{
    dibujo_.SetColumna(col, visible, alineacion, titulo, plantilla);
}

void TPanelInformacion::MostrarColumna(int col, bool visible, int ancho)
{
    dibujo_.MostrarColumna(col, visible, ancho);
}

void TPanelInformacion::SetTitulosColumnas(const std::array<QString, NumColumnas> &titulos)
{
    for (int i = 0; i < NumColumnas; ++i)
        dibujo_.SetTituloColumna(i + 1, titulos[std::size_t(i)]);
    // Setting the same size again passes the new titles through the font set-up and, with a list
    // assigned, repaints the panel.
    SetTamanoFuente(TamanoFuente());
}

void TPanelInformacion::SetTamanoFuente(int tamano)
{
    AjustarTamanoFuente(tamano);
    if (lista_)
        Actualizar(lista_);
}

// Sets the font and counts the rows that fit, without painting. A row fits when its bottom plus 10
// pixels stays within the height: if row 25 ends at 1070 with that margin and row 26 at 1110, a
// height of 1080 gives 25. The count stays at 10 even if fewer fit, stops at 99, and replaces one
// given by SetMaxFilas.
void TPanelInformacion::AjustarTamanoFuente(int tamano)
{
    dibujo_.SetTamanoFuente(tamano, base_.width());
    maxFilas_ = 10;
    for (int r = 11; r <= 99; ++r) {
        if (TopFila(r) + AltoFila() + 10 > base_.height())
            break;
        maxFilas_ = r;
    }
}

void TPanelInformacion::CalcularColumnas()
{
    dibujo_.CalcularColumnas(base_.width());
}

// Paints nothing itself: the picture appears with the next Actualizar, whose background key then
// differs.
void TPanelInformacion::SetFondo(const QImage &fondo)
{
    fondoImagen_ = fondo;
    mediaFondo_ = ColorMedio(fondo);
}

void TPanelInformacion::Redimensionar(QSize tamano)
{
    if (tamano.isEmpty() || tamano == base_.size())
        return;
    // A new QImage has undefined pixels, so the old background key is dropped to make the next
    // PintarFondo fill it.
    base_ = QImage(tamano, QImage::Format_RGB32);
    fondoPintado_.reset();
    filas_ = QImage(tamano, QImage::Format_ARGB32_Premultiplied);
    filas_.fill(Qt::transparent);
    SetTamanoFuente(TamanoFuente());
}

// PintarFondo goes first because it sets fondoCambiado_, which Repintar uses up to mark the whole
// panel as changed. A null list clears the rows.
void TPanelInformacion::Actualizar(const TListaCoches *lista)
{
    lista_ = lista;
    PintarFondo();
    Repintar();
}

// Must gather everything PintarFondo draws from; a value left out here could change without the
// background being painted again.
TPanelInformacion::ClaveFondo TPanelInformacion::ClaveFondoActual() const
{
    ClaveFondo k;
    k.tamano = base_.size();
    // The cache key changes when the picture's pixels do, so pictures need not be compared.
    k.imagen = fondoImagen_.isNull() ? 0 : fondoImagen_.cacheKey();
    k.fondo = ColorFondo;
    k.cabecera = ColorCabecera;
    k.textoCabecera = ColorTextoCabecera;
    k.titulo = dibujo_.Titulo;
    k.fuente = dibujo_.FuenteCabecera();
    k.margen = MargenIzquierdo;
    k.margenSuperior = MargenSuperior;
    k.altoCabecera = dibujo_.AltoCabecera();
    k.totalAncho = TotalAncho();
    k.separacion = dibujo_.Separacion();
    k.columnas.reserve(NumColumnas);
    for (int col = 1; col <= NumColumnas; ++col) {
        const Columna &c = ColumnaN(col);
        k.columnas.emplace_back(c.visible, c.alineacion, c.titulo, c.ancho);
    }
    return k;
}

void TPanelInformacion::PintarFondo()
{
    // The side lists are shown again after every passing: the background is painted only when what it shows
    // changed.
    ClaveFondo clave = ClaveFondoActual();
    if (fondoPintado_ && *fondoPintado_ == clave)
        return;
    fondoPintado_ = std::move(clave);
    fondoCambiado_ = true;
    QPainter p(&base_);
    if (!fondoImagen_.isNull())
        p.drawImage(base_.rect(), fondoImagen_);
    else
        p.fillRect(base_.rect(), ToQColor(ColorFondo));
    dibujo_.PintarCabecera(p, base_.width(), ToQColor(ColorCabecera), ToQColor(ColorTextoCabecera));
}

int TPanelInformacion::TopFila(int r) const
{
    return dibujo_.TopFila(r);
}

// The index, from 0, of the car shown in row 11, while the first ten cars stay in place. Anything
// below 10 turns paging off, as those cars are already in the fixed rows.
void TPanelInformacion::AsignarDesplazamiento(int primero)
{
    if (primero == desplazamiento_)
        return;
    desplazamiento_ = primero < 10 ? 0 : primero;
    Repintar();
}

// The number holds until the font size, the titles or the panel size change, as
// AjustarTamanoFuente counts the rows again.
void TPanelInformacion::SetMaxFilas(int n)
{
    if (n == maxFilas_)
        return;
    maxFilas_ = n;
    Repintar();
}

void TPanelInformacion::TimerAnimacion()
{
    // The animation advances before the repaint, so the rows are prepared with its new state.
    animacion_.Tick();
    RepintarPendiente();
}

// A direct Repintar cancels this request, so the same change is not painted twice.
void TPanelInformacion::RepintarAlVolver() { frame_.Pedir(); }

void TPanelInformacion::RepintarSiSeVe()
{
    // With no SinSitio set the panel counts as visible. A repaint put off here is made up by
    // AlTenerSitio, once for any number of requests.
    if (SinSitio && SinSitio())
        esperaSitio_ = true;
    else
        Repintar();
}

void TPanelInformacion::AlTenerSitio()
{
    if (esperaSitio_)
        Repintar();
}

void TPanelInformacion::RepintarPendiente()
{
    if (RepintadoPendiente())
        Repintar();
}

// Tells the state of the last repaint. A car blinked off is in pintados_ too, so both lists must
// be tested.
bool TPanelInformacion::FilaDibujada(const TCoche *c) const
{
    return pintados_.contains(const_cast<TCoche *>(c)) && !ocultos_.contains(const_cast<TCoche *>(c));
}

// Gives 0 for a car that was not painted or was blinked off, because PrepararFila returns before
// storing a colour for it.
platform::TColor TPanelInformacion::ColorTextoFila(const TCoche *c) const { return coloresTexto_.value(c, 0); }

// Takes the last passing from the context and starts its fade at step 20. While the clock runs, a
// car that finished or has no start time is left in the context, as its row does not fade.
void TPanelInformacion::TomarPaso()
{
    TCoche *c = contexto_->UltimoCoche();
    if (!c || (contexto_->RelojEnMarcha() && (c->Finalizado || c->HoraSalida == 0)))
        return;
    // Forgotten before the visibility test, so that a passing missed by a hidden panel is used up
    // as well.
    contexto_->OlvidarUltimoCoche();
    // A passing nobody saw (the monitor not shown) gets no frame later.
    if (SinSitio && SinSitio())
        return;
    c->Destello = 20;
    animacion_.Arrancar(AnimacionPanel::Paso, 20);
}

// True when the fade step is the sole difference, found by copying this row's step into the other
// description and comparing the rest. Rows with a band are excluded.
bool TPanelInformacion::AspectoFila::SoloMarco(const AspectoFila &o) const
{
    AspectoFila sinMarco = o;
    sinMarco.destello = destello;
    return !noCorre && !o.noCorre && destello != o.destello && MismoDibujo(sinMarco);
}

bool TPanelInformacion::AspectoFila::MismoDibujo(const AspectoFila &o) const
{
    // suavizadoAntes counts because the same texts come out with other pixels when antialiasing
    // was on before them. suavizadoDespues is a result of the drawing and is not compared.
    if (coche != o.coche || oculto != o.oculto || noCorre != o.noCorre || parado != o.parado ||
        verdeUltima != o.verdeUltima || destello != o.destello || texto != o.texto || color != o.color ||
        suavizadoAntes != o.suavizadoAntes)
        return false;
    for (std::size_t i = 0; i < textos.size(); ++i)
        if (!MismoTexto(textos[i], o.textos[i]))
            return false;
    return true;
}

// Gathers what the drawing of rows depends on beyond each row's own description. The cached frames
// and texts carry none of it in their keys and are emptied when it changes, so a new drawing
// setting must be added here too.
TPanelInformacion::Disposicion TPanelInformacion::DisposicionActual() const
{
    Disposicion d;
    d.tamano = filas_.size();
    d.fuente = dibujo_.FuenteFilas();
    d.altoFila = AltoFila();
    d.topFila = TopFila(1);
    d.separacion = dibujo_.Separacion();
    d.margen = MargenIzquierdo;
    d.totalAncho = TotalAncho();
    for (int col = 1; col <= NumColumnas; ++col) {
        const Columna &c = ColumnaN(col);
        const auto i = std::size_t(col - 1);
        d.x[i] = dibujo_.XColumna(col);
        d.ancho[i] = c.ancho;
        d.alineacion[i] = c.alineacion;
        d.visible[i] = c.visible;
    }
    d.colores = {ColorSombra,      ColorFondo,        ColorTextoPar,      ColorTextoImpar, ColorTextoParado,
                 ColorParado,      ColorTextoNoCorre, ColorFondoNoCorre, ColorSeparador};
    d.negrita = Negrita;
    // Set by PrepararLista, so this method has to run after it.
    d.separador = separador_;
    d.efectoPaso = EfectoPaso;
    d.mediaFondo = mediaFondo_;
    return d;
}

namespace {

// The pixels of a picture that are not wholly transparent, in runs along each line.
QRegion ZonaOpaca(const QImage &imagen)
{
    QRegion zona;
    // The cast of the scan lines to QRgb needs 32 bits for each pixel.
    const QImage i = imagen.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < i.height(); ++y) {
        const auto *linea = reinterpret_cast<const QRgb *>(i.constScanLine(y));
        for (int x = 0; x < i.width();) {
            if (qAlpha(linea[x]) == 0) {
                ++x;
                continue;
            }
            const int desde = x;
            while (x < i.width() && qAlpha(linea[x]) != 0)
                ++x;
            // With alphas 0, 0, 255, 128, 0 the run starts at x 2 and is 2 pixels wide.
            zona += QRect(desde, y, x - desde, 1);
        }
    }
    return zona;
}

}  // namespace

QRect TPanelInformacion::BandaFila(int r) const
{
    // A row draws from its fade frame 3 pixels above it to 3 below; the separator lies in the gap above row 11.
    return QRect(0, TopFila(r) - 3, filas_.width(), AltoFila() + 6);
}

// Prepares the rows, draws those that changed and reports the changed area. It also moves running
// fades on by one step, so an extra call is not neutral.
void TPanelInformacion::Repintar()
{
    frame_.Cancelar();
    esperaSitio_ = false;
    pintados_.clear();
    ocultos_.clear();
    coloresTexto_.clear();
    filaDe_.clear();
    separador_ = false;
    aspectos_.clear();
    // The layers' places are noted first because PrepararLista rewrites them.
    std::vector<std::pair<const CapaPanel *, QRect>> capasAntes;
    for (const CapaPanel *c : capas_)
        if (c->Visible)
            capasAntes.emplace_back(c, c->Destino);
    if (lista_)
        PrepararLista();
    Disposicion disposicion = DisposicionActual();
    const bool completo = !disposicion_ || !(*disposicion_ == disposicion);
    zonaCambiada_ = QRegion();
    ++generacion_;
    // The caches go as well: they were drawn with the old fonts, widths or colours.
    if (completo) {
        filas_.fill(Qt::transparent);
        marcos_.clear();
        zonaMarco_ = QRegion();
        capasTextos_.clear();
    }
    {
        QPainter p(&filas_);
        p.setFont(dibujo_.FuenteFilas());
        // Counts the rows of the last painting too, so that a list grown shorter has its leftover
        // rows erased.
        const int n = int(std::max(aspectos_.size(), dibujados_.size()));
        for (int i = 0; i < n; ++i) {
            const int r = i + 1;
            // Drawn in full repaints alone, which is enough because separador_ is part of the
            // layout. The line lies 4 pixels above row 11, outside the band that is erased for
            // that row.
            if (completo && r == 11 && separador_) {
                p.setPen(QPen(ToQColor(ColorSeparador), 2));
                const int y = TopFila(11) - 4;
                p.drawLine(MargenIzquierdo, y, MargenIzquierdo + TotalAncho(), y);
            }
            // Antialiasing can stay on from one row to the next, so each row records the state it
            // starts with and the one it leaves.
            const bool suavizado = p.testRenderHint(QPainter::Antialiasing);
            if (std::size_t(i) >= aspectos_.size()) {
                // A row no longer shown.
                p.setCompositionMode(QPainter::CompositionMode_Source);
                // In Source mode the transparent fill replaces the old pixels; with normal
                // blending it would change nothing.
                p.fillRect(BandaFila(r), Qt::transparent);
                p.setCompositionMode(QPainter::CompositionMode_SourceOver);
                zonaCambiada_ += BandaFila(r);
                continue;
            }
            AspectoFila &a = aspectos_[std::size_t(i)];
            a.suavizadoAntes = suavizado;
            if (!completo && std::size_t(i) < dibujados_.size() && a.MismoDibujo(dibujados_[std::size_t(i)])) {
                // A skipped row must still hand on the antialiasing state it left when drawn, or
                // the rows after it would differ from a full repaint.
                a.suavizadoDespues = dibujados_[std::size_t(i)].suavizadoDespues;
                p.setRenderHint(QPainter::Antialiasing, a.suavizadoDespues);
                continue;
            }
            // A step of a fade changes the pixels of its frame only: the row is drawn again there alone.
            const QRegion zona = !completo && !zonaMarco_.isEmpty() && std::size_t(i) < dibujados_.size() &&
                                         a.SoloMarco(dibujados_[std::size_t(i)])
                                     ? zonaMarco_.translated(PosicionMarco(TopFila(r))) & BandaFila(r)
                                     : QRegion(BandaFila(r));
            if (!completo) {
                // The clip limits both the erasing and the drawing, so pixels outside the zone
                // keep their earlier content.
                p.setClipRegion(zona);
                p.setCompositionMode(QPainter::CompositionMode_Source);
                p.fillRect(BandaFila(r), Qt::transparent);
                p.setCompositionMode(QPainter::CompositionMode_SourceOver);
                zonaCambiada_ += zona;
            }
            DibujarFila(p, a, r);
            p.setClipping(false);
            a.suavizadoDespues = p.testRenderHint(QPainter::Antialiasing);
        }
    }
    // The descriptions just drawn become the reference for the next repaint; the old ones are
    // cleared at its start.
    std::swap(dibujados_, aspectos_);
    disposicion_ = std::move(disposicion);
    // The texts of rows no longer shown are dropped.
    if (capasTextos_.size() > 2 * qsizetype(dibujados_.size()) + 8)
        capasTextos_.removeIf(
            [this](QHash<ClaveTextos, CapaTextos>::iterator it) { return it->usada != generacion_; });
    // A changed background is shown once: the repaint after it changes only its rows again.
    if (std::exchange(fondoCambiado_, false) || completo)
        zonaCambiada_ = QRegion(filas_.rect());
    else {
        std::vector<std::pair<const CapaPanel *, QRect>> capasDespues;
        for (const CapaPanel *c : capas_)
            if (c->Visible)
                capasDespues.emplace_back(c, c->Destino);
        // A layer that moved, appeared or went leaves a mark at its old place and needs its new
        // one, so both sets of rectangles are added.
        if (capasAntes != capasDespues) {
            for (const auto &[capa, destino] : capasAntes)
                zonaCambiada_ += destino;
            for (const auto &[capa, destino] : capasDespues)
                zonaCambiada_ += destino;
        }
    }
    // Called last, when the rows, the layers and the changed area agree, and even if that area is
    // empty.
    if (Cambiado)
        Cambiado();
}

// Fills aspectos_ without gaps, so that entry r - 1 is row r, as Repintar expects, and then places
// the cars' picture layers.
void TPanelInformacion::PrepararLista()
{
    const TListaCoches &lista = *lista_;
    if (!lista.isEmpty() && lista.first()->TotalTiempo > 0)
        animacion_.Titular(AnimacionPanel::Lider, lista.first(), 6);
    // One row more than maxFilas_ is prepared.
    const auto ultima = maxFilas_ + 1;
    int r = 1;
    auto preparar = [&](int desde, int hasta) {
        for (int i = desde; i < hasta && r <= ultima; ++i, ++r)
            PrepararFila(*lista[i], r);
    };
    // With 30 cars, 15 rows and an offset of 20, rows 1 to 10 show cars 0 to 9 and rows 11 to 16
    // show cars 20 to 25.
    if (desplazamiento_ >= 10 && lista.size() > maxFilas_) {
        preparar(0, std::min<int>(10, int(lista.size())));
        const int desde = std::min<int>(desplazamiento_, int(lista.size()));
        // Position 21 after position 10 gets the separator; with an offset of 10, position 11
        // follows on and needs none.
        if (desde < lista.size() && lista.size() > 10 && lista[desde]->Posicion != lista[9]->Posicion + 1)
            separador_ = true;
        r = 11;
        preparar(desde, int(lista.size()));
    } else {
        // Once the list fits, paging is given up, so a list that grows again starts from its first
        // page.
        desplazamiento_ = 0;
        preparar(0, int(lista.size()));
    }
    // Layers of cars not painted stay hidden.
    for (CapaPanel *c : capas_)
        c->Visible = false;
    for (TCoche *c : pintados_) {
        auto ver = [&](TCapa *capa, int col, bool foto) {
            // Gives null both for a car without the picture and for a layer of another kind;
            // either is skipped.
            auto *cp = dynamic_cast<CapaPanel *>(capa);
            if (!cp)
                return;
            const Columna &columna = ColumnaN(col);
            cp->Visible = columna.visible && !ocultos_.contains(c);
            if (!cp->Visible)
                return;
            const int x = dibujo_.XColumna(col);
            const int y = TopFila(filaDe_.value(c));
            if (foto) {
                // Photos keep a 3 to 2 shape and are centred on the row: 90 wide gives 60 high,
                // which on a row of 40 starts 10 pixels above it.
                const int h = columna.ancho * 2 / 3;
                cp->Destino = QRect(x, y + (AltoFila() - h) / 2, columna.ancho, h);
            } else {
                cp->Destino = QRect(x - 1, y - 2, columna.ancho + 2, AltoFila() + 3);
            }
        };
        ver(c->CapaBandera.get(), 5, false);
        ver(c->CapaFoto.get(), 7, true);
    }
}

// Reads from the car all that its row shows, so drawing and comparing need not look at the car
// again. It changes the car too, using up one step of its fade.
void TPanelInformacion::PrepararFila(TCoche &c, int r)
{
    pintados_.append(&c);
    filaDe_.insert(&c, r);
    AspectoFila &a = aspectos_.emplace_back();
    a.coche = &c;
    a.color = c.Color;
    const int rapida = contexto_->NumeroVueltaRapida();
    QColor texto;
    // While the clock runs, a finished or not started car gets the band and its own text colour,
    // without fade or blinking.
    if (contexto_->RelojEnMarcha() && (c.Finalizado || c.HoraSalida == 0)) {
        a.noCorre = true;
        texto = ToQColor(ColorTextoNoCorre);
    } else {
        // A passing still in the context is taken here, so its first frame belongs to this same
        // repaint.
        if (contexto_->UltimoCoche() == &c)
            TomarPaso();
        if (c.Destello >= 1 && EfectoPaso != 0) {
            // With Destello at 20, effect 1 shows step 20 and then 19, while effect 2 shows step 1
            // and then 2.
            a.destello = EfectoPaso == 1 ? c.Destello : 21 - c.Destello;
            --c.Destello;
            // The ticks of a fade may have run out while the rows were not painted: it goes on to its end.
            if (c.Destello > 0)
                animacion_.Arrancar(AnimacionPanel::Paso, c.Destello);
        }
        // The test against 0 keeps a car without a number from matching when the fast-lap number
        // is 0 as well. This case comes before the leader's, so a leader with the fast lap gets
        // the fast-lap colour and blinking.
        if (c.Dorsal != 0 && c.Dorsal == rapida) {
            animacion_.Titular(AnimacionPanel::Rapida, &c, 6);
            if (animacion_.Oculto(AnimacionPanel::Rapida)) {
                ocultos_.append(&c);
                a.oculto = true;
                // Leaves the texts empty and the colour unset; the row then shows its fade frame
                // at most.
                return;
            }
            // The fast-lap colour is chosen for the race window's list: it is lightened or darkened to read here.
            const platform::TColor fondo = mediaFondo_.isValid() ? platform::FromQColor(mediaFondo_) : ColorFondo;
            texto = ToQColor(platform::TextoConContraste(contexto_->ColorVueltaRapida(), fondo, 4.5));
        } else {
            const bool lider = animacion_.EsTitular(AnimacionPanel::Lider, &c);
            if (lider && animacion_.Oculto(AnimacionPanel::Lider)) {
                ocultos_.append(&c);
                a.oculto = true;
                return;
            }
            // The leader takes the odd-row colour whatever its row.
            texto = ToQColor(lider || r % 2 == 1 ? ColorTextoImpar : ColorTextoPar);
        }
        // Comes last so that a stopped car's colour overrides the fast-lap and leader colours.
        if (!c.Finalizado && c.Parado()) {
            a.parado = true;
            texto = ToQColor(ColorTextoParado);
        }
    }
    a.texto = platform::TColor(texto.red() | (texto.green() << 8) | (texto.blue() << 16));
    coloresTexto_.insert(&c, a.texto);
    // True when the latest lap is the car's best, such as best lap 7 with 7 laps done. A first lap
    // has nothing to beat, and the fast-lap car already has its own colour.
    a.verdeUltima = c.Vueltas >= 2 && c.Vueltas == c.VueltaMejor && c.Dorsal != rapida;
    // Hidden columns stay empty, so a change in them does not cause the row to be drawn again.
    // Columns 3, 5 and 7 hold the colour swatch and the pictures.
    for (int col = 1; col <= NumColumnas; ++col)
        if (ColumnaN(col).visible && col != 3 && col != 5 && col != 7)
            a.textos[std::size_t(col - 1)] = TextoCelda(c, col);
}

size_t qHash(const TPanelInformacion::ClaveTextos &k, size_t semilla) noexcept
{
    semilla = qHashMulti(semilla, k.noCorre, k.parado, k.verdeUltima, k.suavizado, k.texto, k.color);
    // Each text is hashed with the result so far, so the same texts in other columns give another
    // hash.
    for (const QString &t : k.textos)
        semilla = qHash(t, semilla);
    return semilla;
}

void TPanelInformacion::DibujarFila(QPainter &p, const AspectoFila &a, int r)
{
    const int y = TopFila(r);
    if (a.noCorre)
        DibujarMarco(p, y, ColorFondoNoCorre, true);
    else if (a.destello > 0)
        DibujarMarco(p, y, ColorEfecto(a.destello), false);
    // A blinking row keeps its fade frame.
    if (a.oculto)
        return;
    // Texts over a band are drawn on it: a layer over it would round their edges otherwise. Such a row does not
    // fade.
    if (a.noCorre) {
        DibujarTextos(p, a, y);
        return;
    }
    const CapaTextos &capa = CapaTextosDe(a);
    // The texts lie MargenCapa below the top of their layer, which is why it is drawn that much
    // higher.
    p.drawImage(QPoint(capa.x, y - MargenCapa), capa.imagen);
    // Drawing a cached image does not touch the hint, so it is set as drawing the texts themselves
    // would have left it.
    p.setRenderHint(QPainter::Antialiasing, capa.suavizadoDespues);
}

void TPanelInformacion::DibujarMarco(QPainter &p, int y, platform::TColor color, bool banda)
{
    // Drawn once for each colour, on its own transparent layer: the rows' layer is transparent under a row's band,
    // so the layer leaves there the pixels the drawing would.
    const quint64 clave = quint64(color) | (banda ? quint64(1) << 32 : 0);
    auto it = marcos_.constFind(clave);
    if (it == marcos_.cend()) {
        QImage imagen(TotalAncho() + 4 + 4 * MargenCapa, AltoFila() + 4 + 4 * MargenCapa,
                      QImage::Format_ARGB32_Premultiplied);
        imagen.fill(Qt::transparent);
        QPainter q(&imagen);
        // Shifts the drawing so that the layer's left edge matches the x of PosicionMarco; the two
        // must change together.
        q.translate(-(MargenIzquierdo - 2 - 2 * MargenCapa), 0);
        if (banda)
            dibujo_.BandaFila(q, 2 + 2 * MargenCapa, ToQColor(color));
        else
            dibujo_.MarcoFila(q, 2 + 2 * MargenCapa, ToQColor(color));
        q.end();
        if (!banda && zonaMarco_.isEmpty())
            zonaMarco_ = ZonaOpaca(imagen);
        it = marcos_.insert(clave, std::move(imagen));
    }
    p.drawImage(PosicionMarco(y), *it);
}

QPoint TPanelInformacion::PosicionMarco(int y) const
{
    return QPoint(MargenIzquierdo - 2 - 2 * MargenCapa, y - 2 - 2 * MargenCapa);
}

// Finds or draws the layer with a row's texts. The key holds neither the row number nor the fade
// step, so a car that moves to another row or fades can reuse its layer. The reference must be
// used before the cache changes again.
const TPanelInformacion::CapaTextos &TPanelInformacion::CapaTextosDe(const AspectoFila &a)
{
    ClaveTextos clave{a.noCorre, a.parado, a.verdeUltima, a.suavizadoAntes, a.texto, a.color, a.textos};
    auto it = capasTextos_.find(clave);
    if (it == capasTextos_.end()) {
        // The row's texts on a transparent layer of its band, drawn as they would be drawn on the rows' layer:
        // a fading row is drawn again on every frame of its fade, and its texts are not.
        CapaTextos capa;
        // The left edge is cut at the panel's border, so the x used is stored with the layer.
        capa.x = std::max(0, MargenIzquierdo - MargenCapa);
        const int derecha = std::min(filas_.width(), MargenIzquierdo + TotalAncho() + 2 * MargenCapa);
        capa.imagen = QImage(std::max(1, derecha - capa.x), AltoFila() + 2 * MargenCapa,
                             QImage::Format_ARGB32_Premultiplied);
        capa.imagen.fill(Qt::transparent);
        QPainter q(&capa.imagen);
        q.translate(-capa.x, 0);
        q.setFont(dibujo_.FuenteFilas());
        q.setRenderHint(QPainter::Antialiasing, a.suavizadoAntes);
        DibujarTextos(q, a, MargenCapa);
        capa.suavizadoDespues = q.testRenderHint(QPainter::Antialiasing);
        q.end();
        it = capasTextos_.insert(clave, std::move(capa));
    }
    // Marks the layer as used in this repaint. Repintar sheds the unmarked ones when the cache
    // passes twice the rows plus 8, so 48 for 20 rows; a layer dropped while its row was skipped
    // is drawn again when needed.
    it->usada = generacion_;
    return *it;
}

void TPanelInformacion::DibujarTextos(QPainter &p, const AspectoFila &a, int y)
{
    const QColor texto = ToQColor(a.texto);
    // An invalid colour stands for no shadow, chosen when it would have the background's colour.
    const QColor colorSombra = ColorSombra != ColorFondo ? ToQColor(ColorSombra) : QColor();
    bool primera = true;
    const auto color = [&](int col) {
        // Tested first, so a best last lap stays green even on a stopped or not running row,
        // unlike the best time in column 13.
        if (col == 12 && a.verdeUltima)
            return QColor(0, 255, 0);
        if (col == 13 && !a.noCorre && !a.parado)
            return QColor(0, 255, 0);
        return texto;
    };
    // The colour swatch, the picture columns and the stopped car's badge on the first cell.
    const auto especial = [&](QPainter &painter, int col, int x) {
        // Cleared by whichever cell comes first, even a swatch or picture. Returning true tells
        // PintarFila that the cell is done.
        const bool esPrimera = std::exchange(primera, false);
        const Columna &columna = ColumnaN(col);
        if (col == 3) {
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(ToQColor(a.color));
            RectanguloRedondeado(painter, QRectF(x, y + 3, columna.ancho, AltoFila() - 6), 5);
            return true;
        }
        // Left blank here because Componer draws the pictures over the rows.
        if (col == 5 || col == 7)
            return true;
        if (!a.parado || !esPrimera)
            return false;
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(ToQColor(ColorParado));
        RectanguloRedondeado(painter, QRectF(x, y, columna.ancho, AltoFila()), 10);
        dibujo_.PintarCelda(painter, a.textos[std::size_t(col - 1)], col, x, y, Qt::white);
        return true;
    };
    // Column 8 is bold whatever Negrita says.
    dibujo_.PintarFila(p, FilaTextos(a.textos), y, color, colorSombra, [this](int col) { return Negrita || col == 8; },
                       especial);
}

// Prefers the texts of the car's list row and works them out from the car's own values where it
// has none.
QString TPanelInformacion::TextoCelda(const TCoche &c, int col) const
{
    const TFilaCoche *fila = c.ItemLista;
    // Cuts digits from a text that ends in three decimals: with decimales_ at 1, 1:02.345 loses
    // two characters and becomes 1:02.3.
    auto recortar = [this](QString t) {
        if (decimales_ < 3)
            t.chop(3 - std::max(decimales_, 0));
        return t;
    };
    auto tiempo = [&](ColumnaCoche columna, double valor, bool ultima) -> QString {
        // With fewer than three decimals the time is formatted from its value, even if the list
        // row has a text.
        if (decimales_ < 3)
            return TiempoATexto(decimales_, valor);
        if (fila)
            return fila->Texto(columna);
        if (ultima)
            return FormatearTiempo(FormatoVuelta(), valor);
        // Without a list row the average stays empty at three decimals.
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

// Works on a converted copy, so base_ stays free of rows and pictures and can serve the next call.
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

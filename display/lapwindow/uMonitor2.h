#pragma once

// The information panel of the lap window's "Monitor" tab: the standings as a broadcast-style table (a rounded
// header and one row per car with shadowed text) and short animations: a frame that fades after a passing, a new
// leader and a new best lap that blink. The rows are painted on a layer of their own, so that the animation
// repaints only them.

#include "AnimacionPanel.h"
#include "DibujoPanel.h"

#include <QImage>
#include <QObject>
#include <QRegion>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace manager {
class TCoche;
}

namespace viewer {

// What the panel asks the lap window while it paints.
class ContextoMonitor {
public:
    virtual ~ContextoMonitor() = default;
    virtual const manager::TCoche *CocheMejorVuelta() const { return nullptr; }
    virtual const manager::TCoche *UltimoCoche() const { return nullptr; }
    virtual void OlvidarUltimoCoche() {}
    virtual bool RelojEnMarcha() const { return false; }
};

class TPanelInformacion : public QObject {
    Q_OBJECT
public:
    static constexpr int NumColumnas = 11;
    static constexpr int PasosPaso = 8;
    static constexpr int PasosLider = 6;
    static constexpr int PasosMejor = 6;
    static constexpr int IntervaloMs = 200;

    // Raises "TPanelInformation needs an Image" for an empty size.
    TPanelInformacion(QSize tamano, const QImage &fondo = {}, ContextoMonitor *contexto = nullptr);

    void SetColumna(int n, bool visible, int alineacion, const QString &titulo, const QString &plantilla);
    void MostrarColumna(int n, bool visible);
    const timing::DibujoPanel::Columna &ColumnaN(int n) const { return dibujo_.ColumnaN(n); }
    // 0 chooses the largest size that fits.
    void SetTamanoFuente(int tamano);
    int TamanoFuente() const { return dibujo_.TamanoFuente(); }
    const QFont &FuenteFilas() const { return dibujo_.FuenteFilas(); }
    void CalcularColumnas();
    // Lays out and repaints; without a list the last one is kept. `tamano` follows the image's new size.
    void Actualizar(const std::vector<manager::TCoche *> *coches);
    void Redimensionar(QSize tamano);
    // Repaints the rows only.
    void Repintar();
    // One tick of the 200 ms animation.
    void TimerAnimacion();
    bool AnimacionActiva() const { return animacion_.Activa(); }

    QImage Componer() const;
    const QImage &Fondo() const { return base_; }
    const QImage &Filas() const { return filas_; }
    int TopFila(int a) const { return dibujo_.TopFila(a); }
    int AltoFila() const { return dibujo_.AltoFila(); }
    int TotalAncho() const { return dibujo_.TotalAncho(); }
    int Separacion() const { return dibujo_.Separacion(); }
    int MargenIzquierdo() const { return dibujo_.MargenIzquierdo; }
    // What the last paint did with a car: its row drawn (a blinking one is not), its text colour.
    bool FilaDibujada(const manager::TCoche *c) const;
    QColor ColorTexto(const manager::TCoche *c) const;
    int ContadorPaso() const { return animacion_.Contador(timing::AnimacionPanel::Paso); }
    int ContadorLider() const { return animacion_.Contador(timing::AnimacionPanel::Lider); }
    int ContadorMejor() const { return animacion_.Contador(timing::AnimacionPanel::Rapida); }
    // The frame's colour for a step of the passing countdown (8 bright yellow to 1 dark).
    static QColor ColorMarco(int paso);

    QColor ColorCabecera = QColor(0, 0, 128);
    QColor ColorTextoCabecera = Qt::white;
    QColor ColorTexto1 = Qt::white;
    QColor ColorTexto2 = Qt::yellow;
    QColor ColorSombra = Qt::black;
    QColor ColorSeparador = QColor(0x7E, 0x78, 0xC9);
    QColor ColorMejorVuelta = QColor(255, 0, 255);

    // After each repaint, for the widget that shows the panel: ZonaCambiada() holds what changed since the last.
    std::function<void()> Cambiado;
    const QRegion &ZonaCambiada() const { return zona_; }

private:
    // The background and the header, painted again only when the size, the columns, the font or the header's
    // colours changed: a refresh of the standings repaints the rows alone.
    void PintarFondo();
    // What a row shows: each of its pixels follows from this (and the panel's layout), so a row whose look is the
    // one already painted at its place is not painted again.
    struct AspectoFila {
        QStringList textos;
        QColor texto, sombra, marco;  // marco, sombra: none when invalid
        bool banda = false, oculta = false, ultimaEsMejor = false;
        bool operator==(const AspectoFila &) const = default;
    };
    // The row's look; runs the animations' bookkeeping as painting the row does.
    AspectoFila Aspecto(const manager::TCoche &c, int a);
    void PintarFila(QPainter &p, const manager::TCoche &c, const AspectoFila &aspecto, int y);
    // The band of filas_ that row `a` paints: from a little above its frame to the next row's.
    QRect ZonaFila(int a) const;
    // The rows as painted, by place, empty when no longer painted; made anew with the layout.
    void OlvidarFilas();

    timing::DibujoPanel dibujo_{NumColumnas, timing::DibujoPanel::Estilo{false, 0, true}};
    ContextoMonitor sinContexto_;
    ContextoMonitor *contexto_;
    QImage fondoImagen_;
    QImage base_;
    QImage filas_;
    bool fondoAlDia_ = false;
    std::vector<std::optional<AspectoFila>> pintadas_;
    bool filasLimpias_ = false;  // filas_ holds nothing but the rows of pintadas_
    QRegion zona_;
    std::pair<QColor, QColor> coloresFondo_;  // the header's colours base_ was painted with
    timing::AnimacionPanel animacion_{IntervaloMs, [this] { Repintar(); }};
    const std::vector<manager::TCoche *> *coches_ = nullptr;
    std::vector<const manager::TCoche *> dibujadas_;
    std::vector<std::pair<const manager::TCoche *, QColor>> colores_;
};

}  // namespace viewer

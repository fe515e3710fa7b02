#pragma once

// The position chart of the "Corredores" tab: one row per car with its label (order, "-", name), and a line per car
// through its rank on every lap it drove, on black with yellow lap marks. Drawn into a picture at most every
// 100 ms; a drawing asked for sooner follows when the time is up.

#include <QElapsedTimer>
#include <QImage>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace manager {
class TCoche;
}

namespace viewer {

class LapSession;

class PositionChart : public QWidget {
public:
    static constexpr int NumColores = 21;
    // The chart colour of a car by its place in the standings (index + 1, wrapped to the table).
    static QColor ColorCoche(int indiceLista);

    PositionChart(const LapSession &sesion, QWidget *parent = nullptr);

    // Laid out only when at least 100 x 100 pixels, with a car, and `forzado` or `Visible` says the tab shows.
    void PrepararGraficoPosiciones(bool forzado);
    void DibujarGraficoPosiciones();
    // The tab "Corredores" shows.
    std::function<bool()> Visible;

    const QImage &G() const { return g_; }
    // How many times the picture was drawn.
    int Dibujos() const { return dibujos_; }
    const manager::TCoche *Resaltado() const { return resaltado_; }
    void QuitarResaltado() { resaltado_ = nullptr; }
    // The car whose label row is at `y` of the label column, none outside the rows.
    const manager::TCoche *CocheEnFila(int x, int y) const;

    // Layout values, for tests.
    int Izquierda() const { return izquierda_; }
    int Arriba() const { return arriba_; }
    int AltoFila() const { return altoFila_; }
    int AnchoEtiqueta() const { return anchoEtiqueta_; }
    const QFont &Fuente() const { return fuente_; }
    double PixelesPorVuelta() const { return pixelesVuelta_; }
    int Paso() const { return paso_; }
    // Where the chart puts lap `vuelta` of rank `rango` (1 first).
    QPoint Punto(int vuelta, int rango) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void DibujarCocheGrafico(QPainter &p, const manager::TCoche &coche, const QColor &color, int grosor);

    const LapSession &sesion_;
    QImage g_;
    QFont fuente_;
    int izquierda_ = 0, arriba_ = 0, altoFila_ = 0, anchoEtiqueta_ = 0, anchoColumna_ = 0, etiquetas_ = 0, paso_ = 1;
    double pixelesVuelta_ = 0;
    bool dispuesto_ = false;
    QElapsedTimer ultimoDibujo_;
    int dibujos_ = 0;
    QTimer pendiente_;
    const manager::TCoche *resaltado_ = nullptr;
};

}  // namespace viewer

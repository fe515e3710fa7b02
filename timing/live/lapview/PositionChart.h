#pragma once

// The position chart: one row per car, one column per lap, a line per car through its place after each lap.

#include "LapGrid.h"

#include <QImage>
#include <QTimer>
#include <QWidget>

#include <functional>

class QAction;
class QLabel;
class QMenu;
class QToolButton;

namespace timing {

// The lap numbers written on the chart: every `paso`-th lap, never beyond the last lap.
QList<int> VueltasEtiquetadas(int vueltas, int espacio, int separacionMinima);

// The chart's font size in points for a row room of `altoFila` pixels: never under 8; an export (or any drawing
// on a given canvas) never over 12.
int TamanoFuenteGrafica(int altoFilaPx, double puntosPorPixel, bool exportacion);

// Line colours by car number mod 10: row 0 for the screen, row 1 for exports.
QColor ColorGrafica(int fila, int numero);

// Redraws closer than the interval are skipped unless forced.
class LimiteRedibujo {
public:
    explicit LimiteRedibujo(int intervaloMs = 100) : intervaloMs_(intervaloMs) {}
    bool Permitir(qint64 ahoraMs, bool forzado);
    void Reiniciar() { ultimo_ = -1; }

private:
    int intervaloMs_;
    qint64 ultimo_ = -1;
};

// What the chart reads of the race window and the options.
class PositionChartHost {
public:
    virtual ~PositionChartHost() = default;
    virtual QString Descripcion() const { return {}; }
    virtual int CochesCarrera() const { return 0; }
    virtual bool CarreraIniciada() const { return false; }
    virtual QColor ColorTexto() const { return Qt::white; }
    // The race window's background: the description panel's.
    virtual QColor ColorFondo() const { return Qt::black; }
    virtual bool GraficaBloqueada() const { return false; }
    virtual void BloquearGrafica(bool /*bloqueada*/) {}
    virtual qint64 AhoraMs() const;
};

class LienzoGrafica;

// The race's description with its type buttons on top, the chart below.
class TFrmPositionChart : public QWidget {
    Q_OBJECT
public:
    TFrmPositionChart(LapGridModel &rejilla, PositionChartHost &host, QWidget *anfitrion);

    // Lays the chart out and draws it; `fondo` 0 is the screen (black), any other colour an export; with a
    // target the drawing goes there.
    void Dibujar(bool forzado, QRgb fondo = 0, QImage *destino = nullptr);
    void Reiniciar();
    void Acoplar(bool acoplada);
    bool Acoplada() const { return acoplada_; }
    // Its tab shows while it is docked.
    std::function<void(bool acoplada)> MostrarPestana;
    static inline const QString Seccion = QStringLiteral("FORM_POSITION_CHART");
    // Section FORM_POSITION_CHART: docked or floating with its place and size, and the font size (a file
    // without one leaves the size automatic).
    void CargarConfiguracion(const QString &ini);
    void GuardarConfiguracion(const QString &ini) const;
    bool GuardarJPEG(const QString &fichero, QRgb fondo);
    void CopiarAlPortapapeles();
    // A step from the size the chart is drawn at when the size is automatic.
    void AumentarFuente();
    void DisminuirFuente();
    // The race window's colours on the description panel and behind the chart.
    void AplicarColores();
    // The description panel's text.
    QString TextoDescripcion() const;
    int TamanoFuente() const { return tamanoFuente_; }
    void AsignarTamanoFuente(int puntos) { tamanoFuente_ = puntos; }
    const QImage &Imagen() const { return imagen_; }
    // The note over a chart locked while the race runs; empty otherwise.
    QString NotaBloqueo() const;
    int Dibujos() const { return dibujos_; }
    // The font of the last drawing, the width of its name labels and the line under its last row.
    const QFont &FuenteGrafica() const { return fuenteGrafica_; }
    int AnchoEtiqueta() const { return anchoEtiqueta_; }
    int FondoGrafica() const { return fondoGrafica_; }
    QList<int> Etiquetas() const { return etiquetas_; }
    void ResaltarFila(int y);
    void AsignarTamano(int ancho, int alto);

    QWidget *PDescripcionCarrera = nullptr;
    QToolButton *DisminuirFontVueltas = nullptr;
    QToolButton *AumentarFontVueltas = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *Bloquear1 = nullptr;
    QAction *ChkAcoplada = nullptr;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    friend class LienzoGrafica;
    void MostrarDescripcion();
    void PintarLienzo(QPainter &p, const QRect &area);
    void LienzoRedimensionado(const QSize &tamano);
    bool PintarGrafica(bool forzado, QRgb fondo, QImage &lienzo);
    void PintarCoche(QPainter &p, const TCoche &coche, const QColor &color, int grosor);

    LapGridModel &rejilla_;
    PositionChartHost &host_;
    QWidget *anfitrion_;
    QLabel *descripcion_ = nullptr;
    LienzoGrafica *G = nullptr;
    QImage imagen_;
    int ancho_ = 0, alto_ = 0;
    int margenIzq_ = 0, margenSup_ = 0, altoFila_ = 0, anchoEtiqueta_ = 0, separacionMinima_ = 0;
    double pixelesVuelta_ = 0;
    int fondoGrafica_ = 0;
    const TCoche *resaltado_ = nullptr;
    LimiteRedibujo limite_;
    QTimer pendiente_;  // a request refused by the limit is drawn once when the interval ends
    bool reintento_ = false;
    bool acoplada_ = true;
    int tamanoFuente_ = 0;  // 0: sized to the chart
    int puntosPantalla_ = 0;  // the size the screen chart was last drawn at
    int dibujos_ = 0;
    QList<int> etiquetas_;
    QFont fuenteGrafica_;
};

}  // namespace timing

#pragma once

// The lap chart of the "Gráfica Vueltas" tab: per car a dotted line of its lap times against the lap number, with
// round points, and a dash-dot line at its mean lap; a legend box of the shown series in the top right corner.
// Its popup shows the mean lines, every car or none, and each car on its own.

#include <QChartView>

#include <vector>

class QAction;
class QLineSeries;
class QMenu;
class QValueAxis;

namespace manager {
class TCoche;
}

namespace viewer {

class LapChart : public QChartView {
    Q_OBJECT
public:
    explicit LapChart(QWidget *parent = nullptr);
    ~LapChart() override;

    void AgregarCoche(manager::TCoche &coche);
    void BorrarCoches();
    // The cars' new points are taken (coalesced: at most once per pass of the event loop). While another tab of a
    // shown window covers the chart nothing is taken: the chart catches up once, when it shows again.
    void Refrescar();
    void RefrescarAhora();

    // "&Mostrar tiempos medios": each shown car's mean line between its mean and nothing.
    void MostrarMedias(bool mostrar);
    bool MediasVisibles() const;
    void Todos();
    void Ninguno();
    void MostrarCoche(const manager::TCoche &coche, bool mostrar);
    bool CocheVisible(const manager::TCoche &coche) const;
    double MediaMarcada(const manager::TCoche &coche) const;  // the mean line's value (seconds), 0 when hidden
    int PuntosCoche(const manager::TCoche &coche) const;
    // The points the car's line draws.
    QList<QPointF> LineaCoche(const manager::TCoche &coche) const;
    // The lap numbers the axis labels, whole laps only.
    QList<double> MarcasVueltas() const;
    // The time axis (seconds), lowest and highest.
    std::pair<double, double> RangoTiempos() const;
    // The legend rows drawn (shown series).
    QStringList Leyenda() const;

    QMenu *Popup = nullptr;
    QAction *MostrarTiemposMedios = nullptr;
    QAction *AccionTodos = nullptr;
    QAction *AccionNinguno = nullptr;

protected:
    void drawForeground(QPainter *painter, const QRectF &rect) override;
    void showEvent(QShowEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

    // A car's line holds at most twice this many points: beyond, each point stands for the fastest and slowest of
    // a run of laps, which is all a screen can show of a day's race.
    static constexpr int MaxTramos = 1000;

private:
    // A run of consecutive points kept as its lowest and highest (seconds), in the order they came.
    struct Tramo {
        QPointF bajo, alto;
        int iBajo = 0, iAlto = 0;
        int n = 0;
    };
    struct Serie {
        manager::TCoche *coche;
        QLineSeries *linea;
        QLineSeries *media;
        QAction *accion;
        qsizetype leidos = 0;  // the car's points taken so far
        int paso = 1;          // points a run holds
        std::vector<Tramo> tramos;
        double ultimaX = 1;    // of the last point taken
        qsizetype acotados = 0;  // the car's points its bounds hold
        bool hayPuntos = false;
        double maxX = 1, minY = 0, maxY = 0;
        // The line follows the runs by appending and replacing its last points: a whole new list costs a layout
        // of every point of the line.
        int dibujados = 0;           // runs the line shows
        qsizetype antesUltimo = 0;   // the line's points before the last run it shows
        std::size_t cambio = 0;      // the first run changed since, tramos.size() when none
    };
    // Brings the bounds of the car's points up to all of them.
    static void Acotar(Serie &s);
    // Takes the car's new points, at most `resto` of them (what it took is taken off); true when its line changed.
    static bool Tomar(Serie &s, qsizetype &resto);
    void Ajustar(Serie &s, qsizetype &resto);
    // The line takes the runs from s.cambio on.
    static void Dibujar(Serie &s);
    void Ejes();
    // Hidden behind another tab of a shown window.
    bool Tapada() const;
    const Serie *Buscar(const manager::TCoche &coche) const;

    std::vector<Serie> series_;  // in the order the cars came
    QValueAxis *ejeX_;
    QValueAxis *ejeY_;
    bool pendiente_ = false;
    bool atrasada_ = false;  // points left untaken while covered
};

}  // namespace viewer

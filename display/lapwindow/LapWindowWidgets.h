#pragma once

// Small pieces of the lap window: the car adapter that the video banner and the race replay read, the track replay
// image, the monitor's clock strip and the picture of the information panel.

#include "BannerCar.h"
#include "ReplayCar.h"

#include <QImage>
#include <QWidget>

#include <functional>

namespace manager {
class TCoche;
}

namespace viewer {

class LapSession;
class TPanelInformacion;
class TTrackSimulator;

// A car of the session as the banner and the replay see it.
class CocheVista : public timing::IBannerCar, public timing::ReplayCar {
public:
    CocheVista(manager::TCoche &coche, const LapSession &sesion) : coche_(coche), sesion_(sesion) {}
    manager::TCoche &Coche() const { return coche_; }

    int DestelloBanner() const override { return destello_; }
    void SetDestelloBanner(int valor) override { destello_ = valor; }
    int Posicion() const override;
    QString Nombre() const override;
    QString Abreviatura() const override;
    std::uint32_t Color() const override;
    int Vueltas() const override;
    int VueltasAjuste() const override;
    double UltimaVuelta() const override;
    double TiempoMejor() const override;
    int VueltaMejor() const override;
    double TotalTiempo() const override;
    bool Finalizado() const override;
    QString DiferenciaAnterior() const override;
    int VueltasEstimadas() const override;
    double TiempoEstimado() const override;
    bool Parado() const override { return false; }
    bool VueltaRapida() const override;

    int DriverId() const override;
    int Key() const override;
    int GridPosition() const override;
    QString ShortName() const override;
    QString Name() const override;
    QColor Colour() const override;
    double AverageLapTime() const override;
    int EstimatedFinalLaps() const override;
    bool Stopped() const override { return false; }

private:
    manager::TCoche &coche_;
    const LapSession &sesion_;
    int destello_ = 0;
};

// The track replay: the simulator's picture fitted to the control with the cars over it.
class PanelTrackImage : public QWidget {
public:
    PanelTrackImage(TTrackSimulator &simulador, QWidget *parent);
    // The track is drawn again at the control's size (after a load, a resize, the path shown or hidden).
    void Redibujar();
    const QImage &Imagen() const { return imagen_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    TTrackSimulator &simulador_;
    QImage imagen_;
};

// The clock strip of the "Monitor" tab: the description box, the clock and lap pictures in the state's colour
// with their texts, the background and the logo.
class PanelRelojMonitor : public QWidget {
public:
    explicit PanelRelojMonitor(QWidget *parent);

    QString lDescripcion;
    QString lCrono = QStringLiteral("0:00:00.0");
    QString lVueltas = QStringLiteral("0");
    // "Azul", "Rojo" or "Verde": the pictures' variant.
    QString Variante = QStringLiteral("Rojo");
    QColor ColorCabecera = QColor(0, 0, 128);
    QColor ColorLetraCabecera = Qt::white;
    QColor ColorFondo = Qt::white;
    QImage Image4;      // the background; null: the plain colour
    QImage ImageLogo;

    // Where the pieces are for a strip `ancho` wide.
    QRect sCrono() const;
    QRect sVueltas() const;
    QRect sDescripcion() const;
    static QColor ColorVariante(const QString &variante);
    // What a new clock text changes.
    QRect ZonaCrono() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The pictures as drawn at the strip's size, made again when the size or the picture changes: the clock
    // repaints the strip ten times a second.
    QImage fondo_, logo_;
    qint64 claveFondo_ = 0, claveLogo_ = 0;
    QSize cajaLogo_;
    // Where the description's text reaches (a long word goes past its box), for the text and box it was laid in.
    QRect alcanceDescripcion_, cajaDescripcion_;
    QString textoDescripcion_;
};

// Shows the information panel's picture; a resize lays the panel out again.
class PanelMonitorImage : public QWidget {
public:
    explicit PanelMonitorImage(QWidget *parent);
    TPanelInformacion *panel = nullptr;
    std::function<void()> Redimensionado;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
};

}  // namespace viewer

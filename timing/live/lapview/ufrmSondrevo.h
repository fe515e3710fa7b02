#pragma once

// The race replay window: the circuit's picture with the racing line and one marker per car, docked in the lap
// list window's "Track View" tab or floating.

#include "uTrackSimulator.h"

#include <QImage>
#include <QWidget>

#include <functional>

class QAction;
class QMenu;

namespace timing {

class TFrmSondrevo;

// The track image: the picture fitted to the control, keeping its proportions and centred, with the markers
// over it at their own size. Ctrl and the wheel change the markers' font.
class TImagenPista : public QWidget {
public:
    explicit TImagenPista(TFrmSondrevo &ventana, QWidget *parent);

    // Where the picture is drawn in the control.
    QRect Destino() const;
    // The picture changed: it is scaled again at the next paint.
    void Invalidar();

protected:
    void paintEvent(QPaintEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    TFrmSondrevo &ventana_;
    QImage escalada_;
};

class TFrmSondrevo : public QWidget {
public:
    explicit TFrmSondrevo(QWidget *parent = nullptr);
    ~TFrmSondrevo() override;

    viewer::TTrackSimulator &Simulador() { return simulador_; }

    // The control shows this picture instead of the replay (a circuit without a track simulator file).
    void CargarImagenPista(const QImage &imagen);
    // The replay's picture and path are drawn again (after a load, a resize, the path shown or hidden); the
    // markers follow at every frame.
    void PanelSimuladorResize();
    // A frame was replayed: the markers are painted again.
    void RepintarCoches();
    void Acoplar(QWidget *anfitrion);
    void Desacoplar();
    bool Acoplada() const { return acoplada_; }
    // Without it the image has no context menu.
    void HabilitarMenu(bool habilitado);
    void AumentarCtrl1Click();
    void DisminuirCtrl1Click();
    // Ctrl and the wheel over the image: a delta below 1 makes the font smaller, any other larger.
    void RuedaCtrl(int delta);

    const QImage &Fondo() const { return fondo_; }
    bool MuestraCoches() const { return mostrarCoches_; }

    QWidget *PanelSimulador = nullptr;
    TImagenPista *imgTrack = nullptr;
    QMenu *SondrevoPopup = nullptr;
    QAction *AumentarCtrl1 = nullptr;
    QAction *DisminuirCtrl1 = nullptr;

    // The owner's docking check box: unchecked when the window floats; a close of the floating window asks
    // the owner to dock it again.
    std::function<void()> OnDesacoplada;
    std::function<void()> OnCerrar;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    viewer::TTrackSimulator simulador_;
    QImage fondo_;
    bool mostrarCoches_ = false;
    bool acoplada_ = false;
};

}  // namespace timing

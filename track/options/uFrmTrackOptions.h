#pragma once

// The track replay's options: which track simulator file is loaded, frames a second and speed, whether the car
// path is drawn, and start, pause and stop. It controls the replay it is bound to, which it does not own.

#include <QDialog>

#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QSlider;
class QSpinBox;
class QToolButton;

namespace viewer {

class TTrackSimulator;

class TFrmTrackOptions : public QDialog {
    Q_OBJECT
public:
    explicit TFrmTrackOptions(QWidget *parent = nullptr);

    // Binds the dialog (none unbinds it) and shows the replay's values; the track is drawn again.
    void SetSimulador(TTrackSimulator *simulador);
    TTrackSimulator *Simulador() const { return simulador_; }
    // Something the owner draws changed (path shown, another track).
    std::function<void()> OnCambio;

    // A stopped replay starts without resetting the cars, a paused one resumes, a running one pauses.
    static void Arrancar(TTrackSimulator &simulador);
    // A paused replay resumes, a running one pauses; a stopped one stays.
    static void Pausar(TTrackSimulator &simulador);

    void btnStartSimClick();
    void BtnPauseSimClick();
    void BtnStopSimClick();
    void EFPSChange();
    void SimPlaySpeedChange();
    void ChkTrackSImulatorPathClick();
    // "...": a file chosen in the open dialog is loaded.
    void BtnExploreTrackClick();
    // Loads a track simulator file; errors reach the caller.
    void CargarFichero(const QString &fichero);

    QToolButton *btnStartSim;
    QToolButton *BtnPauseSim;
    QToolButton *BtnStopSim;
    QSpinBox *EFPS;
    QSlider *SimPlaySpeed;
    QLineEdit *ETrackFile;
    QPushButton *BtnExploreTrack;
    QCheckBox *ChkSondrevo;
    QCheckBox *ChkTrackSImulatorPath;
    QPushButton *BtnCerrar;

protected:
    void changeEvent(QEvent *event) override;

private:
    void Traducir();
    void Cambio();

    TTrackSimulator *simulador_ = nullptr;
    bool mostrando_ = false;
};

// The program's one dialog when it creates one at start-up (the manager); the lap window makes its own otherwise.
inline TFrmTrackOptions *FrmTrackOptions = nullptr;

}  // namespace viewer

#pragma once

// The "Track View" tab of the lap list window: the controls of the race replay and the host of the docked replay
// window. It feeds the replay with the race's cars and laps and follows race control's start and end.

#include "CircuitLayout.h"
#include "CocheReplay.h"

#include <QWidget>

#include <map>
#include <memory>
#include <optional>

class QCheckBox;
class QLabel;
class QSlider;
class QSpinBox;
class QToolButton;

namespace viewer {
class TTrackSimulator;
}

namespace timing {

class TCoche;
class TFrmSondrevo;
class TListaCoches;
class TVueltaCorredor;

// What the replay asks of the race and options windows. Do-nothing defaults.
class ReplayHost {
public:
    virtual ~ReplayHost() = default;
    virtual void Log(const QString & /*texto*/, int /*nivel*/) {}
    virtual bool CarreraIniciada() const { return false; }
    // The race's car list: the cars the replay may read, and those that jump to their laps at a start.
    virtual const TListaCoches *Coches() const { return nullptr; }
    // The track length (metres) of a loaded track simulator file, for the race window and the options window.
    virtual void LongitudPista(double /*metros*/) {}
    // The replay settings (SONDREVO) changed here: the options window shows them again.
    virtual void AjustesCambiados() {}
};

class ReplayControls : public QWidget {
    Q_OBJECT
public:
    explicit ReplayControls(QWidget *parent = nullptr);
    ~ReplayControls() override;

    void AsignarAnfitrion(ReplayHost *anfitrion);
    void AsignarCircuitos(CircuitLayouts *circuitos);
    // The settings as the lap list window's creation applies them, then the circuit's layout.
    void Preparar(int idCircuito);
    // The replay settings (SONDREVO) as they stand now, after the options changed them: frames a second, path
    // shown and its colour, docking, and the replay switched on (only when a track simulator file is loaded).
    void AplicarAjustes();

    TFrmSondrevo &Ventana() { return *FrmSondrevo; }
    viewer::TTrackSimulator &Simulador();

    void CargarCircuitoSimulador(int idCircuito);
    void CargarTrazadoSimulador(const QString &fichero);
    void HabilitarSimulador(bool habilitado);
    void ActivarSimulador(bool activo);
    void MostrarTrazado(bool mostrar);
    void AcoplarSondrevo(bool acoplada);
    void MostrarTiempoSimulador();

    void btnStartSimClick();
    void BtnPauseSimClick();
    void BtnStopSimClick();
    void EFPSChange();
    void SimPlaySpeedChange();
    void ChkTrackSimulatorClick();
    void ChkTrackSImulatorPathClick();
    void chkAcoplarSondrevoClick();

    // The race's cars and laps, as the lap grid receives them. Each car object has its own marker, found by the
    // driver id for a registered driver and by a key of its own otherwise; a new object of a registered driver
    // whose old object left the race takes over its marker, with the new short name and colour.
    void AgregarCoche(const TCoche &coche);
    void EliminarCoche(const TCoche &coche);
    // Lap 1 replays the car's total time (its start included), every other lap its lap time.
    void AgregarVuelta(const TVueltaCorredor &vuelta);

    // Race control: a session starts (the replay runs when switched on), the race finished, a car finished.
    void ArrancarCarrera(bool reiniciar);
    void CarreraTerminada();
    void ReiniciarCoche(const TCoche &coche);
    // End of a race: the speed bar can be used again.
    void FinSimulacion();

    QWidget *PanelSimControl = nullptr;
    QWidget *PanelSondrevo = nullptr;
    QToolButton *btnStartSim = nullptr;
    QToolButton *BtnPauseSim = nullptr;
    QToolButton *BtnStopSim = nullptr;
    QLabel *labelFPS = nullptr;
    QSpinBox *EFPS = nullptr;
    QSlider *SimPlaySpeed = nullptr;
    QLabel *lSimTime = nullptr;
    QLabel *lSimLapCount = nullptr;
    QCheckBox *ChkTrackSimulator = nullptr;
    QCheckBox *ChkTrackSImulatorPath = nullptr;
    QCheckBox *chkAcoplarSondrevo = nullptr;
    TFrmSondrevo *FrmSondrevo = nullptr;

Q_SIGNALS:
    // The replay is usable (a track simulator file is loaded) or not.
    void Habilitado(bool habilitado);

private:
    void CargarSimulador(const QString &fichero);
    void FalloTrazado(const QString &mensaje);
    void MostrarBotones();
    // The replay's key of a car object, given on its first sight; none for a car never added.
    int Clave(const TCoche &coche);
    std::optional<int> ClaveConocida(const TCoche *coche) const;

    ReplayHost *anfitrion_;
    CircuitLayouts *circuitos_;
    std::map<int, std::unique_ptr<CocheReplay>> coches_;
    std::map<const TCoche *, int> claves_;
    int siguienteClave_ = -1;
};

}  // namespace timing

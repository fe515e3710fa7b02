#pragma once

// The race window's outside displays: the video banner window and its toolbar button, the start-light box and the
// scoreboard with their serial ports. They stand in front of race control's displays (clock, leader laps, start
// lamps, banner and scoreboard calls), take the start-light calls of the lap counters, and read and write their
// own sections of the settings file.

#include "ComPort.h"
#include "uFrmVideoBanner.h"
#include "uScoreboard.h"
#include "uStartLight.h"

#include <QPointer>
#include <QString>

#include <map>
#include <memory>

class QAction;

namespace timing {

class SettingsFile;
class TCoche;
class TFrmMain;
class TListaCoches;

class PantallasExternas {
public:
    explicit PantallasExternas(TFrmMain &ventana);
    ~PantallasExternas();
    PantallasExternas(const PantallasExternas &) = delete;
    PantallasExternas &operator=(const PantallasExternas &) = delete;

    TComPort StartLightCom;
    TComPort ComScoreBoard;
    TStartLight Semaforo;
    TScoreboard Marcador;
    TFrmVideoBanner *Banner() const { return banner_; }
    QAction *BtnVideoBanner = nullptr;

    // Shows or hides the banner window (a shown window redraws) and sets the button.
    void MostrarVideoBanner(bool mostrar);
    // Load and save steps of VideoBanner, StartLights and ScoreBoard.
    void RegistrarAjustes(SettingsFile &fichero);

    // The box's records: a waiting slave race starts, pause and resume act as the pause button, the weather
    // texts follow.
    void InicioDesdeSemaforo();
    void PausaDesdeSemaforo(bool pausar);
    void MostrarTemperatura(const QString &valor);
    void MostrarHumedad(const QString &valor);
    const QString &Temperatura() const { return temperatura_; }
    const QString &Humedad() const { return humedad_; }

    // The banner's cars in the given order, cars that left the race dropped.
    ListaBanner CochesBanner(const QList<TCoche *> &orden);
    IBannerCar *CocheBanner(TCoche *coche);

    // Redraws a shown banner when the race's cars are no longer the cars it has boxes for.
    void RefrescarBannerSiCambia();

    // The lamps of the box follow the count of race control's start lights (off = 0), once per new count.
    void Luces(int cuenta);

private:
    class Relevo;
    class Coche;

    TFrmMain &v_;
    QPointer<TFrmVideoBanner> banner_;
    std::unique_ptr<Relevo> relevo_;
    std::map<const TCoche *, std::unique_ptr<Coche>> coches_;
    QList<TCoche *> orden_;
    QString temperatura_, humedad_;
    int ultimaCuenta_ = -1;
    bool bannerColocado_ = false;
};

}  // namespace timing

#pragma once

#include <QString>

#include <cstdint>
#include <vector>

namespace timing {

// What the video banners read of a car, so that any car model (the race's, a viewer's) can be shown.
class IBannerCar {
public:
    virtual ~IBannerCar() = default;

    // The box's blink counter: 8 steps after the car's passing, kept by the banners alone.
    virtual int DestelloBanner() const = 0;
    virtual void SetDestelloBanner(int valor) = 0;

    virtual int Posicion() const = 0;
    virtual QString Nombre() const = 0;
    virtual QString Abreviatura() const = 0;
    // $00BBGGRR
    virtual std::uint32_t Color() const = 0;
    virtual int Vueltas() const = 0;
    virtual int VueltasAjuste() const = 0;
    // Times in days.
    virtual double UltimaVuelta() const = 0;
    virtual double TiempoMejor() const = 0;
    virtual int VueltaMejor() const = 0;
    virtual double TotalTiempo() const = 0;
    virtual bool Finalizado() const = 0;
    // The interval text to the car ahead.
    virtual QString DiferenciaAnterior() const = 0;
    virtual int VueltasEstimadas() const = 0;
    virtual double TiempoEstimado() const = 0;
    // The race list shows the car stopped.
    virtual bool Parado() const = 0;
    // The car holds the race's fastest lap.
    virtual bool VueltaRapida() const = 0;
};

using ListaBanner = std::vector<IBannerCar *>;

}  // namespace timing

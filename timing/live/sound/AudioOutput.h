#pragma once

// The seam between the players and the sound device: a loaded sound that plays from its start, stops and takes a
// gain. The program's device is Qt Multimedia's default output; tests give a fake.

#include "WavFile.h"

#include <QObject>
#include <functional>
#include <memory>

namespace timing {

// One sound held by the device.
class ICanalAudio {
public:
    virtual ~ICanalAudio() = default;
    // Plays once from the start; a sound that is playing starts again.
    virtual void Reproducir() = 0;
    // Stops and rewinds.
    virtual void Detener() = 0;
    // Linear gain, 0 to 1.
    virtual void AsignarGanancia(double ganancia) = 0;
    virtual bool Sonando() const = 0;
    // Called once each time the sound has played to its end (not after Detener).
    std::function<void()> AlTerminar;
};

class IDispositivoAudio {
public:
    virtual ~IDispositivoAudio() = default;
    // A channel for the sound; throws a runtime error when there is no device or it refuses the format.
    virtual std::unique_ptr<ICanalAudio> Crear(const SonidoWav &sonido) = 0;
};

// Qt Multimedia's default audio output, looked up at every Crear (a device plugged in later is found).
class DispositivoAudioQt : public IDispositivoAudio {
public:
    std::unique_ptr<ICanalAudio> Crear(const SonidoWav &sonido) override;
};

}  // namespace timing

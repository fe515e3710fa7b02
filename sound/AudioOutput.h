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

// Qt Multimedia's default audio output on a thread of its own. Nothing of the sound system is touched until a sound
// first plays: then the thread starts and looks the device up, so neither the start of the program nor the user
// interface waits for an audio server. Crear checks the format only; without a device, playing is silent and the
// first attempt is reported once to `registro`. The default output is looked up again while none is found.
class DispositivoAudioQt : public IDispositivoAudio {
public:
    using Registro = std::function<void(const QString &texto, int nivel)>;
    explicit DispositivoAudioQt(Registro registro = {});
    ~DispositivoAudioQt() override;
    std::unique_ptr<ICanalAudio> Crear(const SonidoWav &sonido) override;

    // The audio thread, shared by the device and its channels (each may outlive the other).
    struct Hilo;

private:
    std::shared_ptr<Hilo> hilo_;
};

}  // namespace timing

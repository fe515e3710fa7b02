#pragma once

// One short WAV sound, loaded once and played many times from its start, with a volume in hundredths of a
// decibel of attenuation.

#include "AudioOutput.h"

namespace timing {

class TDSPlay {
public:
    explicit TDSPlay(IDispositivoAudio &dispositivo) : dispositivo_(dispositivo) {}

    // Replaces the sound; on failure (unreadable file, no device) the player holds none and the error is thrown.
    void CargarFichero(const QString &fichero);
    // Without a loaded sound these do nothing.
    void Reproducir();
    void Detener();
    // -10000 (silent) to 0 (full); the gain is 10^(v/2000).
    void AsignarVolumen(int volumen);
    // Lets the sound go: the player holds none.
    void Liberar();

    QString Fichero() const { return fichero_; }
    qsizetype TamanoDatos() const { return canal_ ? sonido_.datos.size() : 0; }
    const FormatoWav &Formato() const { return sonido_.formato; }
    int Volumen() const { return volumen_; }
    bool Sonando() const { return canal_ && canal_->Sonando(); }
    ICanalAudio *Canal() const { return canal_.get(); }

    static double Ganancia(int volumen);

private:
    IDispositivoAudio &dispositivo_;
    QString fichero_;
    SonidoWav sonido_;
    std::unique_ptr<ICanalAudio> canal_;
    int volumen_ = 0;
};

}  // namespace timing

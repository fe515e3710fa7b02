#pragma once

#include "Synthesizer.h"

namespace timing {

// espeak-ng in synchronous mode: the samples come back to us and play through the audio device. The engine is
// initialised once per process, when voices are listed or a text is rendered (rate and volume set before wait for
// it); all calls run on the UI thread.
class SintetizadorEspeak : public ISintetizador {
public:
    QStringList Voces() override;
    bool SeleccionarVoz(const QString &nombre) override;
    void AsignarPalabrasMinuto(int palabras) override;
    void AsignarVolumen(int volumen) override;
    std::uint32_t Renderizar(const QString &texto, QByteArray &muestras) override;

    // False when the engine could not start (no data files).
    static bool Disponible();
};

}  // namespace timing

#pragma once

// The seam between the speaker and the speech engine: installed voices, the current voice, and a text rendered
// into 16-bit mono samples. The program's engine is espeak-ng; tests give a fake.

#include <QByteArray>
#include <QStringList>

#include <cstdint>

namespace timing {

class ISintetizador {
public:
    virtual ~ISintetizador() = default;
    virtual QStringList Voces() = 0;
    // Makes the voice of that exact name current; false when there is none.
    virtual bool SeleccionarVoz(const QString &nombre) = 0;
    // Words a minute and volume (0 to 100) of the next renderings.
    virtual void AsignarPalabrasMinuto(int palabras) = 0;
    virtual void AsignarVolumen(int volumen) = 0;
    // The text's samples; returns their rate. Throws a runtime error when the engine fails.
    virtual std::uint32_t Renderizar(const QString &texto, QByteArray &muestras) = 0;
};

// Rate -10..10 as words a minute: 175 x 3^(r/10), within 80..450.
int PalabrasMinuto(int velocidad);

}  // namespace timing

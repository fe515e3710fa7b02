/*
 * Holds one decoded sound and the device channel created from it; loading replaces both, while
 * play, stop and volume act only as long as a channel exists.
 */
#include "uDSPlay.h"

#include <cmath>

namespace timing {

double TDSPlay::Ganancia(int volumen)
{
    // -2000 gives 10^-1 = 0.1, and the floor of -10000 gives 0.00001, not zero.
    return std::pow(10.0, qBound(-10000, volumen, 0) / 2000.0);
}

void TDSPlay::CargarFichero(const QString &fichero)
{
    fichero_ = fichero;
    Liberar();
    SonidoWav sonido = LeerWav(fichero);
    canal_ = dispositivo_.Crear(sonido);
    sonido_ = std::move(sonido);
    volumen_ = 0;
    canal_->AsignarGanancia(1.0);
}

void TDSPlay::Liberar()
{
    canal_.reset();
    sonido_ = {};
}

void TDSPlay::Reproducir()
{
    if (canal_)
        canal_->Reproducir();
}

void TDSPlay::Detener()
{
    if (canal_)
        canal_->Detener();
}

void TDSPlay::AsignarVolumen(int volumen)
{
    if (!canal_)
        return;
    volumen_ = qBound(-10000, volumen, 0);
    canal_->AsignarGanancia(Ganancia(volumen_));
}

}  // namespace timing

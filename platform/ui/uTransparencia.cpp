#include "uTransparencia.h"

#include <QBitmap>
#include <QImage>
#include <QWidget>

namespace platform {

void AplicarTransparencia(QWidget *ventana, TColor color)
{
    if (!ventana)
        return;
    // The mask of the previous colour would cut what grab() renders: draw the whole window first.
    ventana->clearMask();
    const QImage imagen = ventana->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QColor clave = ToQColor(color);
    // Bits set in the mask image are the key colour; those become the region left out.
    ventana->setMask(QBitmap::fromImage(imagen.createMaskFromColor(clave.rgb(), Qt::MaskInColor)));
}

}  // namespace platform

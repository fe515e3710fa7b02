/*
 * Turns text into a QR picture through libqrencode, copying the modules row by row into a 32-bit
 * image.
 */
#include "CodigoQR.h"

#include <qrencode.h>

#include <memory>

namespace platform {

QImage CodigoQR(const QString &texto)
{
    if (texto.isEmpty())
        return {};
    const QByteArray utf8 = texto.toUtf8();
    const std::unique_ptr<QRcode, void (*)(QRcode *)> codigo(
        QRcode_encodeString8bit(utf8.constData(), 0, QR_ECLEVEL_M), QRcode_free);
    if (!codigo)
        return {};
    const int lado = codigo->width;
    QImage imagen(lado, lado, QImage::Format_RGB32);
    for (int y = 0; y < lado; ++y) {
        auto *fila = reinterpret_cast<QRgb *>(imagen.scanLine(y));
        // The lowest bit of a data byte is the module's colour; the other bits describe its role
        // and are masked off.
        for (int x = 0; x < lado; ++x)
            fila[x] = (codigo->data[y * lado + x] & 1) ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
    }
    return imagen;
}

}  // namespace platform

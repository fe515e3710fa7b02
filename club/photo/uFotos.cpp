/*
 * Converts photos between JPEG blobs, pictures in memory and the pixmap of a label, and shrinks
 * them. Failures come back as empty pictures or blobs, so callers test for emptiness instead of
 * catching errors. ReducirFoto works out the new height and leaves the pixels to
 * RedimensionarBilineal.
 */
#include "uFotos.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QLabel>
#include <QPixmap>

#include <cmath>

namespace manager {

QByteArray GuardarFoto(const QImage &imagen)
{
    if (imagen.isNull())
        return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter w(&buffer, "jpeg");
    w.setQuality(90);
    w.setProgressiveScanWrite(false);
    // JPEG has no transparency, so the picture is reduced to plain RGB before it is written.
    if (!w.write(imagen.convertToFormat(QImage::Format_RGB888)))
        return {};
    return bytes;
}

QImage CargarFoto(const QByteArray &blob)
{
    if (blob.isEmpty())
        return {};
    QBuffer buffer;
    buffer.setData(blob);
    buffer.open(QIODevice::ReadOnly);
    QImageReader r(&buffer, "jpeg");
    QImage imagen;
    // A damaged blob leaves the picture empty.
    if (!r.read(&imagen))
        return {};
    return imagen;
}

QImage ImagenABitmap(const QLabel &imagen)
{
    const QPixmap p = imagen.pixmap();
    return p.isNull() ? QImage() : p.toImage();
}

void ReducirFoto(QImage &imagen, int anchoMaximo)
{
    if (imagen.isNull() || anchoMaximo < 1 || imagen.width() <= anchoMaximo)
        return;
    // An 800x600 picture reduced to 320 gets 320 * 600 / 800 = 240 rows. A very flat one could
    // round to 0, hence the minimum of 1.
    const int alto = std::max(1, int(std::lround(double(anchoMaximo) * imagen.height() / imagen.width())));
    QImage destino(anchoMaximo, alto, QImage::Format_RGB888);
    RedimensionarBilineal(imagen, destino);
    imagen = destino;
}

void RedimensionarBilineal(const QImage &origenDado, QImage &destino)
{
    const QImage origen = origenDado.convertToFormat(QImage::Format_RGB888);
    if (destino.format() != QImage::Format_RGB888)
        destino = destino.isNull() ? QImage() : destino.convertToFormat(QImage::Format_RGB888);
    if (origen.isNull() || destino.isNull())
        return;
    if (origen.size() == destino.size()) {
        destino = origen.copy();
        return;
    }
    const int sw = origen.width(), sh = origen.height(), dw = destino.width(), dh = destino.height();
    // Source pixels per target pixel, times 65536. From 4 pixels to 2 the step is 3 * 65536 / 2 =
    // 98304, so the samples lie at 0 and 1.5.
    const auto paso = [](int fuente, int dest) {
        return std::int64_t(std::llround(double(std::int64_t(fuente - 1) * 65536) / dest));
    };
    const std::int64_t pasoX = paso(sw, dw), pasoY = paso(sh, dh);
    std::int64_t sy = 0;
    for (int y = 0; y < dh; ++y, sy += pasoY) {
        const int fila = int(sy >> 16);
        const int filaAbajo = fila + 1 < sh ? fila + 1 : fila;
        // The two row weights add up to 65537, and so do the four pixel weights below. A flat
        // colour v gives v * 65537 >> 16, which is v again.
        const std::int64_t arriba = 65536 - (sy & 65535), abajo = (sy & 65535) + 1;
        const uchar *a = origen.constScanLine(std::min(fila, sh - 1));
        const uchar *b = origen.constScanLine(std::min(filaAbajo, sh - 1));
        uchar *d = destino.scanLine(y);
        std::int64_t sx = 0;
        for (int x = 0; x < dw; ++x, sx += pasoX) {
            const std::int64_t fx = sx & 65535;
            const int px = std::min(int(sx >> 16), sw - 1);
            const int pd = std::min(px + 1, sw - 1);
            // The left weight is what remains of the row weight, so rounding the right one never
            // changes their sum.
            const std::int64_t ur = (arriba * fx + 32768) >> 16, ul = arriba - ur;
            const std::int64_t lr = (abajo * fx + 32768) >> 16, ll = abajo - lr;
            for (int k = 0; k < 3; ++k)
                d[x * 3 + k] = uchar(std::min<std::int64_t>(
                    255, (ul * a[px * 3 + k] + ur * a[pd * 3 + k] + ll * b[px * 3 + k] + lr * b[pd * 3 + k]) >> 16));
        }
    }
}

}  // namespace manager

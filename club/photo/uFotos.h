#pragma once

// Driver photos and flags: JPEG blobs in the drivers table, pictures in memory, reduced with a bilinear filter
// before they are stored.

#include <QByteArray>
#include <QImage>

class QLabel;

namespace manager {

// The picture as a JPEG (quality 90, baseline); an empty picture gives an empty blob.
QByteArray GuardarFoto(const QImage &imagen);
// The picture of a blob; empty for an empty blob or one that is no JPEG.
QImage CargarFoto(const QByteArray &blob);
// The picture a label shows; empty when it shows none.
QImage ImagenABitmap(const QLabel &imagen);
// A picture wider than `anchoMaximo` becomes exactly that wide, its height in proportion (rounded); a narrower
// one stays as it is.
void ReducirFoto(QImage &imagen, int anchoMaximo);
// Fills `destino` at its own size from `origen`, bilinear in 16.16 fixed point; both become 24-bit pictures.
void RedimensionarBilineal(const QImage &origen, QImage &destino);

}  // namespace manager

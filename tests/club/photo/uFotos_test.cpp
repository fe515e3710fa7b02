/*
 * Checks the photo helpers on generated pictures: shrinking to a maximum width, bilinear
 * resampling, the round trip through a JPEG blob, and reading the picture out of a label. The
 * gradient serves where a wrong scale, a swapped axis or a lost row would show, and one flat
 * colour serves where blending must change nothing.
 */
#include "KolvarTest.h"

#include "uFotos.h"

#include <QLabel>

using namespace manager;

namespace {

// Red runs from 0 to 255 left to right and green top to bottom. In a 40-wide picture x = 39 gives
// 39 * 255 / 39 = 255. The std::max keeps a single row or column from dividing by zero.
QImage Degradado(int ancho, int alto)
{
    QImage i(ancho, alto, QImage::Format_RGB888);
    for (int y = 0; y < alto; ++y)
        for (int x = 0; x < ancho; ++x)
            i.setPixelColor(x, y, QColor((x * 255) / std::max(1, ancho - 1), (y * 255) / std::max(1, alto - 1), 90));
    return i;
}

}  // namespace

// The height is rounded to nearest: 100 * 95 / 200 = 47.5 gives 48.
TEST(Fotos, ReducingKeepsTheAspectRatio)
{
    const struct {
        int ancho, alto, maximo, anchoEsperado, altoEsperado;
    } casos[] = {
        {200, 100, 95, 95, 48},
        {95, 300, 95, 95, 300},  // exactly as wide as the maximum: untouched
        {60, 40, 95, 60, 40},
        {1000, 3, 60, 60, 1},    // never below one row
    };
    for (const auto &c : casos) {
        QImage i = Degradado(c.ancho, c.alto);
        ReducirFoto(i, c.maximo);
        EXPECT_EQ(i.size(), QSize(c.anchoEsperado, c.altoEsperado)) << c.ancho << "x" << c.alto;
    }
}

TEST(Fotos, ResamplingToTheSameSizeCopiesAndShrinkingBlends)
{
    const QImage origen = Degradado(40, 20);
    QImage igual(40, 20, QImage::Format_RGB888);
    RedimensionarBilineal(origen, igual);
    EXPECT_EQ(igual, origen);

    QImage liso(10, 10, QImage::Format_RGB888);
    liso.fill(QColor(10, 200, 30));
    QImage menor(3, 7, QImage::Format_RGB888);
    RedimensionarBilineal(liso, menor);
    for (int y = 0; y < menor.height(); ++y)
        for (int x = 0; x < menor.width(); ++x)
            ASSERT_EQ(menor.pixelColor(x, y), QColor(10, 200, 30)) << x << "," << y;
    // A horizontal ramp stays a ramp from its first to its last pixel.
    QImage rampa(20, 4, QImage::Format_RGB888);
    RedimensionarBilineal(origen, rampa);
    EXPECT_EQ(rampa.pixelColor(0, 0).red(), 0);
    for (int x = 1; x < rampa.width(); ++x)
        EXPECT_GE(rampa.pixelColor(x, 0).red(), rampa.pixelColor(x - 1, 0).red());
}

TEST(Fotos, BlobsRoundTripAndBadBlobsLoadEmpty)
{
    const QImage foto = Degradado(95, 48);
    const QByteArray blob = GuardarFoto(foto);
    ASSERT_TRUE(blob.startsWith("\xFF\xD8"));
    // JPEG is lossy, so only the size is compared and not the pixels.
    const QImage leida = CargarFoto(blob);
    EXPECT_EQ(leida.size(), foto.size());
    EXPECT_TRUE(CargarFoto(QByteArray()).isNull());
    EXPECT_TRUE(CargarFoto(QByteArray("GIF89a not a jpeg")).isNull());
    EXPECT_TRUE(GuardarFoto(QImage()).isEmpty());

    QLabel etiqueta;
    EXPECT_TRUE(ImagenABitmap(etiqueta).isNull());
    etiqueta.setPixmap(QPixmap::fromImage(foto));
    EXPECT_EQ(ImagenABitmap(etiqueta).size(), foto.size());
}

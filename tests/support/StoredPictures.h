#pragma once

// Picture columns of a driver's row in the tests of both programs' driver saves: picture files whose bytes change
// when they are encoded again, and the cases of a save over a stored picture.

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QSize>

#include <gtest/gtest.h>

namespace testsupport {

// A picture file's bytes: a gradient, so that encoding it again gives other bytes.
inline QByteArray PictureFile(const char *format, int quality = -1, QSize size = {40, 30})
{
    QImage imagen(size, QImage::Format_RGB888);
    for (int y = 0; y < imagen.height(); ++y)
        for (int x = 0; x < imagen.width(); ++x)
            imagen.setPixelColor(x, y, QColor(x * 6 % 256, y * 8 % 256, (x * y) % 256));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    imagen.save(&buffer, format, quality);
    return bytes;
}

// A JPEG header followed by what no reader takes.
inline QByteArray DamagedPicture() { return QByteArray::fromHex("ffd8ffe0206e6f7420612070696374757265"); }

enum class PictureEdit { None, Replace, Clear };
enum class PictureLeft { Stored, New, None };

struct StoredPictureCase {
    const char *name;
    QByteArray stored;
    PictureEdit edit;  // what the user does to the picture before the save (the nick changes in every case)
    PictureLeft left;  // what the column holds after the save
};

// `pngShown`: the program reads a PNG picture, so clearing it clears it; a picture that is not shown cannot be.
inline QList<StoredPictureCase> StoredPictureCases(bool pngShown)
{
    const QByteArray jpeg = PictureFile("jpeg", 60);
    const QByteArray png = PictureFile("png");
    const QByteArray danada = DamagedPicture();
    return {
        {"a JPEG, the nick changed", jpeg, PictureEdit::None, PictureLeft::Stored},
        {"a PNG", png, PictureEdit::None, PictureLeft::Stored},
        {"damaged bytes", danada, PictureEdit::None, PictureLeft::Stored},
        {"damaged bytes cleared: nothing was shown, nothing goes", danada, PictureEdit::Clear, PictureLeft::Stored},
        {"a PNG cleared", png, PictureEdit::Clear, pngShown ? PictureLeft::None : PictureLeft::Stored},
        {"a JPEG cleared", jpeg, PictureEdit::Clear, PictureLeft::None},
        {"a JPEG replaced", jpeg, PictureEdit::Replace, PictureLeft::New},
        {"damaged bytes replaced", danada, PictureEdit::Replace, PictureLeft::New},
        {"none, a new one", QByteArray(), PictureEdit::Replace, PictureLeft::New},
    };
}

// The picture a case puts in place of the stored one (none when it clears it).
inline QImage EditedPicture(const StoredPictureCase &c)
{
    if (c.edit != PictureEdit::Replace)
        return {};
    QImage nueva(30, 20, QImage::Format_RGB888);
    nueva.fill(Qt::darkBlue);
    return nueva;
}

// The column's bytes after the save are what the case leaves: the stored ones, none, or the new picture as a JPEG.
inline void ExpectPictureLeft(const QByteArray &bytes, const StoredPictureCase &c, const char *column)
{
    switch (c.left) {
    case PictureLeft::Stored:
        EXPECT_EQ(bytes, c.stored) << column;
        break;
    case PictureLeft::None:
        EXPECT_TRUE(bytes.isEmpty()) << column;
        break;
    case PictureLeft::New:
        EXPECT_EQ(QImage::fromData(bytes, "JPG").size(), QSize(30, 20)) << column;
        break;
    }
}

}  // namespace testsupport

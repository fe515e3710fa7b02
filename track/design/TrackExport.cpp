// Pictures of a track design and the track simulator file.
#include "TrackDesign.h"

#include "Exception.h"
#include "TextFile.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>

namespace designer {

QImage TrackDesign::Picture(int gap, bool showPath) const
{
    QImage picture;
    RenderToBitmap(picture, showPath, false, gap);
    return picture;
}

// Inverts a design for paper: black turns white, and other colours that are dark in all three
// channels turn black. Pure red (255, 0, 0) stays, since its red is not under 200.
void TrackDesign::ConvertToPrintable(QImage &bitmap)
{
    // Four bytes a pixel are needed, because each scan line is read as an array of QRgb below.
    bitmap = bitmap.convertToFormat(QImage::Format_ARGB32);
    constexpr QRgb Black = 0xFF000000;
    constexpr QRgb White = 0xFFFFFFFF;
    // 191 in each channel, so without a test of its own this grey would fall under the 200 limit
    // and turn black.
    constexpr QRgb Grey = 0xFFBFBFBF;
    for (int y = 0; y < bitmap.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(bitmap.scanLine(y));
        for (int x = 0; x < bitmap.width(); ++x) {
            const QRgb p = line[x];
            if (p == Black)
                line[x] = White;
            else if (p == Grey || p == White)
                continue;
            else if (qRed(p) < 200 && qGreen(p) < 200 && qBlue(p) < 200)
                line[x] = Black;
        }
    }
}

namespace {

void WritePicture(const QImage &picture, const QString &fileName, bool asBitmap)
{
    // Encoded in memory first, so a failed encoding throws before the target file is touched.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // Opaque pixels only: a plain bitmap, as readers of BMP and JPEG files expect.
    if (!picture.convertToFormat(QImage::Format_RGB32).save(&buffer, asBitmap ? "BMP" : "JPG"))
        throw platform::FileError(QStringLiteral("Cannot write file: %1").arg(fileName));
    platform::ReplaceFileBytes(fileName, buffer.data());
}

}  // namespace

void TrackDesign::ExportPicture(const QString &fileName, bool gridLines, bool asBitmap, bool showPath) const
{
    WritePicture(Picture(gridLines ? 1 : 0, showPath), fileName, asBitmap);
}

QString TrackDesign::ExportSimulator(const QString &fileName)
{
    // Checked before anything is written, so a design without a path leaves no files behind.
    if (path_.Count() < 2)
        throw platform::Exception(
            QStringLiteral("Kolvar Track Simulator needs a path. Please use the Path Tool to draw it on"));
    const QFileInfo info(fileName);
    // Only the last suffix is replaced: oval.v2.kts gives oval.v2.bmp, in the same folder.
    const QString pictureName = info.completeBaseName() + QStringLiteral(".bmp");
    const QString picture = info.dir().filePath(pictureName);
    // One pixel is one centimetre, as the size lines say: grid lines would stretch the picture.
    WritePicture(Picture(0, false), picture, true);
    // The picture is named without its folder; width, height, the path and a closing empty line
    // follow in this order.
    QStringList lines{SimulatorSignature, pictureName, timing::DoubleToHex(columns_ * double(CellCentimetres)),
                      timing::DoubleToHex(rows_ * double(CellCentimetres))};
    lines << path_.SaveToStrings() << QString();
    platform::SaveTextLines(fileName, lines, platform::TextEncoding::Windows1252);
    return picture;
}

}  // namespace designer

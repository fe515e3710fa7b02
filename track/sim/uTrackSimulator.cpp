/*
 * Loads a track archive with its picture and composes the picture, the racing line and the car
 * markers into one image. Every load passes through Load, which checks the header, decodes the
 * picture and hands the remaining lines to the path. Draw then fits the picture into the target,
 * gives the path the matching size, offset and scale, and puts the markers on top. The replay
 * controls pass straight to the simulator owned by that same path.
 */
#include "uTrackSimulator.h"

#include "Exception.h"
#include "TextFile.h"
#include "uHttpDownload.h"
#include "uLapSimulator.h"
#include "uTiles.h"

#include <QFileInfo>
#include <QPainter>
#include <QUrl>

#include <cmath>

namespace viewer {

const QString TTrackSimulator::Signature = QStringLiteral("Kolvar Track Simulator#1.0");

namespace {

const QString FilePrefix = QStringLiteral("file://");

// The picture name comes from the file: only a bare file name may be joined to the file's folder or address.
void CheckBareFileName(const QString &name)
{
    // Both slash kinds are refused on every platform, and the colon also rules out drive letters
    // and URL schemes.
    bool bare = !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..");
    for (QChar c : name)
        bare = bare && c != u'/' && c != u'\\' && c != u':' && c.unicode() >= 0x20;
    if (!bare)
        throw platform::Exception(QStringLiteral("The track picture must be a bare file name: %1").arg(name));
}

}  // namespace

TTrackSimulator::TTrackSimulator()
{
    // With a scale of zero the path ignores added points until a loaded track supplies a real
    // scale.
    path_.SetCellSize(0);
}

void TTrackSimulator::LoadFromFile(const QString &fileName)
{
    if (fileName.isEmpty())
        return;
    if (!QFileInfo::exists(fileName))
        throw platform::Exception(QStringLiteral("File doesn't exist ") + fileName);
    const QByteArray bytes = platform::ReadFileBytes(fileName, MaxFileBytes);
    LoadFromList(platform::SplitTextLines(platform::FromWindows1252(bytes)), FilePrefix + fileName);
    // Set after the load, so an exception leaves the previous source name in place.
    source_ = fileName;
}

void TTrackSimulator::LoadFromURL(const QString &url)
{
    manager::THttpDownload download(QStringLiteral("Miradex"));
    download.SetMaxBytes(MaxFileBytes);
    LoadFromList(platform::SplitTextLines(platform::FromWindows1252(download.Download(url))), url);
    source_ = url;
}

QString TTrackSimulator::PictureName(const QStringList &lines)
{
    // The header takes four lines: signature, picture name, width and length. The size is tested
    // first so that lines[0] exists.
    if (lines.size() < 4 || lines[0] != Signature)
        throw platform::Exception(QStringLiteral("This file doesn't like to be a Kolvar Track Simulator archive"));
    CheckBareFileName(lines[1]);
    return lines[1];
}

void TTrackSimulator::LoadFromList(QStringList lines, const QString &source)
{
    Load(std::move(lines), source, nullptr);
}

void TTrackSimulator::LoadFromList(QStringList lines, const QString &source, const QByteArray &picture)
{
    Load(std::move(lines), source, &picture);
    source_ = source;
}

void TTrackSimulator::Load(QStringList lines, const QString &source, const QByteArray *picture)
{
    const QString pictureName = PictureName(lines);
    // The name check, the fetch and the decoding come before any member changes, so a throw from
    // them leaves the current track as it was.
    const QByteArray bytes = picture ? *picture : PictureBytes(pictureName, source);
    QImage decoded;
    if (!decoded.loadFromData(bytes))
        throw platform::Exception(QStringLiteral("Cannot read the track picture %1").arg(pictureName));
    trackWidth_ = timing::HexToDouble(lines[2]);
    trackLength_ = timing::HexToDouble(lines[3]);
    lines.remove(0, 4);

    picture_ = decoded.convertToFormat(QImage::Format_ARGB32);
    // The mean must be taken before white turns transparent, so that it counts the picture's own
    // colours; it also needs the 32-bit format set above to read pixels as QRgb.
    CalcularMediaRejilla();
    picture_ = designer::WhiteToTransparent(picture_);
    image_ = picture_.copy();
    drawnWidth_ = picture_.width();
    drawnHeight_ = picture_.height();
    aspect_ = drawnWidth_ > 0 ? static_cast<double>(drawnHeight_) / drawnWidth_ : 0;

    path_.SetImageSize(image_.size());
    path_.SetOffset(0, 0);
    // Stores the scale and replaces the path's default margin and gap with 0 before the points
    // load, because LoadFromStrings redraws with whatever is stored.
    path_.Draw(CalcularEscala(), 0, 0);
    path_.LoadFromStrings(lines);
    Draw();
}

QByteArray TTrackSimulator::PictureBytes(const QString &name, const QString &source) const
{
    if (source.startsWith(FilePrefix, Qt::CaseInsensitive)) {
        const QString file = source.mid(FilePrefix.size());
        return platform::ReadFileBytes(QFileInfo(file).absolutePath() + QLatin1Char('/') + name, MaxPictureBytes);
    }
    manager::THttpDownload download(QStringLiteral("MiradexBMP"));
    download.SetMaxBytes(MaxPictureBytes);
    // Percent-encoding keeps characters such as a space or # part of the file name instead of the
    // address syntax.
    return download.Download(manager::UrlBase(source) + QString::fromLatin1(QUrl::toPercentEncoding(name)));
}

int TTrackSimulator::CalcularEscala()
{
    // Pixels per 50 cm tile, rounded to a whole number: a 2000 cm wide track drawn 800 pixels wide
    // has 40 tiles, so 20. A width that is not positive gives 0, which the path treats as no
    // scale.
    scale_ = trackWidth_ > 0 ? static_cast<int>(std::lround(drawnWidth_ / (trackWidth_ / 50.0))) : 0;
    return scale_;
}

int TTrackSimulator::CalcularMediaRejilla()
{
    // The mean over every pixel: lightness = (largest + smallest of red, green, blue) / 2 on a 0-240 scale.
    const qint64 pixels = static_cast<qint64>(picture_.width()) * picture_.height();
    qint64 sum = 0;
    for (int y = 0; y < picture_.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(picture_.constScanLine(y));
        for (int x = 0; x < picture_.width(); ++x) {
            const int r = qRed(line[x]), g = qGreen(line[x]), b = qBlue(line[x]);
            const int high = std::max({r, g, b});
            const int low = std::min({r, g, b});
            // White gives 240, black 0 and pure red (255 + 0) / 255 / 2 * 240 = 120.
            sum += std::lround((high + low) / 255.0 / 2.0 * 240.0);
        }
    }
    const int mean = pixels > 0 ? static_cast<int>(std::lround(static_cast<double>(sum) / pixels)) : 0;
    path_.SetBackgroundBrightness(mean);
    return mean;
}

void TTrackSimulator::Draw(QImage *target)
{
    QImage &into = target ? *target : image_;
    if (!DrawTrack(into))
        return;
    // Opened only after DrawTrack has returned, since an image takes one active painter at a time
    // and DrawTrack uses its own.
    QPainter painter(&into);
    DrawCars(painter);
}

void TTrackSimulator::DrawCars(QPainter &painter) const
{
    for (const auto &car : path_.Simulator().Cars())
        if (!car->markerLocation.isEmpty())
            painter.drawImage(car->markerLocation.topLeft(), car->Marker());
}

bool TTrackSimulator::DrawTrack(QImage &into)
{
    if (aspect_ == 0 || into.isNull())
        return false;
    const int W = into.width();
    const int H = into.height();
    int offsetX = 0;
    int offsetY = 0;
    // Fits the whole picture and centres it along the spare side. With an aspect of 0.5, a 1000 x
    // 800 target gives 1000 x 500 at offsetY 150, and a 1000 x 300 target gives 600 x 300 at
    // offsetX 200.
    if (H >= W * aspect_) {
        drawnWidth_ = W;
        drawnHeight_ = static_cast<int>(std::lround(aspect_ * W));
        offsetY = (H - drawnHeight_) / 2;
    } else {
        drawnWidth_ = static_cast<int>(std::lround(H / aspect_));
        drawnHeight_ = H;
        offsetX = (W - drawnWidth_) / 2;
    }
    into.fill(Qt::transparent);
    QPainter painter(&into);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(offsetX, offsetY, drawnWidth_, drawnHeight_), picture_);
    // The scale depends on drawnWidth_, so this follows the fitting. The path then keeps the
    // geometry of the target drawn last, and PointToScreen answers in that target's pixels.
    path_.SetImageSize(into.size());
    path_.SetOffset(offsetX, offsetY);
    path_.Draw(CalcularEscala(), 0, 0);
    if (path_.LayerVisible())
        painter.drawImage(0, 0, path_.Layer());
    return true;
}

void TTrackSimulator::SetShowPath(bool visible)
{
    path_.SetVisible(visible);
    Draw();
}

int TTrackSimulator::GetState() const
{
    return path_.Simulator().State();
}

void TTrackSimulator::Start(bool reset)
{
    timing::TLapSimulator &simulator = path_.Simulator();
    // Without points the reset is skipped and Start is left to report the missing path.
    if (reset && path_.Count() > 0)
        simulator.Reset();
    simulator.Start();
}

void TTrackSimulator::Pause()
{
    path_.Simulator().Pause();
}

void TTrackSimulator::Resume()
{
    path_.Simulator().Resume();
}

void TTrackSimulator::Stop()
{
    path_.Simulator().Stop(true);
}

}  // namespace viewer

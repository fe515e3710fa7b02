#pragma once

#include "uTrackPath.h"

#include <QImage>
#include <QPainter>
#include <QString>
#include <QStringList>

namespace viewer {

// A race replay on a picture of the track: reads a track simulator file (signature, picture name, width and
// length in centimetres, path text) from a local file or a web address, fits the picture into a target image and
// draws the path and the replayed cars over it.
class TTrackSimulator {
public:
    static const QString Signature;
    static constexpr qint64 MaxFileBytes = 16 << 20;
    static constexpr qint64 MaxPictureBytes = 64 << 20;

    TTrackSimulator();

    // An empty name does nothing; a missing file throws "File doesn't exist " and the name.
    void LoadFromFile(const QString &fileName);
    void LoadFromURL(const QString &url);
    // `source` is "file://" and a local path, or the address the lines came from; the picture is read beside it.
    void LoadFromList(QStringList lines, const QString &source);
    // The same with the picture's bytes already fetched (a download made elsewhere); `source` is then remembered.
    void LoadFromList(QStringList lines, const QString &source, const QByteArray &picture);
    // The picture a track simulator file names, a bare file name; throws for lines that are no such file.
    static QString PictureName(const QStringList &lines);

    // Fits the picture into `target` (or the simulator's own image), keeping its proportions and centred, and
    // draws the path and the cars over it. Nothing before a picture is loaded.
    void Draw(QImage *target = nullptr);
    // The picture and the path only (false before a picture is loaded); then the cars' markers over it.
    bool DrawTrack(QImage &target);
    void DrawCars(QPainter &painter) const;
    int CalcularEscala();
    // Mean lightness of the picture on the 0-240 scale, stored in the path for the marker colours.
    int CalcularMediaRejilla();
    void SetShowPath(bool visible);

    int GetState() const;
    // Throws platform::Exception without a path or at 0 frames a second.
    void Start(bool reset);
    void Pause();
    void Resume();
    void Stop();

    double TrackWidth() const { return trackWidth_; }
    double TrackLength() const { return trackLength_; }
    int Scale() const { return scale_; }
    int DrawnWidth() const { return drawnWidth_; }
    int DrawnHeight() const { return drawnHeight_; }
    const QImage &Picture() const { return picture_; }
    const QImage &Image() const { return image_; }
    const QString &Source() const { return source_; }
    timing::TTrackPath &Path() { return path_; }

private:
    QByteArray PictureBytes(const QString &name, const QString &source) const;
    void Load(QStringList lines, const QString &source, const QByteArray *picture);

    timing::TTrackPath path_;
    QImage picture_;
    QImage image_;
    QString source_;
    double trackWidth_ = 0;
    double trackLength_ = 0;
    double aspect_ = 0;
    int scale_ = 0;
    int drawnWidth_ = 0;
    int drawnHeight_ = 0;
};

}  // namespace viewer

#pragma once

// A picture kept in a database column (a driver's photo or flag): the bytes the row holds and the picture read
// from them. A save writes the column only when the picture shown is no longer the one read, so a stored picture
// is never encoded again (each encoding loses a little) nor lost because it could not be read.

#include <QByteArray>
#include <QImage>

#include <functional>

namespace platform {

struct StoredPicture {
    QByteArray bytes;
    QImage image;  // empty when the bytes are none, no picture or damaged
};

// True while the picture is not the one read from the stored bytes; an empty picture over bytes that could not
// be read is the stored one.
bool PictureChanged(const QImage &picture, const StoredPicture &stored);
// The bytes a save stores for the picture: the stored ones while it is unchanged, none when it was cleared, else
// the picture as `encode` gives it. Throws when a new picture cannot be encoded.
QByteArray PictureBytes(const QImage &picture, const StoredPicture &stored,
                        const std::function<QByteArray(const QImage &)> &encode);

}  // namespace platform

#include "StoredPicture.h"

#include <stdexcept>

namespace platform {

bool PictureChanged(const QImage &picture, const StoredPicture &stored)
{
    // Two empty pictures are equal; pictures of one format and size compare their pixels.
    return !(picture == stored.image);
}

QByteArray PictureBytes(const QImage &picture, const StoredPicture &stored,
                        const std::function<QByteArray(const QImage &)> &encode)
{
    if (!PictureChanged(picture, stored))
        return stored.bytes;
    if (picture.isNull())
        return {};
    QByteArray bytes = encode(picture);
    if (bytes.isEmpty())
        throw std::runtime_error("the picture could not be stored as a JPEG");
    return bytes;
}

}  // namespace platform

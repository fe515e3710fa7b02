/*
 * Packs texts into length-prefixed frames for a local socket, takes them out again from a stream
 * cut at arbitrary points, and checks who is at the other end. A frame is a 4-byte little-endian
 * byte count followed by UTF-16LE text.
 */
#include "PipeFrame.h"

#include <QLocalSocket>
#include <QtEndian>

#include <sys/socket.h>
#include <unistd.h>

namespace timing {

namespace {
constexpr qsizetype HeaderBytes = 4;
}

std::optional<QByteArray> EncodePipeMessage(const QString &text)
{
    QByteArray body(text.size() * 2, Qt::Uninitialized);
    qToLittleEndian<char16_t>(text.utf16(), text.size(), body.data());
    // The count is in bytes, not characters: "Hi" gives a count of 4 and a frame of 8 bytes.
    if (body.size() > MaxPipeMessageBytes)
        return std::nullopt;
    QByteArray frame(HeaderBytes, Qt::Uninitialized);
    qToLittleEndian<quint32>(quint32(body.size()), frame.data());
    frame += body;
    return frame;
}

QString DecodePipeMessage(const QByteArray &body)
{
    // An odd last byte is ignored, and the text ends at the first zero unit.
    const qsizetype units = body.size() / 2;
    QString text;
    text.reserve(units);
    for (qsizetype i = 0; i < units; ++i) {
        const char16_t unit = qFromLittleEndian<quint16>(body.constData() + 2 * i);
        if (unit == 0)
            break;
        text.append(QChar(unit));
    }
    return text;
}

bool PipeMessageReader::Append(const QByteArray &bytes, QStringList &messages)
{
    if (broken_)
        return false;
    buffer_ += bytes;
    qsizetype start = 0;
    while (buffer_.size() - start >= HeaderBytes) {
        const quint32 length = qFromLittleEndian<quint32>(buffer_.constData() + start);
        // Checked unsigned and before waiting for the body, so a huge count is not buffered for.
        // The reader then refuses all further input, as the next frame's start is unknown.
        if (length > quint32(MaxPipeMessageBytes)) {
            broken_ = true;
            buffer_.clear();
            return false;
        }
        if (buffer_.size() - start - HeaderBytes < qsizetype(length))
            break;
        messages << DecodePipeMessage(buffer_.mid(start + HeaderBytes, length));
        start += HeaderBytes + length;
    }
    buffer_.remove(0, start);
    return true;
}

bool PeerIsSameUser(const QLocalSocket &socket)
{
    ucred cred{};
    socklen_t size = sizeof cred;
    const auto fd = int(socket.socketDescriptor());
    if (fd < 0 || getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0)
        return false;
    return cred.uid == getuid();
}

}  // namespace timing

#pragma once

// The framing of the pipe between the manager and the timing program: each message, in both directions, is a
// 32-bit little-endian byte count followed by that many bytes of UTF-16LE text (no byte-order mark, no
// terminator). A local socket is a byte stream, so the count restores the message boundaries.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

class QLocalSocket;

namespace timing {

// The largest message body, in bytes.
inline constexpr qsizetype MaxPipeMessageBytes = 65535;

// The frame of a text; nothing when its body would exceed MaxPipeMessageBytes.
std::optional<QByteArray> EncodePipeMessage(const QString &text);

// The text of a message body: UTF-16LE up to the first zero character (a trailing odd byte is dropped).
QString DecodePipeMessage(const QByteArray &body);

// Splits a byte stream into messages. Bytes may arrive in any chunks.
class PipeMessageReader {
public:
    // Appends the bytes and moves every complete message into `messages`. False when a frame announces more than
    // MaxPipeMessageBytes: the stream cannot be trusted any more, and the reader keeps refusing.
    bool Append(const QByteArray &bytes, QStringList &messages);
    // Bytes of an incomplete frame still waiting.
    qsizetype Pending() const { return buffer_.size(); }

private:
    QByteArray buffer_;
    bool broken_ = false;
};

// True when the peer of a connected local socket runs as this process's user.
bool PeerIsSameUser(const QLocalSocket &socket);

}  // namespace timing

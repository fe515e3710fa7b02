#pragma once

#include <QByteArray>

namespace timing {

// Unsigned little-endian number of `count` bytes (at most 8) at `pos`; the caller checks the bounds.
inline quint64 LittleEndian(const QByteArray &bytes, qsizetype pos, int count)
{
    quint64 value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = value << 8 | quint8(bytes[pos + i]);
    return value;
}

inline quint32 LittleEndian32(const QByteArray &bytes, qsizetype pos)
{
    return quint32(LittleEndian(bytes, pos, 4));
}

}  // namespace timing

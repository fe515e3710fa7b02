/*
 * Lays a GUID's fields out as little-endian bytes, whatever the host's byte order, and returns
 * them as hex.
 */
#include "GuidText.h"

#include <QtEndian>

namespace platform {

QString GuidMemoryHex(const QUuid &guid)
{
    QByteArray bytes(16, Qt::Uninitialized);
    // A data1 of 0x00112233 comes out as "33221100".
    qToLittleEndian<quint32>(guid.data1, bytes.data());
    qToLittleEndian<quint16>(guid.data2, bytes.data() + 4);
    qToLittleEndian<quint16>(guid.data3, bytes.data() + 6);
    for (int i = 0; i < 8; ++i)
        bytes[8 + i] = char(guid.data4[i]);
    return QString::fromLatin1(bytes.toHex());
}

}  // namespace platform

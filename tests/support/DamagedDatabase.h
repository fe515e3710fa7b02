#pragma once

// A lap table damaged as a failing disk leaves it: 300 bytes of 0xFF over one of its leaf pages, so that SQLite's
// quick check reports about a hundred faults.

#include <QFile>
#include <QString>

namespace testsupport {

// `root`: the table's root page (an interior page once the table spans several); `pageSize` in bytes. The file
// must be closed with its write-ahead log checkpointed. False when the root holds no child to damage.
inline bool DamageLeafPage(const QString &path, qint64 root, qint64 pageSize)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite))
        return false;
    const qint64 header = (root - 1) * pageSize + (root == 1 ? 100 : 0);
    f.seek(header);
    const QByteArray h = f.read(14);
    if (h.size() < 14 || quint8(h[0]) != 0x05)  // an interior table page
        return false;
    // Its first child, a full leaf: the first cell (its offset follows the 12-byte header) starts with the child's
    // big-endian page number.
    const qint64 celda = (quint8(h[12]) << 8) | quint8(h[13]);
    f.seek((root - 1) * pageSize + celda);
    const QByteArray c = f.read(4);
    if (c.size() < 4)
        return false;
    const qint64 leaf = (qint64(quint8(c[0])) << 24) | (quint8(c[1]) << 16) | (quint8(c[2]) << 8) | quint8(c[3]);
    f.seek((leaf - 1) * pageSize + 100);
    return f.write(QByteArray(300, char(0xFF))) == 300;
}

}  // namespace testsupport

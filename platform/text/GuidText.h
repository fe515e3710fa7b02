#pragma once

#include <QString>
#include <QUuid>

namespace platform {

// The 32 hexadecimal digits of a GUID's bytes in memory order (the first three fields little-endian, then the last
// eight bytes), lower case: the form the results service compares across uploads.
QString GuidMemoryHex(const QUuid &guid);

// The braced form in upper case: "{00112233-4455-6677-8899-AABBCCDDEEFF}".
inline QString GuidBraced(const QUuid &guid) { return guid.toString(QUuid::WithBraces).toUpper(); }

}  // namespace platform

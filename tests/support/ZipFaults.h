#pragma once

#include <QByteArray>

namespace testsupport {

// Makes a ZIP archive's entry declare another uncompressed size, in its local header and in the central
// directory, as a crafted archive can; its data stay as they are.
inline void DeclareEntrySize(QByteArray &zip, const QByteArray &name, quint32 size)
{
    const auto set = [&](const QByteArray &signature, int field, int nameAt) {
        for (qsizetype i = zip.indexOf(signature); i >= 0; i = zip.indexOf(signature, i + 1)) {
            if (zip.mid(i + nameAt, name.size()) != name)
                continue;
            for (int b = 0; b < 4; ++b)
                zip[i + field + b] = char((size >> (8 * b)) & 0xFF);
        }
    };
    set(QByteArrayLiteral("PK\x03\x04"), 22, 30);
    set(QByteArrayLiteral("PK\x01\x02"), 24, 46);
}

}  // namespace testsupport

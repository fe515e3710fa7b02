#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QList>
#include <QPair>
#include <QtEndian>

#include <initializer_list>

#include <utility>

namespace testsupport {

// The source or translation of a plural entry: its texts, each but the last ended by \0 ("singular\0plural" for the
// source, the forms for the translation).
inline QByteArray PluralTexts(std::initializer_list<QByteArray> texts)
{
    return QByteArrayList(texts).join('\0');
}

// A GNU message catalogue with the given translations (a source "" gives its header).
inline QByteArray MoCatalogue(const QList<QPair<QByteArray, QByteArray>> &pairs)
{
    const quint32 n = quint32(pairs.size());
    QByteArray header, originals, translations, strings;
    auto word = [](QByteArray &to, quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        to.append(b, 4);
    };
    const quint32 stringsAt = 28 + 16 * n;
    for (const auto &[source, target] : pairs) {
        for (const auto &[table, text] : {std::pair{&originals, source}, std::pair{&translations, target}}) {
            word(*table, quint32(text.size()));
            word(*table, stringsAt + quint32(strings.size()));
            strings += text + '\0';
        }
    }
    for (quint32 v : {0x950412deU, 0U, n, 28U, 28 + 8 * n, 0U, 0U})
        word(header, v);
    return header + originals + translations + strings;
}

}  // namespace testsupport

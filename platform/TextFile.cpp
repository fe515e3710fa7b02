/*
 * Reads a text file into lines, as UTF-16 when it opens with the little-endian byte order mark and
 * as UTF-8 otherwise, and writes lines back in that marked UTF-16 form.
 */
#include "TextFile.h"

#include "Exception.h"

#include <QFile>
#include <QSaveFile>

// Placeholder until the encodings land.
namespace platform {

QStringList LoadTextLines(const QString &path, TextEncoding *)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw FileError(QStringLiteral("Cannot open file %1").arg(path));
    QByteArray bytes = f.readAll();
    QString text;
    if (bytes.startsWith("\xFF\xFE"))
        text = QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    else
        text = QString::fromUtf8(bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = text.split(QLatin1Char('\n'));
    // A closing line break leaves an empty last piece: "a\r\nb\r\n" splits into "a", "b" and "",
    // giving two lines. An empty file gives none.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

void SaveUnicodeLines(const QString &path, const QStringList &lines)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        throw FileError(QStringLiteral("Cannot create file %1").arg(path));
    QString text;
    for (const QString &l : lines)
        text += l + QStringLiteral("\r\n");
    f.write("\xFF\xFE", 2);
    f.write(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    // The target is replaced only here, so a failed write leaves the previous file intact.
    if (!f.commit())
        throw FileError(QStringLiteral("Cannot write file %1").arg(path));
}

}  // namespace platform

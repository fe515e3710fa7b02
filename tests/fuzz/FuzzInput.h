#pragma once

// The input of a fuzz target for a reader of files: written to a file of this process, replaced at every input.

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace fuzz {

inline QByteArray Bytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

// The path of the file that holds the input (removed when the run ends); the extension tells its kind to readers
// that look at it.
inline QString InputFile(const uint8_t *data, size_t size, const char *extension)
{
    static const struct Removed {
        QString path;
        ~Removed() { QFile::remove(path); }
    } input{QDir::temp().filePath(QStringLiteral("kolvar-fuzz-%1%2").arg(QCoreApplication::applicationPid()).arg(
        QLatin1String(extension)))};
    QFile file(input.path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(Bytes(data, size)) != qint64(size))
        std::abort();
    return input.path;
}

}  // namespace fuzz

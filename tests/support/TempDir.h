#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

namespace testsupport {

// A temporary folder removed at the end of the test, with helpers to write and read files in it.
class TempDir {
public:
    TempDir() : dir_(QDir::tempPath() + QStringLiteral("/kolvar-test-XXXXXX")) {}

    QString path() const { return dir_.path(); }
    // Path of a file in the folder; `name` may hold sub-folders.
    QString file(const QString &name) const { return dir_.filePath(name); }
    // Path with a trailing separator, as the program's folder globals keep them.
    QString folder() const { return dir_.path() + QLatin1Char('/'); }

    QString write(const QString &name, const QByteArray &bytes) const
    {
        const QString p = file(name);
        QDir().mkpath(QFileInfo(p).absolutePath());
        QFile f(p);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(bytes);
        return p;
    }

    // A file of `size` zero bytes that takes no disk space: for readers that refuse a file by its size.
    QString sparse(const QString &name, qint64 size) const
    {
        QFile f(file(name));
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.resize(size);
        return f.fileName();
    }

    QByteArray read(const QString &name) const
    {
        QFile f(file(name));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }

private:
    QTemporaryDir dir_;
};

}  // namespace testsupport

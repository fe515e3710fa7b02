/*
 * Finds the folders the program keeps its files in, converts paths between stored and absolute
 * form, and turns serial port names into device paths. WithTrailingSeparator ends the folder
 * results in "/", so a file name can be appended directly. ResolveStoredPath and StoredPathFor
 * work in opposite directions and need the same base folder for a relative text to lead back to
 * the same file.
 */
#include "Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include <unistd.h>

namespace platform {

QString WithTrailingSeparator(const QString &folder)
{
    // An empty folder stays empty, since adding "/" would turn it into the root.
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')))
        return folder;
    return folder + QLatin1Char('/');
}

QString ProgramFolder() { return WithTrailingSeparator(QCoreApplication::applicationDirPath()); }

QString ApplicationFolderFor(const QString &programFolder)
{
    const QByteArray native = QFile::encodeName(programFolder);
    if (!programFolder.isEmpty() && access(native.constData(), W_OK) == 0)
        return WithTrailingSeparator(programFolder);
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/share");
    const QString folder = WithTrailingSeparator(base) + QStringLiteral("kolvar/");
    QDir().mkpath(folder);
    return folder;
}

QString RuntimeFolder()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return WithTrailingSeparator(folder);
}

QString ResolveStoredPath(const QString &stored, const QString &baseFolder)
{
    if (stored.isEmpty())
        return stored;
    QString path = stored;
    // Must come before the path is cleaned: on Unix "\" is an ordinary name character, so
    // "..\a.wav" would count as one name.
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (QDir::isRelativePath(path))
        path = WithTrailingSeparator(baseFolder) + path;
    return QDir::cleanPath(path);
}

QString StoredPathFor(const QString &path, const QString &baseFolder)
{
    const QString absolute = QDir::cleanPath(QDir(baseFolder).absoluteFilePath(path));
    const QString base = QDir::cleanPath(QDir(baseFolder).absolutePath());
    // The "/" keeps a sibling out: with base "/opt/app", "/opt/app2/x" stays absolute. So does the
    // base folder itself.
    if (absolute.startsWith(base + QLatin1Char('/')))
        return absolute.mid(base.size() + 1);
    return absolute;
}

QString SerialDeviceName(const QString &stored)
{
    const QString name = stored.trimmed();
    static const QRegularExpression com(QStringLiteral("^(?:COM)?(\\d+)$"),
                                        QRegularExpression::CaseInsensitiveOption);
    const auto m = com.match(name);
    if (m.hasMatch()) {
        // "COM3" gives /dev/ttyS2. A number too large for int converts to 0 and, like "COM0",
        // leaves the name as it is.
        const int n = m.captured(1).toInt();
        if (n >= 1)
            return QStringLiteral("/dev/ttyS%1").arg(n - 1);
    }
    return name;
}

QStringList ListSerialDevices(const QString &deviceFolder)
{
    QDir dir(deviceFolder);
    QStringList out;
    // "ttyS2" before "ttyS10": by name without the trailing number, then by that number.
    auto natural = [](const QString &a, const QString &b) {
        // The lazy first group leaves every trailing digit to the second: "ttyS10" splits into
        // "ttyS" and 10. No digits compare as 0.
        static const QRegularExpression tail(QStringLiteral("^(.*?)(\\d*)$"));
        const auto ma = tail.match(a), mb = tail.match(b);
        if (ma.captured(1) != mb.captured(1))
            return ma.captured(1) < mb.captured(1);
        return ma.captured(2).toLongLong() < mb.captured(2).toLongLong();
    };
    for (const char *pattern : {"ttyUSB*", "ttyACM*", "ttyS*"}) {
        // QDir::System is what lets device nodes in; QDir::Files alone lists regular files.
        QStringList names = dir.entryList({QString::fromLatin1(pattern)}, QDir::System | QDir::Files);
        std::sort(names.begin(), names.end(), natural);
        for (const QString &n : names)
            out << dir.filePath(n);
    }
    return out;
}

}  // namespace platform

/*
 * Answers questions about the running program from compiled-in version numbers, the process
 * environment and the folder of the executable. The version text comes from one path: the numbers
 * of the build go through VersionFichero into a "%d" pattern. The folder functions rest on the
 * environment lookup, which gives an empty string for a variable that is not set. Nothing is
 * cached here, so each lookup takes a new snapshot of the environment.
 */
#include "ProgramEnvironment.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QStringList>

#include <initializer_list>

namespace platform {

namespace {

// Puts the numbers into the "%d" places of a format in order; "%%" is a percent sign.
QString FillNumbers(const QString &format, std::initializer_list<int> numbers)
{
    QString out;
    auto next = numbers.begin();
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        // At the last character this is a null QChar, so a lone "%" at the end is copied as it
        // stands.
        const QChar following = i + 1 < format.size() ? format[i + 1] : QChar();
        // Once the numbers run out, a further "%d" stays in the text. "%%d" gives "%d", because
        // the pair "%%" is consumed first.
        if (c == QLatin1Char('%') && following == QLatin1Char('d') && next != numbers.end()) {
            out += QString::number(*next++);
            ++i;
        } else if (c == QLatin1Char('%') && following == QLatin1Char('%')) {
            out += c;
            ++i;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

ProgramVersion ProgramVersionNumbers()
{
    return {KOLVAR_VERSION_MAJOR, KOLVAR_VERSION_MINOR, KOLVAR_VERSION_RELEASE, KOLVAR_VERSION_BUILD};
}

bool VersionFichero(const QString &file, const QString &format, QString &text)
{
    // Cleared before the check, so a refused file leaves no earlier text behind.
    text.clear();
    // Canonical paths resolve links and relative parts, so another spelling of the program's own
    // path still counts as the program.
    const bool self = file.isEmpty() ||
                      QFileInfo(file).canonicalFilePath() ==
                          QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
    if (!self)
        return false;
    const ProgramVersion v = ProgramVersionNumbers();
    const QString pattern = format == QLatin1String("Kolvar") ? QStringLiteral("%d.%d.%d Build %d") : format;
    text = FillNumbers(pattern, {v.major, v.minor, v.release, v.build});
    return true;
}

QString VersionPrograma()
{
    QString text;
    VersionFichero(QString(), QStringLiteral("Kolvar"), text);
    return text;
}

int VersionWindows() { return 0; }

bool EsWindowsVista() { return VersionWindows() == 6; }

QString VariableEntorno(const QString &name)
{
    constexpr qsizetype MaxLength = 200;
    if (name.isEmpty())
        return QString();
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The exact name goes first, since names that differ only in case can exist side by side.
    if (environment.contains(name))
        return environment.value(name).left(MaxLength);
    const QStringList keys = environment.keys();
    for (const QString &key : keys)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return environment.value(key).left(MaxLength);
    return QString();
}

QString CarpetaPublica() { return VariableEntorno(QStringLiteral("PUBLIC")); }

QString CarpetaProgramFiles() { return VariableEntorno(QStringLiteral("programfiles")); }

bool EnProgramFiles(const QString &path)
{
    const QString folder = CarpetaProgramFiles();
    // Without the test for an empty folder every path would match, as each string starts with the
    // empty one.
    return !folder.isEmpty() && path.startsWith(folder, Qt::CaseInsensitive);
}

QImage JpegDeRecurso(const QString &name)
{
    QImage image;
    image.load(QCoreApplication::applicationDirPath() + QStringLiteral("/resources/") + name + QStringLiteral(".jpg"),
               "JPEG");
    return image;
}

}  // namespace platform

/*
 * Finds a country's flag picture by trying several file names in each folder, in the order given;
 * the first one that loads is returned, otherwise a null image.
 */
#include "BanderasPaises.h"

#include "Paths.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace manager {

QStringList CarpetasBanderasPorDefecto()
{
    return {platform::ProgramFolder() + QStringLiteral("resources/flags/"),
            QStringLiteral("/usr/share/flags/countries/16x11/")};
}

QImage BanderaPais(const QString &iso, const QStringList &carpetas)
{
    // Letters only: the code becomes part of a file name.
    static const QRegularExpression codigo(QStringLiteral("^[A-Za-z]{2,3}$"));
    const QString limpio = iso.trimmed();
    if (!codigo.match(limpio).hasMatch())
        return {};
    // Upper and lower case are both tried because file names may be case-sensitive: "es" gives
    // ES.bmp, es.bmp, es.png, ES.png.
    const QString nombres[] = {limpio.toUpper() + QStringLiteral(".bmp"), limpio.toLower() + QStringLiteral(".bmp"),
                               limpio.toLower() + QStringLiteral(".png"), limpio.toUpper() + QStringLiteral(".png")};
    for (QString carpeta : carpetas) {
        if (!carpeta.endsWith(QLatin1Char('/')))
            carpeta += QLatin1Char('/');
        for (const QString &n : nombres) {
            if (!QFileInfo(carpeta + n).isFile())
                continue;
            const QImage imagen(carpeta + n);
            // A file that does not load is passed over, so a later name or folder can still supply
            // the flag.
            if (!imagen.isNull())
                return imagen;
        }
    }
    return {};
}

}  // namespace manager

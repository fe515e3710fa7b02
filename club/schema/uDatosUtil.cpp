/*
 * Helpers for text, dates, heat codes and durations, followed by the code that decides where a
 * folder may live and then copies or trashes it. The folder half is built in layers: NombreCarpeta
 * turns a free name into a usable folder name, RutaResuelta finds where a path really leads, and
 * RutaBajoCarpeta compares two such results. CarpetaDeNombre, EliminarCarpeta and
 * CopiarCarpetaPrueba act only after that comparison has passed. The functions share no mutable
 * state, only the constant set of characters kept out of folder names.
 */
#include "uDatosUtil.h"

#include "Prompt.h"
#include "SearchFold.h"
#include "SqlDate.h"
#include "Translate.h"
#include "uFormatW.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>

namespace manager {

// Only a null field takes the default: a stored empty text is a value and comes back empty.
QString CampoToStr(const QVariant &campo, const QString &defecto)
{
    return campo.isNull() ? defecto : campo.toString();
}

QVariant FechaSQL(bool conHora, const QDateTime &fecha)
{
    // An invalid date goes through unchanged whatever conHora says. Below, midnight is built from
    // the calendar date alone, as local time.
    if (!fecha.isValid() || conHora)
        return platform::SqlDateValue(fecha);
    return platform::SqlDateValue(QDateTime(fecha.date(), QTime(0, 0)));
}

QString EspaciosAGuiones(const QString &texto)
{
    QString r = texto;
    return r.replace(QLatin1Char(' '), QLatin1Char('_'));
}

QString UnirTitulo(const QStringList &partes, const QString &separador)
{
    QStringList llenas;
    // Blank parts are dropped before joining: "Copa", " ", "Final" with " - " give "Copa - Final".
    for (const QString &p : partes)
        if (!p.trimmed().isEmpty())
            llenas << p.trimmed();
    return llenas.join(separador);
}

QString FormatoFecha(const QLocale &locale)
{
    QString formato = locale.dateFormat(QLocale::ShortFormat);
    // The test comes first because "yyyy" also contains "yy" and would be doubled to eight
    // letters. "dd/MM/yy" becomes "dd/MM/yyyy".
    if (!formato.contains(QStringLiteral("yyyy")))
        formato.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
    return formato;
}

QString TextoFecha(const QDate &fecha, const QLocale &locale)
{
    return fecha.isValid() ? locale.toString(fecha, FormatoFecha(locale)) : QString();
}

QString IdiomaHtml(const QLocale &locale) { return locale.bcp47Name(); }

QString NombreConApodo(const QString &nombre, const QString &apodo)
{
    if (apodo.isEmpty() || apodo.compare(nombre, Qt::CaseInsensitive) == 0)
        return nombre;
    return nombre + QStringLiteral(" (") + apodo + QLatin1Char(')');
}

QString PatronSinAcentos(const QString &nombre)
{
    // The name is folded before the brackets go in, so the pattern holds the same letters as the
    // folded column.
    const QString plegado = platform::FoldForSearch(nombre);
    QString patron;
    patron.reserve(plegado.size() + 8);
    for (QChar c : plegado) {
        // A one-character class makes GLOB take a wildcard literally: "a*b" becomes "a[*]b". A
        // lone "]" has no special meaning outside a class and stays bare.
        if (c == QLatin1Char('*') || c == QLatin1Char('?') || c == QLatin1Char('['))
            patron += QLatin1Char('[') + c + QLatin1Char(']');
        else
            patron += c;
    }
    return patron;
}

QString AvisoLimiteCampo(const char *campo, int maximo)
{
    // The limit is used twice: it picks the singular or plural sentence and fills %d.
    return FormatW(platform::TrPlural("El campo %s admite como máximo %d carácter",
                                      "El campo %s admite como máximo %d caracteres", maximo),
                   {platform::Tr(campo), maximo});
}

QString LetraManga(int n)
{
    if (n <= 0)
        return QStringLiteral("-");
    // Counting from n - 1 makes 26 the last plain letter: 26 gives "Z", 27 gives "A1" and 53 gives
    // "A2".
    const QChar letra(u'A' + (n - 1) % 26);
    const int vuelta = (n - 1) / 26;
    return vuelta > 0 ? letra + QString::number(vuelta) : QString(letra);
}

double DuracionSegundos(bool enVueltas, double valor)
{
    // For laps the result is still a number of laps, so the caller must remember which unit it
    // asked for. 1.5 minutes give 90.
    return enVueltas ? valor : valor * 60;
}

qint64 SegundosEnteros(double segundos)
{
    return std::llround(segundos);
}

namespace {
// What no folder name may hold, on any of the file systems a data folder is copied to.
const QString kNoEnCarpetas = QStringLiteral("\"*/:<>?\\|");
}  // namespace

QString ComprobarNombreCarpeta(const QString &nombre)
{
    const QString &prohibidos = kNoEnCarpetas;
    // The empty test must stay first, because back() needs at least one character.
    const bool valido = !nombre.isEmpty() && nombre != QLatin1String(".") && nombre != QLatin1String("..") &&
                        !nombre.endsWith(QLatin1Char('.')) && !nombre.back().isSpace() &&
                        std::none_of(nombre.begin(), nombre.end(), [&](QChar c) { return prohibidos.contains(c); });
    if (valido)
        return {};
    // Both arguments go in a single arg() call, so a "%2" typed inside the name is shown as typed
    // and not filled in.
    return platform::Translate("El nombre \"%1\" no sirve como nombre de carpeta: no puede estar vacío, terminar en "
                               "punto o espacio ni contener ninguno de los caracteres %2")
        .arg(nombre, QStringLiteral("\" * / : < > ? \\ |"));
}

namespace {

// The absolute path with "." and ".." folded and the links of its existing part followed.
QString RutaResuelta(const QString &ruta)
{
    // Climbs from the full path to its nearest existing ancestor, gathering the missing names in
    // resto. If only /datos exists, /datos/a/b gathers "b", then "a/b", and comes out as the real
    // path of /datos plus "/a/b". This lets a folder be checked before it is created.
    QString resto;
    QString actual = QDir::cleanPath(QDir::current().absoluteFilePath(ruta));
    while (!actual.isEmpty()) {
        const QFileInfo info(actual);
        // exists() follows links and is false for a dangling one, so isSymLink() is needed to stop
        // there instead of climbing past it as a missing name.
        if (info.exists() || info.isSymLink()) {
            const QString canonica = info.canonicalFilePath();
            // A dangling link has no canonical path: it leads nowhere we could check.
            if (canonica.isEmpty())
                return {};
            return resto.isEmpty() ? canonica : QDir::cleanPath(canonica + QLatin1Char('/') + resto);
        }
        const QString padre = info.path();
        // The root is its own parent; without this exit the loop would never end.
        if (padre == actual)
            break;
        resto = resto.isEmpty() ? info.fileName() : info.fileName() + QLatin1Char('/') + resto;
        actual = padre;
    }
    return {};
}

}  // namespace

bool RutaBajoCarpeta(const QString &ruta, const QString &carpeta)
{
    if (ruta.isEmpty() || carpeta.isEmpty())
        return false;
    const QString base = RutaResuelta(carpeta);
    const QString resuelta = RutaResuelta(ruta);
    if (base.isEmpty() || resuelta.isEmpty())
        return false;
    // The added slash keeps /datos/carreras2 from counting as inside /datos/carreras. The root
    // already ends in one, and there the last test is what rules out the base itself.
    return resuelta.startsWith(base == QLatin1String("/") ? base : base + QLatin1Char('/')) && resuelta != base;
}

QString NombreCarpeta(const QString &nombre)
{
    // File systems take 255 bytes a name; the rest is room for what programs append (".tmp", "-1").
    constexpr int kMaxBytes = 200;
    if (nombre.isEmpty())
        return {};
    // Control characters are tested here because ComprobarNombreCarpeta does not look for them.
    const bool control = std::any_of(nombre.begin(), nombre.end(), [](QChar c) { return c.unicode() < 32; });
    if (!control && ComprobarNombreCarpeta(nombre).isEmpty() && nombre.toUtf8().size() <= kMaxBytes)
        return nombre;
    QString limpio;
    limpio.reserve(nombre.size());
    for (const QChar c : nombre)
        limpio += c.unicode() < 32 || kNoEnCarpetas.contains(c) ? QChar(u'_') : c;
    // No folder name ends in a dot or a blank.
    const auto quitarFinal = [&limpio] {
        while (!limpio.isEmpty() && (limpio.back() == QLatin1Char('.') || limpio.back().isSpace()))
            limpio.chop(1);
    };
    quitarFinal();
    // A name made only of dots or blanks, such as "...", has nothing left by now.
    if (limpio.isEmpty())
        return QStringLiteral("_");
    if (limpio.toUtf8().size() > kMaxBytes) {
        // The mark takes 9 bytes, "~" and 8 hex digits. It is hashed from the original name, so
        // long names that share their beginning still get different folders.
        const QString marca = QLatin1Char('~') + QString::fromLatin1(QCryptographicHash::hash(nombre.toUtf8(),
                                                                                              QCryptographicHash::Md5)
                                                                         .toHex()
                                                                         .left(8));
        // The limit is in bytes but the cut goes by characters, so the size is measured again each
        // time: 250 plain letters end as 191 plus the mark. A surrogate pair is removed whole,
        // since half of one is not valid text.
        while (!limpio.isEmpty() && limpio.toUtf8().size() + marca.size() > kMaxBytes)
            limpio.chop(limpio.size() >= 2 && limpio.back().isLowSurrogate() ? 2 : 1);
        // The cut may have left a dot or blank at the end, which would otherwise sit just before
        // the mark.
        quitarFinal();
        limpio += marca;
    }
    return limpio;
}

QString CarpetaDeNombre(const QString &base, const QString &nombre)
{
    const QString limpio = NombreCarpeta(nombre);
    if (limpio.isEmpty())
        return {};
    const QString carpeta = QDir(base).filePath(limpio);
    // The cleaned name has no separators, but an entry of that name may already exist as a link
    // leading out of base.
    return RutaBajoCarpeta(carpeta, base) ? carpeta : QString();
}

bool EliminarCarpeta(const QString &ruta, const QString &carpetaBase)
{
    const QFileInfo info(ruta);
    // The base folder itself is refused too, since the path must lie strictly below it.
    if (!info.exists() || !RutaBajoCarpeta(ruta, carpetaBase))
        return false;
    // Without the user's data folder the toolkit makes its trash ("files", "info") in the working folder.
    const QString datosUsuario = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (datosUsuario.isEmpty() || !QDir().mkpath(datosUsuario))
        return false;
    return QFile::moveToTrash(ruta);
}

namespace {

bool CopiarArbol(const QString &origen, const QString &destino)
{
    if (!QDir().mkpath(destino))
        return false;
    bool bien = true;
    QDirIterator it(origen, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    const QDir raiz(origen);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        const QString destinoEntrada = QDir(destino).filePath(raiz.relativeFilePath(info.filePath()));
        // isDir() and isFile() answer for a link's target, hence the separate link test in both
        // branches. The operation stands before "&& bien" so that it still runs after an earlier
        // failure and the rest gets copied.
        if (info.isDir() && !info.isSymLink())
            bien = QDir().mkpath(destinoEntrada) && bien;
        else if (info.isFile() && !info.isSymLink())
            bien = QFile::copy(info.filePath(), destinoEntrada) && bien;  // never replaces an existing file
        else
            bien = false;  // links are not followed out of the race folder
    }
    return bien;
}

}  // namespace

bool CopiarCarpetaPrueba(const QString &origen, const QString &destino, const QString &carpetaBase)
{
    // The order matters: both paths are checked before CopiarArbol creates anything.
    const bool bien = QFileInfo(origen).isDir() && RutaBajoCarpeta(origen, carpetaBase) &&
                      RutaBajoCarpeta(destino, carpetaBase) && CopiarArbol(origen, destino);
    if (!bien)
        platform::ShowError(platform::Translate("Error duplicando los ficheros de la carrera"));
    return bien;
}

}  // namespace manager

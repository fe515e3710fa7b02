/*
 * Supplies helpers for GUID and field text, locale-dependent numbers and times, text colours for a
 * background, a reversible text cipher, file writing and process start. Times are fractions of a
 * day, rounded to whole milliseconds before they are compared or printed. The writers create the
 * target folder first, then hand ready bytes or lines to the platform layer. A restart goes
 * through EjecutarProceso, which words a failure with MotivoSinArrancar, and then quits the
 * running program.
 */
#include "ManagerGlobal.h"

#include "GuidText.h"

#include "Exception.h"
#include "Prompt.h"
#include "TextFile.h"
#include "Translate.h"
#include "VclColor.h"
#include "uFormatW.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QTime>

#include <cmath>

namespace manager {

const QUuid GuidVacio;

QUuid NuevoGuid()
{
    return QUuid::createUuid();
}

bool GuidIguales(const QUuid &a, const QUuid &b)
{
    return a == b;
}

bool GuidNulo(const QUuid &g)
{
    return GuidIguales(g, GuidVacio);
}

QString GuidAHex(const QUuid &g)
{
    return platform::GuidMemoryHex(g);
}

QString GuidATexto(const QUuid &g)
{
    return platform::GuidBraced(g);
}

QString BoolATexto(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

QString QuitarExtension(const QString &text)
{
    // The search leaves out the last character, so "notas." stays whole. The cut is at the first
    // dot found, so "a.b.c" gives "a".
    const int dot = text.left(text.size() - 1).indexOf(QLatin1Char('.'));
    return dot < 0 ? text : text.left(dot);
}

int IndiceEnLista(const QString &text, const QStringList &list)
{
    for (int i = 0; i < list.size(); ++i)
        if (list.at(i).compare(text, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void AnadirAtributo(QString &element, const QString &name, const QString &value)
{
    QString escaped;
    // The value goes between single quotes, where a raw one would end it early; the double quote
    // and the three markup characters are replaced as well.
    for (QChar c : value) {
        switch (c.unicode()) {
        case '&': escaped += QStringLiteral("&amp;"); break;
        case '<': escaped += QStringLiteral("&lt;"); break;
        case '>': escaped += QStringLiteral("&gt;"); break;
        case '\'': escaped += QStringLiteral("&apos;"); break;
        case '"': escaped += QStringLiteral("&quot;"); break;
        default: escaped += c;
        }
    }
    element += QLatin1Char(' ') + name + QStringLiteral("='") + escaped + QLatin1Char('\'');
}

QString CampoATexto(const QVariant &field)
{
    return field.isNull() ? QString() : TrimW(field.toString());
}

namespace {

double LocaleNumber(const QString &text, bool *ok)
{
    QLocale locale;
    // With group separators rejected, "1,234" under an English locale fails instead of being read
    // as 1234.
    locale.setNumberOptions(QLocale::RejectGroupSeparator);
    return locale.toDouble(text.trimmed(), ok);
}

}  // namespace

double TextoAFloat(const QString &text)
{
    const QString separator = QLocale().decimalPoint();
    QString normalised = text;
    // Either mark is accepted as the decimal one: under a comma locale both "1.5" and "1,5" give
    // 1.5. Text with both, such as "1.234,5", ends up with two separators and throws.
    if (separator == QLatin1String(","))
        normalised.replace(QLatin1Char('.'), QLatin1Char(','));
    else
        normalised.replace(QLatin1String(","), separator);
    bool ok = false;
    const double value = LocaleNumber(normalised, &ok);
    if (!ok)
        throw platform::EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    return value;
}

double TextoAFloatDef(const QString &text, double defaultValue)
{
    // Empty text gives 0, not the default, which is for text that cannot be read. Unlike in
    // TextoAFloat, the decimal mark must be the locale's own.
    if (text.isEmpty())
        return 0;
    bool ok = false;
    const double value = LocaleNumber(text, &ok);
    return ok ? value : defaultValue;
}

namespace {

// Limits are compared in whole milliseconds: a minute computed as 60 x (1/86400) days is a minute.
qint64 Milliseconds(double days)
{
    return std::llround(days * 86400000.0);
}

}  // namespace

QString FormatoTiempo(double days)
{
    const qint64 ms = Milliseconds(days);
    if (ms < 60000)
        return QStringLiteral("ss.zzz");
    if (ms < 3600000)
        return QStringLiteral("nn:ss.zzz");
    return QStringLiteral("hh:nn:ss.zzz");
}

namespace {

QString TimeSeparator()
{
    const QString format = QLocale().timeFormat(QLocale::ShortFormat);
    for (QChar c : format)
        if (!c.isLetter() && !c.isSpace())
            return c;
    return QStringLiteral(":");
}

}  // namespace

QString TiempoATexto(double days)
{
    // QTime holds a single day, so whole days are dropped and a negative remainder is moved up
    // into the day.
    qint64 ms = Milliseconds(days) % 86400000;
    if (ms < 0)
        ms += 86400000;
    const QTime t = QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms));
    const auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    const QString tail = two(t.second()) + QLatin1Char('.') + QStringLiteral("%1").arg(t.msec(), 3, 10, QLatin1Char('0'));
    const QString sep = TimeSeparator();
    // The pattern comes from the full duration, not from the remainder: exactly 1 day still prints
    // hours, minutes and seconds, all zero.
    const QString pattern = FormatoTiempo(days);
    if (pattern.startsWith(QLatin1String("ss")))
        return tail;
    if (pattern.startsWith(QLatin1String("nn")))
        return two(t.minute()) + sep + tail;
    return two(t.hour()) + sep + two(t.minute()) + sep + tail;
}

void MinutosAHMS(double minutes, int &hours, int &mins, int &seconds)
{
    double whole = 0;
    // 90.5 minutes split into 90 and 0.5, which gives 1 hour, 30 minutes and 30 seconds.
    const double fraction = std::modf(minutes, &whole);
    const int wholeMinutes = static_cast<int>(whole);
    hours = wholeMinutes / 60;
    mins = wholeMinutes % 60;
    seconds = static_cast<int>(std::lround(fraction * 60));
}

double Luma(std::int32_t color)
{
    const auto rgb = static_cast<std::uint32_t>(platform::ColorToRGB(color));
    // Red is in the lowest byte and blue in the third, as in VCL colours. The weights add up to 1,
    // so the result runs from 0 for black to 1 for white.
    const double r = rgb & 0xFF, g = (rgb >> 8) & 0xFF, b = (rgb >> 16) & 0xFF;
    return (0.299 * r + 0.587 * g + 0.114 * b) / 255.0;
}

std::int32_t ColorTextoSobreFondo(std::int32_t color)
{
    const double l = Luma(color);
    // Pure blue has 0.114 and gets white text, pure green has 0.587 and gets yellow; above 0.6 the
    // text is black.
    if (l < 0.4)
        return platform::clWhite;
    return l <= 0.6 ? platform::clYellow : platform::clBlack;
}

std::int32_t ColorContraste(std::int32_t color)
{
    return Luma(color) > 0.5 ? platform::clBlack : platform::clWhite;
}

namespace {

// The timing program's multiplier and addend: kolvar.ini is shared.
std::uint16_t SiguienteClave(std::uint16_t clave, std::uint8_t cifrado)
{
    // The sum can reach 65790, whose product with 52845 exceeds a signed 32-bit int, so the
    // unsigned factors matter; the cast then keeps the low 16 bits.
    return static_cast<std::uint16_t>((clave + cifrado) * 52845u + 22719u);
}

int DigitoHex(QChar c)
{
    return static_cast<int>(QStringLiteral("0123456789abcdef").indexOf(c.toLower()));
}

}  // namespace

QString CifrarTexto(const QByteArray &texto, std::uint16_t claveInicial)
{
    std::uint16_t clave = claveInicial;
    QByteArray cifrado;
    cifrado.reserve(texto.size());
    for (char byte : texto) {
        // Only the key's high byte masks the text: with key 256, "A" (0x41) becomes 0x40.
        const auto c = static_cast<std::uint8_t>(static_cast<std::uint8_t>(byte) ^ (clave >> 8));
        cifrado.append(static_cast<char>(c));
        // The cipher byte, not the plain one, feeds the next key, because DescifrarTexto has that
        // same byte at this point and so follows the same keys.
        clave = SiguienteClave(clave, c);
    }
    return QString::fromLatin1(cifrado.toHex().toUpper());
}

QByteArray DescifrarTexto(const QString &cifrado, std::uint16_t claveInicial)
{
    std::uint16_t clave = claveInicial;
    QByteArray texto;
    texto.reserve(cifrado.size() / 2);
    // An odd last digit has no partner and is ignored.
    for (qsizetype i = 0; i + 1 < cifrado.size(); i += 2) {
        const int alto = DigitoHex(cifrado[i]), bajo = DigitoHex(cifrado[i + 1]);
        // A pair with a character that is no hex digit counts as cipher byte 32, so decoding goes
        // on and the later pairs keep their places.
        const std::uint8_t c = alto < 0 || bajo < 0 ? 32 : static_cast<std::uint8_t>(alto * 16 + bajo);
        texto.append(static_cast<char>(c ^ (clave >> 8)));
        clave = SiguienteClave(clave, c);
    }
    return texto;
}

bool EsFormatoQ(int formatoCarrera)
{
    // Only the low byte decides: 0x0104 counts like 4.
    const int bajo = formatoCarrera & 0xFF;
    return bajo == 1 || bajo == 4;
}

QString NombreTipoCarrera(int tipoCarrera)
{
    return tipoCarrera == 1 ? platform::Translate("Final") : platform::Translate("Manga");
}

namespace {

// The locale's decimal separator when the program started, as every time pattern uses it.
QString Decimal()
{
    static const QString separador = QLocale().decimalPoint();
    return separador;
}

void CrearCarpetaDe(const QString &fichero) { QDir().mkpath(QFileInfo(fichero).absolutePath()); }

}  // namespace

QString TiempoVacio() { return QStringLiteral("--:--:--"); }
QString TiempoVueltaVacio() { return QStringLiteral("--:--") + Decimal() + QStringLiteral("---"); }
QString FormatoTiempoVuelta() { return QStringLiteral("nn:ss") + Decimal() + QStringLiteral("zzz"); }
QString FormatoSegundos() { return QStringLiteral("s") + Decimal() + QStringLiteral("zzz"); }
QString FormatoHora() { return QStringLiteral("h:nn:ss"); }
QString FormatoHoraMs() { return FormatoHora() + Decimal() + QStringLiteral("zzz"); }

// The bytes are written as given, whatever their encoding; GrabarFicheroUTF8 and
// GrabarFicheroLista come through here too.
void GrabarFicheroAnsi(const QString &fichero, const QByteArray &texto)
{
    CrearCarpetaDe(fichero);
    platform::ReplaceFileBytes(fichero, texto);
}

void GrabarFicheroUTF8(const QString &fichero, const QString &texto) { GrabarFicheroAnsi(fichero, texto.toUtf8()); }

void GrabarFicheroLista(const QString &fichero, const QStringList &lineas)
{
    // Lines are joined, not ended: two lines give one CRLF between them and none after the last.
    GrabarFicheroAnsi(fichero, lineas.join(QStringLiteral("\r\n")).toUtf8());
}

void GrabarTextoFichero(const QString &fichero, const QString &texto, bool utf8)
{
    if (utf8) {
        GrabarFicheroUTF8(fichero, texto);
        return;
    }
    CrearCarpetaDe(fichero);
    // The CRLF pair stands first in the pattern; tried after its single characters, it would split
    // as two line ends with an empty line between.
    static const QRegularExpression finLinea(QStringLiteral("\r\n|\n|\r"));
    QStringList lineas = texto.split(finLinea);
    // A text that ends with a line end has no empty line after it.
    if (!lineas.isEmpty() && lineas.last().isEmpty())
        lineas.removeLast();
    platform::SaveUnicodeLines(fichero, lineas);
}

QString FicheroTemporalHtml()
{
    // Opening is what fixes the unique name. With removal off, that file stays and keeps the name
    // taken; the path returned adds .html and is not created here.
    QTemporaryFile fichero(QDir::tempPath() + QStringLiteral("/KLVXXXXXX"));
    fichero.setAutoRemove(false);
    if (!fichero.open())
        throw platform::FileError(QStringLiteral("Cannot create file: ") + fichero.errorString());
    return fichero.fileName() + QStringLiteral(".html");
}

QString VersionFichero(const QString &fichero, const QString &formato)
{
    QString texto;
    platform::VersionFichero(fichero, formato, texto);
    return texto;
}

bool EjecutarProceso(const QString &programa, const QStringList &argumentos, const QString &carpeta,
                     const QString &mensajeError)
{
    QProcess proceso;
    proceso.setProgram(programa);
    proceso.setArguments(argumentos);
    proceso.setWorkingDirectory(carpeta);
    if (proceso.startDetached())
        return true;
    platform::ShowError((mensajeError.isEmpty() ? platform::Translate("Error reiniciando la aplicación.") : mensajeError) +
                        QLatin1Char('\n') + MotivoSinArrancar(programa, proceso.errorString()));
    return false;
}

QString MotivoSinArrancar(const QString &programa, const QString &errorSistema)
{
    // The system's own words (an "execv" call and its English error) say nothing to the user: the usual causes are
    // named in the user's language, the program with its whole path so that it can be looked for.
    const QFileInfo info(programa);
    const QString ruta = QDir::toNativeSeparators(info.absoluteFilePath());
    if (!info.exists())
        return platform::Translate("No existe el programa %1.").arg(ruta);
    // A folder may carry the execute permission too, so it is tested by itself.
    if (info.isDir() || !info.isExecutable())
        return platform::Translate("El programa %1 no se puede ejecutar: no tiene permiso de ejecución.").arg(ruta);
    return platform::Translate("El programa %1 no ha arrancado (%2).").arg(ruta, errorSistema);
}

void ReiniciarAplicacion()
{
    QStringList argumentos = QCoreApplication::arguments();
    // The first argument is the program's own path, which the process start supplies again; left
    // in, the new copy would get it as an extra parameter.
    if (!argumentos.isEmpty())
        argumentos.removeFirst();
    EjecutarProceso(QCoreApplication::applicationFilePath(), argumentos, QCoreApplication::applicationDirPath());
    // The running copy ends whether or not the new one started, as the menu item promises.
    QCoreApplication::quit();
}

}  // namespace manager

/*
 * Converts GUIDs, flags, database fields, decimal numbers and times to text, reads numbers back,
 * and builds escaped XML attributes. Number and time texts depend on the default locale. Times
 * come as fractions of a day and are rounded to whole milliseconds both when the format is chosen
 * and when the text is built, so the two agree.
 */
#include "ManagerGlobal.h"

#include "Exception.h"
#include "uFormatW.h"

#include <QLocale>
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
    // Turning round the first three fields gives their little-endian layout:
    // {00112233-4455-6677-8899-AABBCCDDEEFF} becomes 33221100554477668899AABBCCDDEEFF.
    QByteArray bytes = g.toRfc4122();  // big-endian fields
    std::reverse(bytes.begin(), bytes.begin() + 4);
    std::reverse(bytes.begin() + 4, bytes.begin() + 6);
    std::reverse(bytes.begin() + 6, bytes.begin() + 8);
    return QString::fromLatin1(bytes.toHex().toUpper());
}

QString GuidATexto(const QUuid &g)
{
    return g.toString(QUuid::WithBraces).toUpper();
}

QString BoolATexto(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

QString QuitarExtension(const QString &text)
{
    // The last character is left out of the search, so a dot that only ends the text does not
    // count: "abc." stays whole.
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
    // Going one character at a time keeps the ampersand of an entity just written from being
    // escaped again.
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
    // Otherwise a locale that groups digits with dots could read "1.234" as 1234; this makes such
    // text fail.
    locale.setNumberOptions(QLocale::RejectGroupSeparator);
    return locale.toDouble(text.trimmed(), ok);
}

}  // namespace

double TextoAFloat(const QString &text)
{
    // Point and comma both serve as decimal mark: "1.5" becomes "1,5" in a comma locale, and "1,5"
    // becomes "1.5" in a point locale.
    const QString separator = QLocale().decimalPoint();
    QString normalised = text;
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
    // Empty text gives 0, not the default, which is kept for text that does not parse. The decimal
    // mark is not adapted here as it is in TextoAFloat.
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
    // Rounding comes before the choice: 59.9996 seconds is 60000 ms and already takes the form
    // with minutes.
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
    // Takes the first character of the short time format that is neither a letter nor a space, so
    // "HH:mm" gives the colon.
    for (QChar c : format)
        if (!c.isLetter() && !c.isSpace())
            return c;
    return QStringLiteral(":");
}

}  // namespace

QString TiempoATexto(double days)
{
    // Only the time of day remains, so exactly one day shows zeros. A negative remainder moves up
    // by a day, because QTime needs a value from 0 to 86399999.
    qint64 ms = Milliseconds(days) % 86400000;
    if (ms < 0)
        ms += 86400000;
    const QTime t = QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms));
    const auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    const QString tail = two(t.second()) + QLatin1Char('.') + QStringLiteral("%1").arg(t.msec(), 3, 10, QLatin1Char('0'));
    const QString sep = TimeSeparator();
    // Chosen from the full value, not the remainder: 90.5 seconds is 90500 ms, which gives
    // "01:30.500" where the separator is a colon.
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
    const double fraction = std::modf(minutes, &whole);
    // Hours and minutes come from the whole part alone: 125 gives 2 hours and 5 minutes.
    const int wholeMinutes = static_cast<int>(whole);
    hours = wholeMinutes / 60;
    mins = wholeMinutes % 60;
    seconds = static_cast<int>(std::lround(fraction * 60));
}

}  // namespace manager

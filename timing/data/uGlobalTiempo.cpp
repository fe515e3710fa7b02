// Durations, dates and the spoken form of a duration.

#include "uGlobalTiempo.h"

#include "uGlobalTextos.h"

#include "Exception.h"
#include "VueltasSesion.h"
#include "uIdiomas.h"

#include <QVarLengthArray>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace timing {

namespace {

constexpr std::int64_t MsPerDay = 86400000;
constexpr std::int64_t MsPerHour = 3600000;
constexpr std::int64_t MsPerMinute = 60000;

// A field of ASCII digits only; nothing for an empty field or any other character.
std::optional<std::int64_t> DigitsValue(QStringView field)
{
    if (field.isEmpty())
        return std::nullopt;
    std::int64_t value = 0;
    for (QChar c : field) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        value = value * 10 + (c.unicode() - '0');
    }
    return value;
}

enum class Unit { Hours, Minutes, Seconds, Millis, None };

// The lower case of a pattern character as QChar::toLower gives it, without the Unicode tables for ASCII.
char16_t LowerCase(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80)
        return u >= u'A' && u <= u'Z' ? char16_t(u + (u'a' - u'A')) : u;
    return c.toLower().unicode();
}

Unit UnitOf(QChar c)
{
    switch (LowerCase(c)) {
    case 'h': return Unit::Hours;
    case 'n': return Unit::Minutes;
    case 's': return Unit::Seconds;
    case 'z': return Unit::Millis;
    default: return Unit::None;
    }
}

bool IsQuote(QChar c) { return c == QLatin1Char('\'') || c == QLatin1Char('"'); }

// The largest unit that a pattern shows, outside quoted parts.
Unit LeadingUnit(const QString &pattern)
{
    Unit leading = Unit::None;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        if (IsQuote(pattern[i])) {
            const qsizetype close = pattern.indexOf(pattern[i], i + 1);
            i = close < 0 ? pattern.size() : close;
            continue;
        }
        leading = std::min(leading, UnitOf(pattern[i]));
    }
    return leading;
}

// The value of a unit when `leading` is the largest unit shown: the leading unit takes the whole duration.
std::int64_t UnitValue(Unit unit, Unit leading, std::int64_t ms)
{
    switch (unit) {
    case Unit::Hours: return ms / MsPerHour;
    case Unit::Minutes: return leading == Unit::Minutes ? ms / MsPerMinute : ms / MsPerMinute % 60;
    case Unit::Seconds: return leading == Unit::Seconds ? ms / 1000 : ms / 1000 % 60;
    case Unit::Millis: return leading == Unit::Millis ? ms : ms % 1000;
    case Unit::None: break;
    }
    return 0;
}

using TextoTiempo = QVarLengthArray<char16_t, 64>;

// Appends n (not negative) in decimal, with leading zeros up to `width` digits: what QString::arg(n, width, 10,
// '0') gives, without a temporary string.
void AppendPadded(TextoTiempo &out, std::int64_t n, int width)
{
    char16_t digits[24];
    int count = 0;
    do {
        digits[count++] = char16_t(u'0' + n % 10);
        n /= 10;
    } while (n > 0);
    while (count < width)
        digits[count++] = u'0';
    std::reverse(digits, digits + count);
    out.append(digits, count);
}

// Times are formatted several times per passing (row texts, gaps): one pass over the pattern into a local
// buffer, which becomes the text at once.
QString FormatPositive(const QString &pattern, std::int64_t ms)
{
    const qsizetype size = pattern.size();
    const QChar *p = pattern.constData();
    const Unit leading = LeadingUnit(pattern);
    TextoTiempo out;
    for (qsizetype i = 0; i < size;) {
        const QChar c = p[i];
        if (IsQuote(c)) {
            qsizetype close = pattern.indexOf(c, i + 1);
            if (close < 0)
                close = size;
            out.append(reinterpret_cast<const char16_t *>(p + i + 1), close - i - 1);
            i = close + 1;
            continue;
        }
        const Unit unit = UnitOf(c);
        if (unit == Unit::None) {
            out.append(c.unicode());
            ++i;
            continue;
        }
        const char16_t lower = LowerCase(c);
        qsizetype run = 1;
        while (i + run < size && LowerCase(p[i + run]) == lower)
            ++run;
        const qsizetype full = unit == Unit::Millis ? 3 : 2;
        const bool padded = run >= full;
        AppendPadded(out, UnitValue(unit, leading, ms), padded ? int(full) : 0);
        i += padded ? full : 1;
    }
    // Nothing written leaves no text at all, as an empty pattern gives.
    return out.isEmpty() ? QString() : QString(reinterpret_cast<const QChar *>(out.constData()), out.size());
}

const QString &HoursPattern()
{
    static const QString pattern = QStringLiteral("hh:nn:ss");
    return pattern;
}

}  // namespace

double MsATiempo(std::int64_t ms) { return double(ms) / double(MsPerDay); }

std::int64_t TiempoAMs(double t)
{
    // Symmetric, so that a negative difference reads like its positive counterpart.
    if (t < 0)
        return -TiempoAMs(-t);
    const double ms = t * double(MsPerDay);
    if (!(ms < double(MsSinFin)))  // not a number, or past any race
        return MsSinFin;
    // A half millisecond held in days comes back a hair under (50005.4999...): the conversion's noise is rounded
    // away before the half-up, so a mean of 100011 ms over 2 laps reads 50.006 like the stored one.
    return static_cast<std::int64_t>(std::round(ms * 1e6) / 1e6 + 0.5);
}

std::int64_t TiempoASegundos(double t) { return TiempoAMs(t) / 1000; }

double TextoATiempo(const QString &text)
{
    const QStringView s(text);
    const qsizetype n = s.size();
    QStringView hours, minutes, seconds, fraction;
    if (n >= 12) {
        hours = s.left(n - 10);
        minutes = s.mid(n - 9, 2);
        seconds = s.mid(n - 6, 2);
        fraction = s.mid(n - 3, 3);
    } else if (n >= 7) {
        minutes = s.mid(0, 2);
        seconds = s.mid(3, 2);
        fraction = s.mid(6, 3);
    } else {
        seconds = s.left(2);
        fraction = n > 3 ? s.mid(3, 3) : QStringView();
    }
    // The same reader as the lap files': what no race holds is no time.
    const std::optional<std::int64_t> ms = manager::MsDeTiempo(hours, minutes, seconds, fraction);
    if (!ms)
        throw platform::EConvertError(QStringLiteral("'%1' is not a valid time").arg(text));
    return MsATiempo(*ms);
}

QString FormatearTiempo(const QString &pattern, double t)
{
    const std::int64_t ms = TiempoAMs(t);
    return ms < 0 ? QLatin1Char('-') + FormatPositive(pattern, -ms) : FormatPositive(pattern, ms);
}

QString TiempoPantalla(double t) { return FormatearTiempo(FormatoTiempo(t), t); }

QString TiempoATexto(int decimals, double t)
{
    const std::int64_t signedMs = TiempoAMs(t);
    const std::int64_t ms = std::llabs(signedMs);
    QString text;
    if (ms >= MsPerHour)
        text = FormatPositive(HoursPattern(), ms);
    else if (ms < MsPerMinute)
        text = FormatPositive(FormatoSegundos(), ms).left(std::max(0, decimals + 3));
    else  // between one minute and one hour the text keeps a single decimal
        text = FormatPositive(FormatoVuelta(), ms).left(7);
    // A positive time is the text itself, without a copy.
    return signedMs < 0 ? QLatin1Char('-') + text : text;
}

QString FormatoTiempo(double t)
{
    const std::int64_t ms = std::llabs(TiempoAMs(t));
    if (ms >= MsPerHour)
        return HoursPattern();
    if (ms < MsPerMinute)
        return FormatoSegundos();
    return FormatoVuelta();
}

QString FechaAAAAMMDD(const QDate &date) { return date.toString(QStringLiteral("yyyyMMdd")); }

QDate LeerFechaAAAAMMDD(const QString &text)
{
    const QStringView s(text);
    const auto year = DigitsValue(s.mid(0, 4)), month = DigitsValue(s.mid(4, 2)), day = DigitsValue(s.mid(6, 2));
    if (!year || !month || !day)
        return QDate();
    const QDate date(static_cast<int>(*year), static_cast<int>(*month), static_cast<int>(*day));
    return date.isValid() ? date : QDate();
}

// ---------------------------------------------------------------------------------------------------------------
// Spoken durations

namespace {

// The words of one language, read only when a text needs them: a duration says one or two of them.
class SpeechWords {
public:
    enum Unit { Hour, Minute, Second };

    explicit SpeechWords(const TTTSlanguage *language)
        : language_(language),
          czech_(language && language->Nombre.compare(QLatin1String("CZECH"), Qt::CaseInsensitive) == 0)
    {
    }

    QString One(Unit unit) const
    {
        if (language_)
            return unit == Hour ? language_->hora() : unit == Minute ? language_->minuto() : language_->segundo();
        return Text(unit == Hour ? SharedText::Hour : unit == Minute ? SharedText::Minute : SharedText::Second);
    }
    QString Many(Unit unit) const
    {
        if (language_)
            return unit == Hour ? language_->horas() : unit == Minute ? language_->minutos() : language_->segundos();
        return Text(unit == Hour ? SharedText::Hours : unit == Minute ? SharedText::Minutes : SharedText::Seconds);
    }
    // The form used for 2, 3 and 4 units.
    QString TwoToFour(Unit unit) const
    {
        if (czech_)
            return unit == Hour ? QStringLiteral("hodiny") : unit == Minute ? QStringLiteral("minuty")
                                                                            : QStringLiteral("sekundy");
        return Many(unit);
    }

private:
    const TTTSlanguage *language_;
    bool czech_;
};

// "1 hora", "3 horas", "7 horas"; nothing for 0.
QString CountWords(std::int64_t n, const SpeechWords &w, SpeechWords::Unit unit)
{
    if (n <= 0)
        return QString();
    if (n == 1)
        return QStringLiteral("1 ") + w.One(unit);
    return QString::number(n) + QLatin1Char(' ') + (n <= 4 ? w.TwoToFour(unit) : w.Many(unit));
}

bool ReadsAsZero(const QString &number)
{
    return std::none_of(number.begin(), number.end(),
                        [](QChar c) { return c >= QLatin1Char('1') && c <= QLatin1Char('9'); });
}

// Whole seconds said as a count, like the minutes: "1 segundo", "3 sekundy", "12 segundos".
QString WholeSeconds(std::int64_t n, bool words, bool sayZero, const SpeechWords &w)
{
    if (n == 0 && !sayZero)
        return QString();
    if (!words)
        return QString::number(n) + QLatin1Char(' ');
    if (n == 0)
        return QStringLiteral("0 ") + w.Many(SpeechWords::Second);
    return CountWords(n, w, SpeechWords::Second);
}

QString SecondsWords(std::int64_t secondsMs, bool decimals, bool words, bool sayZero, bool threeDecimals,
                     const SpeechWords &w)
{
    if (secondsMs == 1000 || secondsMs == 2000 || secondsMs == 3000 || secondsMs == 4000)
        return WholeSeconds(secondsMs / 1000, words, sayZero, w);
    const int d = decimals ? std::clamp(threeDecimals ? 3 : DecimalesLectura, 0, 3) : 0;
    // No decimals: no separator either, and the whole seconds take the word of their count.
    if (d == 0)
        return WholeSeconds(secondsMs / 1000, words, sayZero, w);
    // Whole seconds, the separator and the first d digits of the milliseconds.
    const int millis = int(secondsMs % 1000);
    const char16_t digits[3] = {char16_t(u'0' + millis / 100), char16_t(u'0' + millis / 10 % 10),
                                char16_t(u'0' + millis % 10)};
    QString number = QString::number(secondsMs / 1000) + DecimalSeparator();
    number.append(reinterpret_cast<const QChar *>(digits), d);
    // "0.0" to "0.000": nothing to say unless asked to.
    if (!sayZero && ReadsAsZero(number))
        return QString();
    return number + QLatin1Char(' ') + (words ? w.Many(SpeechWords::Second) : QString());
}

}  // namespace

QString TiempoALectura(bool decimals, bool words, bool sayZero, double t, bool threeDecimals,
                       const TTTSlanguage *language)
{
    const SpeechWords w(language);
    const std::int64_t ms = std::llabs(TiempoAMs(t));
    QString text = CountWords(ms / MsPerHour, w, SpeechWords::Hour);
    if (!text.isEmpty())
        text += QLatin1Char(' ');
    text += CountWords(ms / MsPerMinute % 60, w, SpeechWords::Minute);
    if (!text.isEmpty())
        text += QLatin1Char(' ');
    return text + SecondsWords(ms % MsPerMinute, decimals, words, sayZero, threeDecimals, w);
}

QByteArray TiempoALecturaAnsi(bool words, double t, const TTTSlanguage *language)
{
    return TiempoALectura(true, words, false, t, false, language).toUtf8();
}

}  // namespace timing

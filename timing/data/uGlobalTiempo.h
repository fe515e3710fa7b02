#pragma once

// Durations and instants are doubles counted in days (1 ms = 1/86400000 day).

#include <QByteArray>
#include <QDate>
#include <QString>
#include <cstdint>

namespace timing {

struct TTTSlanguage;

// ---------------------------------------------------------------------------------------------------------------
// Durations and dates

// Milliseconds in a day: race times are days.
inline constexpr double MsPorDia = 86400000.0;

// The longest time there is, in milliseconds: far past any race, and small enough that sums, differences and
// negations of two of them stay in range.
inline constexpr std::int64_t MsSinFin = INT64_MAX / 4;

double MsATiempo(std::int64_t ms);
// Whole milliseconds, rounded to the nearest: t x 86400000 + 0.5, truncated (negative values mirror positive ones).
// A time that is not a number, or past MsSinFin, gives MsSinFin (with its sign).
std::int64_t TiempoAMs(double t);
// a < b in whole milliseconds: times that round to the same millisecond are equal.
inline bool MenorMs(double a, double b) { return TiempoAMs(a) < TiempoAMs(b); }
// Whole seconds of a duration, milliseconds dropped.
std::int64_t TiempoASegundos(double t);

// Reads "hh:nn:ss.zzz" (12 characters or more: the hours take all but the last 10), "nn:ss.zzz" (7 to 11) or
// "ss.zzz" (fewer) by position; the separators are not examined. Gives a duration, so hours of 24 or more survive.
// Raises platform::EConvertError for digits that do not convert, minutes or seconds above 59 and a time longer
// than any race (manager::MaxTiempoMs).
double TextoATiempo(const QString &text);

// Display text: "hh:nn:ss" from 1 hour on; "ss<sep>zzz" cut to d + 3 characters under 1 minute; else "nn:ss<sep>z".
QString TiempoATexto(int decimals, double t);
// The format that suits a duration: "hh:nn:ss" from 1 hour, "ss<sep>zzz" under 1 minute, else "nn:ss<sep>zzz".
QString FormatoTiempo(double t);

// Formats a duration with a pattern of h, hh, n, nn, s, ss, z, zzz (any case); other characters and quoted
// parts are copied. The largest unit in the pattern carries the whole duration (25 h gives "25:00:00" with
// "hh:nn:ss", 75 s gives "75.000" with "ss.zzz"); a negative duration gets a leading "-".
QString FormatearTiempo(const QString &pattern, double t);
// A duration in the format that suits it (FormatoTiempo), as the screens show it.
QString TiempoPantalla(double t);

QString FechaAAAAMMDD(const QDate &date);
// The date of a "yyyymmdd" text; a null date when any part does not convert.
QDate LeerFechaAAAAMMDD(const QString &text);

// A duration as words for the speech engine. `language` is the selected speech language (nullptr: none; the
// shared time words are used then).
QString TiempoALectura(bool decimals, bool words, bool sayZero, double t, bool threeDecimals,
                       const TTTSlanguage *language);
// TiempoALectura with decimals on, say-zero off and three-decimals off, as narrow (UTF-8) text.
QByteArray TiempoALecturaAnsi(bool words, double t, const TTTSlanguage *language);

}  // namespace timing

#pragma once

#include <QDateTime>
#include <QVariant>

namespace platform {

// Date-time columns hold a REAL count of days since 1899-12-30 00:00 in local wall-clock time, with the time of day
// as the fraction, as the shared database always held them (a day before that date is negative, its fraction still
// counting forward: -1.25 is 1899-12-29 06:00). Millisecond precision.
double ToDayCount(const QDateTime &dateTime);
QDateTime FromDayCount(double days);
// The same day count as "yyyy-MM-dd hh:mm:ss", without going through the local time zone (which costs a time-zone
// lookup per value in lists of thousands of rows).
QString DayCountText(double days);

// The value to bind for a date-time column; an invalid date-time binds null.
QVariant SqlDateValue(const QDateTime &dateTime);
// A date-time column as read; null reads as an invalid date-time.
QDateTime SqlDateFromValue(const QVariant &value);

}  // namespace platform

#include "SqlDate.h"

#include <cmath>
#include <utility>

namespace platform {

namespace {

constexpr qint64 kMsPerDay = 86400000;

QDate Epoch()
{
    return QDate(1899, 12, 30);
}

}  // namespace

double ToDayCount(const QDateTime &dateTime)
{
    const QDateTime local = dateTime.toLocalTime();
    const qint64 day = Epoch().daysTo(local.date());
    const double fraction = static_cast<double>(local.time().msecsSinceStartOfDay()) / kMsPerDay;
    return day >= 0 ? static_cast<double>(day) + fraction : static_cast<double>(day) - fraction;
}

namespace {

// The day and the time of day of a day count.
std::pair<QDate, QTime> DayCountParts(double days)
{
    double whole = 0;
    const double fraction = std::fabs(std::modf(days, &whole));
    qint64 ms = std::llround(fraction * kMsPerDay);
    qint64 day = static_cast<qint64>(whole);
    // A fraction that rounds up to a whole day belongs to the next day (or the previous one, below zero).
    if (ms >= kMsPerDay) {
        ms -= kMsPerDay;
        day += days < 0 ? -1 : 1;
    }
    return {Epoch().addDays(day), QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms))};
}

}  // namespace

QDateTime FromDayCount(double days)
{
    const auto [date, time] = DayCountParts(days);
    return QDateTime(date, time, Qt::LocalTime);
}

QString DayCountText(double days)
{
    const auto [date, time] = DayCountParts(days);
    return date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') + time.toString(QStringLiteral("hh:mm:ss"));
}

QVariant SqlDateValue(const QDateTime &dateTime)
{
    return dateTime.isValid() ? QVariant(ToDayCount(dateTime)) : QVariant(QMetaType(QMetaType::Double));
}

QDateTime SqlDateFromValue(const QVariant &value)
{
    if (value.isNull())
        return {};
    bool ok = false;
    const double days = value.toDouble(&ok);
    return ok ? FromDayCount(days) : QDateTime();
}

}  // namespace platform

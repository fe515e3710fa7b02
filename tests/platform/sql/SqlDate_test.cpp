/*
 * Checks the conversion between local date-times and day counts, where 1899-12-30 is day 0 and the
 * fraction is the time of day, and the step from there to and from a QVariant. The table is tested
 * in both directions.
 */
#include "SqlDate.h"

#include "KolvarTest.h"

using namespace platform;

namespace {

struct DayCase {
    QDateTime when;
    double days;
};

QDateTime At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::LocalTime);
}

}  // namespace

TEST(SqlDate, DayCountsOfKnownDates)
{
    // Before day 0 the sign belongs to the whole days only: 6:00 on 1899-12-29 is day -1 plus a
    // quarter day, written -1.25 and not -0.75.
    const DayCase cases[] = {
        {At(1899, 12, 30), 0.0},
        {At(1899, 12, 30, 12), 0.5},
        {At(1900, 1, 1), 2.0},
        {At(2024, 3, 15, 12), 45366.5},
        {At(2024, 3, 15, 6), 45366.25},
        {At(1899, 12, 29, 6), -1.25},  // before the epoch the fraction still counts forward
        {At(1899, 12, 28), -2.0},
    };
    for (const auto &c : cases) {
        EXPECT_DOUBLE_EQ(ToDayCount(c.when), c.days) << c.when.toString(Qt::ISODateWithMs).toStdString();
        EXPECT_EQ(FromDayCount(c.days), c.when) << c.days;
    }
}

TEST(SqlDate, RoundTripKeepsMilliseconds)
{
    // A millisecond is about 1.16e-8 of a day, which a double cannot hold exactly, so the way back
    // has to round to the nearest one.
    const QDateTime samples[] = {At(2023, 7, 1, 23, 59, 59, 999), At(2000, 2, 29, 0, 0, 0, 1),
                                 At(1899, 12, 29, 13, 14, 15, 16), At(2099, 12, 31, 8, 30, 0, 500)};
    for (const auto &when : samples)
        EXPECT_EQ(FromDayCount(ToDayCount(when)), when) << when.toString(Qt::ISODateWithMs).toStdString();
}

TEST(SqlDate, FractionRoundingUpToAWholeDayMovesToTheNextDay)
{
    // The fraction is about 0.009 ms short of midnight and rounds to 24:00, which is no valid
    // time, so the day has to carry.
    EXPECT_EQ(FromDayCount(45366.0 + 0.9999999999), At(2024, 3, 16));
    EXPECT_EQ(FromDayCount(-1.9999999999), At(1899, 12, 28));
}

TEST(SqlDate, NullAndInvalidValues)
{
    EXPECT_TRUE(SqlDateValue(QDateTime()).isNull());
    EXPECT_FALSE(SqlDateFromValue(QVariant()).isValid());
    EXPECT_FALSE(SqlDateFromValue(QVariant(QStringLiteral("2024-01-01"))).isValid());
    EXPECT_EQ(SqlDateFromValue(SqlDateValue(At(2024, 1, 2, 3, 4, 5))), At(2024, 1, 2, 3, 4, 5));
}

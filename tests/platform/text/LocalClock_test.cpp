/*
 * Gives platform::RelojLocal a scripted list of readings and compares its local time with the one
 * Qt works out for the same milliseconds. Each row sets its own TZ, gets a new clock and steps
 * through its readings in order, so a value wrongly kept from one reading shows in the next. TZ
 * belongs to the whole process, so a scope guard puts it back.
 */
#include "LocalClock.h"

#include <QScopeGuard>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <ctime>
#include <vector>

namespace {

qint64 Utc(int anyo, int mes, int dia, int h, int m, int s, int ms)
{
    return QDateTime(QDate(anyo, mes, dia), QTime(h, m, s, ms), Qt::UTC).toMSecsSinceEpoch();
}

struct Zona {
    const char *nombre;
    const char *tz;  // POSIX rules: no zone files needed
    std::vector<qint64> lecturas;  // the clock's readings, one after another
};

}  // namespace

// The local time of each reading is the one the time zone gives, also across a change of its offset, within the
// minute the offset was asked in and when the clock goes back.
TEST(RelojLocal, TheLocalTimeOfEveryReadingAcrossChangesOfTheOffset)
{
    const QByteArray antes = qgetenv("TZ");
    // qgetenv gives an empty array for an unset variable and for an empty one alike, so its
    // presence is asked separately.
    const bool habia = qEnvironmentVariableIsSet("TZ");
    const auto restaurar = qScopeGuard([&] {
        if (habia)
            qputenv("TZ", antes);
        else
            qunsetenv("TZ");
        tzset();
    });
    const std::vector<Zona> zonas{
        {"summer time begins", "CET-1CEST,M3.5.0,M10.5.0/3",
         {Utc(2026, 3, 29, 0, 59, 10, 0), Utc(2026, 3, 29, 0, 59, 59, 999), Utc(2026, 3, 29, 1, 0, 0, 0),
          Utc(2026, 3, 29, 1, 0, 30, 500), Utc(2026, 3, 29, 1, 1, 0, 1)}},
        {"summer time ends", "CET-1CEST,M3.5.0,M10.5.0/3",
         {Utc(2026, 10, 25, 0, 59, 0, 0), Utc(2026, 10, 25, 0, 59, 59, 999), Utc(2026, 10, 25, 1, 0, 0, 0),
          Utc(2026, 10, 25, 1, 59, 59, 999), Utc(2026, 10, 25, 2, 0, 0, 0)}},
        {"the clock set back over the change", "CET-1CEST,M3.5.0,M10.5.0/3",
         {Utc(2026, 3, 29, 1, 0, 5, 0), Utc(2026, 3, 29, 0, 59, 58, 0), Utc(2026, 3, 29, 1, 0, 1, 0)}},
        {"half an hour of summer time", "<+1030>-10:30<+11>-11,M10.1.0,M4.1.0",
         {Utc(2026, 10, 3, 15, 29, 59, 999), Utc(2026, 10, 3, 15, 30, 0, 0), Utc(2026, 10, 3, 15, 30, 59, 999)}},
        {"an offset of minutes", "<+0545>-5:45",
         {Utc(2026, 6, 1, 18, 14, 59, 999), Utc(2026, 6, 1, 18, 15, 0, 0)}},
        {"UTC", "UTC0", {Utc(2026, 12, 31, 23, 59, 59, 999), Utc(2027, 1, 1, 0, 0, 0, 0)}},
        {"before the epoch", "CET-1CEST,M3.5.0,M10.5.0/3", {-1, 0, -60001}},
    };
    for (const Zona &zona : zonas) {
        qputenv("TZ", zona.tz);
        // The C library takes up a changed TZ here; the clock is built after it.
        tzset();
        std::size_t i = 0;
        // The lambda holds i by reference: raising i moves the clock's time on.
        platform::RelojLocal reloj([&] { return zona.lecturas[i]; });
        for (; i < zona.lecturas.size(); ++i) {
            const QDateTime esperada = QDateTime::fromMSecsSinceEpoch(zona.lecturas[i], Qt::LocalTime);
            const QDateTime leida = reloj.Ahora();
            EXPECT_EQ(leida.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")),
                      esperada.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")))
                << zona.nombre << ", reading " << i;
            // When summer time ends, 00:59 and 01:59 UTC both read 02:59 local; the offset, +2 h
            // and then +1 h, tells them apart.
            EXPECT_EQ(leida.offsetFromUtc(), esperada.offsetFromUtc()) << zona.nombre << ", reading " << i;
            EXPECT_EQ(leida.toMSecsSinceEpoch(), zona.lecturas[i]) << zona.nombre << ", reading " << i;
        }
    }
}
